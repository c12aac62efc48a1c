#include "app/password_check.h"

#include <gtest/gtest.h>

#include "app/settings.h"
#include "platform/code_page.h"
#include "stand_in_disk.h"
#include "taxdisk/tax_disk_library.h"

namespace kelvane {
namespace {

class PasswordCheckTest : public testing::Test {
 protected:
  void SetUp() override {
    WriteDisk(5);
    ASSERT_EQ(library.Bind(stand.ProgramDir()), BindResult::kBound);
    state.diskNumber = StandInDisk::kNumber;
  }

  void WriteDisk(int tries) const {
    stand.WriteDisk("password=47104710\nautoStartDate=20240301\nkinds=5\ntries=" +
                    std::to_string(tries) + "\n");
  }

  Outcome Check(const std::string& password) {
    state.password = password;
    return CheckPassword(state, library, settings);
  }

  std::string SetIni() const { return stand.Program().ReadText("set.ini"); }

  StandInDisk stand;
  TaxDiskLibrary library;
  Settings settings{stand.ProgramDir()};
  PasswordDialogState state;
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
  state.authResult = 7;
  for (const char* password : {"", "4710471", "471047100", "\xCB\xB0\xBF\xD8\xC3\xDC"}) {
    SCOPED_TRACE(password);
    Outcome result = Check(password);
    EXPECT_FALSE(result.Succeeded());
    EXPECT_EQ(result.message.text, Gbk("口令长度为8个字符，请重新输入。"));
    EXPECT_EQ(state.authResult, 7);
  }
  EXPECT_TRUE(Check("47104710").Succeeded());
}

TEST_F(PasswordCheckTest, FourDoubleByteCharactersMakeEightBytes) {
  stand.WriteDisk("password=税控密码\n");
  std::string password = Gbk("税控密码");
  ASSERT_EQ(password.size(), 8u);
  EXPECT_TRUE(Check(password).Succeeded());
  EXPECT_EQ(SetIni(), "[Set]\n661551234567=" + password + "\n");
}

TEST_F(PasswordCheckTest, ARefusalSaysWhyAndKeepsTheLastAcceptedKinds) {
  ASSERT_TRUE(Check("47104710").Succeeded());
  const std::string kinds = state.authText;
  struct Case {
    int tries;
    std::string diskNumber;
    int authResult;
    Failure failure;
    std::string message;
  };
  const Case cases[] = {
      {5, StandInDisk::kNumber, 4, Failure::kPasswordRefused, Gbk("税控盘密码认证失败。")},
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
    WriteDisk(c.tries);
    state.diskNumber = c.diskNumber;
    Outcome result = Check("12345678");
    EXPECT_EQ(result.failure, c.failure);
    EXPECT_EQ(result.message, (MessageBoxText{c.message, Gbk("提示")}));
    EXPECT_EQ(state.authResult, c.authResult);
    EXPECT_EQ(state.authText, kinds);
    EXPECT_EQ(state.password, "12345678");
    EXPECT_EQ(SetIni(), "[Set]\n661551234567=47104710\n");
  }
}

TEST_F(PasswordCheckTest, AnUnboundLibraryIsNotCalled) {
  library.Release();
  Outcome result = Check("47104710");
  EXPECT_EQ(result.failure, Failure::kLibraryNotBound);
  EXPECT_EQ(result.message.text, Gbk("初始化程序失败"));
  EXPECT_EQ(state.authResult, 0);
  EXPECT_EQ(SetIni(), "");
}

}  // namespace
}  // namespace kelvane
