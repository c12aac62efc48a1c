#pragma once

// A file system in memory for the tests of whatever writes export files: it keeps every
// write, fails writes as a full disk does when asked to, and holds a write back until the
// test releases it. Any thread may write through it while the test's thread looks on.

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
  std::thread::id thread;
  std::chrono::steady_clock::time_point time;
};

class MemoryFileSystem : public FileSystem {
 public:
  bool WriteFileDurably(const std::string& dir, const std::string& finalName,
                        std::string_view bytes, std::string* errorText) override;
  // Notes `path` and succeeds.
  bool CreateDirectory(const std::string& path) override;

  // From now on a write whose file name holds `namePart` (every write, when it is empty)
  // fails with `errorText` and keeps nothing, until StopFailing.
  void FailWrites(const std::string& namePart = "",
                  const std::string& errorText = "No space left on device");
  void StopFailing();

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
  // Forgets the writes so far.
  void ClearWrites();

 private:
  mutable std::mutex mutex;
  std::condition_variable changed;
  std::optional<std::string> failingPart;
  std::string failureText;
  bool hold = false;
  bool holding = false;
  std::vector<WrittenFile> writes;
  std::vector<std::string> createdDirectories;
};

}  // namespace kelvane
