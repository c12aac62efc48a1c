/*
 * Drives the main window around the Workstation it owns. The constructor wraps the options'
 * callbacks and builds the Workstation over the window's ports. The procedure stores the
 * MainDialog in DWLP_USER at WM_INITDIALOG and routes later messages to Handle, and Initialise
 * sets up the icon, pickers and list before binding the library. Commands call the Workstation
 * directly or through PressQuery, PressExport and PressCheckEnvironment, which report back through
 * SetBusy and ShowExportProgress. Automatic passes end on the worker's thread and reach the window
 * through uiThread. ApplyMode reads the verticalScale that FitTemplateToClient leaves.
 */
#include "win32/main_dialog.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <commctrl.h>

#include <algorithm>
#include <utility>

#include "app/auto_pass_report.h"
#include "app/program_identity.h"
#include "desktop/window_placement.h"
#include "platform/code_page.h"
#include "platform/paths.h"
#include "platform/process_end.h"
#include "win32/log_dialog.h"
#include "win32/resource.h"
#include "win32/wide_text.h"

namespace kelvane {
namespace {

// The manual group's top edge in the template: every control from there down belongs to it.
constexpr int kManualGroupTopUnits = 94;

// The day a date picker shows, as the query's YYYYMMDD.
std::string PickedDay(HWND picker) {
  // Zeroed so that a picker with no date leaves zeros; only year, month and day are copied, and
  // the time of day is dropped.
  SYSTEMTIME picked{};
  SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&picked));
  LocalTime day;
  day.year = picked.wYear;
  day.month = picked.wMonth;
  day.day = picked.wDay;
  return CompactDateText(day);
}

void SetPickerDay(HWND picker, const LocalTime& day) {
  // Only the date fields are filled, so the zeroed time fields put the picked day at midnight;
  // GDT_VALID marks the date as set.
  SYSTEMTIME shown{};
  shown.wYear = static_cast<WORD>(day.year);
  shown.wMonth = static_cast<WORD>(day.month);
  shown.wDay = static_cast<WORD>(day.day);
  SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&shown));
}

constexpr const wchar_t* kQueryingText = L"正在查询，请稍候…";

std::wstring ExportProgressText(const std::wstring& done, const std::wstring& total) {
  return L"正在导出 " + done + L" / " + total;
}

// A child window's place in its parent's client area.
RECT PlaceInParent(HWND child) {
  // GetWindowRect gives screen coordinates; mapping the rectangle's two corners as two POINTs into
  // the parent yields client coordinates.
  RECT place;
  GetWindowRect(child, &place);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&place), 2);
  return place;
}

// Rounds half up for non-negative pixels: 100 px at scale 0.905 gives 90.5 + 0.5 = 91.
int Scaled(LONG pixels, double scale) { return static_cast<int>(pixels * scale + 0.5); }

ScreenRect WorkArea(HWND window) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  // The nearest monitor is used even when the window lies on none; rcWork excludes the taskbar.
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT& area = monitor.rcWork;
  // Edges turned into left, top, width and height.
  return {area.left, area.top, area.right - area.left, area.bottom - area.top};
}

}  // namespace

MainDialog::MainDialog(HINSTANCE module, const std::string& programDir, MessagePort& messagePort,
                       WorkstationOptions options, Clock now)
    : instance(module),
      messages(messagePort),
      clock(std::move(now)),
      pickers(clock()),
      passwordDialog(
          module, [this](PasswordDialogState& state) { return workstation->CheckPassword(state); },
          messagePort) {
  // The caller's callback runs first, on the worker's thread; the report then goes to the window
  // through uiThread, with outcome and ended captured by value because the post outlives this
  // call.
  options.autoPassEnded = [this, told = std::move(options.autoPassEnded)](const Outcome& outcome) {
    if (told) told(outcome);
    // Taken on the worker's thread: the pass's end, not the moment the window gets to it.
    const LocalTime ended = LocalNow();
    uiThread.Post([this, outcome, ended] { ReportAutoPass(outcome, ended); });
  };
  // Overrides whatever source the caller gave: entries made through this window always carry this
  // fixed GBK name.
  options.eventSource = Gbk("桌面程序");
  // An end that leaves a hung device call behind takes the icon along, which the system would
  // otherwise show until the mouse passes over it.
  options.endProcess = [this, end = std::move(options.endProcess)] {
    tray.Remove();
    if (end) return end();
    EndProcessNow(0);
  };
  // Built last because it takes the wrapped options by move. passwordDialog's check reaches the
  // Workstation through this pointer, so that check must not run before this line.
  workstation = std::make_unique<Workstation>(programDir, invoiceList, messages, passwordDialog,
                                              uiThread, clock, std::move(options));
}

MainDialog::~MainDialog() {
  // A worker still running must end before the window it reports to goes.
  workstation.reset();
  tray.Remove();
  // A modal window is already gone once DialogBoxParamW returns, and ExitProgram clears window
  // after destroying it; only a live, created window is destroyed here.
  if (window != nullptr && !modal) DestroyWindow(window);
}

void MainDialog::RegisterControlClasses() {
  // Registers the list view, date picker and progress bar classes along with the standard ones.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES |
                                                     ICC_DATE_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
}

void MainDialog::RunModal() {
  modal = true;
  DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_MAIN), nullptr, Procedure,
                  reinterpret_cast<LPARAM>(this));
  // Cleared so that the destructor and later calls never use the ended dialog's handle.
  window = nullptr;
}

HWND MainDialog::Create() {
  modal = false;
  HWND created = CreateDialogParamW(instance, MAKEINTRESOURCEW(IDD_MAIN), nullptr, Procedure,
                                    reinterpret_cast<LPARAM>(this));
  // Shown as the modal run shows it.
  if (created != nullptr) ShowWindow(created, SW_SHOW);
  return created;
}

UINT MainDialog::BringToFrontMessage() {
  // Registered once per process on first use; another instance registering the same name gets the
  // same number, so a later start can address this window.
  static const UINT message = RegisterWindowMessageW(L"Kelvane_DIUD_09DG_POI9_HDUG_P0DG.Front");
  return message;
}

UINT MainDialog::TaskbarCreatedMessage() {
  static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
  return message;
}

INT_PTR CALLBACK MainDialog::Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // lParam carries the MainDialog given to DialogBoxParamW or CreateDialogParamW. It is stored
  // before Initialise so that messages sent during Initialise already find it.
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<MainDialog*>(lParam);
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    self->window = dialog;
    self->Initialise();
    return TRUE;
  }
  auto* self = reinterpret_cast<MainDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
  // Messages before WM_INITDIALOG find DWLP_USER still zero and get the default handling.
  return self == nullptr ? FALSE : self->Handle(message, wParam, lParam);
}

INT_PTR MainDialog::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == MSG_TRAY_CALLBACK) {
    TrayNotice(wParam, lParam);
    SetWindowLongPtrW(window, DWLP_MSGRESULT, 1);
    return TRUE;
  }
  // Registered messages have numbers known only at run time, so they are tested here instead of
  // appearing as case labels.
  if (message == BringToFrontMessage()) {
    BringToFront();
    return TRUE;
  }
  if (message == TaskbarCreatedMessage()) {
    tray.AddAgain();
    return TRUE;
  }
  switch (message) {
    case WM_QUERYENDSESSION:
      // Ended after the group under way, so that the session's end need not wait for more.
      workstation->CancelExport();
      // TRUE as the result lets the session end.
      SetWindowLongPtrW(window, DWLP_MSGRESULT, TRUE);
      return TRUE;
    case WM_ENDSESSION:
      if (wParam != FALSE) EndSession();
      return TRUE;
    case WM_SHOWWINDOW:
      if (wParam != FALSE) RefreshPickers();
      // FALSE keeps the dialog manager's own showing.
      return FALSE;
    default:
      break;
  }
  // A date change does not return here, so a WM_NOTIFY that is not a placeholder resize still ends
  // with FALSE below.
  if (message == WM_NOTIFY) {
    const auto* notice = reinterpret_cast<const NMHDR*>(lParam);
    if (notice->code == DTN_DATETIMECHANGE) {
      if (notice->idFrom == IDC_DATE_FROM) pickers.Changed(QueryPickers::Which::kFrom);
      if (notice->idFrom == IDC_DATE_TO) pickers.Changed(QueryPickers::Which::kTo);
    }
  }
  if (message == WM_COMMAND) {
    // Every WM_COMMAND counts as handled, including IDOK from Enter, which Command ignores.
    Command(LOWORD(wParam), HIWORD(wParam));
    return TRUE;
  }
  if (message == WM_NOTIFY && IsPlaceholderResize(lParam)) {
    SetWindowLongPtrW(window, DWLP_MSGRESULT, TRUE);
    return TRUE;
  }
  return FALSE;
}

void MainDialog::Initialise() {
  // LR_SHARED leaves the icon owned by the system, so it is never destroyed here; size 0 with
  // LR_DEFAULTSIZE takes the system's icon size.
  icon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_KELVANE), IMAGE_ICON, 0, 0,
                                       LR_DEFAULTSIZE | LR_SHARED));
  SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  // Before the binding, so that the icon is there even when the library is missing.
  tray.Add(window, icon);
  // Today by the program's clock, not the system's; RefreshPickers moves them on later.
  pickers.Set([this] {
    for (int id : {IDC_DATE_FROM, IDC_DATE_TO}) SetPickerDay(GetDlgItem(window, id), clock());
  });
  // The ports the Workstation holds get their window before the Workstation's first call below.
  HWND list = GetDlgItem(window, IDC_INVOICE_LIST);
  SetUpReportList(list, kInvoiceListColumns);
  invoiceList.Attach(list);
  uiThread.Attach(window);
  passwordDialog.SetOwner(window);
  // A failed binding leaves the window in its template state: no mode applied, no resizing and no
  // query kind checked.
  if (!workstation->BindLibrary().Succeeded()) return;
  if (workstation->OnStandIn()) SetWindowTextW(window, Wide(MainWindowCaption(true)).c_str());
  // The stored mode picks the radio button; automatic mode also starts the worker. This is the
  // only place ApplyMode centres the window.
  const bool automatic = workstation->ProgramSettings().AutoMode();
  CheckRadioButton(window, IDC_AUTO_EXPORT, IDC_MANUAL_EXPORT,
                   automatic ? IDC_AUTO_EXPORT : IDC_MANUAL_EXPORT);
  if (automatic) workstation->SwitchToAutomatic();
  ApplyMode(automatic, true);
  CheckRadioButton(window, IDC_BY_DATE, IDC_BY_NUMBER, IDC_BY_DATE);
}

void MainDialog::Command(int id, int notice) {
  switch (id) {
    case IDCANCEL:
      // The window is only hidden; the program keeps running behind its tray icon.
      ShowWindow(window, SW_HIDE);
      break;
    case IDC_AUTO_EXPORT:
      if (notice == BN_CLICKED) SwitchToAutomatic();
      break;
    case IDC_MANUAL_EXPORT:
      if (notice == BN_CLICKED) SwitchToManual();
      break;
    case IDC_QUERY:
      Query();
      break;
    case IDC_EXPORT:
      PressExport(*workstation, IsDlgButtonChecked(window, IDC_ALLOW_REPEAT) == BST_CHECKED, *this);
      break;
    case IDC_CANCEL_EXPORT:
      workstation->CancelExport();
      // Disabled at once, so that a second press cannot repeat the request while the export winds
      // down; SetBusy enables it again when the next export starts.
      EnableWindow(GetDlgItem(window, IDC_CANCEL_EXPORT), FALSE);
      break;
    case IDC_SHOW_UPLOAD_LOG:
    case ID_TRAY_SHOW_LOG:
      ShowLogDialog(instance, workstation->ProgramDir(), messages);
      break;
    case ID_TRAY_SHOW_EVENTS:
      messages.Show(EventLogExcerpt(workstation->Events().Path()));
      break;
    case ID_TRAY_CHECK_ENVIRONMENT:
      CheckEnvironment();
      break;
    case ID_TRAY_SHOW_WINDOW:
      BringToFront();
      break;
    case ID_TRAY_EXIT:
      ExitProgram();
      break;
    default:  // IDOK, Enter: nothing
      break;
  }
}

void MainDialog::TrayNotice(WPARAM wParam, LPARAM lParam) {
  // This callback value signals that work has been queued on uiThread from another thread, and
  // that work is run here on the window's thread.
  if (wParam == MSG_PASSWORD_REQUEST) {
    uiThread.RunPosted();
    return;
  }
  if (wParam != TrayIcon::kIconId) return;
  switch (lParam) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // Restored too: a click on the icon is meant to bring the window back.
      BringToFront();
      break;
    case WM_RBUTTONDOWN:
      tray.ShowMenu(instance, IDR_TRAY_MENU);
      break;
    default:
      break;
  }
}

void MainDialog::Query() {
  QueryForm form;
  // Anything but the number button counts as a query by date, so a form with neither button
  // checked queries by date.
  form.byDate = IsDlgButtonChecked(window, IDC_BY_NUMBER) != BST_CHECKED;
  if (form.byDate) {
    form.dateFrom = PickedDay(GetDlgItem(window, IDC_DATE_FROM));
    form.dateTo = PickedDay(GetDlgItem(window, IDC_DATE_TO));
  } else {
    form.invoiceCode = WindowTextGbk(GetDlgItem(window, IDC_INVOICE_CODE));
    form.numberFrom = WindowTextGbk(GetDlgItem(window, IDC_NUMBER_FROM));
    form.numberTo = WindowTextGbk(GetDlgItem(window, IDC_NUMBER_TO));
  }
  PressQuery(*workstation, form, *this);
}

void MainDialog::ShowExportProgress(int done, int total) {
  // No count has more digits than the total, and 8 is as wide as any digit.
  const std::wstring widest(std::to_wstring(total).size(), L'8');
  FitProgressText(ExportProgressText(widest, widest));
  SetWindowTextW(GetDlgItem(window, IDC_EXPORT_PROGRESS_TEXT),
                 ExportProgressText(std::to_wstring(done), std::to_wstring(total)).c_str());
  HWND bar = GetDlgItem(window, IDC_EXPORT_PROGRESS);
  // PBM_SETRANGE32 takes a full int range, so totals above PBM_SETRANGE's 16-bit limit still fit.
  SendMessageW(bar, PBM_SETRANGE32, 0, total);
  SendMessageW(bar, PBM_SETPOS, done, 0);
}

void MainDialog::SetBusy(Busy busy) {
  const bool idle = busy == Busy::kIdle;
  // Each input is disabled for a query and for an export alike, so neither can be started again
  // while one runs.
  for (int id : {IDC_AUTO_EXPORT, IDC_MANUAL_EXPORT, IDC_BY_DATE, IDC_BY_NUMBER, IDC_DATE_FROM,
                 IDC_DATE_TO, IDC_INVOICE_CODE, IDC_NUMBER_FROM, IDC_NUMBER_TO, IDC_QUERY,
                 IDC_ALLOW_REPEAT, IDC_EXPORT}) {
    EnableWindow(GetDlgItem(window, id), idle ? TRUE : FALSE);
  }
  HWND text = GetDlgItem(window, IDC_EXPORT_PROGRESS_TEXT);
  HWND bar = GetDlgItem(window, IDC_EXPORT_PROGRESS);
  HWND cancel = GetDlgItem(window, IDC_CANCEL_EXPORT);
  // The disk's answer to a query cannot be hurried or called off; the bar only shows that it
  // is awaited.
  const LONG_PTR style = GetWindowLongPtrW(bar, GWL_STYLE);
  SetWindowLongPtrW(bar, GWL_STYLE,
                    busy == Busy::kQuerying ? style | PBS_MARQUEE : style & ~PBS_MARQUEE);
  SendMessageW(bar, PBM_SETMARQUEE, busy == Busy::kQuerying ? TRUE : FALSE, 0);
  if (busy == Busy::kQuerying) FitProgressText(kQueryingText);
  SetWindowTextW(text, busy == Busy::kQuerying ? kQueryingText : L"");
  // An export starts from an empty bar over 0..1 until ShowExportProgress sets the real range.
  if (busy == Busy::kExporting) {
    SendMessageW(bar, PBM_SETRANGE32, 0, 1);
    SendMessageW(bar, PBM_SETPOS, 0, 0);
  }
  ShowWindow(text, idle ? SW_HIDE : SW_SHOW);
  ShowWindow(bar, idle ? SW_HIDE : SW_SHOW);
  // Cancel appears and works only for an export; a query has nothing to cancel.
  ShowWindow(cancel, busy == Busy::kExporting ? SW_SHOW : SW_HIDE);
  EnableWindow(cancel, busy == Busy::kExporting ? TRUE : FALSE);
}

void MainDialog::SwitchToAutomatic() {
  workstation->SwitchToAutomatic();
  ApplyMode(true, false);
}

void MainDialog::SwitchToManual() {
  workstation->SwitchToManual();
  ApplyMode(false, false);
}

void MainDialog::ExitProgram() {
  // The Workstation is told first, then the icon goes, then the window: EndDialog for a modal run,
  // otherwise DestroyWindow, with window cleared so that the destructor skips it.
  workstation->ExitProgram();
  tray.Remove();
  if (modal) {
    EndDialog(window, IDCANCEL);
  } else {
    DestroyWindow(window);
    window = nullptr;
  }
}

void MainDialog::EndSession() {
  // The core hears of the session's end before the ordinary exit path runs.
  workstation->SessionEnding();
  ExitProgram();
}

void MainDialog::CheckEnvironment() {
  PressCheckEnvironment(*workstation, ExecutablePath(), messages);
}

void MainDialog::RefreshPickers() {
  // OnShown is given today and a setter; only the pickers it passes back are changed, chosen by
  // control id.
  pickers.OnShown(clock(), [this](QueryPickers::Which which, const LocalTime& day) {
    SetPickerDay(
        GetDlgItem(window, which == QueryPickers::Which::kFrom ? IDC_DATE_FROM : IDC_DATE_TO), day);
  });
}

void MainDialog::BringToFront() {
  RefreshPickers();
  // A minimised window is restored first, since SW_SHOW alone leaves it minimised.
  if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
}

void MainDialog::ReportAutoPass(const Outcome& outcome, const LocalTime& ended) {
  // passWatch keeps state across passes, so the status and whether a notice appears depend on
  // earlier outcomes as well; an empty title means no balloon.
  const AutoPassTexts report = passWatch.Describe(outcome, ended);
  tray.SetStatus(report.status);
  if (!report.noticeTitle.empty()) tray.Notify(report.noticeTitle, report.noticeText);
}

void MainDialog::ApplyMode(bool automatic, bool centre) {
  // Out of view in automatic mode, and out of reach too: the worker does the exporting then.
  RECT groupTop{0, kManualGroupTopUnits, 0, kManualGroupTopUnits};
  MapDialogRect(window, &groupTop);
  const int manualTop = Scaled(groupTop.top, verticalScale);
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    const RECT place = PlaceInParent(child);
    const int id = GetDlgCtrlID(child);
    // Controls above the group, and OK and Cancel, stay as they are in both modes.
    if (place.top < manualTop || id == IDOK || id == IDCANCEL) continue;
    // Those of a query or an export under way come into view only with it (SetBusy).
    const bool busyControl =
        id == IDC_EXPORT_PROGRESS_TEXT || id == IDC_EXPORT_PROGRESS || id == IDC_CANCEL_EXPORT;
    // In manual mode the progress controls stay hidden until SetBusy shows them; automatic mode
    // hides them along with the rest.
    if (busyControl && !automatic) continue;
    ShowWindow(child, automatic ? SW_HIDE : SW_SHOW);
  }
  // The outer size is the mode's whatever the frame takes of it.
  const int width = kMainWindowWidth;
  const int height = automatic ? kAutomaticWindowHeight : kManualWindowHeight;
  RECT now;
  GetWindowRect(window, &now);
  const ScreenRect area = WorkArea(window);
  const ScreenRect placed =
      centre ? CentredIn(area, width, height) : KeptInside(area, now.left, now.top, width, height);
  SetWindowPos(window, nullptr, placed.left, placed.top, placed.width, placed.height,
               SWP_NOZORDER | SWP_NOACTIVATE);
  // Fitting needs the manual client area, so it runs only once the window has its manual height.
  if (!automatic) FitTemplateToClient();
}

void MainDialog::FitTemplateToClient() {
  // Runs once only; a second pass would shrink controls that are already shrunk.
  if (fittedToClient) return;
  fittedToClient = true;
  RECT client;
  GetClientRect(window, &client);
  RECT designed{0, 0, kWidthUnits, kManualHeightUnits};
  MapDialogRect(window, &designed);
  // Each scale is capped at 1, so controls shrink but never grow. A 600 px client against a
  // designed 686 px gives verticalScale 600 / 686, about 0.875.
  const double horizontalScale =
      std::min(1.0, static_cast<double>(client.right) / static_cast<double>(designed.right));
  verticalScale =
      std::min(1.0, static_cast<double>(client.bottom) / static_cast<double>(designed.bottom));
  if (horizontalScale == 1.0 && verticalScale == 1.0) return;
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    const RECT place = PlaceInParent(child);
    const int left = Scaled(place.left, horizontalScale);
    const int top = Scaled(place.top, verticalScale);
    // Both edges are scaled and the size is taken as their difference, so neighbouring edges that
    // touched still touch after rounding. FALSE skips each child's repaint; the single
    // InvalidateRect below repaints them all.
    MoveWindow(child, left, top, Scaled(place.right, horizontalScale) - left,
               Scaled(place.bottom, verticalScale) - top, FALSE);
  }
  invoiceList.FitColumns();
  InvalidateRect(window, nullptr, TRUE);
}

void MainDialog::FitProgressText(const std::wstring& widest) {
  HWND text = GetDlgItem(window, IDC_EXPORT_PROGRESS_TEXT);
  HWND bar = GetDlgItem(window, IDC_EXPORT_PROGRESS);
  // Measured in the label's own font, which is deselected again before the DC is released.
  HDC context = GetDC(text);
  const auto font = reinterpret_cast<HFONT>(SendMessageW(text, WM_GETFONT, 0, 0));
  HGDIOBJ previous = SelectObject(context, font);
  SIZE extent{};
  GetTextExtentPoint32W(context, widest.c_str(), static_cast<int>(widest.size()), &extent);
  SelectObject(context, previous);
  ReleaseDC(text, context);
  const RECT textPlace = PlaceInParent(text);
  // Only widens: a label already wide enough is left alone.
  if (textPlace.right - textPlace.left >= extent.cx) return;
  const RECT barPlace = PlaceInParent(bar);
  const LONG gap = barPlace.left - textPlace.right;
  const LONG textRight = textPlace.left + extent.cx;
  // The bar keeps its right edge and at least a little of its length.
  const LONG barLeft = std::min<LONG>(textRight + gap, barPlace.right - 8);
  MoveWindow(text, textPlace.left, textPlace.top, extent.cx, textPlace.bottom - textPlace.top,
             TRUE);
  MoveWindow(bar, barLeft, barPlace.top, barPlace.right - barLeft, barPlace.bottom - barPlace.top,
             TRUE);
}

}  // namespace kelvane
