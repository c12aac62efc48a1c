#include "app/settings.h"

#include <cstdint>
#include <cstdio>

#include "platform/file_system.h"
#include "platform/profile_file.h"

namespace kelvane {
namespace {

constexpr char kRefusedSection[] = "RefusedPassword";

// A digest of the password for the refusal memory: 60 bits of FNV-1a as 15 hex digits, so that
// it fits a profile read whole. It only has to tell passwords apart, never to hide them from
// someone who may read set.ini, which holds the accepted password in the clear.
std::string Digest(const std::string& diskNumber, const std::string& password) {
  uint64_t hash = 14695981039346656037ULL;
  for (const std::string* text : {&diskNumber, &password}) {
    for (unsigned char byte : *text) {
      hash = (hash ^ byte) * 1099511628211ULL;
    }
    hash = (hash ^ 0xFF) * 1099511628211ULL;  // keeps "ab"+"c" apart from "a"+"bc"
  }
  char text[17];
  std::snprintf(text, sizeof text, "%015llx", static_cast<unsigned long long>(hash >> 4));
  return text;
}

}  // namespace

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
  // A refusal of another password no longer matches and stays as it is; this very password
  // refused before (the tax office may have reset the disk) is forgotten.
  if (WasRefused(diskNumber, password)) WriteProfileString(path, kRefusedSection, diskNumber, "");
}

bool Settings::WasRefused(const std::string& diskNumber, const std::string& password) const {
  return ReadProfileString(path, kRefusedSection, diskNumber, "") == Digest(diskNumber, password);
}

bool Settings::Readable() const {
  std::string ignored;
  return ReadWholeFile(path, &ignored) != ReadResult::kFailed;
}

void Settings::RememberRefusal(const std::string& diskNumber, const std::string& password) {
  WriteProfileString(path, kRefusedSection, diskNumber, Digest(diskNumber, password));
}

}  // namespace kelvane
