// The widget side of the core's ports that other threads use: the message box and the
// user-interface thread.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QMessageBox>
#include <QTest>
#include <QThread>
#include <atomic>
#include <chrono>
#include <thread>

#include "gui/message_boxes.h"
#include "gui/ui_thread.h"
#include "gui_test_support.h"
#include "platform/code_page.h"

namespace kelvane {
namespace {

struct SeenBox {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int width = 0;
};

// Closes the next message box once it is open, noting what it showed.
void CloseNextBox(SeenBox* seen) {
  OnNextModal([seen](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    seen->title = box->windowTitle();
    seen->text = box->text();
    seen->icon = box->icon();
    seen->width = box->width();
    box->button(QMessageBox::Ok)->click();
  });
}

TEST(MessageBoxesTest, AnEmptyCaptionShowsTheApplicationName) {
  QtMessageBoxes boxes(QStringLiteral("kelvane"));
  SeenBox seen;
  CloseNextBox(&seen);
  boxes.ShowMessage(Gbk("请输入发票代码"), "");
  EXPECT_EQ(seen.title, "kelvane");
  EXPECT_EQ(seen.text, QStringLiteral("请输入发票代码"));

  CloseNextBox(&seen);
  boxes.ShowMessage(Gbk("导出完毕"), Gbk("提示"));
  EXPECT_EQ(seen.title, QStringLiteral("提示"));
  EXPECT_EQ(seen.icon, QMessageBox::NoIcon);

  CloseNextBox(&seen);
  boxes.ShowWarning(Gbk("导出完毕"), Gbk("提示"));
  EXPECT_EQ(seen.icon, QMessageBox::Warning);
}

// However short the text, the box is wide enough for its title beside the frame's buttons.
TEST(MessageBoxesTest, TheBoxIsWideEnoughForItsWholeTitle) {
  const QString programName = QStringLiteral("kelvane-desktop-program");
  QtMessageBoxes boxes(programName);
  const QFontMetrics titleFont(QFontDatabase::systemFont(QFontDatabase::TitleFont));
  for (const char* caption : {"", "提示"}) {
    SCOPED_TRACE(caption);
    SeenBox seen;
    CloseNextBox(&seen);
    boxes.ShowMessage(Gbk("好"), Gbk(caption));
    EXPECT_GE(seen.width, titleFont.horizontalAdvance(seen.title) + 100);
  }
}

TEST(MessageBoxesTest, AnotherThreadsBoxIsShownOnTheUiThreadAndWaitedFor) {
  QtMessageBoxes boxes(QStringLiteral("kelvane"));
  SeenBox seen;
  std::atomic<bool> returned = false;
  QThread* shownOn = nullptr;
  OnNextModal([&](QWidget* modal) {
    shownOn = QThread::currentThread();
    // The worker is still inside the call while its box is open.
    QTest::qWait(50);
    EXPECT_FALSE(returned);
    seen.text = qobject_cast<QMessageBox*>(modal)->text();
    qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
  });
  std::thread worker([&] {
    boxes.ShowMessage(Gbk("税控盘无法使用，密码被锁定，请到税务局解锁"), Gbk("提示"));
    returned = true;
  });
  EXPECT_TRUE(QTest::qWaitFor([&] { return returned.load(); }, 5000));
  worker.join();
  EXPECT_EQ(shownOn, qApp->thread());
  EXPECT_EQ(seen.text, QStringLiteral("税控盘无法使用，密码被锁定，请到税务局解锁"));
}

TEST(QtUiThreadTest, PostedTasksRunOnTheUiThreadInOrder) {
  QtUiThread ui;
  std::vector<int> ran;
  std::vector<QThread*> threads;
  std::thread poster([&] {
    for (int i = 0; i < 3; ++i) {
      ui.Post([&, i] {
        ran.push_back(i);
        threads.push_back(QThread::currentThread());
      });
    }
  });
  poster.join();
  EXPECT_TRUE(QTest::qWaitFor([&] { return ran.size() == 3; }, 5000));
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(threads, std::vector<QThread*>(3, qApp->thread()));
}

TEST(QtUiThreadTest, WaitingRunsWhatTheWaitedForThreadPostsAndEndsWhenTheEventIsSet) {
  QtUiThread ui;
  ManualResetEvent done;
  bool taskRan = false;
  std::thread worker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // The worker needs the user-interface thread before it can finish.
    ManualResetEvent answered;
    ui.Post([&] {
      taskRan = true;
      answered.Set();
    });
    answered.Wait(std::chrono::seconds(10));
    done.Set();
  });
  ui.WaitWhileHandlingEvents(done);
  EXPECT_TRUE(done.IsSet());
  EXPECT_TRUE(taskRan);
  worker.join();
}

// What a mode switch held up by a device call that never answers relies on: the wait comes
// back when its time is up, having run what was posted meanwhile.
TEST(QtUiThreadTest, ATimedWaitHandlesEventsUntilItsTimeIsUpOrTheEventIsSet) {
  QtUiThread ui;
  ManualResetEvent done;
  bool taskRan = false;
  ui.Post([&] { taskRan = true; });
  EXPECT_FALSE(ui.WaitWhileHandlingEventsFor(done, std::chrono::milliseconds(50)));
  EXPECT_TRUE(taskRan);
  ui.Post([&] { done.Set(); });
  EXPECT_TRUE(ui.WaitWhileHandlingEventsFor(done, std::chrono::seconds(30)));
}

TEST(QtUiThreadTest, TasksStillQueuedWhenThePortGoesAreDropped) {
  bool ran = false;
  {
    QtUiThread ui;
    ui.Post([&] { ran = true; });
  }
  QTest::qWait(20);
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace kelvane
