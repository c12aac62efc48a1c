/*
 * Platform-neutral part of the file layer: path splitting and joining, conversion between the
 * program's path text and std::filesystem, and the form of temporary names. The durable writes
 * hand off to WriteThroughTemporaryFile and add FlushDirectory where needed. SystemFileSystem
 * forwards each virtual to the free function of its name, and RealFileSystem hands out one shared
 * instance of it.
 */
#include "platform/file_system.h"

#include <charconv>

#include "platform/file_system_detail.h"

#ifdef _WIN32
#include "platform/wide_text.h"
#endif

namespace kelvane {
namespace {

#ifdef _WIN32
// On Windows both slashes separate; elsewhere a backslash is an ordinary name character.
constexpr const char* kSeparators = "/\\";
#else
constexpr const char* kSeparators = "/";
#endif

constexpr std::string_view kTemporaryPrefix = ".kelvane-";
constexpr std::string_view kTemporarySuffix = ".tmp";

class SystemFileSystem : public FileSystem {
 public:
  bool WriteFileDurably(const std::string& dir, const std::string& finalName,
                        std::string_view bytes, std::string* errorText) override {
    return kelvane::WriteFileDurably(dir, finalName, bytes, errorText);
  }
  NewFileResult WriteNewFileWithoutDirectoryFlush(const std::string& dir,
                                                  const std::string& finalName,
                                                  std::string_view bytes,
                                                  std::string* errorText) override {
    return kelvane::WriteNewFileWithoutDirectoryFlush(dir, finalName, bytes, errorText);
  }
  ReadResult ReadWholeFile(const std::string& path, std::string* bytes) override {
    return kelvane::ReadWholeFile(path, bytes);
  }
  bool FlushDirectory(const std::string& dir, std::string* errorText) override {
    return kelvane::FlushDirectory(dir, errorText);
  }
  bool CreateDirectory(const std::string& path) override { return kelvane::CreateDirectory(path); }
  size_t RemoveStaleTemporaryFiles(const std::string& dir) override {
    return kelvane::RemoveStaleTemporaryFiles(dir);
  }
};

// Reads a decimal number of 1 to 10 digits at the start of `text`, without sign or leading
// zero (unless it is "0"), and steps over it.
bool TakeNumber(std::string_view* text, unsigned long* number) {
  // For example, "4021-7" gives 4021 and leaves "-7". "007", "" and "4294967296" (ten digits, but
  // beyond 32 bits) all fail.
  size_t digits = 0;
  while (digits < text->size() && (*text)[digits] >= '0' && (*text)[digits] <= '9') ++digits;
  if (digits == 0 || digits > 10 || (digits > 1 && (*text)[0] == '0')) return false;
  unsigned long long value = 0;
  // Ten digits always fit an unsigned long long, so from_chars cannot overflow and its result
  // needs no check.
  std::from_chars(text->data(), text->data() + digits, value);
  if (value > 0xFFFFFFFFull) return false;
  *number = static_cast<unsigned long>(value);
  text->remove_prefix(digits);
  return true;
}

}  // namespace

PathParts SplitPath(const std::string& path) {
  const size_t separator = path.find_last_of(kSeparators);
  // With no separator the file lies in the current directory: "a.txt" gives "." and "a.txt".
  if (separator == std::string::npos) return {".", path};
  // A root keeps its separator: "C:" alone would name the drive's current directory.
  const bool root = separator == 0 || path[separator - 1] == ':';
  // "/x" gives "/" and "x", "C:\x" gives "C:\" and "x", and "d/x" gives "d" and "x".
  return {path.substr(0, root ? separator + 1 : separator), path.substr(separator + 1)};
}

std::string JoinPath(const std::string& dir, std::string_view name) {
#ifdef _WIN32
  constexpr char kSeparator = '\\';
#else
  constexpr char kSeparator = '/';
#endif
  std::string path = dir;
  // "d" and "n" give "d/n" ('\' on Windows), "d/" and "n" give "d/n", and "" and "n" give "n".
  if (!path.empty() && std::string_view(kSeparators).find(path.back()) == std::string_view::npos) {
    path += kSeparator;
  }
  return path.append(name);
}

std::string NativeSeparators(std::string path) {
#ifdef _WIN32
  for (char& c : path) c = c == '/' ? '\\' : c;
#endif
  return path;
}

std::filesystem::path FileSystemPath(const std::string& path) {
#ifdef _WIN32
  return std::filesystem::path(Utf8ToWide(path).value_or(std::wstring()));
#else
  return std::filesystem::path(path);
#endif
}

std::string PathText(const std::filesystem::path& path) {
#ifdef _WIN32
  return WideToUtf8(path.native()).value_or(std::string());
#else
  return path.native();
#endif
}

// Process 4021 and number 7 give ".kelvane-4021-7.tmp". The longest, with two ten-digit numbers,
// is 9 + 10 + 1 + 10 + 4 = 34 bytes.
std::string TemporaryFileName(unsigned long processId, unsigned long number) {
  // Both numbers are cut to 32 bits, so the name never exceeds kTemporaryNameLimit.
  return std::string(kTemporaryPrefix) + std::to_string(processId & 0xFFFFFFFFul) + "-" +
         std::to_string(number & 0xFFFFFFFFul) + std::string(kTemporarySuffix);
}

bool IsTemporaryFileName(std::string_view name, unsigned long* processId) {
  // Only names exactly as TemporaryFileName writes them match: ".kelvane-12-3.tmp" gives 12, while
  // ".kelvane-12-03.tmp" and ".kelvane-12.tmp" are refused.
  if (!name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix)) return false;
  name.remove_prefix(kTemporaryPrefix.size());
  name.remove_suffix(kTemporarySuffix.size());
  unsigned long owner = 0;
  unsigned long number = 0;
  if (!TakeNumber(&name, &owner) || !name.starts_with('-')) return false;
  name.remove_prefix(1);
  if (!TakeNumber(&name, &number) || !name.empty()) return false;
  if (processId != nullptr) *processId = owner;
  return true;
}

bool WriteFileWithoutDirectoryFlush(const std::string& dir, const std::string& finalName,
                                    std::string_view bytes, std::string* errorText,
                                    FileAccess access) {
  return file_system_detail::WriteThroughTemporaryFile(dir, finalName, bytes, errorText, access,
                                                       true, nullptr);
}

NewFileResult WriteNewFileWithoutDirectoryFlush(const std::string& dir,
                                                const std::string& finalName,
                                                std::string_view bytes, std::string* errorText) {
  bool nameTaken = false;
  if (file_system_detail::WriteThroughTemporaryFile(dir, finalName, bytes, errorText,
                                                    FileAccess::kKeep, false, &nameTaken)) {
    return NewFileResult::kWritten;
  }
  // nameTaken tells a refusal caused by an existing name apart from every other failure.
  return nameTaken ? NewFileResult::kNameTaken : NewFileResult::kFailed;
}

bool WriteFileDurably(const std::string& dir, const std::string& finalName, std::string_view bytes,
                      std::string* errorText, FileAccess access) {
  // The directory is flushed only after the write succeeded; && skips the flush otherwise.
  return WriteFileWithoutDirectoryFlush(dir, finalName, bytes, errorText, access) &&
         FlushDirectory(dir, errorText);
}

FileSystem& RealFileSystem() {
  // A function-local static, made once on first use and shared for the life of the process.
  static SystemFileSystem fileSystem;
  return fileSystem;
}

}  // namespace kelvane
