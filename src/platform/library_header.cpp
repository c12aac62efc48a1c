/*
 * Classifies a would-be shared library from its bytes alone, without loading it. ReadLibraryHeader
 * dispatches on the leading magic: "MZ" goes to ReadPe, the ELF magic to ReadElf, and anything
 * else is judged text or unknown. Each reader starts its result as kTruncated and sets the real
 * format only once its headers, and the regions they point to, are found inside the bytes. Every
 * field is read through Reader, whose ok flag turns false at the first read out of range.
 * FitsThisProgram then compares the result with this build's own format, width and machine.
 */
#include "platform/library_header.h"

#include <cstdint>
#include <cstdio>

namespace kelvane {
namespace {

// Codes of the PE file header's machine field, named by PeMachine.
constexpr std::uint16_t kPeMachineX86 = 0x14C;
constexpr std::uint16_t kPeMachineX64 = 0x8664;
constexpr std::uint16_t kPeMachineArm = 0x1C4;
constexpr std::uint16_t kPeMachineArm64 = 0xAA64;

// Values of the ELF header's machine field (read at offset 18), named by ElfMachine.
constexpr std::uint16_t kElfMachineX86 = 3;
constexpr std::uint16_t kElfMachineArm = 40;
constexpr std::uint16_t kElfMachineX64 = 62;
constexpr std::uint16_t kElfMachineArm64 = 183;
constexpr std::uint16_t kElfMachineRiscV = 243;

// Little-endian fields, read only inside the bytes; `ok` falls to false at the first that lies
// outside them.
class Reader {
 public:
  explicit Reader(std::string_view data) : bytes(data) {}
  // Widened to 32 bits so callers can mix it with U32 fields; a read out of range gives 0 and
  // clears ok.
  std::uint32_t U16(std::size_t at, bool bigEndian = false) {
    return static_cast<std::uint32_t>(Field(at, 2, bigEndian));
  }
  std::uint32_t U32(std::size_t at, bool bigEndian = false) {
    return static_cast<std::uint32_t>(Field(at, 4, bigEndian));
  }
  std::uint64_t U64(std::size_t at, bool bigEndian = false) { return Field(at, 8, bigEndian); }
  bool ok = true;

 private:
  // The bounds test subtracts instead of adding, so a huge `at` cannot wrap round: with 10 bytes,
  // at 8 and size 4 fail because 10 - 8 = 2 < 4. Byte i goes to bit 8*i, or to 8*(size-1-i) when
  // big-endian, so the bytes 01 02 read as 0x0201 little-endian and as 0x0102 big-endian.
  std::uint64_t Field(std::size_t at, std::size_t size, bool bigEndian) {
    if (at > bytes.size() || bytes.size() - at < size) {
      ok = false;
      return 0;
    }
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
      std::uint64_t byte = static_cast<unsigned char>(bytes[at + i]);
      value |= byte << (8 * (bigEndian ? size - 1 - i : i));
    }
    return value;
  }
  std::string_view bytes;
};

// For a code no table knows, e.g. 0x1F0 gives "machine 0x1F0"; 24 bytes hold the prefix, any eight
// hex digits and the zero.
std::string OtherMachine(std::uint32_t code) {
  char text[24];
  std::snprintf(text, sizeof text, "machine 0x%X", static_cast<unsigned>(code));
  return text;
}

std::string PeMachine(std::uint32_t code) {
  switch (code) {
    case kPeMachineX86:
      return "x86";
    case kPeMachineX64:
      return "x86-64";
    case kPeMachineArm:
      return "ARM";
    case kPeMachineArm64:
      return "ARM64";
  }
  return OtherMachine(code);
}

std::string ElfMachine(std::uint32_t code) {
  switch (code) {
    case kElfMachineX86:
      return "x86";
    case kElfMachineX64:
      return "x86-64";
    case kElfMachineArm:
      return "ARM";
    case kElfMachineArm64:
      return "ARM64";
    case kElfMachineRiscV:
      return "RISC-V";
  }
  return OtherMachine(code);
}

// Only the first 4096 bytes are checked. A zero byte or any control character but tab, line feed,
// carriage return and form feed means binary; bytes from 0x80 up pass, so non-ASCII text still
// counts as text.
bool LooksLikeText(std::string_view bytes) {
  for (unsigned char c : bytes.substr(0, 4096)) {
    if (c == 0 || (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f')) return false;
  }
  return true;
}

// The text at file offset `at` up to its zero byte; empty when it runs off the end.
std::string ZeroTerminated(std::string_view bytes, std::size_t at) {
  if (at >= bytes.size()) return {};
  std::size_t end = bytes.find('\0', at);
  return end == std::string_view::npos ? std::string() : std::string(bytes.substr(at, end - at));
}

// The import table's DLL names. A table that cannot be followed yields the names read so far.
std::vector<std::string> PeImports(std::string_view bytes, Reader& in, std::size_t coff) {
  // COFF header fields after the 4-byte signature: the section count at +2 and the optional
  // header's size at +16; the optional header begins 20 bytes after `coff`.
  const std::uint32_t sections = in.U16(coff + 2);
  const std::uint32_t optionalSize = in.U16(coff + 16);
  const std::size_t optional = coff + 20;
  // Magic 0x20B selects the wider optional header, whose directories begin at 112 instead of 96
  // and whose directory count sits at 108 instead of 92.
  const bool pe32Plus = in.U16(optional) == 0x20B;
  const std::size_t directories = optional + (pe32Plus ? 112 : 96);
  const std::uint32_t directoryCount = in.U32(optional + (pe32Plus ? 108 : 92));
  // The import table is directory entry one, so a table of fewer than two entries has none; a
  // failed header read also ends here with an empty list.
  if (!in.ok || directoryCount < 2) return {};
  // Directory entries are 8 bytes each, so +8 is entry one's address.
  const std::uint32_t importRva = in.U32(directories + 8);
  const std::size_t sectionTable = optional + optionalSize;
  // A place in memory (RVA) as a place in the file, through the section that holds it.
  auto fileOffset = [&](std::uint32_t rva, std::size_t* offset) {
    // Section entries are 40 bytes, and each covers the larger of its virtual and raw sizes. E.g.
    // a section at address 0x1000 with raw offset 0x400 maps RVA 0x1234 to file offset 0x634. An
    // RVA in no section, or a read past the bytes, gives false.
    for (std::uint32_t i = 0; i < sections && in.ok; ++i) {
      const std::size_t section = sectionTable + 40 * i;
      const std::uint32_t virtualSize = in.U32(section + 8);
      const std::uint32_t address = in.U32(section + 12);
      const std::uint32_t rawSize = in.U32(section + 16);
      const std::uint32_t rawOffset = in.U32(section + 20);
      const std::uint32_t size = virtualSize > rawSize ? virtualSize : rawSize;
      if (rva >= address && rva - address < size) {
        *offset = rawOffset + (rva - address);
        return in.ok;
      }
    }
    return false;
  };
  std::vector<std::string> imports;
  std::size_t descriptor = 0;
  // A zero import address means the library imports nothing.
  if (importRva == 0 || !fileOffset(importRva, &descriptor)) return imports;
  // Descriptors of 20 bytes, closed by one of zeros; a sane library imports far fewer.
  for (int i = 0; i < 1024; ++i, descriptor += 20) {
    // The name's RVA sits at +12 of each descriptor; zero there marks the closing descriptor.
    const std::uint32_t nameRva = in.U32(descriptor + 12);
    if (!in.ok || nameRva == 0) break;
    std::size_t name = 0;
    // A name that maps to no section, or that is empty or has no zero byte before the end, ends
    // the walk and keeps the names found so far.
    if (!fileOffset(nameRva, &name)) break;
    std::string dll = ZeroTerminated(bytes, name);
    if (dll.empty()) break;
    imports.push_back(std::move(dll));
  }
  return imports;
}

// Whether a PE file's section table and the sections' bytes lie inside it.
bool PeSectionsInside(std::string_view bytes, std::size_t coff) {
  // Offsets and sizes are widened to 64 bits before adding, so two 32-bit fields near 4 GiB cannot
  // wrap round into a small sum. A section table that runs past the bytes clears ok and so also
  // gives false.
  Reader in(bytes);
  const std::uint32_t sections = in.U16(coff + 2);
  const std::size_t sectionTable = coff + 20 + in.U16(coff + 16);
  for (std::uint32_t i = 0; i < sections && in.ok; ++i) {
    const std::uint64_t rawSize = in.U32(sectionTable + 40 * i + 16);
    const std::uint64_t rawOffset = in.U32(sectionTable + 40 * i + 20);
    if (rawOffset + rawSize > bytes.size()) return false;
  }
  return in.ok;
}

LibraryHeader ReadPe(std::string_view bytes) {
  LibraryHeader header;
  header.format = LibraryHeader::Format::kTruncated;
  Reader in(bytes);
  // The 32-bit field at 0x3C gives the offset of the "PE\0\0" signature.
  const std::uint32_t peOffset = in.U32(0x3C);
  // Compared without adding, so that an offset near 4 GiB cannot wrap round.
  if (!in.ok || peOffset > bytes.size() || bytes.size() - peOffset < 4 ||
      bytes.substr(peOffset, 4) != std::string_view("PE\0\0", 4)) {
    return header;
  }
  const std::size_t coff = peOffset + 4;
  const std::uint32_t machine = in.U16(coff);
  // The optional header's magic lies right after the 20-byte COFF header; only 0x10B (read as 32
  // bits) and 0x20B (64 bits) are accepted.
  const std::uint32_t magic = in.U16(coff + 20);
  if (!in.ok || (magic != 0x10B && magic != 0x20B)) return header;
  // Sections reaching past the end leave the result kTruncated, as a bad signature or magic does.
  if (!PeSectionsInside(bytes, coff)) return header;
  header.format = LibraryHeader::Format::kPe;
  header.bits = magic == 0x20B ? 64 : 32;
  header.machine = PeMachine(machine);
  // A broken import table only shortens the list; the format stays kPe.
  header.imports = PeImports(bytes, in, coff);
  return header;
}

// Whether an ELF file's program and section headers, and the segments it asks to be loaded, lie
// inside its bytes. The loader maps segments without comparing them with the file's size, and a
// page mapped past the end kills the process when touched (SIGBUS): a library cut short must be
// refused before it is loaded.
bool ElfContentsInside(std::string_view bytes, bool is64, bool bigEndian) {
  constexpr std::uint32_t kLoadableSegment = 1;  // PT_LOAD
  Reader in(bytes);
  // Offsets and addresses are 8 bytes wide in 64-bit files and 4 in 32-bit ones, which also moves
  // every header field that follows them.
  auto word = [&](std::size_t at) -> std::uint64_t {
    return is64 ? in.U64(at, bigEndian) : in.U32(at, bigEndian);
  };
  const std::uint64_t programHeaders = word(is64 ? 32 : 28);
  const std::uint64_t sectionHeaders = word(is64 ? 40 : 32);
  const std::uint64_t programEntry = in.U16(is64 ? 54 : 42, bigEndian);
  const std::uint64_t programCount = in.U16(is64 ? 56 : 44, bigEndian);
  const std::uint64_t sectionEntry = in.U16(is64 ? 58 : 46, bigEndian);
  const std::uint64_t sectionCount = in.U16(is64 ? 60 : 48, bigEndian);
  if (!in.ok) return false;
  const std::uint64_t size = bytes.size();
  // Tests the offset first and then compares the length with what remains, so no sum can overflow:
  // with 1000 bytes, offset 900 and length 200 fail because 200 > 100.
  auto inside = [size](std::uint64_t offset, std::uint64_t length) {
    return offset <= size && length <= size - offset;
  };
  // Both factors are 16-bit fields, so the product cannot overflow 64 bits.
  if (!inside(programHeaders, programEntry * programCount)) return false;
  if (!inside(sectionHeaders, sectionEntry * sectionCount)) return false;
  for (std::uint64_t i = 0; i < programCount; ++i) {
    // Only loadable entries are checked, and for each its file offset (at 8 or 4) and file size
    // (at 32 or 16) must lie inside. A failed read gives 0, and the final in.ok turns it into
    // false.
    const std::size_t at = static_cast<std::size_t>(programHeaders + i * programEntry);
    if (in.U32(at, bigEndian) != kLoadableSegment) continue;
    if (!inside(word(at + (is64 ? 8 : 4)), word(at + (is64 ? 32 : 16)))) return false;
  }
  return in.ok;
}

LibraryHeader ReadElf(std::string_view bytes) {
  LibraryHeader header;
  header.format = LibraryHeader::Format::kTruncated;
  Reader in(bytes);
  // The class byte (1 or 2) and the encoding byte (2 means big-endian) are read directly. Any
  // other encoding is read as little-endian, and a file of exactly four bytes gets class 0 and
  // fails below.
  const unsigned char elfClass = bytes.size() > 4 ? static_cast<unsigned char>(bytes[4]) : 0;
  const unsigned char encoding = bytes.size() > 5 ? static_cast<unsigned char>(bytes[5]) : 0;
  const std::uint32_t machine = in.U16(18, encoding == 2);
  if (!in.ok || (elfClass != 1 && elfClass != 2)) return header;
  if (!ElfContentsInside(bytes, elfClass == 2, encoding == 2)) return header;
  header.format = LibraryHeader::Format::kElf;
  header.bits = elfClass == 2 ? 64 : 32;
  header.machine = ElfMachine(machine);
  return header;
}

}  // namespace

// Only the native format counts: a PE library never fits a non-Windows build, whatever its
// machine. On an unlisted processor ProgramMachine is empty, which no PE or ELF result's machine
// equals, so nothing fits there.
bool LibraryHeader::FitsThisProgram() const {
#ifdef _WIN32
  const Format own = Format::kPe;
#else
  const Format own = Format::kElf;
#endif
  return format == own && bits == ProgramBits() && machine == ProgramMachine();
}

LibraryHeader ReadLibraryHeader(std::string_view bytes) {
  // Empty input is kept apart from unknown bytes. A file that starts like PE or ELF but fails
  // their checks comes back kTruncated, never kUnknown or kText.
  if (bytes.empty()) return {LibraryHeader::Format::kEmpty, 0, {}, {}};
  if (bytes.substr(0, 2) == "MZ") return ReadPe(bytes);
  if (bytes.substr(0, 4) ==
      "\x7F"
      "ELF")
    return ReadElf(bytes);
  if (LooksLikeText(bytes)) return {LibraryHeader::Format::kText, 0, {}, {}};
  // A default LibraryHeader: kUnknown with bits 0.
  return {};
}

// Pointer width in bits: 64 in a 64-bit build, 32 in a 32-bit one.
int ProgramBits() { return static_cast<int>(8 * sizeof(void*)); }

// Uses the names PeMachine and ElfMachine give, so FitsThisProgram can compare the strings
// directly.
std::string ProgramMachine() {
#if defined(__x86_64__) || defined(_M_X64)
  return "x86-64";
#elif defined(__i386__) || defined(_M_IX86)
  return "x86";
#elif defined(__aarch64__)
  return "ARM64";
#elif defined(__arm__)
  return "ARM";
#elif defined(__riscv)
  return "RISC-V";
#else
  return "";
#endif
}

}  // namespace kelvane
