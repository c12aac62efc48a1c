// Our own profile writer, used where the system has no profile functions: the exact lines it
// leaves, and the file's permissions.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/profile_file.h"
#include "temp_dir.h"

namespace kelvane {
namespace {

// One write scenario: the file's bytes before, the section, key and value passed to
// WriteProfileString, and the exact bytes expected after; name becomes the suffix of the
// parameterized test's name.
struct WriteCase {
  const char* name;
  std::string before;
  std::string section;
  std::string key;
  std::string value;
  std::string after;
};

class ProfileWrite : public testing::TestWithParam<WriteCase> {};

// Besides the content, the listing must show set.ini alone, so the write may leave no temporary or
// backup file beside it.
TEST_P(ProfileWrite, ChangesOnlyTheKeyLine) {
  TempDir dir;
  dir.Write("set.ini", GetParam().before);
  ASSERT_TRUE(WriteProfileString(dir.File("set.ini"), GetParam().section, GetParam().key,
                                 GetParam().value));
  EXPECT_EQ(dir.Read("set.ini"), GetParam().after);
  EXPECT_EQ(dir.Listing(), "set.ini;");
}

// Section and key match without regard to case (Set finds [set], UPMODE finds upmode), but the
// name already in the file keeps its spelling. A new key goes after the section's last key line,
// before blank lines and the next header. New lines use \r\n when the file does and \n otherwise,
// and a missing final break is added before appending but kept missing on a replaced last line.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileWrite,
    testing::Values(
        WriteCase{"ReplacesInPlaceKeepingEverythingElse",
                  "; settings\r\n[Set]\r\nupmode=1\r\n123456789012=abc\r\n\r\n[other]\r\nx=y\r\n",
                  "set", "UPMODE", "0",
                  "; settings\r\n[Set]\r\nupmode=0\r\n123456789012=abc\r\n\r\n[other]\r\nx=y\r\n"},
        WriteCase{"ReplacedLineLosesItsBlanks", "[set]\n  upmode = 1 \n", "set", "upmode", "0",
                  "[set]\nupmode=0\n"},
        WriteCase{"LastLineKeepsHavingNoBreak", "[set]\nk=old", "set", "k", "new", "[set]\nk=new"},
        WriteCase{"AddsKeyAtTheEndOfItsSection", "[set]\nupmode=1\n\n[other]\nx=y\n", "Set", "k",
                  "v", "[set]\nupmode=1\nk=v\n\n[other]\nx=y\n"},
        WriteCase{"AddsKeyToAnEmptySection", "[set]\n[other]\n", "set", "k", "v",
                  "[set]\nk=v\n[other]\n"},
        WriteCase{"AddsKeyAfterALastLineWithoutBreak", "[set]\nupmode=1", "set", "k", "v",
                  "[set]\nupmode=1\nk=v\n"},
        WriteCase{"AddsSectionAtTheEnd", "[other]\nx=y", "set", "k", "v",
                  "[other]\nx=y\n[set]\nk=v\n"},
        WriteCase{"NewLinesFollowTheFilesLineBreaks", "[other]\r\nx=y\r\n", "set", "k", "v",
                  "[other]\r\nx=y\r\n[set]\r\nk=v\r\n"},
        WriteCase{"KeepsByteOrderMark", "\xEF\xBB\xBF[set]\nk=1\n", "set", "k", "2",
                  "\xEF\xBB\xBF[set]\nk=2\n"},
        WriteCase{"EmptyFile", "", "set", "upmode", "1", "[set]\nupmode=1\n"}),
    [](const testing::TestParamInfo<WriteCase>& test) { return test.param.name; });

using std::filesystem::perms;

// Writing to a file that does not exist creates it with mode 0600 and keeps the section name's
// case as passed; a read with another case still finds the value.
TEST(ProfileWriteFile, CreatesTheFileReadableByItsOwnerOnly) {
  TempDir dir;
  ASSERT_TRUE(WriteProfileString(dir.File("set.ini"), "Set", "123456789012", "12345678"));
  EXPECT_EQ(dir.Read("set.ini"), "[Set]\n123456789012=12345678\n");
  EXPECT_EQ(std::filesystem::status(dir.File("set.ini")).permissions() & perms::all,
            perms::owner_read | perms::owner_write);
  EXPECT_EQ(ReadProfileString(dir.File("set.ini"), "set", "123456789012", ""), "12345678");
}

// set.ini holds passwords: a file that an installer or a person made readable by others is
// made owner-only by the next write.
TEST(ProfileWriteFile, EveryWriteMakesTheFileReadableByItsOwnerOnly) {
  TempDir dir;
  dir.Write("set.ini", "[set]\nupmode=1\n");
  // Permissions are widened to 0644 first, so the check below passes only if the write itself
  // narrows them again.
  std::filesystem::permissions(dir.File("set.ini"), perms::owner_read | perms::owner_write |
                                                        perms::group_read | perms::others_read);
  ASSERT_TRUE(WriteProfileString(dir.File("set.ini"), "set", "upmode", "0"));
  EXPECT_EQ(std::filesystem::status(dir.File("set.ini")).permissions() & perms::all,
            perms::owner_read | perms::owner_write);
  EXPECT_EQ(dir.Read("set.ini"), "[set]\nupmode=0\n");
}

}  // namespace
}  // namespace kelvane
