/*
 * Thin wrappers over the platform layer: reading maps its three-way result onto FileText's status,
 * writing splits the path into directory and name for the durable write, and removal reports only
 * whether the filesystem call set an error.
 */
#include "disk_files.h"

#include <filesystem>
#include <system_error>

namespace kelvane::skpsim {

FileText ReadWholeFile(const std::string& path) {
  FileText result;
  switch (kelvane::ReadWholeFile(path, &result.text)) {
    case ReadResult::kRead:
      result.status = FileText::Status::kRead;
      break;
    case ReadResult::kMissing:
      result.status = FileText::Status::kMissing;
      break;
    case ReadResult::kFailed:
      result.status = FileText::Status::kFailed;
      break;
  }
  return result;
}

bool WriteFileAtomically(const std::string& path, std::string_view content) {
  const PathParts parts = SplitPath(path);
  return WriteFileDurably(parts.dir, parts.name, content, nullptr);
}

bool RemoveFile(const std::string& path) {
  std::error_code error;
  // Removing a file that does not exist sets no error code, so a missing file counts as removed.
  std::filesystem::remove(FileSystemPath(path), error);
  return !error;
}

}  // namespace kelvane::skpsim
