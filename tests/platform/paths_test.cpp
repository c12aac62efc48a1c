/*
 * Checks on every platform that ProgramDir is taken from the executable's own location, not from
 * the working directory. It must be a prefix of ExecutablePath and end in the platform's
 * separator. A settings file written there with WriteProfileString must read back, and is then
 * removed.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/file_system.h"
#include "platform/profile_file.h"

namespace kelvane {
namespace {

TEST(Paths, ProgramDirDoesNotFollowTheCurrentDirectory) {
  std::string before = ProgramDir();
  ASSERT_FALSE(before.empty());
  auto cwd = std::filesystem::current_path();
  // Moving to the root of the drive would change any directory worked out from the working
  // directory; the old directory is put back afterwards so later tests run where they started.
  std::filesystem::current_path(cwd.root_path());
  EXPECT_EQ(ProgramDir(), before);
  std::filesystem::current_path(cwd);
}

// Run by PathsWindows.AProgramDirectoryOfChineseCharactersWorks from such a directory, too.
TEST(Paths, TheProgramsOwnFilesAreFoundInProgramDir) {
  const std::string exe = ExecutablePath();
  const std::string dir = ProgramDir();
  ASSERT_FALSE(dir.empty());
  EXPECT_TRUE(std::filesystem::is_regular_file(FileSystemPath(exe))) << exe;
  EXPECT_EQ(exe.substr(0, dir.size()), dir);
  EXPECT_NE(exe.find_first_not_of("\\/", dir.size()), std::string::npos);
#ifdef _WIN32
  EXPECT_EQ(dir.back(), '\\');
#else
  EXPECT_EQ(dir.back(), '/');
#endif
  const std::string settings = dir + "paths-test-set.ini";
  ASSERT_TRUE(WriteProfileString(settings, "set", "upmode", "0"));
  EXPECT_EQ(ReadProfileString(settings, "set", "upmode", "1"), "0");
  std::string bytes;
  EXPECT_EQ(ReadWholeFile(settings, &bytes), ReadResult::kRead);
  std::filesystem::remove(FileSystemPath(settings));
}

}  // namespace
}  // namespace kelvane
