/*
 * Builds the attached disk's DiskConfig from the [disk] section of disk.ini, with defaults for any
 * keys that are absent. A Reader converts each text value to GBK and parses each number against a
 * minimum. A failure does not stop the reading: it marks the Reader as bad, and LoadDiskConfig
 * checks that mark once, after every key has been read.
 */
#include "disk_config.h"

#include <climits>

#include "calendar.h"
#include "disk_files.h"
#include "ini_text.h"
#include "platform/code_page.h"

namespace kelvane::skpsim {
namespace {

constexpr std::string_view kSection = "disk";
constexpr std::string_view kDefaultKinds = "0,2,5";

// Blank or empty pieces are dropped, so "0, 2,,5" gives "0", "2" and "5", and an empty text gives
// no kinds.
std::vector<std::string> SplitKinds(std::string_view text) {
  std::vector<std::string> kinds;
  while (true) {
    size_t comma = text.find(',');
    std::string_view kind = TrimBlanks(text.substr(0, comma));
    if (!kind.empty()) kinds.emplace_back(kind);
    if (comma == std::string_view::npos) return kinds;
    text.remove_prefix(comma + 1);
  }
}

// Reads disk.ini's values one by one; the first that fails spoils the whole result.
class Reader {
 public:
  explicit Reader(const IniText& text) : ini(text) {}

  bool ok() const { return good; }

  // The value with surrounding blanks removed, in GBK; `fallback` when the key is absent.
  std::string Text(std::string_view key, std::string_view fallback) {
    auto value = ini.Find(kSection, key);
    return Converted(value ? TrimBlanks(*value) : fallback);
  }

  // The value exactly as written, in GBK; nothing when the key is absent.
  std::optional<std::string> Raw(std::string_view key) {
    auto value = ini.Find(kSection, key);
    if (!value) return std::nullopt;
    return Converted(*value);
  }

  // A value that is not a number, or that lies below `minimum`, spoils the result. tries must be
  // at least 0, while queryresult takes any int.
  int Integer(std::string_view key, int fallback, int minimum) {
    auto value = ini.Find(kSection, key);
    if (!value) return fallback;
    auto number = ParseInteger(*value);
    if (!number || *number < minimum) {
      good = false;
      return fallback;
    }
    return *number;
  }

 private:
  // A text with no GBK form becomes empty and spoils the result.
  std::string Converted(std::string_view utf8) {
    auto gbk = Utf8ToGbk(utf8);
    if (!gbk) good = false;
    return gbk.value_or(std::string());
  }

  const IniText& ini;
  bool good = true;
};

}  // namespace

std::optional<DiskConfig> LoadDiskConfig(const std::string& dir) {
  FileText file = ReadWholeFile(JoinPath(dir, kDiskIniFile));
  // A missing file gives a config with an empty number, meaning no disk is attached; only a failed
  // read is an error.
  if (file.status == FileText::Status::kMissing) return DiskConfig{};
  if (file.status == FileText::Status::kFailed) return std::nullopt;

  IniText ini(file.text);
  Reader reader(ini);
  DiskConfig config;
  config.number = reader.Text("number", "");
  config.password = reader.Text("password", kDefaultPassword);
  config.tries = reader.Integer("tries", kDefaultTries, 0);
  config.autoStartDate =
      reader.Text("autoStartDate", ShiftDays(Today(), -kDefaultAutoStartDays).value_or(""));
  config.kinds = SplitKinds(reader.Text("kinds", kDefaultKinds));
  // These keys are taken raw, blanks and all, because they replace whole replies.
  config.diskList = reader.Raw("disklist");
  config.authText = reader.Raw("authtext");
  config.queryResult = reader.Integer("queryresult", 0, INT_MIN);
  if (!reader.ok()) return std::nullopt;
  return config;
}

}  // namespace kelvane::skpsim
