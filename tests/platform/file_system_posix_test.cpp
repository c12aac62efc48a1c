// What only the POSIX file system has: permissions and which path the C library's errors name.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include <cerrno>

#include "platform/file_system.h"
#include "platform/system_error.h"
#include "temp_dir.h"

namespace kelvane {
namespace {

using std::filesystem::perms;

// Masking with perms::all drops set-id and sticky bits, leaving only the nine rwx bits to compare.
perms Permissions(const std::string& path) {
  return std::filesystem::status(path).permissions() & perms::all;
}

// Sets the umask for one test and puts the old one back after it.
class ScopedUmask {
 public:
  // umask returns the previous mask, which is restored on destruction. The mask is process-wide,
  // not per thread.
  explicit ScopedUmask(mode_t mask) : saved(::umask(mask)) {}
  ~ScopedUmask() { ::umask(saved); }

 private:
  mode_t saved;
};

TEST(WriteFileDurablyPosix, ErrorsNameThePathAndKeepTheSystemsOwnWords) {
  TempDir dir;
  std::string error;
  const std::string missing = dir.File("missing");
  // The error names the missing directory, not the file inside it.
  const std::string notFound = SystemFailureText(ENOENT, missing);
  EXPECT_FALSE(WriteFileDurably(missing, "a.xml", "x", &error));
  EXPECT_EQ(error, notFound);
  EXPECT_EQ(SystemWords(error), DescribeSystemError(ENOENT).detail);
  // A name that is empty, a dot entry or has a slash is refused with EINVAL. The error names the
  // joined path, so "" gives the directory followed by "/".
  for (const char* name : {"", ".", "..", "sub/a.xml"}) {
    EXPECT_FALSE(WriteFileWithoutDirectoryFlush(dir.Path(), name, "x", &error)) << name;
    EXPECT_EQ(error, SystemFailureText(EINVAL, dir.Path() + "/" + name)) << name;
  }
  EXPECT_FALSE(FlushDirectory(missing, &error));
  EXPECT_EQ(error, notFound);
  // A file where the folder should be.
  dir.Write("file", "");
  EXPECT_FALSE(WriteFileDurably(dir.File("file"), "a.xml", "x", &error));
  // ENOTDIR names the plain file standing where the directory should be.
  EXPECT_EQ(error, SystemFailureText(ENOTDIR, dir.File("file")));
}

TEST(WriteFileDurablyPosix, NewFileGetsTheDefaultLessTheUmask) {
  // With mask 022 the expected rw-r--r-- is 0666 with the 022 bits cleared.
  ScopedUmask mask(022);
  TempDir dir;
  ASSERT_TRUE(WriteFileDurably(dir.Path(), "a.xml", "x", nullptr));
  EXPECT_EQ(Permissions(dir.File("a.xml")),
            perms::owner_read | perms::owner_write | perms::group_read | perms::others_read);
}

// The replaced file keeps its own 0640 rather than receiving the new-file default.
TEST(WriteFileDurablyPosix, ReplacedFileKeepsItsPermissions) {
  TempDir dir;
  dir.Write("a.xml", "old");
  const perms mode = perms::owner_read | perms::owner_write | perms::group_read;
  std::filesystem::permissions(dir.File("a.xml"), mode);
  ASSERT_TRUE(WriteFileDurably(dir.Path(), "a.xml", "new", nullptr));
  EXPECT_EQ(Permissions(dir.File("a.xml")), mode);
}

TEST(WriteFileDurablyPosix, OwnerOnlyHoldsForNewAndReplacedFiles) {
  // A mask of 0 makes sure the 0600 result comes from FileAccess::kOwnerOnly, not from the umask.
  ScopedUmask mask(0);
  TempDir dir;
  ASSERT_TRUE(WriteFileDurably(dir.Path(), "new.ini", "x", nullptr, FileAccess::kOwnerOnly));
  EXPECT_EQ(Permissions(dir.File("new.ini")), perms::owner_read | perms::owner_write);
  dir.Write("old.ini", "old");
  // The old file is 0764. Replacing it with kOwnerOnly narrows it to 0600 and writes the new
  // contents.
  std::filesystem::permissions(dir.File("old.ini"), perms::owner_all | perms::group_read |
                                                        perms::group_write | perms::others_read);
  ASSERT_TRUE(WriteFileWithoutDirectoryFlush(dir.Path(), "old.ini", "new", nullptr,
                                             FileAccess::kOwnerOnly));
  EXPECT_EQ(Permissions(dir.File("old.ini")), perms::owner_read | perms::owner_write);
  EXPECT_EQ(dir.Read("old.ini"), "new");
}

TEST(RestrictToOwnerPosix, MakesAnExistingFileTheOwnersOnly) {
  TempDir dir;
  dir.Write("set.ini", "[set]\nupmode=0\n");
  std::filesystem::permissions(dir.File("set.ini"),
                               perms::owner_all | perms::group_read | perms::others_read);
  std::string error;
  // The mode goes from 0744 to 0600 and the contents stay as they were.
  ASSERT_TRUE(RestrictToOwner(dir.File("set.ini"), &error)) << error;
  EXPECT_EQ(Permissions(dir.File("set.ini")), perms::owner_read | perms::owner_write);
  EXPECT_EQ(dir.Read("set.ini"), "[set]\nupmode=0\n");
  // For a missing file the error carries the C library's own text for ENOENT.
  EXPECT_FALSE(RestrictToOwner(dir.File("missing.ini"), &error));
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

TEST(RemoveStaleTemporaryFilesPosix, LeavesALinkOfTheNameAlone) {
  TempDir dir;
  dir.Write("target", "x");
  // pid 2^22 + 1 lies above every system's pid_max: no such process.
  const std::string name = TemporaryFileName(4194305, 1);
  std::filesystem::create_symlink(dir.File("target"), dir.File(name));
  // The link has a temporary-file name whose process is gone, yet it is neither removed nor
  // counted.
  EXPECT_EQ(RemoveStaleTemporaryFiles(dir.Path()), 0u);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File(name)));
}

TEST(CreateDirectoryPosix, NewDirectoryGetsTheDefaultLessTheUmask) {
  // Directories start from 0777, so mask 027 leaves rwxr-x---.
  ScopedUmask mask(027);
  TempDir dir;
  ASSERT_TRUE(CreateDirectory(dir.File("out")));
  EXPECT_EQ(Permissions(dir.File("out")), perms::owner_all | perms::group_read | perms::group_exec);
}

}  // namespace
}  // namespace kelvane
