#include "platform/profile_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "temp_dir.h"

namespace kelvane {
namespace {

struct ReadCase {
  const char* name;
  std::string content;
  std::string section;
  std::string key;
  std::string expected;
};

class ProfileRead : public testing::TestWithParam<ReadCase> {};

TEST_P(ProfileRead, FindsTheValue) {
  TempDir dir;
  dir.Write("set.ini", GetParam().content);
  EXPECT_EQ(ReadProfileString(dir.File("set.ini"), GetParam().section, GetParam().key, "dflt"),
            GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileRead,
    testing::Values(
        ReadCase{"SectionIgnoresCase", "[SET]\nupmode=0\n", "set", "upmode", "0"},
        ReadCase{"KeyIgnoresCase", "[set]\nUpMode=0\n", "Set", "upmode", "0"},
        ReadCase{"BlanksAroundNamesAndValue", " [ set ] \n\t upmode  =  0 1 \n", "set", "upmode",
                 "0 1"},
        ReadCase{"CrLfLines", "[set]\r\nupmode=0\r\n", "set", "upmode", "0"},
        ReadCase{"ByteOrderMark", "\xEF\xBB\xBF[set]\nupmode=0\n", "set", "upmode", "0"},
        ReadCase{"EmptyValueIsNotTheDefault", "[set]\nupmode=\n", "set", "upmode", ""},
        ReadCase{"MissingKey", "[set]\nother=0\n", "set", "upmode", "dflt"},
        ReadCase{"MissingSection", "[other]\nupmode=0\n", "set", "upmode", "dflt"},
        ReadCase{"KeyOutsideItsSection", "upmode=2\n[other]\nupmode=0\n[set]\n", "set", "upmode",
                 "dflt"},
        ReadCase{"CommentIsNoKey", "[set]\n;upmode=0\n# upmode=0\n", "set", "upmode", "dflt"},
        ReadCase{"FirstOfTwoKeys", "[set]\nupmode=0\n[SET]\nupmode=1\n", "set", "upmode", "0"},
        ReadCase{"ValueCutTo15Bytes", "[set]\nk=0123456789abcdefgh\n", "set", "k",
                 "0123456789abcde"},
        ReadCase{"CutNeverSplitsADoubleByteCharacter", "[set]\nk=01234567890123\xD5\xFD\n", "set",
                 "k", "01234567890123"},
        ReadCase{"DoubleByteCharacterThatFits", "[set]\nk=0123456789012\xD5\xFD\n", "set", "k",
                 "0123456789012\xD5\xFD"},
        // 0xB2 0x41 and 0xB2 0x61 are two different characters, not two cases of one.
        ReadCase{"TrailBytesAreNotLetters", "[set]\n\xB2\x41=x\n", "set", "\xB2\x61", "dflt"}),
    [](const testing::TestParamInfo<ReadCase>& test) { return test.param.name; });

TEST(ProfileReadDefault, MissingOrUnreadableFileGivesTheDefault) {
  TempDir dir;
  EXPECT_EQ(ReadProfileString(dir.File("set.ini"), "set", "upmode", "1"), "1");
  std::filesystem::create_directory(dir.File("dir.ini"));
  EXPECT_EQ(ReadProfileString(dir.File("dir.ini"), "set", "upmode", "1"), "1");
}

TEST(ProfileReadDefault, DefaultIsCutLikeAValue) {
  TempDir dir;
  EXPECT_EQ(ReadProfileString(dir.File("set.ini"), "set", "k", "0123456789abcdefgh"),
            "0123456789abcde");
}

struct WriteCase {
  const char* name;
  std::string before;
  std::string section;
  std::string key;
  std::string value;
  std::string after;
};

class ProfileWrite : public testing::TestWithParam<WriteCase> {};

TEST_P(ProfileWrite, ChangesOnlyTheKeyLine) {
  TempDir dir;
  dir.Write("set.ini", GetParam().before);
  ASSERT_TRUE(WriteProfileString(dir.File("set.ini"), GetParam().section, GetParam().key,
                                 GetParam().value));
  EXPECT_EQ(dir.Read("set.ini"), GetParam().after);
  EXPECT_EQ(dir.Listing(), "set.ini;");
}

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
  std::filesystem::permissions(dir.File("set.ini"), perms::owner_read | perms::owner_write |
                                                        perms::group_read | perms::others_read);
  ASSERT_TRUE(WriteProfileString(dir.File("set.ini"), "set", "upmode", "0"));
  EXPECT_EQ(std::filesystem::status(dir.File("set.ini")).permissions() & perms::all,
            perms::owner_read | perms::owner_write);
  EXPECT_EQ(dir.Read("set.ini"), "[set]\nupmode=0\n");
}

TEST(ProfileWriteFile, RefusesWhatWouldNotStayOneLine) {
  TempDir dir;
  const std::string before = "[set]\nupmode=1\n";
  dir.Write("set.ini", before);
  const std::string path = dir.File("set.ini");
  EXPECT_FALSE(WriteProfileString(path, "set", "upmode", "0\n[evil]"));
  EXPECT_FALSE(WriteProfileString(path, "set", "up=mode", "0"));
  EXPECT_FALSE(WriteProfileString(path, "set", "", "0"));
  EXPECT_FALSE(WriteProfileString(path, "set]", "upmode", "0"));
  EXPECT_FALSE(WriteProfileString(path, "set", "\r\nupmode", "0"));
  EXPECT_EQ(dir.Read("set.ini"), before);
}

TEST(ProfileWriteFile, NeverReplacesAFileItCannotRead) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("set.ini"));
  EXPECT_FALSE(WriteProfileString(dir.File("set.ini"), "set", "upmode", "0"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("set.ini")));
}

TEST(ProfileWriteFile, MissingDirectoryFails) {
  TempDir dir;
  EXPECT_FALSE(WriteProfileString(dir.File("nowhere/set.ini"), "set", "upmode", "0"));
}

}  // namespace
}  // namespace kelvane
