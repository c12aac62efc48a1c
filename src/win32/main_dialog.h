#pragma once

// The program's main window "机动车发票导出v1.7" from its template: the export mode, the manual
// query form, the invoice list and the export controls. It owns the Workstation and the
// controls that serve it as ports, and the icon in the notification area, whose menu reaches
// the window, the upload-log viewer and "退出". Escape and the close box only hide it; "退出"
// ends it.

#include <windows.h>

#include <memory>
#include <string>

#include "app/auto_pass_report.h"
#include "app/workstation.h"
#include "desktop/manual_buttons.h"
#include "desktop/picker_day.h"
#include "win32/message_boxes.h"
#include "win32/password_dialog.h"
#include "win32/report_list.h"
#include "win32/tray_icon.h"
#include "win32/ui_thread.h"

namespace kelvane {

class MainDialog : private BusyView {
 public:
  // The template's size in dialog units.
  static constexpr int kWidthUnits = 423;
  static constexpr int kManualHeightUnits = 343;

  // The core works in `programDir` (ending with "\") with `options` and shows its messages
  // through `messagePort`, which must outlive the dialog. The icon tells of each automatic
  // pass after `options.autoPassEnded` has been told.
  // `clock` gives today to the date pickers and the core.
  MainDialog(HINSTANCE instance, const std::string& programDir, MessagePort& messagePort,
             WorkstationOptions options = {}, Clock clock = LocalNow);
  ~MainDialog();
  MainDialog(const MainDialog&) = delete;
  MainDialog& operator=(const MainDialog&) = delete;

  // Registers the common controls' window classes that the window's template uses; once per
  // process, before the first window.
  static void RegisterControlClasses();

  // Runs the window modally until "退出"; the program's main loop.
  void RunModal();
  // Creates the window without running it, for a caller with a message loop of its own; "退出"
  // destroys it then. Null when the template cannot be made into a window.
  HWND Create();

  // The message a later start sends to bring the running window to the front.
  static UINT BringToFrontMessage();
  // The message the shell broadcasts when the taskbar has been made again (Explorer restarted),
  // which has forgotten every icon.
  static UINT TaskbarCreatedMessage();

  HWND Window() const { return window; }
  Workstation& Station() { return *workstation; }
  TrayIcon& Tray() { return tray; }

 private:
  static INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Initialise();
  void Command(int id, int notice);
  void TrayNotice(WPARAM wParam, LPARAM lParam);

  void Query();
  // What the window shows of a query or an export under way.
  void SetBusy(Busy busy) override;
  void ShowExportProgress(int done, int total) override;
  void SwitchToAutomatic();
  void SwitchToManual();
  void ExitProgram();
  // Windows ends the session: an export under way finishes its group and records it, its
  // closing message goes to the event log, and the program ends as "退出" ends it.
  void EndSession();
  void CheckEnvironment();
  // Sets the date pickers that the clerk has not touched to today, when that is a new day.
  void RefreshPickers();
  void BringToFront();
  void ReportAutoPass(const Outcome& outcome, const LocalTime& ended);
  // Shows the controls of the mode and gives the window the mode's outer size, either centred
  // in the work area or keeping its top-left corner as far as the window stays inside it.
  void ApplyMode(bool automatic, bool centre);
  // Where a font's dialog units make the template larger than the manual mode's client area,
  // the controls move and shrink in proportion until it holds them all.
  void FitTemplateToClient();
  // Widens the progress label, at the bar's expense, until `widest` fits in it.
  void FitProgressText(const std::wstring& widest);

  HINSTANCE instance;
  HWND window = nullptr;
  bool modal = false;
  // How far FitTemplateToClient has shrunk the template's vertical distances.
  double verticalScale = 1.0;
  bool fittedToClient = false;
  HICON icon = nullptr;
  MessagePort& messages;
  Clock clock;
  QueryPickers pickers;
  Win32UiThread uiThread;
  TrayIcon tray;
  Win32InvoiceList invoiceList;
  Win32PasswordDialog passwordDialog;
  AutoPassWatch passWatch;  // what the passes' failures have added up to
  std::unique_ptr<Workstation> workstation;
};

}  // namespace kelvane
