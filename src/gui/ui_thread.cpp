#include "gui/ui_thread.h"

#include <QEventLoop>
#include <QTimer>

namespace kelvane {
namespace {

// How often the wait looks at the event. The event is set by another thread without telling
// Qt, so the wait looks rather than sleeps; this keeps the looking cheap and the delay short.
constexpr std::chrono::milliseconds kPollInterval(10);

}  // namespace

void QtUiThread::Post(std::function<void()> task) {
  QMetaObject::invokeMethod(&context, std::move(task), Qt::QueuedConnection);
}

void QtUiThread::WaitWhileHandlingEvents(ManualResetEvent& done) {
  if (done.IsSet()) return;
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done.IsSet()) loop.quit();
  });
  poll.start(kPollInterval);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace kelvane
