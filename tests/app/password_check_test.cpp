#include "app/password_check.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/settings.h"
#include "fake_ports.h"
#include "platform/code_page.h"
#include "stand_in_disk.h"
#include "taxdisk/tax_disk_library.h"

namespace kelvane {
namespace {

class PasswordCheckTest : public testing::Test {
 protected:
  void SetUp() override {
    // Five tries leave room for wrong passwords without locking, and binding must succeed before
    // any check can reach the disk.
    WriteDisk(5);
    ASSERT_EQ(library.Bind(stand.ProgramDir()), BindResult::kBound);
    state.diskNumber = StandInDisk::kNumber;
  }

  // tries is how many wrong passwords the disk allows: with 5 it answers 4 after one wrong one,
  // and with 1 it locks.
  void WriteDisk(int tries) const {
    stand.WriteDisk("password=47104710\nautoStartDate=20240301\nkinds=5\ntries=" +
                    std::to_string(tries) + "\n");
  }

  Outcome Check(const std::string& password) {
    state.password = password;
    return CheckPassword(state, library, settings, messages);
  }

  std::string SetIni() const { return stand.Program().ReadText("set.ini"); }
  // The disk's record of wrong passwords, in the directory named by SKP_DISK_DIR; it grows only
  // when a password is actually sent.
  static std::string DiskFailures() {
    return ReadFile(std::string(std::getenv("SKP_DISK_DIR")) + "/state.ini");
  }

  StandInDisk stand;
  TaxDiskLibrary library;
  Settings settings{stand.ProgramDir()};
  PasswordDialogState state;
  RecordingMessages messages;
};

TEST_F(PasswordCheckTest, AnAcceptedPasswordIsStoredForTheDisk) {
  Outcome result = Check("47104710");
  EXPECT_TRUE(result.Succeeded());
  EXPECT_EQ(result.message.text, "");
  EXPECT_EQ(state.authResult, -1);
  EXPECT_EQ(state.authText, "5qorv^20240301qorv^0qorv^0qorv~");
  EXPECT_EQ(SetIni(), "[Set]\n661551234567=47104710\n");
  EXPECT_EQ(settings.DiskPassword(StandInDisk::kNumber), "47104710");
}

TEST_F(PasswordCheckTest, OnlyEightBytesAreSentToTheDisk) {
  // One try left: a password that reached the disk would lock it.
  WriteDisk(1);
  // Only a call to the disk changes this, so its staying 7 shows none of these passwords reached
  // it.
  state.authResult = 7;
  // Empty, seven, nine and six bytes: every length but eight is refused before the disk is asked.
  for (const char* password : {"", "4710471", "471047100", "\xCB\xB0\xBF\xD8\xC3\xDC"}) {
    SCOPED_TRACE(password);
    Outcome result = Check(password);
    EXPECT_FALSE(result.Succeeded());
    EXPECT_EQ(result.message.text, Gbk("口令长度为8个字符，请重新输入。"));
    EXPECT_EQ(state.authResult, 7);
  }
  // The single try is still there after the four refusals.
  EXPECT_TRUE(Check("47104710").Succeeded());
}

TEST_F(PasswordCheckTest, FourDoubleByteCharactersMakeEightBytes) {
  stand.WriteDisk("password=税控密码\n");
  std::string password = Gbk("税控密码");
  // Length is counted in bytes, not characters: four GBK characters make eight bytes.
  ASSERT_EQ(password.size(), 8u);
  EXPECT_TRUE(Check(password).Succeeded());
  EXPECT_EQ(SetIni(), "[Set]\n661551234567=" + password + "\n");
}

TEST_F(PasswordCheckTest, ARefusalSaysWhyAndKeepsTheLastAcceptedKinds) {
  ASSERT_TRUE(Check("47104710").Succeeded());
  // Kinds text from the accepted password; every refusal below must leave it as it was.
  const std::string kinds = state.authText;
  struct Case {
    int tries;
    std::string diskNumber;
    int authResult;
    Failure failure;
    std::string message;
  };
  const Case cases[] = {
      {5, StandInDisk::kNumber, 4, Failure::kPasswordRefused,
       Gbk("税控盘密码认证失败。\n税控盘的回答：4，还可尝试至少4次。")},
      {1, StandInDisk::kNumber, 0, Failure::kPasswordLocked,
       Gbk("税控盘密码锁定，请到税务局解锁。")},
      {0, StandInDisk::kNumber, 0, Failure::kPasswordLocked,
       Gbk("税控盘密码锁定，请到税务局解锁。")},
      {5, "999999999999", 0xA1, Failure::kDeviceError,
       Gbk("税控盘密码认证出现错误，错误码[00A1]。")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(GbkToUtf8Lossy(c.message));
    // The right password clears the disk's count of wrong ones.
    WriteDisk(5);
    state.diskNumber = StandInDisk::kNumber;
    ASSERT_TRUE(Check("47104710").Succeeded());
    // Tries 5 gives the answer 4 and a refusal; tries 1 or 0 locks the disk with answer 0; any
    // other disk number gives the device error, its code 0xA1 shown as four hex digits.
    WriteDisk(c.tries);
    state.diskNumber = c.diskNumber;
    Outcome result = Check("12345678");
    EXPECT_EQ(result.failure, c.failure);
    EXPECT_EQ(result.message, (MessageBoxText{c.message, Gbk("提示")}));
    EXPECT_EQ(state.authResult, c.authResult);
    EXPECT_EQ(state.authText, kinds);
    EXPECT_EQ(state.password, "12345678");
    // set.ini keeps the last accepted password; a refusal never writes it.
    EXPECT_EQ(SetIni(), "[Set]\n661551234567=47104710\n");
  }
}

// The disk's answer to a wrong password is the number of tries it has left (at most 4 told).
TEST_F(PasswordCheckTest, ARefusalTellsTheDisksAnswerAndTheTriesLeft) {
  struct Case {
    int tries;  // the disk's allowance before this wrong password
    int answer;
    const char* line;
  };
  const Case cases[] = {
      {9, 4, "税控盘的回答：4，还可尝试至少4次。"},
      {4, 3, "税控盘的回答：3，还可尝试3次。"},
      {3, 2, "税控盘的回答：2，还可尝试2次。"},
      {2, 1, "税控盘的回答：1，只剩最后一次尝试机会，再输错税控盘将被锁定。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tries);
    WriteDisk(c.tries);
    ASSERT_TRUE(Check("47104710").Succeeded());
    // A success forgets the known tries, so none of these wrong passwords is met with a question.
    EXPECT_EQ(state.triesLeft, 0);
    Outcome result = Check("12345678");
    EXPECT_EQ(result.failure, Failure::kPasswordRefused);
    EXPECT_EQ(result.deviceCode, c.answer);
    EXPECT_EQ(result.message.text, Gbk("税控盘密码认证失败。\n") + Gbk(c.line));
    EXPECT_EQ(state.triesLeft, c.answer);
  }
  EXPECT_EQ(messages.Questions(), std::vector<std::string>{});
}

// With one try left, a password is sent only once the clerk has said yes to spending it.
TEST_F(PasswordCheckTest, TheLastTryIsSpentOnlyAfterAYes) {
  WriteDisk(2);
  ASSERT_EQ(Check("12345678").failure, Failure::kPasswordRefused);
  ASSERT_EQ(DiskFailures(), "[state]\nfailures=1\n");

  // The clerk declines to spend the last try; the disk's failure count staying at one shows
  // nothing was sent.
  messages.Answer({false});
  Outcome declined = Check("87654321");
  EXPECT_EQ(declined.failure, Failure::kPasswordCancelled);
  EXPECT_EQ(declined.message.text, "");
  EXPECT_EQ(messages.Questions().size(), 1u);
  EXPECT_EQ(DiskFailures(), "[state]\nfailures=1\n");

  // A wrong length is refused before anyone is asked.
  EXPECT_EQ(Check("1234567").message.text, Gbk("口令长度为8个字符，请重新输入。"));
  EXPECT_EQ(messages.Questions().size(), 1u);

  messages.Answer({true});
  EXPECT_TRUE(Check("47104710").Succeeded());
  EXPECT_EQ(messages.Questions().size(), 2u);
  EXPECT_EQ(state.triesLeft, 0);
  // Tries are known again only from the disk's next refusal.
  EXPECT_EQ(Check("12345678").failure, Failure::kPasswordRefused);
  EXPECT_EQ(messages.Questions().size(), 2u);
}

// The accepted password is not lost when set.ini cannot take it: the clerk is told, and it
// serves the rest of the run.
TEST_F(PasswordCheckTest, AnAcceptedPasswordThatCannotBeSavedIsToldAndKeptForTheRun) {
  // A directory under the name set.ini makes writing that file fail.
  std::filesystem::create_directory(FileSystemPath(stand.Program().File("set.ini")));
  Outcome result = Check("47104710");
  EXPECT_TRUE(result.Succeeded());
  EXPECT_TRUE(result.message.warning);
  EXPECT_NE(
      result.message.text.find(Gbk("密码未能保存到设置文件：") + stand.ProgramDir() + "set.ini"),
      std::string::npos);
  EXPECT_EQ(settings.DiskPassword(StandInDisk::kNumber), "47104710");
  // A fresh Settings reads only the file, which lacks the password; it lives on in the loaded
  // settings alone.
  EXPECT_EQ(Settings(stand.ProgramDir()).DiskPassword(StandInDisk::kNumber), std::nullopt);
}

TEST_F(PasswordCheckTest, AnUnboundLibraryIsNotCalled) {
  library.Release();
  Outcome result = Check("47104710");
  EXPECT_EQ(result.failure, Failure::kLibraryNotBound);
  EXPECT_EQ(result.message.text, Gbk("初始化程序失败"));
  // Left at its default, showing the disk was never called, and nothing was saved.
  EXPECT_EQ(state.authResult, PasswordDialogState().authResult);
  EXPECT_EQ(SetIni(), "");
}

}  // namespace
}  // namespace kelvane
