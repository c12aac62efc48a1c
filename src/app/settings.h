#pragma once

// The program's settings in "set.ini" beside the executable: the export mode and each tax
// disk's password, and which stored password a disk has refused. A missing or unreadable file
// reads as automatic mode with the default password; a write that fails is not reported.

#include <string>

namespace kelvane {

class Settings {
 public:
  // `programDir` ends with "/".
  explicit Settings(std::string programDir);

  // True for automatic export mode: the stored mode is exactly "1", or none is stored.
  bool AutoMode() const;
  void SetMode(bool automatic);

  // The password stored for the disk, or "47104710" when none is stored.
  std::string DiskPassword(const std::string& diskNumber) const;
  // Stores the password that the disk accepted, which also ends the memory of a refusal.
  void SetDiskPassword(const std::string& diskNumber, const std::string& password);

  // A disk counts every wrong password and locks itself after a few, so a password it has
  // refused is remembered, across runs, and never sent again without a person: only a
  // digest of it is kept, in a section of its own that the "set" section's readers do not
  // see, and a different stored password no longer matches it.
  bool WasRefused(const std::string& diskNumber, const std::string& password) const;
  void RememberRefusal(const std::string& diskNumber, const std::string& password);

  // False when set.ini is there but this process may not read it (it is kept from other
  // users): its passwords and refusals then read as the defaults, which must not be sent.
  bool Readable() const;
  // The file's path, UTF-8.
  const std::string& Path() const { return path; }

 private:
  std::string path;
};

}  // namespace kelvane
