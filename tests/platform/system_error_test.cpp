// The words a clerk reads for a failure of the system: the file or folder, what went wrong
// and what to do, with the system's own words decoded from whatever encoding they came in.

#include "platform/system_error.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/code_page.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace kelvane {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// SystemTextToGbk takes text and the name of the character set it is in, and gives GBK bytes or
// std::nullopt. The cases cover two spellings of UTF-8, GBK text named as GB18030 or GBK, and
// ASCII under two names, plus three inputs that must fail.
TEST(SystemTextToGbk, DecodesFromTheCharacterSetTheSystemNamed) {
  struct Case {
    std::string text;
    const char* codeset;
    std::optional<std::string> gbk;
  };
  const std::string words = "权限不够";  // UTF-8, as a zh_CN.UTF-8 locale gives it
  const Case cases[] = {
      {words, "UTF-8", Gbk(words)},
      {words, "utf8", Gbk(words)},
      {Gbk(words), "GB18030", Gbk(words)},
      {Gbk(words), "GBK", Gbk(words)},
      {"Permission denied", "ANSI_X3.4-1968", "Permission denied"},
      {"Permission denied", "UTF-8", "Permission denied"},
      {"Permission refus\xE9"
       "e",
       "ISO-8859-1", std::nullopt},  // no way to GBK from here
      {"\xFF\xFE", "UTF-8", std::nullopt},
      {"\x81", "GB18030", std::nullopt},  // half a character
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SystemTextToGbk(c.text, c.codeset), c.gbk) << c.codeset << " " << c.text;
  }
}

// For each fault the advice names the path and says what to do, and the system's words come last
// as a detail in full-width parentheses.
TEST(SystemFailureText, NamesThePathSaysWhatToDoAndKeepsTheSystemsWordsAsADetail) {
  struct Case {
    SystemFault fault;
    const char* advice;  // UTF-8
  };
  const Case cases[] = {
      {SystemFault::kNoPermission,
       "没有权限使用 /srv/k/OutPutFile：请让该用户可以读写它和它所在的文件夹"},
      {SystemFault::kNotFound, "找不到 /srv/k/OutPutFile：请确认它和它所在的各级文件夹都存在"},
      {SystemFault::kNotDirectory,
       "/srv/k/OutPutFile 的路径中有一部分不是文件夹：请把该处的文件移走"},
      {SystemFault::kDiskFull, "/srv/k/OutPutFile 所在的磁盘已满：请腾出磁盘空间后再试"},
      {SystemFault::kReadOnly, "/srv/k/OutPutFile 所在的磁盘是只读的：请让它可以写入后再试"},
      {SystemFault::kInUse, "/srv/k/OutPutFile 正被另一个程序使用：请等它用完或关闭该程序后再试"},
      {SystemFault::kOther, "无法使用 /srv/k/OutPutFile：请检查它，或把这段提示告诉技术支持人员"},
  };
  for (const Case& c : cases) {
    // The detail is passed in already as GBK while the expected texts are UTF-8, so the result is
    // converted back before matching.
    const std::string text = SystemFailureText({c.fault, Gbk("权限不够")}, "/srv/k/OutPutFile");
    EXPECT_THAT(GbkToUtf8Lossy(text), HasSubstr(c.advice));
    EXPECT_THAT(GbkToUtf8Lossy(text), testing::EndsWith("（系统提示：权限不够）"));
  }
  // Without the system's words there is no empty detail.
  EXPECT_EQ(GbkToUtf8Lossy(SystemFailureText({SystemFault::kOther, ""}, "a")),
            "无法使用 a：请检查它，或把这段提示告诉技术支持人员");
}

// A permission failure begins with the current user's name, so the reader knows which account
// needs the right; this holds even with an empty detail.
TEST(SystemFailureText, NamesTheUserWhoNeedsTheRight) {
  const std::string text =
      GbkToUtf8Lossy(SystemFailureText({SystemFault::kNoPermission, ""}, "/x"));
  const std::string user = GbkToUtf8Lossy(CurrentUserName());
  ASSERT_FALSE(user.empty());
  EXPECT_THAT(text, StartsWith("用户 " + user + " 没有权限使用 /x"));
}

// Portable std::errc codes and raw codes of the platform's own system category must map to the
// same faults. An unlisted code such as invalid_argument falls to kOther, and on POSIX a full
// quota counts as a full disk and a busy executable as in use.
TEST(DescribeSystemError, TellsTheFailuresUsersMeetApart) {
  struct Case {
    std::error_code code;
    SystemFault fault;
  };
  const Case cases[] = {
      {std::make_error_code(std::errc::permission_denied), SystemFault::kNoPermission},
      {std::make_error_code(std::errc::no_such_file_or_directory), SystemFault::kNotFound},
      {std::make_error_code(std::errc::not_a_directory), SystemFault::kNotDirectory},
      {std::make_error_code(std::errc::no_space_on_device), SystemFault::kDiskFull},
      {std::make_error_code(std::errc::read_only_file_system), SystemFault::kReadOnly},
      {std::make_error_code(std::errc::device_or_resource_busy), SystemFault::kInUse},
      {std::make_error_code(std::errc::invalid_argument), SystemFault::kOther},
#ifdef _WIN32
      {{ERROR_ACCESS_DENIED, std::system_category()}, SystemFault::kNoPermission},
      {{ERROR_PATH_NOT_FOUND, std::system_category()}, SystemFault::kNotFound},
      {{ERROR_DIRECTORY, std::system_category()}, SystemFault::kNotDirectory},
      {{ERROR_DISK_FULL, std::system_category()}, SystemFault::kDiskFull},
      {{ERROR_WRITE_PROTECT, std::system_category()}, SystemFault::kReadOnly},
      {{ERROR_SHARING_VIOLATION, std::system_category()}, SystemFault::kInUse},
#else
      {{EACCES, std::system_category()}, SystemFault::kNoPermission},
      {{ENOENT, std::system_category()}, SystemFault::kNotFound},
      {{ENOTDIR, std::system_category()}, SystemFault::kNotDirectory},
      {{EDQUOT, std::system_category()}, SystemFault::kDiskFull},
      {{EROFS, std::system_category()}, SystemFault::kReadOnly},
      {{ETXTBSY, std::system_category()}, SystemFault::kInUse},
#endif
  };
  for (const Case& c : cases) {
    const SystemError error = DescribeSystemError(c.code);
    EXPECT_EQ(error.fault, c.fault) << c.code.message();
    // The system's words are kept, and they are GBK whatever the system wrote them in.
    EXPECT_FALSE(error.detail.empty()) << c.code.message();
    // The detail must decode as GBK.
    EXPECT_TRUE(GbkToUtf8(error.detail)) << c.code.message();
  }
}

}  // namespace
}  // namespace kelvane
