#include "gui/ui_thread.h"

#include <QEventLoop>
#include <QTimer>
#include <chrono>

namespace kelvane {
namespace {

// How often the wait looks at the event. The event is set by another thread without telling
// Qt, so the wait looks rather than sleeps; this keeps the looking cheap and the delay short.
constexpr std::chrono::milliseconds kPollInterval(10);

}  // namespace

void QtUiThread::Post(std::function<void()> task) {
  QMetaObject::invokeMethod(&context, std::move(task), Qt::QueuedConnection);
}

bool QtUiThread::WaitWhileHandlingEventsFor(ManualResetEvent& done,
                                            std::chrono::milliseconds timeout) {
  if (done.IsSet()) return true;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done.IsSet() || std::chrono::steady_clock::now() >= deadline) loop.quit();
  });
  poll.start(kPollInterval);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  return done.IsSet();
}

}  // namespace kelvane
