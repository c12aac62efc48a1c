#include "gui/program.h"

#include <QApplication>
#include <QFileInfo>

#include "app/environment_check.h"
#include "app/log_takeover.h"
#include "gui/instance_channel.h"
#include "gui/main_dialog.h"
#include "gui/message_boxes.h"
#include "platform/autostart.h"
#include "platform/code_page.h"
#include "platform/instance_lock.h"
#include "platform/paths.h"

namespace kelvane {

QString ApplicationName(const char* argv0) {
  std::string path = ExecutablePath();
  if (path.empty() && argv0 != nullptr) path = argv0;
  return QFileInfo(QString::fromLocal8Bit(path.c_str())).completeBaseName();
}

int RunProgram(int argc, char** argv) {
  InstanceLock instance;
  const QString channel = QString::fromLocal8Bit(InstanceChannelName().c_str());
  if (!instance.Acquire()) {
    InstanceChannel::RequestWindow(channel);
    return 0;
  }
  // Rewritten at every start, so that a moved program is found at its new place.
  WriteAutostartEntry(ExecutablePath());

  QApplication application(argc, argv);
  // Hidden, the window is still the program; only "退出" ends it.
  QApplication::setQuitOnLastWindowClosed(false);
  QtMessageBoxes messages(ApplicationName(argc > 0 ? argv[0] : nullptr));
  // Listening before any message box of the start, so that a later start finds this copy
  // while the clerk reads one.
  InstanceChannel laterStarts(channel);
  // Automatic mode depends on it; the clerk can have it mended before days are lost.
  if (const std::string warning = AutostartWarning(ExecutablePath()); !warning.empty())
    messages.ShowWarning(warning, Gbk("提示"));
  // The log of an earlier exporter is taken over before anything reads it, and the clerk told
  // once what became of it.
  if (LogTakeOver takeOver = TakeOverUploadLog(ProgramDir()); takeOver.happened) {
    if (takeOver.succeeded) {
      messages.ShowMessage(takeOver.message, Gbk("提示"));
    } else {
      messages.ShowWarning(takeOver.message, Gbk("提示"));
    }
  }
  {
    MainDialog dialog(ProgramDir(), messages);
    QObject::connect(&laterStarts, &InstanceChannel::WindowRequested, &dialog,
                     &MainDialog::BringToFront);
    // Not quit(), which first asks the windows to close, and the window refuses that.
    QObject::connect(&dialog, &QDialog::finished, &application, [] { QApplication::exit(0); });
    dialog.Initialise();
    dialog.show();
    application.exec();
  }
  return 0;
}

}  // namespace kelvane
