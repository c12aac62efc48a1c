#pragma once

// The program's settings in "set.ini" beside the executable: the export mode and each tax
// disk's password, and which stored password a disk has refused. A missing file reads as
// automatic mode with the default password. A file that exists but cannot be read yields no
// password at all: the default sent in its place could be a wrong one, and spend one of the
// disk's few tries. Writes that fail are told to the caller, and what they should have kept
// is kept in memory for the rest of the run.

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace kelvane {

// The password tried on a disk that has none stored.
inline constexpr char kDefaultDiskPassword[] = "47104710";

class Settings {
 public:
  // `programDir` ends with "/".
  explicit Settings(std::string programDir);

  // set.ini's path (UTF-8), for the messages that name it.
  const std::string& Path() const { return path; }

  // True for automatic export mode: the stored mode is exactly "1", or none is stored.
  bool AutoMode() const;
  void SetMode(bool automatic);

  // The password for the disk: one accepted in this run whose saving failed, else the stored
  // one, else kDefaultDiskPassword. Nothing when set.ini exists but cannot be read.
  std::optional<std::string> DiskPassword(const std::string& diskNumber) const;
  // Stores the password that the disk accepted, which also ends the memory of its refusal.
  // False when set.ini could not be written; the password then still serves this run.
  bool SetDiskPassword(const std::string& diskNumber, const std::string& password);

  // A disk counts every wrong password and locks itself after a few, so a password it has
  // refused is remembered, across runs, and never sent again without a person: only a
  // digest of it is kept, in a section of its own that the "set" section's readers do not
  // see, and a different stored password no longer matches it. A refusal is remembered for
  // the run even when it cannot be saved; RememberRefusal is false then.
  bool WasRefused(const std::string& diskNumber, const std::string& password) const;
  bool RememberRefusal(const std::string& diskNumber, const std::string& password);

 private:
  std::string path;
  // What this run knows beyond the file; the worker reads it while the dialog writes it.
  mutable std::mutex memoryMutex;
  std::map<std::string, std::string> unsavedPasswords;  // by disk number
  std::set<std::string> refusedThisRun;                 // digests
};

// The message for a set.ini that exists but cannot be read, GBK: no password was sent.
std::string UnreadableSettingsMessage(const Settings& settings);
// The message for an accepted password that could not be saved, GBK.
std::string UnsavedPasswordMessage(const Settings& settings);
// The message for a refusal that could not be saved, GBK.
std::string UnsavedRefusalMessage(const Settings& settings);

}  // namespace kelvane
