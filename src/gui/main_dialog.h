#pragma once

// The program's main window "机动车发票导出v1.7": the export mode, the manual query form, the
// invoice list and the export controls. It owns the Workstation and the widgets that serve
// it as ports, and the icon in the notification area, whose menu reaches the window and the
// upload-log viewer. Closing it only hides it; the tray's "退出" ends it, after which
// finished() is emitted. Without a notification area, closing it offers the same end.

#include <QDialog>
#include <memory>
#include <string>

#include "app/auto_pass_report.h"
#include "app/workstation.h"
#include "desktop/manual_buttons.h"
#include "desktop/picker_day.h"
#include "desktop/window_placement.h"
#include "gui/invoice_table.h"
#include "gui/password_dialog.h"
#include "gui/tray_icon.h"
#include "gui/ui_thread.h"

class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace kelvane {

class MainDialog : public QDialog, private BusyView {
  Q_OBJECT

 public:
  // Outer window sizes of the two modes; in automatic mode only the mode group is in view.
  static constexpr QSize kAutomaticSize{kMainWindowWidth, kAutomaticWindowHeight};
  static constexpr QSize kManualSize{kMainWindowWidth, kManualWindowHeight};

  // The window with its controls and the icon; the core works in `programDir` (ending with
  // "/") with `options` and shows its messages through `messages`, which must outlive the
  // window. The icon tells of each automatic pass after `options.autoPassEnded` has been told.
  // `clock` gives today to the date pickers and the core.
  MainDialog(const std::string& programDir, MessagePort& messagePort,
             WorkstationOptions options = {}, Clock clock = LocalNow);
  ~MainDialog() override;

  // Binds the tax-disk library and applies the stored mode: window size and place, and in
  // automatic mode the worker. When the binding fails the window keeps its first size and
  // no mode is selected.
  void Initialise();

  // Enter: nothing.
  void accept() override;
  // Escape and the close box: hidden while the icon can bring the window back; else the
  // clerk is asked whether to end the program as "退出" does or to keep it running minimised.
  void reject() override;

  // The tray's "退出": the worker's pass finished, the library released, the icon removed,
  // the window ended.
  void ExitProgram();

  // Shows the window, restored if it was minimised, above the others.
  void BringToFront();

  // The session manager asks to commit the data: an export under way finishes the invoice
  // under way and records the files written, its closing message going to the event log. The
  // program runs on, as the session's end may yet be called off; once the application quits,
  // the program ends as "退出" ends it.
  void EndSession();

  // The tray's "检查运行环境": the report in a message box, made away from the window's thread.
  void CheckEnvironment();

  Workstation& Station() { return *workstation; }
  TrayIcon& Tray() { return tray; }

 protected:
  // A window manager adds its frame only once the window is shown; the window is then made
  // smaller so that the frame and the window together keep the mode's size.
  void moveEvent(QMoveEvent* event) override;
  // A window shown again on a new day moves the pickers the clerk has not touched to it.
  void showEvent(QShowEvent* event) override;

 private:
  void CreateModeGroup();
  void CreateManualGroup();
  void ConnectCommands();

  void Query();
  // What the window shows of a query or an export under way.
  void SetBusy(Busy busy) override;
  void ShowExportProgress(int done, int total) override;
  void SwitchToAutomatic();
  void SwitchToManual();
  // Widens the progress label, at the bar's expense, until `widest` fits in it.
  void FitProgressText(const QString& widest);
  void ShowUploadLog();
  // Sets the date pickers that the clerk has not touched to today, when that is a new day.
  void RefreshPickers();
  // The tray's "查看事件日志": the event log's last lines in a message box.
  void ShowEvents();
  // The icon's tip names the pass, and a pass that needs the clerk raises a warning.
  void ReportAutoPass(const Outcome& outcome, const LocalTime& ended);

  // Shows the controls of the mode and gives the window the mode's outer size, either
  // centred in the screen's work area or keeping its top-left corner as far as the window
  // stays inside the work area.
  void ApplyMode(bool automatic, bool centre);
  // Sizes the window so that with its frame, as far as it is known, it measures modeSize.
  void FitToModeSize();

  MessagePort& messages;
  Clock clock;
  QueryPickers pickers;
  bool exited = false;  // ExitProgram has run
  QSize modeSize;       // the outer size of the mode in view; invalid before a mode is selected
  QSize fittedFrame;    // the frame's share of the size when the window was last fitted
  QtUiThread uiThread;
  TrayIcon tray;

  QRadioButton* autoExport;
  QRadioButton* manualExport;
  QPushButton* showUploadLog;

  QGroupBox* manualGroup;
  QRadioButton* byDate;
  QRadioButton* byNumber;
  QDateEdit* dateFrom;
  QDateEdit* dateTo;
  QLineEdit* invoiceCode;
  QLineEdit* numberFrom;
  QLineEdit* numberTo;
  QPushButton* query;
  QtInvoiceList* invoiceList;
  QCheckBox* allowRepeat;
  QPushButton* exportButton;
  QLabel* exportProgressText;
  QProgressBar* exportProgress;
  QPushButton* cancelExport;

  QtPasswordDialog passwordDialog;
  AutoPassWatch passWatch;  // what the passes' failures have added up to
  std::unique_ptr<Workstation> workstation;
};

}  // namespace kelvane
