#include "gui/message_boxes.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QThread>

#include "gui/gbk_text.h"

namespace kelvane {

void FitCaption(QMessageBox& box) {
  // The frame's title font is the window manager's; the system's title font stands in for it.
  // The frame's buttons, its icon and its margins take about as much again as a long word.
  const QFontMetrics title(QFontDatabase::systemFont(QFontDatabase::TitleFont));
  const int width = title.horizontalAdvance(box.windowTitle()) + 160;
  // A message box sizes itself to its layout, so the width goes in as a spacer across it.
  if (auto* layout = qobject_cast<QGridLayout*>(box.layout())) {
    layout->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                    layout->rowCount(), 0, 1, layout->columnCount());
  }
}

QtMessageBoxes::QtMessageBoxes(QString programName) : applicationName(std::move(programName)) {}

void QtMessageBoxes::ShowMessage(const std::string& text, const std::string& caption) {
  Show(text, caption, QMessageBox::NoIcon);
}

void QtMessageBoxes::ShowWarning(const std::string& text, const std::string& caption) {
  Show(text, caption, QMessageBox::Warning);
}

bool QtMessageBoxes::Confirm(const std::string& text, const std::string& caption) {
  QWidget* owner = QApplication::activeModalWidget();
  if (owner == nullptr) owner = QApplication::activeWindow();
  QMessageBox box(QMessageBox::Question, caption.empty() ? applicationName : FromGbk(caption),
                  FromGbk(text), QMessageBox::Yes | QMessageBox::No, owner);
  box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
  box.button(QMessageBox::No)->setText(QStringLiteral("否"));
  box.setDefaultButton(QMessageBox::No);
  box.setEscapeButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

void QtMessageBoxes::Show(const std::string& text, const std::string& caption,
                          QMessageBox::Icon icon) {
  QCoreApplication* application = QCoreApplication::instance();
  if (application == nullptr) return;
  if (QThread::currentThread() == application->thread()) {
    ShowOnUiThread(text, caption, icon);
    return;
  }
  // The user-interface thread never waits for this thread without handling its events, so
  // the blocking call cannot stall.
  QMetaObject::invokeMethod(
      application, [&] { ShowOnUiThread(text, caption, icon); }, Qt::BlockingQueuedConnection);
}

void QtMessageBoxes::ShowOnUiThread(const std::string& text, const std::string& caption,
                                    QMessageBox::Icon icon) {
  QWidget* owner = QApplication::activeModalWidget();
  if (owner == nullptr) owner = QApplication::activeWindow();
  QMessageBox box(icon, caption.empty() ? applicationName : FromGbk(caption), FromGbk(text),
                  QMessageBox::Ok, owner);
  box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
  FitCaption(box);
  box.exec();
}

}  // namespace kelvane
