#include "gui/main_dialog.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <algorithm>
#include <utility>

#include "app/program_identity.h"
#include "desktop/window_placement.h"
#include "gui/app_icon.h"
#include "gui/dialog_units.h"
#include "gui/gbk_text.h"
#include "gui/log_dialog.h"
#include "gui/message_boxes.h"
#include "platform/code_page.h"
#include "platform/paths.h"

namespace kelvane {
namespace {

// The template's font is 宋体 9 point: 12 pixels, and dialog units of 1.5 pixels.
constexpr int kFontPixels = 12;
constexpr double kPixelsPerUnit = 1.5;
const DialogUnits kUnits(kPixelsPerUnit);

// Where the two group boxes begin in the template; their controls are placed inside them.
constexpr QPoint kModeGroupOrigin(7, 7);
constexpr QPoint kManualGroupOrigin(7, 94);

// The day a date picker shows.
LocalTime PickedDay(const QDate& date) {
  LocalTime day;
  day.year = date.year();
  day.month = date.month();
  day.day = date.day();
  return day;
}

const QString kQueryingText = QStringLiteral("正在查询，请稍候…");

QString ExportProgressText(const QString& done, const QString& total) {
  return QStringLiteral("正在导出 %1 / %2").arg(done, total);
}

QLocale ChineseLocale() { return QLocale(QLocale::Chinese, QLocale::China); }

QDate DateOf(const LocalTime& day) { return QDate(day.year, day.month, day.day); }

QDateEdit* MakeDatePicker(const LocalTime& today, QWidget* parent) {
  auto* picker = new QDateEdit(DateOf(today), parent);
  picker->setDisplayFormat(ChineseLocale().dateFormat(QLocale::ShortFormat));
  picker->setCalendarPopup(true);
  // The popup's calendar names months and days in the picker's language, but begins its weeks
  // on the session locale's first day unless told.
  picker->calendarWidget()->setFirstDayOfWeek(picker->locale().firstDayOfWeek());
  return picker;
}

// Tests and accessibility tools find the controls by these names.
template <typename Widget>
Widget* Named(Widget* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// Enter must do nothing in this window, so no button may become the default one.
QPushButton* MakeButton(const char* text, QWidget* parent) {
  auto* button = new QPushButton(QString::fromUtf8(text), parent);
  button->setAutoDefault(false);
  return button;
}

}  // namespace

MainDialog::MainDialog(const std::string& programDir, MessagePort& messagePort,
                       WorkstationOptions options, Clock now)
    // Without CustomizeWindowHint the window manager is asked for its every button, maximise
    // included.
    : QDialog(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      messages(messagePort),
      clock(std::move(now)),
      pickers(clock()),
      tray(ApplicationIcon()),
      passwordDialog(
          [this](PasswordDialogState& state) { return workstation->CheckPassword(state); },
          messagePort, this) {
  setWindowTitle(FromGbk(MainWindowCaption(false)));
  setWindowIcon(tray.Icon().icon());
  // The clerk reads Chinese whatever language the desktop session runs in; the controls made
  // below take the window's locale.
  setLocale(ChineseLocale());
  const QFont font = SongFont(kFontPixels);
  setFont(font);
  // The frame's top line runs through the middle of the title, as the template's group boxes
  // are drawn, so that the controls placed near the top stay clear of it. Under a style sheet
  // some controls no longer take the window's font, so the sheet names it for all.
  setStyleSheet(
      QStringLiteral("* { font-family: \"%1\"; font-size: %2px; }"
                     "QGroupBox { border: 1px solid palette(mid); border-radius: 2px;"
                     " margin-top: 6px; }"
                     "QGroupBox::title { subcontrol-origin: margin; left: 7px; padding: 0 2px; }")
          .arg(font.family())
          .arg(font.pixelSize()));
  CreateModeGroup();
  CreateManualGroup();
  setFixedSize(kUnits.Rect(0, 0, 423, 343).size());
  options.autoPassEnded = [this, told = std::move(options.autoPassEnded)](const Outcome& outcome) {
    if (told) told(outcome);
    // Taken on the worker's thread: the pass's end, not the moment the window gets to it.
    const LocalTime ended = LocalNow();
    uiThread.Post([this, outcome, ended] { ReportAutoPass(outcome, ended); });
  };
  options.eventSource = Gbk("桌面程序");
  workstation = std::make_unique<Workstation>(programDir, *invoiceList, messages, passwordDialog,
                                              uiThread, clock, std::move(options));
  ConnectCommands();
}

MainDialog::~MainDialog() = default;

void MainDialog::CreateModeGroup() {
  auto* modeGroup = Named(new QGroupBox(QStringLiteral("导出模式"), this), "modeGroup");
  kUnits.Place(modeGroup, 7, 7, 409, 72);
  const DialogUnits inside = kUnits.Within(kModeGroupOrigin);
  autoExport = Named(new QRadioButton(QStringLiteral("自动导出"), modeGroup), "autoExport");
  inside.Place(autoExport, 17, 19, 50, 10);
  manualExport = Named(new QRadioButton(QStringLiteral("手动导出"), modeGroup), "manualExport");
  inside.Place(manualExport, 80, 19, 50, 10);
  // Created hidden, and nothing shows it; its command stays wired.
  showUploadLog = Named(MakeButton("查看上传日志", modeGroup), "showUploadLog");
  inside.Place(showUploadLog, 340, 16, 64, 14);
  showUploadLog->hide();
  inside.Place(new QLabel(QStringLiteral("注：自动导出将自动导出当天开具的发票"), modeGroup), 17,
               51, 390, 10);
  inside.Place(
      new QLabel(QStringLiteral("手动导出需要先查询出对应的发票，再点击“导出”按钮进行导出"),
                 modeGroup),
      17, 65, 390, 10);
  auto* modes = new QButtonGroup(this);
  modes->addButton(autoExport);
  modes->addButton(manualExport);
}

void MainDialog::CreateManualGroup() {
  manualGroup = Named(new QGroupBox(QStringLiteral("手动导出"), this), "manualGroup");
  kUnits.Place(manualGroup, 7, 94, 409, 244);
  const DialogUnits inside = kUnits.Within(kManualGroupOrigin);

  byDate = Named(new QRadioButton(QStringLiteral("按日期查看"), manualGroup), "byDate");
  inside.Place(byDate, 17, 110, 58, 10);
  inside.Place(new QLabel(QStringLiteral("从"), manualGroup), 80, 107, 10, 10);
  dateFrom = Named(MakeDatePicker(clock(), manualGroup), "dateFrom");
  inside.Place(dateFrom, 92, 105, 80, 14);
  inside.Place(new QLabel(QStringLiteral("至"), manualGroup), 180, 107, 10, 10);
  dateTo = Named(MakeDatePicker(clock(), manualGroup), "dateTo");
  inside.Place(dateTo, 192, 105, 80, 14);

  byNumber = Named(new QRadioButton(QStringLiteral("按号码查看"), manualGroup), "byNumber");
  inside.Place(byNumber, 17, 135, 58, 10);
  inside.Place(new QLabel(QStringLiteral("发票代码："), manualGroup), 80, 133, 42, 10);
  invoiceCode = Named(new QLineEdit(manualGroup), "invoiceCode");
  inside.Place(invoiceCode, 122, 131, 70, 14);
  inside.Place(new QLabel(QStringLiteral("发票号码："), manualGroup), 200, 133, 42, 10);
  numberFrom = Named(new QLineEdit(manualGroup), "numberFrom");
  inside.Place(numberFrom, 242, 131, 60, 14);
  inside.Place(new QLabel(QStringLiteral("至"), manualGroup), 308, 133, 10, 10);
  numberTo = Named(new QLineEdit(manualGroup), "numberTo");
  inside.Place(numberTo, 320, 131, 60, 14);
  auto* queryKind = new QButtonGroup(this);
  queryKind->addButton(byDate);
  queryKind->addButton(byNumber);

  query = Named(MakeButton("查询", manualGroup), "query");
  inside.Place(query, 330, 149, 50, 16);
  invoiceList = Named(new QtInvoiceList(manualGroup), "invoiceList");
  inside.Place(invoiceList, 7, 174, 409, 127);
  allowRepeat = Named(new QCheckBox(QStringLiteral("允许重复导出"), manualGroup), "allowRepeat");
  inside.Place(allowRepeat, 250, 312, 70, 10);
  exportButton = Named(MakeButton("导出", manualGroup), "export");
  inside.Place(exportButton, 330, 309, 50, 16);

  // Beside the export controls, in view only while an export runs.
  exportProgressText = Named(new QLabel(manualGroup), "exportProgressText");
  inside.Place(exportProgressText, 17, 312, 75, 10);
  exportProgress = Named(new QProgressBar(manualGroup), "exportProgress");
  exportProgress->setTextVisible(false);
  inside.Place(exportProgress, 95, 311, 95, 12);
  cancelExport = Named(MakeButton("取消", manualGroup), "cancelExport");
  inside.Place(cancelExport, 195, 309, 40, 16);
  SetBusy(Busy::kIdle);
}

void MainDialog::ConnectCommands() {
  connect(autoExport, &QRadioButton::clicked, this, &MainDialog::SwitchToAutomatic);
  connect(manualExport, &QRadioButton::clicked, this, &MainDialog::SwitchToManual);
  connect(showUploadLog, &QPushButton::clicked, this, &MainDialog::ShowUploadLog);
  connect(query, &QPushButton::clicked, this, &MainDialog::Query);
  connect(exportButton, &QPushButton::clicked, this,
          [this] { PressExport(*workstation, allowRepeat->isChecked(), *this); });
  connect(cancelExport, &QPushButton::clicked, this, [this] {
    workstation->CancelExport();
    cancelExport->setEnabled(false);
  });
  // A click on the icon restores a minimised window too: it is meant to bring the window back.
  connect(&tray, &TrayIcon::ShowWindowRequested, this, &MainDialog::BringToFront);
  connect(&tray, &TrayIcon::WindowToFrontRequested, this, &MainDialog::BringToFront);
  connect(&tray, &TrayIcon::LogRequested, this, &MainDialog::ShowUploadLog);
  connect(&tray, &TrayIcon::EventsRequested, this, &MainDialog::ShowEvents);
  connect(&tray, &TrayIcon::ExitRequested, this, &MainDialog::ExitProgram);
  connect(&tray, &TrayIcon::CheckRequested, this, &MainDialog::CheckEnvironment);
  connect(dateFrom, &QDateEdit::dateChanged, this,
          [this] { pickers.Changed(QueryPickers::Which::kFrom); });
  connect(dateTo, &QDateEdit::dateChanged, this,
          [this] { pickers.Changed(QueryPickers::Which::kTo); });
  connect(qApp, &QGuiApplication::commitDataRequest, this, &MainDialog::EndSession,
          Qt::DirectConnection);
  // The session manager's end of the session quits the application without "退出".
  connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
    if (!exited) ExitProgram();
  });
}

void MainDialog::Initialise() {
  if (!workstation->BindLibrary().Succeeded()) return;
  if (workstation->OnStandIn()) setWindowTitle(FromGbk(MainWindowCaption(true)));
  const bool automatic = workstation->ProgramSettings().AutoMode();
  (automatic ? autoExport : manualExport)->setChecked(true);
  if (automatic) workstation->SwitchToAutomatic();
  ApplyMode(automatic, true);
  byDate->setChecked(true);
}

void MainDialog::accept() {}

void MainDialog::reject() {
  if (TrayIcon::Available()) {
    hide();
    return;
  }
  // Without a notification area neither a hidden window nor the icon's "退出" could be reached
  // again, so the clerk chooses here between the end and a minimised window.
  QMessageBox question(QMessageBox::Question, windowTitle(),
                       QStringLiteral("桌面没有通知区域，窗口隐藏后将无法再打开。\n"
                                      "要退出程序，还是最小化窗口、继续运行？"),
                       QMessageBox::NoButton, this);
  QPushButton* exit = question.addButton(QStringLiteral("退出程序"), QMessageBox::AcceptRole);
  QPushButton* keep = question.addButton(QStringLiteral("最小化运行"), QMessageBox::RejectRole);
  question.setDefaultButton(keep);
  question.setEscapeButton(keep);
  FitCaption(question);
  question.exec();
  if (question.clickedButton() == exit) {
    ExitProgram();
  } else {
    showMinimized();
  }
}

void MainDialog::ExitProgram() {
  exited = true;
  workstation->ExitProgram();
  tray.Remove();
  done(QDialog::Rejected);
}

void MainDialog::EndSession() { workstation->SessionEnding(); }

void MainDialog::CheckEnvironment() {
  PressCheckEnvironment(*workstation, ExecutablePath(), messages);
}

void MainDialog::RefreshPickers() {
  pickers.OnShown(clock(), [this](QueryPickers::Which which, const LocalTime& day) {
    (which == QueryPickers::Which::kFrom ? dateFrom : dateTo)->setDate(DateOf(day));
  });
}

void MainDialog::Query() {
  QueryForm form;
  form.byDate = byDate->isChecked();
  if (form.byDate) {
    form.dateFrom = CompactDateText(PickedDay(dateFrom->date()));
    form.dateTo = CompactDateText(PickedDay(dateTo->date()));
  } else {
    form.invoiceCode = ToGbk(invoiceCode->text());
    form.numberFrom = ToGbk(numberFrom->text());
    form.numberTo = ToGbk(numberTo->text());
  }
  PressQuery(*workstation, form, *this);
}

void MainDialog::ShowExportProgress(int done, int total) {
  // No count has more digits than the total, and 8 is as wide as any digit.
  const QString widest(QString::number(total).size(), QLatin1Char('8'));
  FitProgressText(ExportProgressText(widest, widest));
  exportProgressText->setText(ExportProgressText(QString::number(done), QString::number(total)));
  exportProgress->setRange(0, total);
  exportProgress->setValue(done);
}

void MainDialog::SetBusy(Busy busy) {
  const bool idle = busy == Busy::kIdle;
  for (QWidget* control : std::initializer_list<QWidget*>{
           autoExport, manualExport, byDate, byNumber, dateFrom, dateTo, invoiceCode, numberFrom,
           numberTo, query, allowRepeat, exportButton}) {
    control->setEnabled(idle);
  }
  exportProgressText->setVisible(!idle);
  exportProgress->setVisible(!idle);
  // The disk's answer to a query cannot be hurried or called off; the bar only shows that
  // it is awaited.
  cancelExport->setVisible(busy == Busy::kExporting);
  cancelExport->setEnabled(busy == Busy::kExporting);
  if (busy == Busy::kQuerying) {
    FitProgressText(kQueryingText);
    exportProgressText->setText(kQueryingText);
    exportProgress->setRange(0, 0);
  } else if (busy == Busy::kExporting) {
    exportProgressText->clear();
    exportProgress->setRange(0, 1);
    exportProgress->reset();
  }
}

void MainDialog::SwitchToAutomatic() {
  workstation->SwitchToAutomatic();
  ApplyMode(true, false);
}

void MainDialog::SwitchToManual() {
  workstation->SwitchToManual();
  ApplyMode(false, false);
}

void MainDialog::FitProgressText(const QString& widest) {
  const int needed = exportProgressText->fontMetrics().horizontalAdvance(widest);
  const QRect text = exportProgressText->geometry();
  if (text.width() >= needed) return;
  const QRect bar = exportProgress->geometry();
  const int gap = bar.left() - text.right();
  // The bar keeps its right edge and at least a little of its length.
  const int barLeft = std::min(text.left() + needed - 1 + gap, bar.right() - 8);
  exportProgressText->setGeometry(text.left(), text.top(), needed, text.height());
  exportProgress->setGeometry(QRect(QPoint(barLeft, bar.top()), bar.bottomRight()));
}

void MainDialog::ShowEvents() { messages.Show(EventLogExcerpt(workstation->Events().Path())); }

void MainDialog::ShowUploadLog() {
  LogDialog viewer(workstation->ProgramDir(), messages);
  viewer.exec();
}

void MainDialog::ReportAutoPass(const Outcome& outcome, const LocalTime& ended) {
  const AutoPassTexts report = passWatch.Describe(outcome, ended);
  tray.SetStatus(FromGbk(report.status));
  if (!report.noticeTitle.empty()) {
    tray.Notify(FromGbk(report.noticeTitle), FromGbk(report.noticeText));
  }
}

void MainDialog::BringToFront() {
  RefreshPickers();
  setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
}

void MainDialog::ApplyMode(bool automatic, bool centre) {
  // Out of view in automatic mode, and out of reach too: the worker does the exporting then.
  manualGroup->setVisible(!automatic);
  modeSize = automatic ? kAutomaticSize : kManualSize;
  FitToModeSize();
  const QRect available = screen()->availableGeometry();
  const ScreenRect area{available.left(), available.top(), available.width(), available.height()};
  const ScreenRect placed = centre
                                ? CentredIn(area, modeSize.width(), modeSize.height())
                                : KeptInside(area, x(), y(), modeSize.width(), modeSize.height());
  move(placed.left, placed.top);
  update();
}

void MainDialog::FitToModeSize() {
  // Without a window manager's frame the window itself measures the mode's size.
  fittedFrame = frameGeometry().size() - geometry().size();
  setFixedSize(modeSize - fittedFrame);
}

void MainDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  RefreshPickers();
}

void MainDialog::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  if (modeSize.isValid() && frameGeometry().size() - geometry().size() != fittedFrame) {
    FitToModeSize();
  }
}

}  // namespace kelvane
