#pragma once

// A file system in memory for the tests of whatever writes export files: it keeps every
// write and every call in order, fails writes and directory flushes as a full or broken disk
// does when asked to, and holds a write back until the test releases it. Any thread may write
// through it while the test's thread looks on.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/file_system.h"

namespace kelvane {

// One write that went through.
struct WrittenFile {
  std::string dir;
  std::string name;  // the final file name
  std::string bytes;
  // True once the file's name would survive a crash: written with WriteFileDurably, or
  // without the directory's flush and a FlushDirectory of its directory succeeded since.
  bool directoryFlushed = false;
  std::thread::id thread;
  std::chrono::steady_clock::time_point time;
};

class MemoryFileSystem : public FileSystem {
 public:
  bool WriteFileDurably(const std::string& dir, const std::string& finalName,
                        std::string_view bytes, std::string* errorText) override;
  // Refuses a name that a file written before holds (kNameTaken), as the system does.
  NewFileResult WriteNewFileWithoutDirectoryFlush(const std::string& dir,
                                                  const std::string& finalName,
                                                  std::string_view bytes,
                                                  std::string* errorText) override;
  // The file as the last write left it; kMissing for a name never written.
  ReadResult ReadWholeFile(const std::string& path, std::string* bytes) override;
  // Marks the files written into `dir` so far as flushed, unless flushes fail.
  bool FlushDirectory(const std::string& dir, std::string* errorText) override;
  // Notes `path` and succeeds.
  bool CreateDirectory(const std::string& path) override;
  // Notes `dir` and returns the number given to StaleTemporaryFiles (0 by default).
  size_t RemoveStaleTemporaryFiles(const std::string& dir) override;

  // From now on a write (of either kind) whose file name holds `namePart` (every write, when
  // it is empty) fails with `errorText` and keeps nothing, until StopFailing.
  void FailWrites(const std::string& namePart = "",
                  const std::string& errorText = "No space left on device");
  // From now on every FlushDirectory, and the flush at the end of every WriteFileDurably,
  // fails with `errorText` (the file is kept, unflushed, as on a disk), until StopFailing.
  void FailDirectoryFlushes(const std::string& errorText = "Input/output error");
  void StopFailing();
  // From now on every file is taken away once written, as an upload client that moves each
  // file out of the folder at once: no name is ever found taken.
  void TakeFilesAway();
  // What RemoveStaleTemporaryFiles reports from now on.
  void StaleTemporaryFiles(size_t count);

  // The next write waits, once it has begun, until Release.
  void HoldNextWrite();
  // Waits at most `timeout` until a write is being held.
  bool WaitUntilHeld(std::chrono::milliseconds timeout);
  void Release();

  // Waits at most `timeout` until `count` files have been written.
  bool WaitForWrites(size_t count, std::chrono::milliseconds timeout);
  // Every write that went through, in order.
  std::vector<WrittenFile> Writes() const;
  // The files as they stand, by dir + "/" + name.
  std::map<std::string, std::string> Files() const;
  // The invoice number and sequence of each export file written, the last two parts of its
  // name, each followed by ";": "00000001_01;00000002_01;".
  std::string Names() const;
  std::vector<std::string> CreatedDirectories() const;
  // Every call so far, in order, one text each: "write dir/name" (WriteFileDurably),
  // "write-unflushed dir/name", "flush dir", "create dir", "remove-stale dir". A call that
  // failed ends in " failed".
  std::vector<std::string> Calls() const;
  // Forgets the writes and calls so far.
  void ClearWrites();

 private:
  bool Write(const std::string& dir, const std::string& finalName, std::string_view bytes,
             std::string* errorText, bool flushDirectory);
  // Under the lock.
  bool FlushLocked(const std::string& dir, std::string* errorText);

  mutable std::mutex mutex;
  std::condition_variable changed;
  std::optional<std::string> failingPart;
  std::string failureText;
  std::optional<std::string> flushFailure;
  size_t staleTemporaryFiles = 0;
  bool filesTakenAway = false;
  std::vector<std::string> calls;
  bool hold = false;
  bool holding = false;
  std::vector<WrittenFile> writes;
  std::vector<std::string> createdDirectories;
};

}  // namespace kelvane
