#include "platform/library_header.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "library_bytes.h"
#include "platform/file_system.h"

namespace kelvane {
namespace {

using Format = LibraryHeader::Format;

struct HeaderCase {
  const char* what;
  std::string bytes;
  Format format;
  int bits;
  std::string machine;
};

// A 512-byte ELF header (class 1, x86, or 2, x86-64) with `count` program headers of `entry`
// bytes at `programHeaders` and `sections` section headers of 64 bytes at `sectionHeaders`; the
// first program header, when `fileSize` is not 0, loads that many bytes from `segmentOffset`.
std::string ElfWith(int elfClass, std::uint32_t programHeaders, std::uint16_t entry,
                    std::uint16_t count, std::uint32_t sectionHeaders, std::uint16_t sections,
                    std::uint32_t segmentOffset = 0, std::uint32_t fileSize = 0) {
  const bool is64 = elfClass == 2;
  std::string bytes = ElfLibraryBytes(elfClass, is64 ? 62 : 3);
  const int word = is64 ? 8 : 4;
  PutLittleEndian(bytes, is64 ? 32 : 28, programHeaders, word);
  PutLittleEndian(bytes, is64 ? 40 : 32, sectionHeaders, word);
  PutLittleEndian(bytes, is64 ? 54 : 42, entry, 2);
  PutLittleEndian(bytes, is64 ? 56 : 44, count, 2);
  PutLittleEndian(bytes, is64 ? 58 : 46, 64, 2);
  PutLittleEndian(bytes, is64 ? 60 : 48, sections, 2);
  if (fileSize != 0) {
    PutLittleEndian(bytes, programHeaders, 1, 4);  // a loaded segment
    PutLittleEndian(bytes, programHeaders + (is64 ? 8 : 4), segmentOffset, word);
    PutLittleEndian(bytes, programHeaders + (is64 ? 32 : 16), fileSize, word);
  }
  return bytes;
}

class LibraryHeaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(LibraryHeaderTest, TellsFormatWidthAndMachine) {
  const HeaderCase& c = GetParam();
  LibraryHeader header = ReadLibraryHeader(c.bytes);
  EXPECT_EQ(header.format, c.format);
  EXPECT_EQ(header.bits, c.bits);
  EXPECT_EQ(header.machine, c.machine);
}

std::string Cut(std::string bytes, std::size_t size) { return bytes.substr(0, size); }

// A DOS header whose pointer to the PE header is `offset`.
std::string PeAt(std::uint32_t offset) {
  std::string bytes = PeLibraryBytes(0x14C, false);
  PutLittleEndian(bytes, 0x3C, offset, 4);
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Files, LibraryHeaderTest,
    ::testing::Values(
        HeaderCase{"Empty", "", Format::kEmpty, 0, ""},
        HeaderCase{"Text", "this is not a library\r\n\tbut a note\n", Format::kText, 0, ""},
        HeaderCase{"GbkText", "\xCB\xB0\xBF\xD8\xC5\xCC\n", Format::kText, 0, ""},
        HeaderCase{"Binary", std::string("\x89PNG\r\n\x1A\n\0\0", 10), Format::kUnknown, 0, ""},
        HeaderCase{"Pe32", PeLibraryBytes(0x14C, false), Format::kPe, 32, "x86"},
        HeaderCase{"Pe64", PeLibraryBytes(0x8664, true), Format::kPe, 64, "x86-64"},
        HeaderCase{"PeArm64", PeLibraryBytes(0xAA64, true), Format::kPe, 64, "ARM64"},
        HeaderCase{"PeOddMachine", PeLibraryBytes(0x1234, false), Format::kPe, 32,
                   "machine 0x1234"},
        // MZ whose PE header lies past the end, or is cut before its optional header.
        HeaderCase{"MzOnly", "MZ", Format::kTruncated, 0, ""},
        HeaderCase{"PeHeaderNear4GiB", PeAt(0xFFFFFFFF), Format::kTruncated, 0, ""},
        HeaderCase{"PeCut", Cut(PeLibraryBytes(0x14C, false), 0x90), Format::kTruncated, 0, ""},
        HeaderCase{"Elf32X86", ElfLibraryBytes(1, 3), Format::kElf, 32, "x86"},
        HeaderCase{"Elf64X86", ElfLibraryBytes(2, 62), Format::kElf, 64, "x86-64"},
        HeaderCase{"Elf64Arm", ElfLibraryBytes(2, 183), Format::kElf, 64, "ARM64"},
        HeaderCase{"ElfBadClass", ElfLibraryBytes(7, 62), Format::kTruncated, 0, ""},
        HeaderCase{"ElfCut", Cut(ElfLibraryBytes(2, 62), 12), Format::kTruncated, 0, ""},
        // Program headers, section headers or a loaded segment past the end of the file.
        HeaderCase{"ElfProgramHeadersPastTheEnd", ElfWith(2, 400, 56, 4, 0, 0), Format::kTruncated,
                   0, ""},
        HeaderCase{"ElfSectionHeadersPastTheEnd", ElfWith(1, 64, 32, 1, 480, 2), Format::kTruncated,
                   0, ""},
        HeaderCase{"ElfSegmentPastTheEnd", ElfWith(2, 64, 56, 1, 0, 0, 256, 300),
                   Format::kTruncated, 0, ""},
        HeaderCase{"Elf32SegmentInside", ElfWith(1, 64, 32, 1, 0, 0, 256, 256), Format::kElf, 32,
                   "x86"}),
    [](const ::testing::TestParamInfo<HeaderCase>& test) { return test.param.what; });

// A library cut short: loading it would map pages past its end, which on Linux kills the process.
TEST(LibraryHeader, ARealLibraryCutShortIsTruncated) {
  std::string bytes;
  ASSERT_EQ(ReadWholeFile(KELVANE_TEST_LIBRARY, &bytes), ReadResult::kRead);
  EXPECT_EQ(ReadLibraryHeader(bytes.substr(0, bytes.size() / 2)).format, Format::kTruncated);
  EXPECT_EQ(ReadLibraryHeader(bytes.substr(0, 3000)).format, Format::kTruncated);
}

TEST(LibraryHeader, ARealLibraryOfThisBuildFitsAndNamesItsImports) {
  std::string bytes;
  ASSERT_EQ(ReadWholeFile(KELVANE_TEST_LIBRARY, &bytes), ReadResult::kRead);
  LibraryHeader header = ReadLibraryHeader(bytes);
  EXPECT_TRUE(header.FitsThisProgram());
  EXPECT_EQ(header.bits, ProgramBits());
#ifdef _WIN32
  // Followed through the section table to the import table's names.
  std::vector<std::string> imports;
  for (std::string name : header.imports) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    imports.push_back(name);
  }
  EXPECT_NE(std::find(imports.begin(), imports.end(), "kernel32.dll"), imports.end());
#endif
}

}  // namespace
}  // namespace kelvane
