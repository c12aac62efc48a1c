/*
 * Reads and writes the wrong-password count kept in state.ini under [state] failures=. A missing
 * file reads as 0, and writing 0 deletes the file, so the two agree. A negative count, an
 * unparsable count or a missing key counts as unreadable.
 */
#include "lock_state.h"

#include "disk_files.h"
#include "ini_text.h"

namespace kelvane::skpsim {
namespace {

constexpr std::string_view kSection = "state";
constexpr std::string_view kKey = "failures";

}  // namespace

std::optional<int> ReadFailures(const std::string& dir) {
  FileText file = ReadWholeFile(JoinPath(dir, kStateFile));
  if (file.status == FileText::Status::kMissing) return 0;
  if (file.status == FileText::Status::kFailed) return std::nullopt;
  auto value = IniText(file.text).Find(kSection, kKey);
  if (!value) return std::nullopt;
  auto failures = ParseInteger(*value);
  if (!failures || *failures < 0) return std::nullopt;
  return failures;
}

bool WriteFailures(const std::string& dir, int failures) {
  std::string path = JoinPath(dir, kStateFile);
  if (failures == 0) return RemoveFile(path);
  std::string text = "[state]\nfailures=" + std::to_string(failures) + "\n";
  return WriteFileAtomically(path, text);
}

}  // namespace kelvane::skpsim
