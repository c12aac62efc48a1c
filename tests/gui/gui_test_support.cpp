/*
 * Creates one QApplication before the first test and destroys it after the last, through a gtest
 * global environment. OnNextModal polls the event loop for an active modal widget every 5 ms with
 * single-shot timers that share one started timer, so the five-second limit covers all retries
 * together; polling runs only while some event loop spins, such as the modal's own.
 */
#include "gui_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdlib>
#include <memory>

namespace kelvane {
namespace {

class QtEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    // No window of the tests appears on a desktop unless someone asks for it.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    application = std::make_unique<QApplication>(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
  }
  void TearDown() override { application.reset(); }

 private:
  // argc and argv are members because QApplication keeps references to them, so they must outlive
  // it.
  int argc = 1;
  char name[16] = "gui_tests";
  char* argv[2] = {name, nullptr};
  std::unique_ptr<QApplication> application;
};

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new QtEnvironment);

void PollForModal(std::function<void(QWidget*)> act, std::shared_ptr<QElapsedTimer> since) {
  if (QWidget* modal = QApplication::activeModalWidget()) {
    act(modal);
    return;
  }
  if (since->elapsed() > 5000) {
    ADD_FAILURE() << "no modal window opened";
    return;
  }
  QTimer::singleShot(5, [act = std::move(act), since] { PollForModal(act, since); });
}

}  // namespace

void OnNextModal(std::function<void(QWidget*)> act) {
  auto since = std::make_shared<QElapsedTimer>();
  since->start();
  QTimer::singleShot(0, [act = std::move(act), since] { PollForModal(act, since); });
}

}  // namespace kelvane
