#include "memory_file_system.h"

namespace kelvane {

bool MemoryFileSystem::WriteFileDurably(const std::string& dir, const std::string& finalName,
                                        std::string_view bytes, std::string* errorText) {
  std::unique_lock lock(mutex);
  if (hold) {
    holding = true;
    changed.notify_all();
    changed.wait(lock, [this] { return !hold; });
    holding = false;
  }
  if (failingPart && finalName.find(*failingPart) != std::string::npos) {
    if (errorText != nullptr) *errorText = failureText;
    return false;
  }
  writes.push_back({dir, finalName, std::string(bytes), std::this_thread::get_id(),
                    std::chrono::steady_clock::now()});
  changed.notify_all();
  return true;
}

bool MemoryFileSystem::CreateDirectory(const std::string& path) {
  std::lock_guard lock(mutex);
  createdDirectories.push_back(path);
  return true;
}

void MemoryFileSystem::FailWrites(const std::string& namePart, const std::string& errorText) {
  std::lock_guard lock(mutex);
  failingPart = namePart;
  failureText = errorText;
}

void MemoryFileSystem::StopFailing() {
  std::lock_guard lock(mutex);
  failingPart.reset();
}

void MemoryFileSystem::HoldNextWrite() {
  std::lock_guard lock(mutex);
  hold = true;
}

bool MemoryFileSystem::WaitUntilHeld(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex);
  return changed.wait_for(lock, timeout, [this] { return holding; });
}

void MemoryFileSystem::Release() {
  {
    std::lock_guard lock(mutex);
    hold = false;
  }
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
  for (const WrittenFile& file : Writes()) files[file.dir + "/" + file.name] = file.bytes;
  return files;
}

std::string MemoryFileSystem::Names() const {
  std::string names;
  for (const WrittenFile& file : Writes()) {
    const size_t end = file.name.rfind(".xml");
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

void MemoryFileSystem::ClearWrites() {
  std::lock_guard lock(mutex);
  writes.clear();
}

}  // namespace kelvane
