// The system's words for a failure on a Chinese desktop: strerror in a zh_CN.UTF-8 locale
// writes UTF-8, which must reach the program's texts as GBK, not be taken for GBK.

#include <errno.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/code_page.h"
#include "platform/system_error.h"

namespace kelvane {
namespace {

// Sets LC_ALL for the life of the object.
class ScopedLocale {
 public:
  explicit ScopedLocale(const char* name) {
    if (const char* old = ::getenv("LC_ALL")) previous = old;
    ::setenv("LC_ALL", name, 1);
  }
  ~ScopedLocale() {
    if (previous) {
      ::setenv("LC_ALL", previous->c_str(), 1);
    } else {
      ::unsetenv("LC_ALL");
    }
  }

 private:
  std::optional<std::string> previous;
};

TEST(DescribeSystemErrorPosix, TakesTheWordsOfTheUsersLocaleInItsCharacterSet) {
  {
    ScopedLocale chinese("zh_CN.UTF-8");
    const std::string detail = GbkToUtf8Lossy(DescribeSystemError(EACCES).detail);
    if (detail == "Permission denied") GTEST_SKIP() << "no zh_CN.UTF-8 locale or its messages";
    EXPECT_EQ(detail, "权限不够");
    EXPECT_EQ(GbkToUtf8Lossy(SystemFailureText(ENOENT, "/srv/k/Uplog.mdb.lock")),
              "找不到 /srv/k/Uplog.mdb.lock：请确认它和它所在的各级文件夹都存在"
              "（系统提示：没有那个文件或目录）");
  }
  ScopedLocale plain("C");
  EXPECT_EQ(DescribeSystemError(EACCES).detail, "Permission denied");
}

}  // namespace
}  // namespace kelvane
