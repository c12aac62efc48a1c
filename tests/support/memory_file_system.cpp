/*
 * Keeps every write in an append-only list, so reads and Files see the latest entry for a path
 * while Writes keeps the whole history. One mutex guards all state, and the condition variable
 * changed wakes both a held writer and a test waiting in WaitUntilHeld or WaitForWrites. Failures
 * switched on by FailWrites and FailDirectoryFlushes apply to later calls until StopFailing. Each
 * call is logged in order, and a failed one is logged with a " failed" suffix.
 */
#include "memory_file_system.h"

namespace kelvane {

bool MemoryFileSystem::WriteFileDurably(const std::string& dir, const std::string& finalName,
                                        std::string_view bytes, std::string* errorText) {
  return Write(dir, finalName, bytes, errorText, true);
}

NewFileResult MemoryFileSystem::WriteNewFileWithoutDirectoryFlush(const std::string& dir,
                                                                  const std::string& finalName,
                                                                  std::string_view bytes,
                                                                  std::string* errorText) {
  std::string existing;
  bool takenAway;
  {
    std::lock_guard lock(mutex);
    // The flag is read under the lock, and the lock is released before ReadWholeFile, which takes
    // the same mutex itself.
    takenAway = filesTakenAway;
  }
  // Unless files are taken away, any earlier write of this exact path makes the name taken, and
  // nothing is written.
  if (!takenAway && ReadWholeFile(dir + "/" + finalName, &existing) == ReadResult::kRead) {
    std::lock_guard lock(mutex);
    calls.push_back("write-unflushed " + dir + "/" + finalName + " failed");
    if (errorText != nullptr) *errorText = "File exists";
    return NewFileResult::kNameTaken;
  }
  return Write(dir, finalName, bytes, errorText, false) ? NewFileResult::kWritten
                                                        : NewFileResult::kFailed;
}

ReadResult MemoryFileSystem::ReadWholeFile(const std::string& path, std::string* bytes) {
  std::lock_guard lock(mutex);
  // Searches from the newest entry, so if a/x was written with "one" and then "two", reading a/x
  // gives "two".
  for (auto file = writes.rbegin(); file != writes.rend(); ++file) {
    if (file->dir + "/" + file->name == path) {
      *bytes = file->bytes;
      return ReadResult::kRead;
    }
  }
  return ReadResult::kMissing;
}

bool MemoryFileSystem::Write(const std::string& dir, const std::string& finalName,
                             std::string_view bytes, std::string* errorText, bool flushDirectory) {
  std::unique_lock lock(mutex);
  const std::string call = (flushDirectory ? "write " : "write-unflushed ") + dir + "/" + finalName;
  // hold stays true until Release, so every write arriving in the meantime waits here; wait gives
  // up the mutex while it waits.
  if (hold) {
    holding = true;
    changed.notify_all();
    changed.wait(lock, [this] { return !hold; });
    holding = false;
  }
  // The failure check comes after the hold, so a held write can still fail. An empty part matches
  // every name, because find of an empty string returns 0.
  if (failingPart && finalName.find(*failingPart) != std::string::npos) {
    calls.push_back(call + " failed");
    if (errorText != nullptr) *errorText = failureText;
    return false;
  }
  // The file is kept before the flush result is known, so a durable write whose flush fails still
  // leaves an unflushed entry.
  writes.push_back({dir, finalName, std::string(bytes), false, std::this_thread::get_id(),
                    std::chrono::steady_clock::now()});
  bool ok = true;
  if (flushDirectory) {
    ok = !flushFailure.has_value();
    if (ok) writes.back().directoryFlushed = true;
    if (!ok && errorText != nullptr) *errorText = *flushFailure;
  }
  calls.push_back(ok ? call : call + " failed");
  // Wakes WaitForWrites to recheck its count.
  changed.notify_all();
  return ok;
}

bool MemoryFileSystem::FlushDirectory(const std::string& dir, std::string* errorText) {
  std::lock_guard lock(mutex);
  return FlushLocked(dir, errorText);
}

bool MemoryFileSystem::FlushLocked(const std::string& dir, std::string* errorText) {
  if (flushFailure) {
    calls.push_back("flush " + dir + " failed");
    if (errorText != nullptr) *errorText = *flushFailure;
    return false;
  }
  // Marks every entry whose directory matches exactly, including older versions of a rewritten
  // file; subdirectories are not matched.
  for (WrittenFile& file : writes) {
    if (file.dir == dir) file.directoryFlushed = true;
  }
  calls.push_back("flush " + dir);
  return true;
}

bool MemoryFileSystem::CreateDirectory(const std::string& path) {
  std::lock_guard lock(mutex);
  createdDirectories.push_back(path);
  calls.push_back("create " + path);
  return true;
}

size_t MemoryFileSystem::RemoveStaleTemporaryFiles(const std::string& dir) {
  std::lock_guard lock(mutex);
  calls.push_back("remove-stale " + dir);
  // Only reports the configured count; nothing is removed.
  return staleTemporaryFiles;
}

void MemoryFileSystem::FailWrites(const std::string& namePart, const std::string& errorText) {
  std::lock_guard lock(mutex);
  failingPart = namePart;
  failureText = errorText;
}

void MemoryFileSystem::FailDirectoryFlushes(const std::string& errorText) {
  std::lock_guard lock(mutex);
  flushFailure = errorText;
}

void MemoryFileSystem::StopFailing() {
  std::lock_guard lock(mutex);
  failingPart.reset();
  flushFailure.reset();
}

void MemoryFileSystem::TakeFilesAway() {
  std::lock_guard lock(mutex);
  filesTakenAway = true;
}

void MemoryFileSystem::StaleTemporaryFiles(size_t count) {
  std::lock_guard lock(mutex);
  staleTemporaryFiles = count;
}

void MemoryFileSystem::HoldNextWrite() {
  std::lock_guard lock(mutex);
  hold = true;
}

bool MemoryFileSystem::WaitUntilHeld(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex);
  // The predicate's final value is returned, so false means the timeout passed with no write held.
  return changed.wait_for(lock, timeout, [this] { return holding; });
}

void MemoryFileSystem::Release() {
  {
    std::lock_guard lock(mutex);
    hold = false;
  }
  // Notifies after unlocking, so the woken writer can take the mutex at once.
  changed.notify_all();
}

bool MemoryFileSystem::WaitForWrites(size_t count, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex);
  return changed.wait_for(lock, timeout, [&] { return writes.size() >= count; });
}

std::vector<WrittenFile> MemoryFileSystem::Writes() const {
  std::lock_guard lock(mutex);
  return writes;
}

std::map<std::string, std::string> MemoryFileSystem::Files() const {
  std::map<std::string, std::string> files;
  // A later write of the same path overwrites the earlier one in the map.
  for (const WrittenFile& file : Writes()) files[file.dir + "/" + file.name] = file.bytes;
  return files;
}

std::string MemoryFileSystem::Names() const {
  std::string names;
  for (const WrittenFile& file : Writes()) {
    const size_t end = file.name.rfind(".xml");
    // For x_00000001_01.xml, end is 13 and sequence is 10; number is then 1, which gives the
    // substring "00000001_01".
    const size_t sequence = file.name.rfind('_', end);
    const size_t number = file.name.rfind('_', sequence - 1);
    names += file.name.substr(number + 1, end - number - 1) + ";";
  }
  return names;
}

std::vector<std::string> MemoryFileSystem::CreatedDirectories() const {
  std::lock_guard lock(mutex);
  return createdDirectories;
}

std::vector<std::string> MemoryFileSystem::Calls() const {
  std::lock_guard lock(mutex);
  return calls;
}

void MemoryFileSystem::ClearWrites() {
  std::lock_guard lock(mutex);
  // Failure settings, the hold and the created directories stay as they were.
  writes.clear();
  calls.clear();
}

}  // namespace kelvane
