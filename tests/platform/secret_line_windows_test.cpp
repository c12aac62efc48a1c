/*
 * The Windows counterpart of the POSIX test: standard input is swapped for an anonymous pipe, and
 * ReadSecretLine must return its bytes line by line, passing non-ASCII bytes through unchanged.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string_view>

#include "platform/secret_line.h"

namespace kelvane {
namespace {

// Standard input that is no console (a pipe, as from a script) is read line by line.
class SecretLineFromAPipe : public testing::Test {
 protected:
  void Feed(std::string_view bytes) {
    HANDLE writer = nullptr;
    ASSERT_TRUE(::CreatePipe(&reader, &writer, nullptr, 0));
    DWORD written = 0;
    // The write end is closed after writing so the reader sees end of input once the bytes are
    // used up.
    ASSERT_TRUE(
        ::WriteFile(writer, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    ::CloseHandle(writer);
    saved = ::GetStdHandle(STD_INPUT_HANDLE);
    ::SetStdHandle(STD_INPUT_HANDLE, reader);
  }
  void TearDown() override {
    // reader stays null when Feed never created a pipe, and then there is no handle to restore or
    // close.
    if (reader == nullptr) return;
    ::SetStdHandle(STD_INPUT_HANDLE, saved);
    ::CloseHandle(reader);
  }

  HANDLE reader = nullptr;
  HANDLE saved = nullptr;
};

TEST_F(SecretLineFromAPipe, ReadsOneLineAtATimeWithoutItsLineEnd) {
  Feed("first\r\nsecond\n\n\xD6\xD0 last without end");
  EXPECT_EQ(ReadSecretLine(), std::optional<std::string>("first"));
  EXPECT_EQ(ReadSecretLine(), std::optional<std::string>("second"));
  EXPECT_EQ(ReadSecretLine(), std::optional<std::string>(""));
  EXPECT_EQ(ReadSecretLine(), std::optional<std::string>("\xD6\xD0 last without end"));
  EXPECT_EQ(ReadSecretLine(), std::nullopt);
}

TEST_F(SecretLineFromAPipe, EndOfInputIsNothing) {
  Feed("");
  EXPECT_EQ(ReadSecretLine(), std::nullopt);
}

}  // namespace
}  // namespace kelvane
