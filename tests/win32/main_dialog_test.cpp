// The Windows desktop program's real dialogs over the stand-in device library in a program
// directory of their own, driven as a clerk would: start mode and size, the query form and its
// refusals, manual export, mode switches, a worker pass, the worker's password request, the log
// viewer and the exit.

#include "win32/main_dialog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>

#include "dialog_driver.h"
#include "memory_file_system.h"
#include "platform/code_page.h"
#include "platform/local_time.h"
#include "platform/manual_reset_event.h"
#include "stand_in_disk.h"
#include "temp_dir.h"
#include "uplog/create_upload_log.h"
#include "win32/log_dialog.h"
#include "win32/message_boxes.h"
#include "win32/resource.h"
#include "win32/wide_text.h"

namespace kelvane {
namespace {

using namespace std::chrono_literals;

constexpr const char* kCode = "144001900111";
const std::wstring kProgramName = L"win32_tests";

std::map<std::string, std::string> Invoice(const std::string& fphm) {
  return {{"jshj", "117000.00"},
          {"bhsj", "100000.00"},
          {"zzsse", "17000.00"},
          {"fpstate", "00"},
          {"fpdm", kCode},
          {"fphm", fphm},
          {"kprq", CompactDateText(LocalNow())},
          {"kpsj", "093000"},
          {"nsrsbh", "330100000000001"},
          {"zfrq", "00000000"},
          {"zfsj", "000000"}};
}

class MainDialogTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { MainDialog::RegisterControlClasses(); }

  void SetUp() override {
    stand.WriteDisk("password=47104710\n");
    stand.WriteInvoices({Invoice("00000001"), Invoice("00000002"), Invoice("00000003")});
    ASSERT_TRUE(CreateUploadLog(stand.Program().File("Uplog.mdb"), nullptr));
  }

  void StoreSettings(const std::string& lines) {
    stand.Program().Write("set.ini", "[set]\r\n" + lines);
  }

  // The window as start-up makes it, its worker waking every `interval`.
  std::unique_ptr<MainDialog> Open(std::chrono::milliseconds interval = 1h,
                                   FileSystem* fileSystem = &RealFileSystem(),
                                   std::function<void(const Outcome&)> passEnded = nullptr) {
    WorkstationOptions options;
    options.outputDir = output.Path();
    options.autoExportInterval = interval;
    options.fileSystem = fileSystem;
    options.autoPassEnded = std::move(passEnded);
    auto dialog = std::make_unique<MainDialog>(GetModuleHandleW(nullptr), stand.ProgramDir(),
                                               messages, options);
    EXPECT_NE(dialog->Create(), nullptr) << GetLastError();
    return dialog;
  }

  static HWND Item(const MainDialog& dialog, int id) { return GetDlgItem(dialog.Window(), id); }
  static bool Checked(const MainDialog& dialog, int id) {
    return IsDlgButtonChecked(dialog.Window(), id) == BST_CHECKED;
  }

  // Each row as "number exported sequence", UTF-8, read from the list view's cells.
  static std::vector<std::string> Rows(const MainDialog& dialog) {
    HWND list = Item(dialog, IDC_INVOICE_LIST);
    std::vector<std::string> rows;
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
      rows.push_back(GbkToUtf8Lossy(ReportCell(list, row, 3) + " " + ReportCell(list, row, 4) +
                                    " " + ReportCell(list, row, 6)));
    }
    return rows;
  }

  // The client area that the template's width and `heightUnits` make for the dialog's font.
  static RECT TemplateClient(const MainDialog& dialog, int heightUnits) {
    RECT expected{0, 0, MainDialog::kWidthUnits, heightUnits};
    MapDialogRect(dialog.Window(), &expected);
    return expected;
  }

  static void ExpectMode(const MainDialog& dialog, bool automatic) {
    EXPECT_EQ(Checked(dialog, IDC_AUTO_EXPORT), automatic);
    EXPECT_EQ(Checked(dialog, IDC_MANUAL_EXPORT), !automatic);
    RECT client;
    GetClientRect(dialog.Window(), &client);
    const RECT expected = TemplateClient(
        dialog, automatic ? MainDialog::kAutomaticHeightUnits : MainDialog::kManualHeightUnits);
    EXPECT_EQ(client.right, expected.right);
    EXPECT_EQ(client.bottom, expected.bottom);
    for (int id : {IDC_QUERY, IDC_INVOICE_LIST, IDC_EXPORT, IDC_ALLOW_REPEAT, IDC_DATE_FROM}) {
      EXPECT_EQ(IsWindowVisible(Item(dialog, id)) != FALSE, !automatic) << id;
    }
  }

  int ExportedFiles() const {
    std::error_code error;
    int count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(output.Path(), error)) {
      ++count;
    }
    return count;
  }

  // Clicks the button, then handles the window's messages until the query or export that it
  // started away from the window's thread has ended, its closing message answered.
  static void ClickAndSettle(MainDialog& dialog, int id) {
    Click(dialog.Window(), id);
    EXPECT_TRUE(PumpUntil([&] { return !dialog.Core().ManualOperationRunning(); }, 10s));
  }

  // Queries invoice code kCode from `first` to `last`.
  static void QueryByNumber(MainDialog& dialog, const char* code, const char* first,
                            const char* last) {
    Click(dialog.Window(), IDC_BY_NUMBER);
    SetWindowTextGbk(Item(dialog, IDC_INVOICE_CODE), code);
    SetWindowTextGbk(Item(dialog, IDC_NUMBER_FROM), first);
    SetWindowTextGbk(Item(dialog, IDC_NUMBER_TO), last);
    ClickAndSettle(dialog, IDC_QUERY);
  }

  StandInDisk stand{SKP_LIBRARY_PATH};
  TempDir output;
  MessageBoxes messages{Narrow(kProgramName)};
};

TEST_F(MainDialogTest, OpensInTheStoredModeWithTheTemplatesSize) {
  for (const char* upmode : {"1", "0"}) {
    SCOPED_TRACE(upmode);
    StoreSettings(std::string("upmode=") + upmode + "\r\n");
    auto dialog = Open();
    ExpectMode(*dialog, upmode[0] == '1');
    EXPECT_TRUE(Checked(*dialog, IDC_BY_DATE));
    EXPECT_EQ(TextOf(dialog->Window()), L"机动车发票导出v1.7");
    // Created hidden, and kept so.
    for (int id : {IDC_SHOW_UPLOAD_LOG, IDOK, IDCANCEL}) {
      EXPECT_FALSE(IsWindowVisible(Item(*dialog, id))) << id;
    }
    HWND list = Item(*dialog, IDC_INVOICE_LIST);
    EXPECT_EQ(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) &
                  (LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT),
              LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    SendMessageW(dialog->Window(), WM_COMMAND, ID_TRAY_EXIT, 0);
  }
}

TEST_F(MainDialogTest, WithoutTheLibraryTellsSoAndSelectsNoMode) {
  std::filesystem::remove(stand.Program().File(kTaxDiskLibraryName));
  std::wstring text;
  std::unique_ptr<MainDialog> dialog;
  {
    OnNextDialog answer = AnswerMessage(L"提示", text);
    dialog = Open();
  }
  EXPECT_EQ(text, L"初始化程序失败");
  EXPECT_FALSE(Checked(*dialog, IDC_AUTO_EXPORT));
  EXPECT_FALSE(Checked(*dialog, IDC_MANUAL_EXPORT));
}

TEST_F(MainDialogTest, QueriesAndExportsThroughTheButtons) {
  StoreSettings("upmode=0\r\n");
  auto dialog = Open();
  ClickAndSettle(*dialog, IDC_QUERY);  // today, by date
  EXPECT_EQ(Rows(*dialog),
            (std::vector<std::string>{"00000001 未导出 ", "00000002 未导出 ", "00000003 未导出 "}));
  std::wstring text;
  {
    OnNextDialog answer = AnswerMessage(L"提示", text);
    ClickAndSettle(*dialog, IDC_EXPORT);
  }
  EXPECT_EQ(text.rfind(L"导出完毕", 0), 0u) << Narrow(text);
  EXPECT_EQ(ExportedFiles(), 3);
  EXPECT_EQ(Rows(*dialog), (std::vector<std::string>{"00000001 已导出 01", "00000002 已导出 01",
                                                     "00000003 已导出 01"}));
  // Only with "允许重复导出" does a second press write them again.
  Click(dialog->Window(), IDC_ALLOW_REPEAT);
  {
    OnNextDialog answer = AnswerMessage(L"提示", text);
    ClickAndSettle(*dialog, IDC_EXPORT);
  }
  EXPECT_EQ(Rows(*dialog), (std::vector<std::string>{"00000001 已导出 02", "00000002 已导出 02",
                                                     "00000003 已导出 02"}));
}

TEST_F(MainDialogTest, ALongExportShowsItsProgressAndCanBeCancelled) {
  std::vector<std::map<std::string, std::string>> invoices;
  for (int i = 1; i <= 40; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, "%08d", i);
    invoices.push_back(Invoice(number));
  }
  stand.WriteInvoices(invoices);
  StoreSettings("upmode=0\r\n");
  MemoryFileSystem files;
  auto dialog = Open(1h, &files);
  ClickAndSettle(*dialog, IDC_QUERY);
  ASSERT_EQ(Rows(*dialog).size(), 40u);
  HWND cancel = Item(*dialog, IDC_CANCEL_EXPORT);
  HWND progress = Item(*dialog, IDC_EXPORT_PROGRESS);
  EXPECT_FALSE(IsWindowVisible(cancel));

  files.HoldNextWrite();
  Click(dialog->Window(), IDC_EXPORT);
  ASSERT_TRUE(files.WaitUntilHeld(5s));
  EXPECT_TRUE(PumpUntil(
      [&] { return TextOf(Item(*dialog, IDC_EXPORT_PROGRESS_TEXT)) == L"正在导出 0 / 40"; }, 5s));
  EXPECT_EQ(SendMessageW(progress, PBM_GETRANGE, FALSE, 0), 40);
  EXPECT_TRUE(IsWindowVisible(progress));
  EXPECT_TRUE(IsWindowVisible(cancel));
  for (int id : {IDC_EXPORT, IDC_QUERY, IDC_ALLOW_REPEAT, IDC_AUTO_EXPORT, IDC_MANUAL_EXPORT}) {
    EXPECT_FALSE(IsWindowEnabled(Item(*dialog, id))) << id;
  }
  std::wstring text;
  {
    OnNextDialog answer = AnswerMessage(L"提示", text);
    Click(dialog->Window(), IDC_CANCEL_EXPORT);
    files.Release();
    EXPECT_TRUE(PumpUntil([&] { return !dialog->Core().ManualOperationRunning(); }, 10s));
  }
  EXPECT_EQ(text.rfind(L"导出已取消", 0), 0u) << Narrow(text);
  EXPECT_EQ(files.Writes().size(), 1u);
  const std::vector<std::string> rows = Rows(*dialog);
  EXPECT_EQ(rows[0], "00000001 已导出 01");
  EXPECT_EQ(rows[1], "00000002 未导出 ");
  EXPECT_FALSE(IsWindowVisible(cancel));
  EXPECT_FALSE(IsWindowVisible(progress));
  EXPECT_TRUE(IsWindowEnabled(Item(*dialog, IDC_EXPORT)));
}

TEST_F(MainDialogTest, TheQueryFormIsRefusedWithTheProgramsNameAsCaption) {
  StoreSettings("upmode=0\r\n");
  auto dialog = Open();
  struct Case {
    const char* code;
    const char* first;
    const char* last;
    const wchar_t* message;
  };
  for (const Case& c :
       {Case{"", "1", "3", L"请输入发票代码"}, Case{kCode, "", "3", L"请输入起始发票号码"},
        Case{kCode, "3", "", L"请输入终止发票号码"},
        Case{kCode, "10", "9", L"起始号码不能大于终止号码"}}) {
    SCOPED_TRACE(Narrow(c.message));
    std::wstring text;
    {
      OnNextDialog answer = AnswerMessage(kProgramName, text);
      QueryByNumber(*dialog, c.code, c.first, c.last);
    }
    EXPECT_EQ(text, c.message);
  }
  QueryByNumber(*dialog, kCode, "00000002", "00000002");
  EXPECT_EQ(Rows(*dialog), std::vector<std::string>{"00000002 未导出 "});
}

TEST_F(MainDialogTest, TheModeButtonsSwitchTheWindowAndStoreTheMode) {
  StoreSettings("upmode=0\r\n");
  auto dialog = Open();
  Click(dialog->Window(), IDC_AUTO_EXPORT);
  ExpectMode(*dialog, true);
  EXPECT_NE(stand.Program().Read("set.ini").find("upmode=1"), std::string::npos);
  Click(dialog->Window(), IDC_MANUAL_EXPORT);
  ExpectMode(*dialog, false);
  EXPECT_NE(stand.Program().Read("set.ini").find("upmode=0"), std::string::npos);
  // Escape and the close box hide the window; Enter does nothing.
  SendMessageW(dialog->Window(), WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(IsWindowVisible(dialog->Window()));
  SendMessageW(dialog->Window(), WM_COMMAND, IDCANCEL, 0);
  EXPECT_FALSE(IsWindowVisible(dialog->Window()));
  SendMessageW(dialog->Window(), MSG_TRAY_CALLBACK, TrayIcon::kIconId, WM_LBUTTONDOWN);
  EXPECT_TRUE(IsWindowVisible(dialog->Window()));
}

TEST_F(MainDialogTest, TheWorkerExportsTodaysInvoicesAndTheTipTellsOfThePass) {
  StoreSettings("upmode=1\r\n");
  // The second pass, which finds nothing left to export, waits until the tip of the first has
  // been read: under load the window could otherwise get to both reports at once.
  ManualResetEvent released;
  std::atomic<int> passes{0};
  auto dialog = Open(20ms, &RealFileSystem(), [&](const Outcome&) {
    if (++passes > 1) released.Wait(10s);
  });
  EXPECT_TRUE(PumpUntil(
      [&] { return dialog->Tray().Tip().find(L"上次自动导出") != std::wstring::npos; }, 10s));
  EXPECT_EQ(ExportedFiles(), 3);
  EXPECT_NE(dialog->Tray().Tip().find(L"导出 3 张，失败 0 张"), std::wstring::npos);
  released.Set();
  SendMessageW(dialog->Window(), WM_COMMAND, ID_TRAY_EXIT, 0);
  EXPECT_FALSE(IsWindow(dialog->Window()));
}

TEST_F(MainDialogTest, TheWorkersPasswordRequestIsAnsweredInThePasswordDialog) {
  StoreSettings(std::string("upmode=1\r\n") + StandInDisk::kNumber + "=11111111\r\n");
  std::wstring shownNumber;
  std::wstring tooShort;
  std::wstring why;
  std::wstring boxAtFirst = L"-";
  auto dialog = Open(20ms);
  {
    // First the reason: the stored password was refused.
    OnNextDialog told = AnswerMessage(L"提示", why);
    OnNextDialog prompt(L"欢迎使用税控盘", [&](HWND shown) {
      shownNumber = TextOf(GetDlgItem(shown, IDC_DISK_NUMBER));
      boxAtFirst = TextOf(GetDlgItem(shown, IDC_PASSWORD));
      SetWindowTextW(GetDlgItem(shown, IDC_PASSWORD), L"4710471");
      {
        OnNextDialog refusal(L"提示", [&](HWND box) {
          tooShort = ShownText(box);
          PostMessageW(box, WM_COMMAND, IDOK, 0);
        });
        PostMessageW(shown, WM_COMMAND, IDOK, 0);
      }
      SetWindowTextW(GetDlgItem(shown, IDC_PASSWORD), L"47104710");
      PostMessageW(shown, WM_COMMAND, IDOK, 0);
    });
    PumpUntil([&] { return ExportedFiles() == 3; }, 10s);
  }
  EXPECT_EQ(ExportedFiles(), 3);
  EXPECT_EQ(shownNumber, L"661551234567");
  EXPECT_EQ(boxAtFirst, L"");
  EXPECT_EQ(why.substr(0, 17), L"设置文件中保存的税控盘密码不正确。");
  EXPECT_EQ(tooShort, L"口令长度为8个字符，请重新输入。");
  EXPECT_NE(stand.Program().Read("set.ini").find("=47104710"), std::string::npos);
  SendMessageW(dialog->Window(), WM_COMMAND, ID_TRAY_EXIT, 0);
}

TEST_F(MainDialogTest, TheTrayMenuShowsTheEventLog) {
  StoreSettings("upmode=0\r\n");
  auto dialog = Open();
  std::wstring text;
  {
    OnNextDialog answer = AnswerMessage(L"事件日志", text);
    PostMessageW(dialog->Window(), WM_COMMAND, ID_TRAY_SHOW_EVENTS, 0);
    PumpUntil([&] { return answer.Done(); }, 10s);
  }
  EXPECT_NE(text.find(L"启动：桌面程序"), std::wstring::npos);
  EXPECT_NE(text.find(L"完整的事件日志："), std::wstring::npos);
  SendMessageW(dialog->Window(), WM_COMMAND, ID_TRAY_EXIT, 0);
}

TEST_F(MainDialogTest, TheLogViewerListsTheExports) {
  StoreSettings("upmode=0\r\n");
  auto dialog = Open();
  ClickAndSettle(*dialog, IDC_QUERY);
  std::wstring text;
  {
    OnNextDialog answer = AnswerMessage(L"提示", text);
    ClickAndSettle(*dialog, IDC_EXPORT);
  }
  std::vector<std::string> shown;
  {
    OnNextDialog viewer(L"上传日志", [&](HWND log) {
      HWND list = GetDlgItem(log, IDC_LOG_LIST);
      const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
      for (int row = 0; row < count; ++row) {
        shown.push_back(GbkToUtf8Lossy(ReportCell(list, row, 0) + " " + ReportCell(list, row, 1) +
                                       " " + ReportCell(list, row, 3)));
      }
      PostMessageW(log, WM_COMMAND, IDCANCEL, 0);
    });
    SendMessageW(dialog->Window(), WM_COMMAND, ID_TRAY_SHOW_LOG, 0);
  }
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].substr(0, 2), "1 ");
  EXPECT_EQ(shown[0].substr(0, shown[0].rfind(' ')), "1 正票");
}

}  // namespace
}  // namespace kelvane
