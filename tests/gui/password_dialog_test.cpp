// The password dialog over a scripted check: what it shows, when it closes, and what it leaves
// in the state for the next showing.

#include "gui/password_dialog.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <deque>

#include "gui_test_support.h"
#include "platform/code_page.h"

namespace kelvane {
namespace {

class PasswordDialogTest : public testing::Test {
 protected:
  // The check answers from `answers`, one per OK, and records what it was asked.
  Outcome Check(PasswordDialogState& asked) {
    checked.push_back(asked.password);
    Outcome result = answers.front();
    answers.pop_front();
    if (result.Succeeded()) asked.authResult = -1;
    return result;
  }

  static QLineEdit* Edit(QWidget* dialog, int index) {
    return dialog->findChildren<QLineEdit*>().at(index);
  }
  static QPushButton* Button(QWidget* dialog, const char* text) {
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
      if (button->text() == QString::fromUtf8(text)) return button;
    }
    return nullptr;
  }
  // Types each password and presses OK; what the dialog showed first goes to `seen`.
  void TypeAndConfirm(std::vector<QString> passwords) {
    OnNextModal([this, passwords](QWidget* shown) {
      seenTitle = shown->windowTitle();
      seenDiskNumber = Edit(shown, 0)->text();
      seenPassword = Edit(shown, 1)->text();
      for (const QString& password : passwords) {
        Edit(shown, 1)->setText(password);
        QTest::keyClick(Edit(shown, 1), Qt::Key_Return);
      }
      if (shown->isVisible()) Button(shown, "取消")->click();
    });
  }

  std::deque<Outcome> answers;
  std::vector<std::string> checked;
  RecordingMessages messages;
  QtPasswordDialog dialog{[this](PasswordDialogState& asked) { return Check(asked); }, messages};
  PasswordDialogState state = [] {
    PasswordDialogState first;
    first.diskNumber = "661551234567";
    return first;
  }();
  QString seenTitle, seenDiskNumber, seenPassword;
};

TEST_F(PasswordDialogTest, ShowsTheDiskNumberReadOnlyAndThePasswordMasked) {
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("欢迎使用税控盘"));
  EXPECT_TRUE(Edit(&dialog, 0)->isReadOnly());
  EXPECT_EQ(Edit(&dialog, 1)->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(Button(&dialog, "确定")->isDefault());
}

TEST_F(PasswordDialogTest, StaysOpenAfterARefusalAndClosesOnAcceptance) {
  answers = {Failed(Failure::kPasswordRefused, Gbk("税控盘密码认证失败。")), Outcome{}};
  TypeAndConfirm({"11111111", QStringLiteral("密码正确")});
  EXPECT_TRUE(dialog.Run(state));
  EXPECT_EQ(seenTitle, QStringLiteral("欢迎使用税控盘"));
  EXPECT_EQ(seenDiskNumber, "661551234567");
  EXPECT_EQ(checked, (std::vector<std::string>{"11111111", Gbk("密码正确")}));
  EXPECT_EQ(messages.Shown(), std::vector<ShownMessage>{Message("税控盘密码认证失败。", "提示")});
  EXPECT_EQ(state.password, Gbk("密码正确"));
}

// A refused password left in the box would be sent again by the next showing's Enter, and a
// few showings of the worker's request would lock the disk.
TEST_F(PasswordDialogTest, EveryShowingStartsWithAnEmptyBoxAfterItsNotice) {
  answers = {Failed(Failure::kPasswordRefused, Gbk("税控盘密码认证失败。"))};
  TypeAndConfirm({"11111111"});
  EXPECT_FALSE(dialog.Run(state));
  EXPECT_EQ(state.password, "11111111");

  state.notice = {Gbk("设置文件中保存的税控盘密码不正确。"), Gbk("提示")};
  TypeAndConfirm({});
  EXPECT_FALSE(dialog.Run(state));
  EXPECT_EQ(seenPassword, "");
  EXPECT_EQ(checked, std::vector<std::string>{"11111111"});
  EXPECT_EQ(messages.Shown(),
            (std::vector<ShownMessage>{Message("税控盘密码认证失败。", "提示"),
                                       Message("设置文件中保存的税控盘密码不正确。", "提示")}));
  EXPECT_EQ(state.notice.text, "");
}

TEST_F(PasswordDialogTest, CharactersWithoutAGbkFormAreSentAsQuestionMarks) {
  answers = {Failed(Failure::kPasswordRefused, "")};
  TypeAndConfirm({QStringLiteral("abc😀defg")});
  EXPECT_FALSE(dialog.Run(state));
  EXPECT_EQ(checked, std::vector<std::string>{"abc?defg"});
}

}  // namespace
}  // namespace kelvane
