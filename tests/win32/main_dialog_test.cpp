// The Windows desktop program's real dialogs over the stand-in device library in a program
// directory of their own, driven as a clerk would: start mode and size, the query form and its
// refusals, manual export, mode switches, a worker pass, the worker's password request, the log
// viewer and the exit.

#include "win32/main_dialog.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

#include "app/event_log.h"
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
                                               messages, options, [this] { return now; });
    EXPECT_NE(dialog->Create(), nullptr) << GetLastError();
    return dialog;
  }

  static HWND Item(const MainDialog& dialog, int id) { return GetDlgItem(dialog.Window(), id); }
  static bool Checked(const MainDialog& dialog, int id) {
    return IsDlgButtonChecked(dialog.Window(), id) == BST_CHECKED;
  }

  static int RowCount(const MainDialog& dialog) {
    return static_cast<int>(SendMessageW(Item(dialog, IDC_INVOICE_LIST), LVM_GETITEMCOUNT, 0, 0));
  }
  // A row as "number exported sequence", UTF-8, read from the list view's cells.
  static std::string Row(const MainDialog& dialog, int row) {
    HWND list = Item(dialog, IDC_INVOICE_LIST);
    return GbkToUtf8Lossy(ReportCell(list, row, 3) + " " + ReportCell(list, row, 4) + " " +
                          ReportCell(list, row, 6));
  }
  static std::vector<std::string> Rows(const MainDialog& dialog) {
    std::vector<std::string> rows;
    for (int row = 0; row < RowCount(dialog); ++row) rows.push_back(Row(dialog, row));
    return rows;
  }

  // A control's place in the window's client area.
  static RECT Place(const MainDialog& dialog, int id) {
    RECT place;
    GetWindowRect(Item(dialog, id), &place);
    MapWindowPoints(nullptr, dialog.Window(), reinterpret_cast<POINT*>(&place), 2);
    return place;
  }

  // The mode's outer size, whatever the frame takes, with every control of the mode in view.
  static void ExpectMode(const MainDialog& dialog, bool automatic) {
    EXPECT_EQ(Checked(dialog, IDC_AUTO_EXPORT), automatic);
    EXPECT_EQ(Checked(dialog, IDC_MANUAL_EXPORT), !automatic);
    RECT outer;
    GetWindowRect(dialog.Window(), &outer);
    EXPECT_EQ(outer.right - outer.left, 641);
    EXPECT_EQ(outer.bottom - outer.top, automatic ? 151 : 546);
    RECT client;
    GetClientRect(dialog.Window(), &client);
    const int lastInView = automatic ? IDC_MANUAL_EXPORT : IDC_EXPORT;
    EXPECT_LE(Place(dialog, lastInView).bottom, client.bottom);
    EXPECT_LE(Place(dialog, IDC_INVOICE_LIST).right, client.right);
    for (int id : {IDC_QUERY, IDC_INVOICE_LIST, IDC_EXPORT, IDC_ALLOW_REPEAT, IDC_DATE_FROM}) {
      EXPECT_EQ(IsWindowVisible(Item(dialog, id)) != FALSE, !automatic) << id;
    }
  }

  // Every column of a report list centred, and none of them reaching past the list's client
  // area, so that it never scrolls sideways. A list view draws its first column's text from the
  // left whatever its format says: that column is not in view.
  static void ExpectColumnsFit(HWND list, int columns) {
    RECT client;
    GetClientRect(list, &client);
    EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0), 0);
    int total = 0;
    for (int column = 1; column <= columns; ++column) {
      LVCOLUMNW format{};
      format.mask = LVCF_FMT;
      ASSERT_TRUE(SendMessageW(list, LVM_GETCOLUMNW, column, reinterpret_cast<LPARAM>(&format)));
      EXPECT_EQ(format.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_CENTER) << column;
      total += static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0));
    }
    EXPECT_LE(total, client.right);
    EXPECT_EQ(GetWindowLongPtrW(list, GWL_STYLE) & WS_HSCROLL, 0);
  }

  int ExportedFiles() const {
    std::error_code error;
    int count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(FileSystemPath(output.Path()), error)) {
      ++count;
    }
    return count;
  }

  // Clicks the button, then handles the window's messages until the query or export that it
  // started away from the window's thread has ended, its closing message answered.
  static void ClickAndSettle(MainDialog& dialog, int id) {
    Click(dialog.Window(), id);
    EXPECT_TRUE(PumpUntil([&] { return !dialog.Station().ManualOperationRunning(); }, 10s));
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

  // The tray menu's `command`, then the text of the message box titled `caption` that it shows.
  static std::wstring TrayMenuMessage(MainDialog& dialog, int command, const wchar_t* caption) {
    std::wstring text;
    {
      OnNextDialog answer = AnswerMessage(caption, text);
      PostMessageW(dialog.Window(), WM_COMMAND, command, 0);
      PumpUntil([&] { return answer.Done(); }, 10s);
    }
    return text;
  }

  // The day a date picker shows, "YYYYMMDD".
  static std::string PickerDay(const MainDialog& dialog, int id) {
    SYSTEMTIME shown{};
    SendMessageW(Item(dialog, id), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&shown));
    return CompactDateText(LocalTime{shown.wYear, shown.wMonth, shown.wDay});
  }

  // The icon as the shell holds it: true when it is there to be changed.
  static bool IconInTray(const MainDialog& dialog) {
    NOTIFYICONDATAW record{};
    record.cbSize = sizeof record;
    record.hWnd = dialog.Window();
    record.uID = TrayIcon::kIconId;
    record.uFlags = NIF_TIP;
    return Shell_NotifyIconW(NIM_MODIFY, &record) != FALSE;
  }

  StandInDisk stand;
  TempDir output;
  LocalTime now = LocalNow();  // the window's clock
  Win32MessageBoxes messages{Narrow(kProgramName)};
};

TEST_F(MainDialogTest, OpensInTheStoredModeWithTheModesSize) {
  for (const char* upmode : {"1", "0"}) {
    SCOPED_TRACE(upmode);
    StoreSettings(std::string("upmode=") + upmode + "\r\n");
    auto dialog = Open();
    ExpectMode(*dialog, upmode[0] == '1');
    EXPECT_TRUE(Checked(*dialog, IDC_BY_DATE));
    // The template's caption, and that the library is the stand-in's demo disk.
    EXPECT_EQ(TextOf(dialog->Window()), L"机动车发票导出v1.7（演示税控盘）");
    // Created hidden, and kept so.
    for (int id : {IDC_SHOW_UPLOAD_LOG, IDOK, IDCANCEL}) {
      EXPECT_FALSE(IsWindowVisible(Item(*dialog, id))) << id;
    }
    HWND list = Item(*dialog, IDC_INVOICE_LIST);
    ExpectColumnsFit(list, 7);
    EXPECT_EQ(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) &
                  (LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT),
              LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    SendMessageW(dialog->Window(), WM_COMMAND, ID_TRAY_EXIT, 0);
  }
}

TEST_F(MainDialogTest, WithoutTheLibraryTellsSoAndSelectsNoMode) {
  std::filesystem::remove(FileSystemPath(stand.Program().File(kTaxDiskLibraryName)));
  std::wstring text;
  std::unique_ptr<MainDialog> dialog;
  {
    OnNextDialog answer = AnswerMessage(L"提示", text);
    dialog = Open();
  }
  // The reason on a second line: the file is not there.
  EXPECT_EQ(text.substr(0, 12), L"初始化程序失败\n找不到 ");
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
  // Counts of four digits: the label holds them whole.
  for (int i = 1; i <= 1000; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, "%08d", i);
    invoices.push_back(Invoice(number));
  }
  stand.WriteInvoices(invoices);
  StoreSettings("upmode=0\r\n");
  MemoryFileSystem files;
  auto dialog = Open(1h, &files);
  ClickAndSettle(*dialog, IDC_QUERY);
  ASSERT_EQ(RowCount(*dialog), 1000);
  // The list draws its rows, and shows its scrollbar, once the window is idle after the query.
  HWND list = Item(*dialog, IDC_INVOICE_LIST);
  EXPECT_TRUE(
      PumpUntil([&] { return (GetWindowLongPtrW(list, GWL_STYLE) & WS_VSCROLL) != 0; }, 5s));
  ExpectColumnsFit(list, 7);
  HWND cancel = Item(*dialog, IDC_CANCEL_EXPORT);
  HWND progress = Item(*dialog, IDC_EXPORT_PROGRESS);
  EXPECT_FALSE(IsWindowVisible(cancel));

  files.HoldNextWrite();
  Click(dialog->Window(), IDC_EXPORT);
  ASSERT_TRUE(files.WaitUntilHeld(5s));
  HWND label = Item(*dialog, IDC_EXPORT_PROGRESS_TEXT);
  EXPECT_TRUE(PumpUntil([&] { return TextOf(label) == L"正在导出 0 / 1000"; }, 5s));
  EXPECT_EQ(SendMessageW(progress, PBM_GETRANGE, FALSE, 0), 1000);
  {
    HDC context = GetDC(label);
    SelectObject(context, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
    const std::wstring widest = L"正在导出 1000 / 1000";  // as wide as any count of 4 digits
    SIZE extent{};
    GetTextExtentPoint32W(context, widest.c_str(), static_cast<int>(widest.size()), &extent);
    ReleaseDC(label, context);
    RECT labelPlace = Place(*dialog, IDC_EXPORT_PROGRESS_TEXT);
    EXPECT_GE(labelPlace.right - labelPlace.left, extent.cx);
    EXPECT_LE(labelPlace.right, Place(*dialog, IDC_EXPORT_PROGRESS).left);
  }
  EXPECT_TRUE(IsWindowVisible(progress));
  EXPECT_TRUE(IsWindowVisible(cancel));
  for (int id : {IDC_EXPORT, IDC_QUERY, IDC_ALLOW_REPEAT, IDC_AUTO_EXPORT, IDC_MANUAL_EXPORT}) {
    EXPECT_FALSE(IsWindowEnabled(Item(*dialog, id))) << id;
  }
  std::wstring text;
  // The strip is gone by the time the closing message comes.
  bool stripShownBehindMessage = true;
  {
    OnNextDialog answer(L"提示", [&](HWND box) {
      text = ShownText(box);
      stripShownBehindMessage = IsWindowVisible(cancel) || IsWindowVisible(progress);
      PostMessageW(box, WM_COMMAND, IDOK, 0);
    });
    Click(dialog->Window(), IDC_CANCEL_EXPORT);
    files.Release();
    EXPECT_TRUE(PumpUntil([&] { return !dialog->Station().ManualOperationRunning(); }, 10s));
  }
  EXPECT_EQ(text.rfind(L"导出已取消", 0), 0u) << Narrow(text);
  EXPECT_FALSE(stripShownBehindMessage);
  EXPECT_EQ(files.Writes().size(), 1u);
  EXPECT_EQ(Row(*dialog, 0), "00000001 已导出 01");
  EXPECT_EQ(Row(*dialog, 1), "00000002 未导出 ");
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
    // Nothing says the disk is being asked while the refusal is shown.
    bool busyBehindMessage = true;
    {
      OnNextDialog answer(kProgramName, [&](HWND box) {
        text = ShownText(box);
        busyBehindMessage = IsWindowVisible(Item(*dialog, IDC_EXPORT_PROGRESS_TEXT)) ||
                            IsWindowVisible(Item(*dialog, IDC_EXPORT_PROGRESS)) ||
                            !IsWindowEnabled(Item(*dialog, IDC_QUERY));
        PostMessageW(box, WM_COMMAND, IDOK, 0);
      });
      QueryByNumber(*dialog, c.code, c.first, c.last);
    }
    EXPECT_EQ(text, c.message);
    EXPECT_FALSE(busyBehindMessage);
  }
  QueryByNumber(*dialog, kCode, "00000002", "00000002");
  EXPECT_EQ(Rows(*dialog), std::vector<std::string>{"00000002 未导出 "});
}

// The two query kinds are one group: whichever was clicked last is the only one selected, and
// the next query asks for what it names.
TEST_F(MainDialogTest, TheQueryKindButtonsAreOneGroupAndTheQueryFollowsTheSelectedOne) {
  StoreSettings("upmode=0\r\n");
  auto dialog = Open();
  SetWindowTextGbk(Item(*dialog, IDC_INVOICE_CODE), kCode);
  SetWindowTextGbk(Item(*dialog, IDC_NUMBER_FROM), "00000002");
  SetWindowTextGbk(Item(*dialog, IDC_NUMBER_TO), "00000002");
  const std::vector<std::string> byDate = {"00000001 未导出 ", "00000002 未导出 ",
                                           "00000003 未导出 "};
  const std::vector<std::string> byNumber = {"00000002 未导出 "};
  struct Step {
    int click;
    const std::vector<std::string>* rows;
  };
  for (const std::vector<Step>& order :
       {std::vector<Step>{{IDC_BY_NUMBER, &byNumber}, {IDC_BY_DATE, &byDate}},
        std::vector<Step>{{IDC_BY_DATE, &byDate}, {IDC_BY_NUMBER, &byNumber}},
        std::vector<Step>{{IDC_BY_NUMBER, &byNumber},
                          {IDC_BY_NUMBER, &byNumber},
                          {IDC_BY_DATE, &byDate},
                          {IDC_BY_NUMBER, &byNumber}}}) {
    for (const Step& step : order) {
      SCOPED_TRACE(step.click);
      Click(dialog->Window(), step.click);
      EXPECT_EQ(Checked(*dialog, IDC_BY_DATE), step.click == IDC_BY_DATE);
      EXPECT_EQ(Checked(*dialog, IDC_BY_NUMBER), step.click == IDC_BY_NUMBER);
      ClickAndSettle(*dialog, IDC_QUERY);
      EXPECT_EQ(Rows(*dialog), *step.rows);
    }
  }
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
  // A click on the icon brings a minimised window back too.
  ShowWindow(dialog->Window(), SW_MINIMIZE);
  SendMessageW(dialog->Window(), MSG_TRAY_CALLBACK, TrayIcon::kIconId, WM_LBUTTONDOWN);
  EXPECT_FALSE(IsIconic(dialog->Window()));
  ExpectMode(*dialog, false);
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
  const std::wstring text = TrayMenuMessage(*dialog, ID_TRAY_SHOW_EVENTS, L"事件日志");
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

// A log that cannot be read leaves the list empty and says so, as the main window does.
TEST_F(MainDialogTest, TheLogViewerWarnsWhenTheLogCannotBeRead) {
  StoreSettings("upmode=0\r\n");
  auto dialog = Open();
  std::filesystem::remove(FileSystemPath(stand.Program().File("Uplog.mdb")));
  std::wstring text;
  int rows = -1;
  bool columnsChecked = false;
  {
    OnNextDialog answer = AnswerMessage(L"提示", text);
    OnNextDialog viewer(L"上传日志", [&](HWND log) {
      while (!answer.Done()) Sleep(10);
      HWND list = GetDlgItem(log, IDC_LOG_LIST);
      rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
      ExpectColumnsFit(list, 5);
      columnsChecked = true;
      PostMessageW(log, WM_COMMAND, IDCANCEL, 0);
    });
    SendMessageW(dialog->Window(), WM_COMMAND, ID_TRAY_SHOW_LOG, 0);
  }
  EXPECT_EQ(rows, 0);
  EXPECT_TRUE(columnsChecked);
  EXPECT_EQ(text.rfind(L"上传日志无法读取：", 0), 0u) << Narrow(text);
}

// A window that lives in the tray for days: shown on a new day, the pickers the clerk has not
// touched show that day, those the clerk set keep the clerk's day.
TEST_F(MainDialogTest, ThePickersTheClerkLeftAloneMoveOnToTheDayTheWindowIsShownOn) {
  StoreSettings("upmode=0\r\n");
  now = LocalTime{2026, 12, 13, 17, 30, 0};
  auto dialog = Open();
  EXPECT_EQ(PickerDay(*dialog, IDC_DATE_FROM), "20261213");
  EXPECT_EQ(PickerDay(*dialog, IDC_DATE_TO), "20261213");
  // The clerk picks the first day: the control tells its window.
  SYSTEMTIME picked{};
  picked.wYear = 2026;
  picked.wMonth = 12;
  picked.wDay = 1;
  HWND from = Item(*dialog, IDC_DATE_FROM);
  SendMessageW(from, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&picked));
  NMDATETIMECHANGE change{};
  change.nmhdr = {from, IDC_DATE_FROM, DTN_DATETIMECHANGE};
  change.st = picked;
  SendMessageW(dialog->Window(), WM_NOTIFY, IDC_DATE_FROM, reinterpret_cast<LPARAM>(&change));
  SendMessageW(dialog->Window(), WM_COMMAND, IDCANCEL, 0);  // hidden in the tray

  struct Step {
    const char* name;
    LocalTime now;
    bool hideFirst;
    const char* to;
  };
  for (const Step& step :
       {Step{"same day", {2026, 12, 13, 23, 59, 0}, true, "20261213"},
        Step{"next morning", {2026, 12, 14, 8, 0, 0}, true, "20261214"},
        Step{"the window still open", {2026, 12, 16, 9, 0, 0}, false, "20261216"}}) {
    SCOPED_TRACE(step.name);
    now = step.now;
    if (step.hideFirst) SendMessageW(dialog->Window(), WM_COMMAND, IDCANCEL, 0);
    SendMessageW(dialog->Window(), MSG_TRAY_CALLBACK, TrayIcon::kIconId, WM_LBUTTONDOWN);
    EXPECT_TRUE(IsWindowVisible(dialog->Window()));
    EXPECT_EQ(PickerDay(*dialog, IDC_DATE_TO), step.to);
    EXPECT_EQ(PickerDay(*dialog, IDC_DATE_FROM), "20261201");
  }
  SendMessageW(dialog->Window(), WM_COMMAND, ID_TRAY_EXIT, 0);
}

// Windows shutting down during an export: the invoice under way is written and what was written
// is recorded before the session ends, and no message box waits for a clerk who has gone.
TEST_F(MainDialogTest, TheSessionsEndRecordsWhatTheExportWroteAndEndsTheProgram) {
  StoreSettings("upmode=0\r\n");
  MemoryFileSystem files;
  auto dialog = Open(1h, &files);
  ClickAndSettle(*dialog, IDC_QUERY);
  files.HoldNextWrite();
  Click(dialog->Window(), IDC_EXPORT);
  ASSERT_TRUE(files.WaitUntilHeld(5s));
  std::thread releaser([&] {
    std::this_thread::sleep_for(100ms);
    files.Release();
  });
  HWND window = dialog->Window();
  EXPECT_EQ(SendMessageW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
  SendMessageW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  releaser.join();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(files.Names(), "00000001_01;");
  std::string error;
  int logged = 0;
  ASSERT_TRUE(dialog->Station().Log().ListEntries(
      {}, {}, [&](LogEntry&&) { ++logged; }, &error));
  EXPECT_EQ(logged, 1);
  EXPECT_NE(stand.Program().Read(kEventLogFileName).find("会话结束时的导出：导出已取消"),
            std::string::npos);
}

// Explorer restarted: the new taskbar has no icons, and the window adds its own again.
TEST_F(MainDialogTest, TheIconComesBackWhenTheTaskbarIsMadeAgain) {
  StoreSettings("upmode=0\r\n");
  auto dialog = Open();
  ASSERT_TRUE(IconInTray(*dialog));
  dialog->Tray().SetStatus(Gbk("上次自动导出：无"));
  NOTIFYICONDATAW record{};
  record.cbSize = sizeof record;
  record.hWnd = dialog->Window();
  record.uID = TrayIcon::kIconId;
  ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &record));  // as a restarting shell loses it
  ASSERT_FALSE(IconInTray(*dialog));
  SendMessageW(dialog->Window(), MainDialog::TaskbarCreatedMessage(), 0, 0);
  EXPECT_TRUE(IconInTray(*dialog));
  EXPECT_EQ(dialog->Tray().Tip(), L"机动车发票上传工具\n上次自动导出：无");
  // Told while the icon is still there, the window keeps it.
  SendMessageW(dialog->Window(), MainDialog::TaskbarCreatedMessage(), 0, 0);
  EXPECT_TRUE(IconInTray(*dialog));
  SendMessageW(dialog->Window(), WM_COMMAND, ID_TRAY_EXIT, 0);
}

// "检查运行环境" reports through the program's own binding, on the manual operations' thread.
TEST_F(MainDialogTest, TheTrayMenuChecksTheEnvironment) {
  StoreSettings("upmode=0\r\n");
  auto dialog = Open();
  const std::wstring text = TrayMenuMessage(*dialog, ID_TRAY_CHECK_ENVIRONMENT, L"运行环境检查");
  EXPECT_EQ(text.rfind(L"程序目录：OK ", 0), 0u) << Narrow(text);
  EXPECT_NE(text.find(L"\n税控盘：OK 661551234567 有应答\n"), std::wstring::npos) << Narrow(text);
  EXPECT_NE(text.find(L"\n其他 Kelvane：OK 本程序就是正在运行的 Kelvane"), std::wstring::npos);
  // The binding is still the program's: the next query is answered.
  ClickAndSettle(*dialog, IDC_QUERY);
  EXPECT_EQ(RowCount(*dialog), 3);
  SendMessageW(dialog->Window(), WM_COMMAND, ID_TRAY_EXIT, 0);
}

}  // namespace
}  // namespace kelvane
