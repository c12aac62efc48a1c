#include "gui/program.h"

#include <QApplication>
#include <QFileInfo>

#include "desktop/start_notices.h"
#include "gui/instance_channel.h"
#include "gui/main_dialog.h"
#include "gui/message_boxes.h"
#include "platform/autostart.h"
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
  ShowStartNotices(ProgramDir(), ExecutablePath(), messages);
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
