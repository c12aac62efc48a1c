// A mode switch, the exit or the end held up by a device call that never returns: what the
// user is told, "no" waiting on, "yes" ending the program between two export groups.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/stall_watch.h"
#include "app/workstation.h"
#include "platform/code_page.h"
#include "stand_in_disk.h"
#include "uplog/create_upload_log.h"
#include "workstation_test_support.h"

namespace kelvane {
namespace {

using std::chrono::milliseconds;
using ::testing::HasSubstr;

constexpr milliseconds kInterval(10);
constexpr milliseconds kStallPatience(50);
// Long enough for anything that should happen, short enough to end a broken test.
constexpr milliseconds kPatience(30000);

// UTF-8 `text` without its digits: how many seconds a wait has lasted depends on the
// machine's speed.
std::string WithoutDigits(std::string text) {
  std::erase_if(text, [](char c) { return c >= '0' && c <= '9'; });
  return text;
}
// The same of a GBK text.
std::string Digitless(const std::string& gbk) { return WithoutDigits(GbkToUtf8Lossy(gbk)); }

class StallTest : public testing::Test, protected ThreadedWorkstation {
 protected:
  void SetUp() override {
    stand.WriteDisk("autoStartDate=20240301\n");
    ASSERT_TRUE(CreateUploadLog(stand.Program().File("Uplog.mdb"), nullptr));
  }

  // The Workstation with a short patience, whose end is recorded with the event log as it
  // stood, and then lets the stand-in answer, so the test's wait ends after all.
  void OpenWatched(
      AskToEndWhileStalled ask = nullptr, std::function<void()> atEnd = [] {}) {
    WorkstationOptions options;
    options.stallPatience = kStallPatience;
    options.askToEndWhileStalled = std::move(ask);
    options.endProcess = [this, atEnd = std::move(atEnd)] {
      ++ends;
      eventsAtEnd = Events();
      questionsAtEnd = shown.Questions().size();
      atEnd();
      stand.Answer();
    };
    Open(kInterval, std::move(options));
  }

  std::string Events() const { return stand.Program().ReadText(kEventLogFileName); }

  int ends = 0;
  std::string eventsAtEnd;
  size_t questionsAtEnd = 0;
};

struct HangCase {
  const char* name;
  const char* entryPoint;
  std::function<void(ThreadedWorkstation&)> stop;
};

void PrintTo(const HangCase& c, std::ostream* out) { *out << c.name; }

class StopHeldUpByAHungCall : public StallTest, public testing::WithParamInterface<HangCase> {};

TEST_P(StopHeldUpByAHungCall, AsksWithTheCallsNameKeepsWaitingOnNoAndEndsOnYes) {
  const HangCase& c = GetParam();
  stand.Hang(c.entryPoint);
  OpenWatched();
  shown.Answer({false, true});
  workstation->SwitchToAutomatic();
  ASSERT_TRUE(stand.WaitUntilHanging(kPatience));
  c.stop(*this);

  EXPECT_EQ(ends, 1);
  // The first answer waited on; the end came with the second.
  EXPECT_EQ(questionsAtEnd, 2u);
  const std::vector<std::string> questions = shown.Questions();
  ASSERT_GE(questions.size(), 2u);
  const std::string what = "税控盘已有秒没有应答（" + std::string(c.entryPoint) + " 调用尚未返回）";
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(Digitless(questions[i]), Digitless(EndWhileStalledQuestion(Gbk(what))));
  }
  const std::string events = WithoutDigits(eventsAtEnd);
  EXPECT_THAT(events, HasSubstr("等待：" + what));
  EXPECT_THAT(events, HasSubstr("应使用者要求立即结束程序，不再等待：" + what));
  EXPECT_EQ(files.Names(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StopHeldUpByAHungCall,
    testing::Values(HangCase{"ExitAndQuery", "QueryJdcFP",
                             [](ThreadedWorkstation& w) { w.workstation->ExitProgram(); }},
                    HangCase{"ManualAndDiskList", "GetAllSKPBSPNo",
                             [](ThreadedWorkstation& w) { w.workstation->SwitchToManual(); }},
                    HangCase{"EndOfTheWindowAndPassword", "AuthPassword",
                             [](ThreadedWorkstation& w) { w.workstation.reset(); }}),
    [](const testing::TestParamInfo<HangCase>& test) { return std::string(test.param.name); });

// A manual query held up the same way is waited for by a switch to automatic mode.
TEST_F(StallTest, AHungManualQueryHoldsUpTheSwitchToAutomaticUntilTheAnswer) {
  stand.Hang("QueryJdcFP");
  std::vector<std::string> asked;
  OpenWatched([&](const std::string& text, const std::function<bool()>& waitEnded) {
    asked.push_back(Digitless(text));
    EXPECT_FALSE(waitEnded());
    // No end: the stand-in answers, and the wait ends by itself.
    if (asked.size() == 2) stand.Answer();
    return false;
  });
  stand.Program().Write("set.ini", "[set]\n661551234567=47104710\n");
  QueryForm form;
  form.byDate = true;
  form.dateFrom = "20240301";
  form.dateTo = kToday;
  ASSERT_TRUE(workstation->StartQuery(form, nullptr));
  ASSERT_TRUE(stand.WaitUntilHanging(kPatience));
  workstation->SwitchToAutomatic(ModeStorage::kKeep);
  EXPECT_EQ(asked,
            (std::vector<std::string>(2, "税控盘已有秒没有应答（QueryJdcFP 调用尚未返回）")));
  EXPECT_EQ(ends, 0);
  EXPECT_TRUE(workstation->AutoMode());
}

// Seventeen invoices make two groups. The first is held in its first write when the exit's
// offer is taken: the end waits for that group's files and rows, and no second group starts.
TEST_F(StallTest, TheEndComesOnlyOnceTheGroupUnderWayIsRecorded) {
  std::vector<std::map<std::string, std::string>> invoices;
  for (int i = 1; i <= 17; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, "%08d", i);
    invoices.push_back(Invoice(number, "00", kToday));
  }
  stand.WriteInvoices(invoices);
  StorePassword("47104710");
  std::vector<std::string> asked;
  OpenWatched(
      [&](const std::string& text, const std::function<bool()>&) {
        asked.push_back(Digitless(text));
        if (asked.size() > 1) return false;  // the test's end came back: the pass goes on
        // The held write goes on once the end waits for its group.
        uiThread.Post([this] { files.Release(); });
        return true;
      },
      [this] {
        EXPECT_EQ(files.Writes().size(), 16u);
        int rows = 0;
        EXPECT_TRUE(workstation->Log().ListEntries("", "", [&rows](LogEntry&&) { ++rows; }));
        EXPECT_EQ(rows, 16);
      });
  files.HoldNextWrite();
  workstation->SwitchToAutomatic();
  ASSERT_TRUE(files.WaitUntilHeld(kPatience));
  workstation->ExitProgram();
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.front(), "正在导出的一组发票已等待秒，尚未写完并记入上传日志");
  EXPECT_EQ(ends, 1);
  // The test's end came back: the pass went on with the second group.
  EXPECT_EQ(files.Writes().size(), 17u);
}

TEST(StallTextTest, SaysWhatTheWaitIsFor) {
  const auto now = std::chrono::steady_clock::now();
  const auto ago = [now](int seconds) { return now - std::chrono::seconds(seconds); };
  struct Case {
    std::optional<DeviceCall> call;
    bool groupUnderWay;
    const char* text;
  } cases[] = {
      {DeviceCall{"QueryJdcFP", false, ago(35)}, true,
       "税控盘已有35秒没有应答（QueryJdcFP 调用尚未返回）"},
      {DeviceCall{"AuthPassword", true, ago(61)}, false,
       "税控盘已有61秒被另一个程序占用，本程序的 AuthPassword 调用在等它用完"},
      {std::nullopt, true, "正在导出的一组发票已等待40秒，尚未写完并记入上传日志"},
      {std::nullopt, false, "进行中的自动导出、查询或导出已等待40秒，仍未结束"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GbkToUtf8Lossy(StallText(c.call, c.groupUnderWay, std::chrono::seconds(40), now)),
              c.text);
  }
}

}  // namespace
}  // namespace kelvane
