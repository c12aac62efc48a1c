#pragma once

// The files of a disk directory, and reading and replacing them whole. Paths are UTF-8 on
// Windows; a file's path is JoinPath(dir, name).

#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace kelvane::skpsim {

inline constexpr std::string_view kDiskIniFile = "disk.ini";
inline constexpr std::string_view kInvoicesFile = "invoices.tsv";
inline constexpr std::string_view kStateFile = "state.ini";
inline constexpr std::string_view kHangFile = "hang";
inline constexpr std::string_view kHangingFile = "hanging";

struct FileText {
  enum class Status { kRead, kMissing, kFailed };
  Status status = Status::kFailed;
  std::string text;
};

// The whole content of a file; kMissing when it does not exist.
FileText ReadWholeFile(const std::string& path);

// Replaces the file with `content` so that a reader sees either the old or the new file,
// never a part: the text goes to a temporary file beside it, is synced, then renamed.
bool WriteFileAtomically(const std::string& path, std::string_view content);

// Removes the file; true when it is gone afterwards, also when it never existed.
bool RemoveFile(const std::string& path);

}  // namespace kelvane::skpsim
