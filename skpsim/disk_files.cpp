#include "disk_files.h"

#include <filesystem>
#include <system_error>

#include "platform/file_system.h"

namespace kelvane::skpsim {
namespace {

bool IsSeparator(char c) {
#ifdef _WIN32
  return c == '/' || c == '\\';
#else
  return c == '/';
#endif
}

}  // namespace

std::string JoinPath(std::string_view dir, std::string_view name) {
  std::string path(dir);
  if (!path.empty() && !IsSeparator(path.back())) path += '/';
  path += name;
  return path;
}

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
  size_t name = path.size();
  while (name > 0 && !IsSeparator(path[name - 1])) --name;
  const std::string dir = name == 0   ? "."
                          : name == 1 ? path.substr(0, 1)
                                      : path.substr(0, name - 1);
  return WriteFileDurably(dir, path.substr(name), content, nullptr);
}

bool RemoveFile(const std::string& path) {
  // Paths are UTF-8, which a char8_t text tells std::filesystem on every system.
  std::error_code error;
  std::filesystem::remove(std::filesystem::path(std::u8string(path.begin(), path.end())), error);
  return !error;
}

}  // namespace kelvane::skpsim
