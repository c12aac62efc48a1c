/*
 * Exercises ReadProfileString and WriteProfileString through files in a TempDir. The read cases
 * fix the parsing rules: names match without regard to case, blanks around names and values are
 * trimmed, a byte order mark and \r\n line ends are accepted, lines starting with ';' or '#' hold
 * no key, and the first matching entry wins. Values and defaults are cut to 15 bytes without
 * splitting a two-byte character. The write tests check round trips, refusal of input that would
 * break the one-line form, and that a failed write changes nothing.
 */
#include "platform/profile_file.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
// The system's own WriteProfileString (of win.ini) is a macro there.
#undef WriteProfileString
#endif

#include <filesystem>
#include <string>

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
#ifdef _WIN32
  // The system compares names character by character in its ANSI code page, which makes two
  // bytes one character only where that code page is GBK, as on a Chinese Windows.
  if (std::string_view(GetParam().name) == "TrailBytesAreNotLetters" && ::GetACP() != 936) {
    GTEST_SKIP() << "the system's ANSI code page is not 936";
  }
#endif
  TempDir dir;
  dir.Write("set.ini", GetParam().content);
  // Every case passes "dflt" as the default, so an expected "dflt" means the key was not found.
  EXPECT_EQ(ReadProfileString(dir.File("set.ini"), GetParam().section, GetParam().key, "dflt"),
            GetParam().expected);
}

// In the cut cases, 14 digits plus a two-byte character make 16 bytes, over the limit of 15, so
// the whole character is dropped and 14 bytes remain; with 13 digits the character ends at byte 15
// and is kept.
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
  // A path that names a directory cannot be read as a file, and it too must give the default
  // rather than fail.
  std::filesystem::create_directory(FileSystemPath(dir.File("dir.ini")));
  EXPECT_EQ(ReadProfileString(dir.File("dir.ini"), "set", "upmode", "1"), "1");
}

TEST(ProfileReadDefault, DefaultIsCutLikeAValue) {
  TempDir dir;
  // The default goes through the same 15-byte cut: 18 bytes in, the first 15 out.
  EXPECT_EQ(ReadProfileString(dir.File("set.ini"), "set", "k", "0123456789abcdefgh"),
            "0123456789abcde");
}

// Values written are read back as they were written, whoever reads and writes the file.
TEST(ProfileWriteFile, WhatIsWrittenIsReadBack) {
  TempDir dir;
  const std::string path = dir.File("set.ini");
  ASSERT_TRUE(WriteProfileString(path, "set", "upmode", "1"));
  ASSERT_TRUE(WriteProfileString(path, "Set", "123456789012", "12345678"));
  ASSERT_TRUE(WriteProfileString(path, "RefusedPassword", "123456789012", "0123456789abcdef"));
  ASSERT_TRUE(WriteProfileString(path, "set", "UPMODE", "0"));
  // Writing an empty value keeps the key present, so the read with default "x" below must give "",
  // not the default.
  ASSERT_TRUE(WriteProfileString(path, "RefusedPassword", "123456789012", ""));
  // GBK bytes: "税务" in the value.
  ASSERT_TRUE(WriteProfileString(path, "set", "name", "\xCB\xB0\xCE\xF1"));
  EXPECT_EQ(ReadProfileString(path, "set", "upmode", "1"), "0");
  EXPECT_EQ(ReadProfileString(path, "SET", "123456789012", ""), "12345678");
  EXPECT_EQ(ReadProfileString(path, "refusedpassword", "123456789012", "x"), "");
  EXPECT_EQ(ReadProfileString(path, "set", "name", ""), "\xCB\xB0\xCE\xF1");
  // The GBK bytes must be stored in the file as they are, not re-encoded.
  EXPECT_NE(dir.Read("set.ini").find("\xCB\xB0\xCE\xF1"), std::string::npos);
  EXPECT_EQ(dir.Listing(), "set.ini;");
}

// Each write below would put a line break, an '=' in the key, an empty key or a ']' in the section
// into the file, so each is refused and the file stays byte for byte as before.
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

// When WriteProfileString cannot read the path as a file, it must not replace it, so the directory
// survives.
TEST(ProfileWriteFile, NeverReplacesAFileItCannotRead) {
  TempDir dir;
  std::filesystem::create_directory(FileSystemPath(dir.File("set.ini")));
  EXPECT_FALSE(WriteProfileString(dir.File("set.ini"), "set", "upmode", "0"));
  EXPECT_TRUE(std::filesystem::is_directory(FileSystemPath(dir.File("set.ini"))));
}

TEST(ProfileWriteFile, MissingDirectoryFails) {
  TempDir dir;
  EXPECT_FALSE(WriteProfileString(dir.File("nowhere/set.ini"), "set", "upmode", "0"));
}

}  // namespace
}  // namespace kelvane
