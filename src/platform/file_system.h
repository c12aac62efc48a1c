#pragma once

// Whole-file reading and writing for the program's own files (settings, export files,
// autostart entry). A write replaces the file in one step: a reader, or the file after a
// crash, sees either the old content or all of the new, never a part.
//
// Paths are UTF-8 on Windows (converted to UTF-16 at each call of the system) and the
// system's bytes on POSIX.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace kelvane {

enum class ReadResult { kRead, kMissing, kFailed };

// Reads the whole file at `path` into `bytes`. kMissing when no file of that name exists;
// kFailed when one exists but cannot be read (a directory, no permission, an I/O error).
ReadResult ReadWholeFile(const std::string& path, std::string* bytes);

// A path cut at its last directory separator ('/', and '\\' on Windows): the directory ("."
// when there is none; the root, "/" or "C:\\", when the file lies in it) and the file name.
struct PathParts {
  std::string dir;
  std::string name;
};
PathParts SplitPath(const std::string& path);

// `dir` and `name` with the system's separator between them ('\\' on Windows, '/' elsewhere),
// none added when `dir` ends with one already: the path as a user should see it.
std::string JoinPath(const std::string& dir, std::string_view name);

// `path` with the system's separator for each '/': on Windows '\\' (the path as a user there
// expects to see it, which the system takes alike), elsewhere `path` as it is.
std::string NativeSeparators(std::string path);

// The path std::filesystem should use for the program's path `path`. Handed a plain
// std::string, std::filesystem on Windows reads it in the C library's narrow code page and
// garbles every name that is not ASCII; this reads it as UTF-8 there. A path that is no
// well-formed UTF-8 on Windows gives an empty path, which every operation refuses.
std::filesystem::path FileSystemPath(const std::string& path);

// The program's path (UTF-8 on Windows) for a path of std::filesystem.
std::string PathText(const std::filesystem::path& path);

// Who may use a file that a durable write leaves behind.
enum class FileAccess {
  // POSIX: a new file gets 0666 less the umask; a replaced file keeps its permissions.
  // Windows: the directory's inherited access rules.
  kKeep,
  // Whether it is new or replaced, the file is afterwards, and its new content always was,
  // POSIX: 0600. Windows: for the administrators and the system only (full control each),
  // nothing inherited from the directory; the program runs elevated.
  kOwnerOnly,
};

// Writes `bytes` to `finalName` in `dir` through a temporary file in the same directory,
// flushed to the disk before it is renamed over the final name, and flushes the directory
// after (FlushDirectory). On failure no temporary file is left behind, `errorText` (when
// given) receives the system's reason, and the final name keeps its old content unless only
// the last flush of the directory failed. `dir` must not be empty and `finalName` must be a
// plain file name: no '/' (nor '\\' or ':' on Windows), not "." or "..".
//
// The temporary name is TemporaryFileName's: at most kTemporaryNameLimit bytes and never
// longer than a final name of that length or more, so any final name the system allows can
// be written. On Windows the rename is MoveFileEx with MOVEFILE_WRITE_THROUGH, and paths of
// MAX_PATH characters or more are handed to the system in their extended-length form.
bool WriteFileDurably(const std::string& dir, const std::string& finalName, std::string_view bytes,
                      std::string* errorText, FileAccess access = FileAccess::kKeep);

// WriteFileDurably without the flush of the directory: once it returns true the file's
// content is on the disk, but on POSIX its new name may not survive a crash until the next
// FlushDirectory(dir). A group of files is written with this, then the directory is flushed
// once, before anything is recorded about them.
bool WriteFileWithoutDirectoryFlush(const std::string& dir, const std::string& finalName,
                                    std::string_view bytes, std::string* errorText,
                                    FileAccess access = FileAccess::kKeep);

// What became of a write that must not replace a file.
enum class NewFileResult {
  kWritten,    // the file stands under its final name
  kNameTaken,  // a file of that name was there already, and is left as it was
  kFailed,     // nothing written, for the reason given
};

// WriteFileWithoutDirectoryFlush for a file that must not replace another: when the final
// name is taken (on Windows also by a name that differs only in letter case, as the system
// compares them) nothing is written and the result is kNameTaken, with the system's reason.
// The check and the rename are one step, so two writers of one name cannot both succeed.
NewFileResult WriteNewFileWithoutDirectoryFlush(const std::string& dir,
                                                const std::string& finalName,
                                                std::string_view bytes, std::string* errorText);

// Removes the file at `path`. True when it is gone afterwards, also when it was not there.
bool RemoveFile(const std::string& path, std::string* errorText);

// Makes the directory's entries (the renames and creations in it so far) durable: fsync of
// the directory on POSIX, where a file system that cannot flush a directory (EINVAL) counts
// as done. On Windows a no-op that returns true: MoveFileEx with MOVEFILE_WRITE_THROUGH
// returns only once the rename is on the disk, and NTFS writes its metadata log in order, so
// every earlier change of the directory is durable with it.
bool FlushDirectory(const std::string& dir, std::string* errorText);

// Gives the existing file at `path` the access of FileAccess::kOwnerOnly, its content left
// as it is (on Windows its bytes are written again, durably, as a write of it would). False,
// with the system's reason in `errorText` when given, when it could not.
bool RestrictToOwner(const std::string& path, std::string* errorText);

// Creates one directory level with default permissions. True when the directory exists
// afterwards, whether this call made it or not; false as well when this call made it but
// could not flush the parent directory (POSIX), so that the new entry may not survive a crash.
bool CreateDirectory(const std::string& path);

// The longest temporary name a durable write uses, in bytes.
inline constexpr size_t kTemporaryNameLimit = 34;

// The name of a durable write's temporary file: ".kelvane-" + the writer's process id + "-" +
// a number + ".tmp". It does not end in the final name's extension, so nobody mistakes it for
// a finished file, and it tells which process it belongs to.
std::string TemporaryFileName(unsigned long processId, unsigned long number);

// A temporary name of this process that no earlier call handed out. A file of that name may
// still be there, left by an ended process of the same id: create it exclusively.
std::string NextTemporaryFileName();

// True when `name` is a temporary name of TemporaryFileName's form; `processId` then receives
// the process that made it.
bool IsTemporaryFileName(std::string_view name, unsigned long* processId);

// Removes the temporary files that durable writes of processes that have ended left in `dir`
// (killed in the middle of a write). A file whose process still runs, or whose process the
// system cannot tell about, is left alone, and so is every file of another name. Returns how
// many were removed; failures are not reported (what stays is tried again at the next call).
size_t RemoveStaleTemporaryFiles(const std::string& dir);

// The file operations the export goes through, so that tests can put failures in their way.
// Each does what the free function of its name does.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual bool WriteFileDurably(const std::string& dir, const std::string& finalName,
                                std::string_view bytes, std::string* errorText) = 0;
  virtual NewFileResult WriteNewFileWithoutDirectoryFlush(const std::string& dir,
                                                          const std::string& finalName,
                                                          std::string_view bytes,
                                                          std::string* errorText) = 0;
  virtual ReadResult ReadWholeFile(const std::string& path, std::string* bytes) = 0;
  virtual bool FlushDirectory(const std::string& dir, std::string* errorText) = 0;
  virtual bool CreateDirectory(const std::string& path) = 0;
  virtual size_t RemoveStaleTemporaryFiles(const std::string& dir) = 0;
};

// The operating system's file system, shared by the whole program.
FileSystem& RealFileSystem();

}  // namespace kelvane
