/*
 * Feeds ReadSecretLine on POSIX from a pipe that stands in for standard input. Successive calls
 * return successive lines without \n or \r\n, an empty line as an empty string, and a final line
 * without an end as it is. Once the input is used up, the result is std::nullopt.
 */
#include "platform/secret_line.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>

namespace kelvane {
namespace {

// Standard input replaced by a pipe holding `bytes` for the test's lifetime.
class PipedStdin {
 public:
  explicit PipedStdin(const std::string& bytes) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    EXPECT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fds[1]);
    // The real standard input is duplicated first so the destructor can put it back with dup2.
    saved = ::dup(STDIN_FILENO);
    ::dup2(fds[0], STDIN_FILENO);
    ::close(fds[0]);
  }
  ~PipedStdin() {
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
  }

 private:
  int saved;
};

TEST(ReadSecretLine, ReadsOneLineAtATimeWithoutItsLineEnd) {
  PipedStdin input("first\r\nsecond\n\nlast without end");
  EXPECT_EQ(ReadSecretLine(), std::optional<std::string>("first"));
  EXPECT_EQ(ReadSecretLine(), std::optional<std::string>("second"));
  EXPECT_EQ(ReadSecretLine(), std::optional<std::string>(""));
  EXPECT_EQ(ReadSecretLine(), std::optional<std::string>("last without end"));
  EXPECT_EQ(ReadSecretLine(), std::nullopt);
}

TEST(ReadSecretLine, EndOfInputIsNothing) {
  PipedStdin input("");
  EXPECT_EQ(ReadSecretLine(), std::nullopt);
}

}  // namespace
}  // namespace kelvane
