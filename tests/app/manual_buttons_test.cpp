// The Query and Export buttons of both desktop windows over the stand-in device library: a form
// the check refuses never makes the window look busy, and the message that closes a query or an
// export comes only once the window has stopped looking busy, whatever the end was.

#include "app/manual_buttons.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "platform/file_lock.h"
#include "uplog/create_upload_log.h"
#include "workstation_test_support.h"

namespace kelvane {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kPatience(30000);

// What the window showed, each step with the number of messages shown before it.
class RecordingBusyView : public BusyView {
 public:
  explicit RecordingBusyView(RecordingMessages& shownMessages) : shown(shownMessages) {}

  void SetBusy(Busy busy) override {
    const char* names[] = {"idle", "querying", "exporting"};
    Record(names[static_cast<int>(busy)]);
    idle = busy == Busy::kIdle;
  }
  void ShowExportProgress(int done, int total) override {
    Record("progress " + std::to_string(done) + "/" + std::to_string(total));
  }

  std::vector<std::string> steps;
  bool idle = true;

 private:
  void Record(const std::string& step) {
    steps.push_back(step + " after " + std::to_string(shown.Shown().size()) + " messages");
  }

  RecordingMessages& shown;
};

class ManualButtonsTest : public testing::Test, protected ThreadedWorkstation {
 protected:
  void SetUp() override {
    stand.WriteDisk("autoStartDate=20240301\n");
    stand.WriteInvoices({Invoice("00000001", "00", kToday), Invoice("00000002", "00", kToday)});
    ASSERT_TRUE(CreateUploadLog(stand.Program().File("Uplog.mdb"), nullptr));
    Open();
  }

  static QueryForm ByDate(const char* from, const char* to) {
    QueryForm form;
    form.dateFrom = from;
    form.dateTo = to;
    return form;
  }
  static QueryForm ByNumber(const char* code, const char* first, const char* last) {
    QueryForm form;
    form.byDate = false;
    form.invoiceCode = code;
    form.numberFrom = first;
    form.numberTo = last;
    return form;
  }

  // Plays the user-interface thread until the operation the button started has ended.
  void Settle() {
    while (workstation->ManualOperationRunning() && uiThread.RunNext(kPatience)) {
    }
    ASSERT_FALSE(workstation->ManualOperationRunning());
  }

  void PressQueryAndSettle(const QueryForm& form) {
    PressQuery(*workstation, form, window);
    Settle();
  }
  void PressExportAndSettle(bool allowRepeat) {
    PressExport(*workstation, allowRepeat, window);
    Settle();
  }

  RecordingBusyView window{shown};
};

TEST_F(ManualButtonsTest, ARefusedFormIsToldWithoutTheWindowEverLookingBusy) {
  struct Case {
    QueryForm form;
    const char* refusal;
  };
  const Case cases[] = {
      {ByDate(kToday, "20240301"), "起始日期不能大于终止日期"},
      {ByNumber("", "1", "3"), "请输入发票代码"},
      {ByNumber(kCode, "", "3"), "请输入起始发票号码"},
      {ByNumber(kCode, "3", ""), "请输入终止发票号码"},
      {ByNumber(kCode, "10", "9"), "起始号码不能大于终止号码"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusal);
    shown.Clear();
    window.steps.clear();
    PressQueryAndSettle(c.form);
    EXPECT_EQ(window.steps, std::vector<std::string>{});
    EXPECT_EQ(shown.Shown(), std::vector<ShownMessage>{Message(c.refusal)});
  }
  EXPECT_EQ(view.rows.size(), 0u);
}

TEST_F(ManualButtonsTest, TheMessageThatClosesAQueryComesOnceTheWindowIsIdle) {
  struct Case {
    const char* disk;  // the stand-in disk's settings
    std::vector<ShownMessage> messages;
  };
  const Case cases[] = {
      {"autoStartDate=20240301\n", {}},
      {"autoStartDate=20240301\nqueryresult=183\n",
       {Message("没有查询到对应的发票信息，信息代码[00B7]", "提示")}},
      {"autoStartDate=20240301\ntries=0\n",
       {Message("税控盘无法使用，密码被锁定，请到税务局解锁", "提示")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.disk);
    stand.WriteDisk(c.disk);
    shown.Clear();
    window.steps.clear();
    PressQueryAndSettle(ByDate("20240301", kToday));
    EXPECT_EQ(window.steps,
              (std::vector<std::string>{"querying after 0 messages", "idle after 0 messages"}));
    EXPECT_EQ(shown.Shown(), c.messages);
  }
}

TEST_F(ManualButtonsTest, TheMessageThatClosesAnExportComesOnceTheWindowIsIdle) {
  PressQueryAndSettle(ByDate("20240301", kToday));
  ASSERT_EQ(view.rows.size(), 2u);
  struct Case {
    const char* name;
    bool holdLock;  // another export holds the program directory's export lock
    std::vector<std::string> steps;
    const char* message;
  };
  const Case cases[] = {
      {"refused",
       true,
       {"exporting after 0 messages", "idle after 0 messages"},
       "另一个导出正在进行，请稍后再试"},
      {"exported",
       false,
       {"exporting after 0 messages", "progress 0/2 after 0 messages",
        "progress 2/2 after 0 messages", "idle after 0 messages"},
       "导出完毕\n已导出2张发票，文件在 /out"},
      {"nothing to do",
       false,
       {"exporting after 0 messages", "idle after 0 messages"},
       "所有发票之前都已经进行过导出，无须重复导出"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileLock other(stand.Program().File("Uplog.mdb.lock"));
    if (c.holdLock) {
      ASSERT_EQ(other.TryLock(), FileLock::Result::kLocked);
    }
    shown.Clear();
    window.steps.clear();
    PressExportAndSettle(false);
    EXPECT_EQ(window.steps, c.steps);
    ASSERT_EQ(shown.Shown().size(), 1u);
    EXPECT_EQ(shown.Shown()[0].text, Gbk(c.message));
  }
}

}  // namespace
}  // namespace kelvane
