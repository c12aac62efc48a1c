#include "app/settings.h"

#include "platform/profile_file.h"

namespace kelvane {

Settings::Settings(std::string programDir) : path(std::move(programDir) + "set.ini") {}

bool Settings::AutoMode() const { return ReadProfileString(path, "set", "upmode", "1") == "1"; }

void Settings::SetMode(bool automatic) {
  WriteProfileString(path, "set", "upmode", automatic ? "1" : "0");
}

std::string Settings::DiskPassword(const std::string& diskNumber) const {
  return ReadProfileString(path, "set", diskNumber, "47104710");
}

void Settings::SetDiskPassword(const std::string& diskNumber, const std::string& password) {
  // The password dialog has always written through "Set"; sections match in any case.
  WriteProfileString(path, "Set", diskNumber, password);
}

}  // namespace kelvane
