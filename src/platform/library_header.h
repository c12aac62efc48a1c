#pragma once

// What the first bytes of a would-be shared library say about it, read without loading it: a
// Windows library (PE) or an ELF one, its width and machine, and for a Windows library the
// libraries it imports. Lets a library that cannot be loaded be told apart: wrong width, another
// system's, damaged, or no library at all.

#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

struct LibraryHeader {
  enum class Format {
    kEmpty,     // no bytes at all
    kText,      // text: no zero byte, nothing but printable characters, blanks and line ends
    kUnknown,   // neither a library nor text
    kPe,        // a Windows executable or library
    kElf,       // an ELF object
    kTruncated  // begins like PE or ELF, but its headers are cut short or out of place, or
                // (ELF) what it asks to be loaded lies past its end
  };
  Format format = Format::kUnknown;
  int bits = 0;                      // 32 or 64 for kPe and kElf
  std::string machine;               // "x86", "x86-64", "ARM", "ARM64", ... or "machine 0x1234"
  std::vector<std::string> imports;  // kPe: the DLLs named in its import table, in order

  // True when this program could load a library of this format, width and machine.
  bool FitsThisProgram() const;
};

// Reads the header of a library file's bytes.
LibraryHeader ReadLibraryHeader(std::string_view bytes);

// This program's own width (32 or 64) and machine, named as ReadLibraryHeader names them.
int ProgramBits();
std::string ProgramMachine();

}  // namespace kelvane
