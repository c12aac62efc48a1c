#pragma once

// The program's settings in "set.ini" beside the executable: the export mode and each tax
// disk's password. A missing or unreadable file reads as automatic mode with the default
// password; a write that fails is not reported.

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
  void SetDiskPassword(const std::string& diskNumber, const std::string& password);

 private:
  std::string path;
};

}  // namespace kelvane
