#pragma once

// The first bytes of made-up libraries: enough of a PE or ELF header for a loader, or a reader
// of headers, to take them for a library of a given width and machine, and no more.

#include <cstdint>
#include <string>

namespace kelvane {

inline void PutLittleEndian(std::string& bytes, std::size_t at, std::uint64_t value, int size) {
  for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A Windows DLL's headers: machine 0x14C (x86), 0x8664 (x86-64), 0xAA64 (ARM64), ...
inline std::string PeLibraryBytes(std::uint16_t machine, bool pe32Plus) {
  std::string bytes(1024, '\0');
  bytes[0] = 'M';
  bytes[1] = 'Z';
  PutLittleEndian(bytes, 0x3C, 0x80, 4);
  bytes.replace(0x80, 4, std::string("PE\0\0", 4));
  PutLittleEndian(bytes, 0x84, machine, 2);
  PutLittleEndian(bytes, 0x84 + 16, pe32Plus ? 0xF0 : 0xE0, 2);  // optional header's size
  PutLittleEndian(bytes, 0x84 + 18, 0x2102, 2);                  // a DLL
  PutLittleEndian(bytes, 0x84 + 20, pe32Plus ? 0x20B : 0x10B, 2);
  return bytes;
}

// An ELF shared object's header: class 1 (32-bit) or 2 (64-bit), machine 3 (x86), 62
// (x86-64), 183 (AArch64), ...
inline std::string ElfLibraryBytes(int elfClass, std::uint16_t machine) {
  std::string bytes(512, '\0');
  bytes.replace(0, 4,
                "\x7F"
                "ELF");
  bytes[4] = static_cast<char>(elfClass);
  bytes[5] = 1;  // little-endian
  bytes[6] = 1;
  PutLittleEndian(bytes, 16, 3, 2);  // a shared object
  PutLittleEndian(bytes, 18, machine, 2);
  return bytes;
}

// A library of this program's own format and machine family but the other width, and the
// words that tell of it.
struct OtherWidthLibrary {
  std::string bytes;
  std::string reason;
};
inline OtherWidthLibrary OtherWidthThanThisProgram() {
#if defined(_WIN32) && defined(__i386__)
  return {PeLibraryBytes(0x8664, true), "skp.dll 是64位程序库，请安装64位的 Kelvane"};
#elif defined(_WIN32)
  return {PeLibraryBytes(0x14C, false), "skp.dll 是32位程序库，请安装32位的 Kelvane"};
#else
  return {ElfLibraryBytes(1, 3), "libskp.so 是32位 x86 程序库，请安装32位 x86 的 Kelvane"};
#endif
}

}  // namespace kelvane
