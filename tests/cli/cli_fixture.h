#pragma once

// A program directory with the stand-in device library and an empty upload log, a disk the
// library reads, a home directory for the export files and a lock directory of their own; the
// commands run with string streams and the typed lines the test gives.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "stand_in_disk.h"
#include "temp_dir.h"
#include "uplog/create_upload_log.h"

namespace kelvane {

inline constexpr char kCode[] = "3300231130";

// One invoice of the disk in the stand-in's fields: code kCode, the number, state code, issue
// date and void date given.
inline std::map<std::string, std::string> Invoice(const std::string& fphm,
                                                  const std::string& fpstate,
                                                  const std::string& kprq,
                                                  const std::string& zfrq = "00000000") {
  return {{"fpdm", kCode},
          {"fphm", fphm},
          {"fpstate", fpstate},
          {"kprq", kprq},
          {"kpsj", "093000"},
          {"zfrq", zfrq},
          {"zfsj", zfrq == "00000000" ? "000000" : "170000"},
          {"jshj", "117000.00"},
          {"bhsj", "100000.00"},
          {"zzsse", "17000.00"},
          {"xhdwmc", "杭州汽车销售有限公司"},
          {"nsrsbh", "91330106MA2GL8K63X"},
          {"zgswjg_dm", "13301060000"}};
}

// A command line of each command that reaches the disk: a query, an export, one automatic pass.
inline const std::vector<std::vector<std::string>>& DiskCommandLines() {
  static const std::vector<std::vector<std::string>> lines = {
      {"query", "--from", "20240501", "--to", "20240531"},
      {"export", "--from", "20240501", "--to", "20240531"},
      {"auto", "--once"}};
  return lines;
}

class CliTest : public ::testing::Test {
 protected:
  CliTest() {
    EXPECT_TRUE(CreateUploadLog(stand.Program().File("Uplog.mdb"), nullptr));
    stand.WriteDisk("autoStartDate=20240101\n");
  }

  // Runs the command line; `typed` holds the lines typed at password prompts.
  int Run(const std::vector<std::string>& args, const std::string& typed = "") {
    out.str("");
    err.str("");
    std::istringstream input(typed);
    CliEnvironment env{
        .out = out,
        .err = err,
        .readSecretLine = [&input]() -> std::optional<std::string> {
          std::string line;
          if (!std::getline(input, line)) return std::nullopt;
          return line;
        },
        .programDir = stand.ProgramDir(),
        .lockDir = lockDir.Path(),
        .outputDir = OutputPath(),
        .stopRequested = stopRequested,
        .showProgress = showProgress,
        .typedByPerson = typedByPerson,
        .clock = clock,
        .autostartName = autostartName,
        .stallPatience = stallPatience,
        .endNow = endNow,
    };
    return RunCli(args, env);
  }

  // The export files written so far, by name.
  std::vector<std::string> ExportFiles() const {
    return SortedNames(OutputPath()).value_or(std::vector<std::string>{});
  }
  std::string OutputPath() const { return homeDir.File("OutPutFile"); }

  void StorePassword(const std::string& password) {
    stand.Program().Write(
        "set.ini", "[set]\nupmode=0\n" + std::string(StandInDisk::kNumber) + "=" + password + "\n");
  }

  StandInDisk stand;
  TempDir homeDir;
  TempDir lockDir;
  std::string autostartName = kAutostartName;
  std::ostringstream out;
  std::ostringstream err;
  std::function<bool()> stopRequested = [] { return true; };
  bool showProgress = false;   // as if standard error were a terminal
  bool typedByPerson = false;  // as if the typed lines came from a terminal
  Clock clock = LocalNow;
  std::chrono::milliseconds stallPatience{30000};
  // What ends the process in a real run; no test expects it unless it says so.
  std::function<void(int)> endNow = [](int status) { ADD_FAILURE() << "ended with " << status; };
};

}  // namespace kelvane
