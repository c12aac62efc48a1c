#pragma once

// Whole-file reading and writing for the program's own files (settings, export files,
// autostart entry). A write replaces the file in one step: a reader, or the file after a
// crash, sees either the old content or all of the new, never a part.

#include <string>
#include <string_view>

namespace kelvane {

enum class ReadResult { kRead, kMissing, kFailed };

// Reads the whole file at `path` into `bytes`. kMissing when no file of that name exists;
// kFailed when one exists but cannot be read (a directory, no permission, an I/O error).
ReadResult ReadWholeFile(const std::string& path, std::string* bytes);

// Writes `bytes` to dir + "/" + finalName through a temporary file in the same directory
// (whose name does not end in ".xml"), flushed to the disk before it is renamed over the
// final name, and flushes the directory after. A new file gets `newFileMode` less the
// umask; a replaced file keeps its mode. On failure no temporary file is left behind,
// `errorText` (when given) receives the system's reason, and the final name keeps its old
// content unless only the last flush of the directory failed. `dir` must not be empty and
// `finalName` must be a plain file name: no '/', not "." or "..".
bool WriteFileDurably(const std::string& dir, const std::string& finalName, std::string_view bytes,
                      std::string* errorText, unsigned newFileMode = 0666);

// The file operations the export goes through, so that tests can put failures in their way.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual bool WriteFileDurably(const std::string& dir, const std::string& finalName,
                                std::string_view bytes, std::string* errorText) = 0;
  virtual bool CreateDirectory(const std::string& path) = 0;
};

// The operating system's file system, shared by the whole program.
FileSystem& RealFileSystem();

}  // namespace kelvane
