#include "cli/check_command.h"

#include "app/environment_check.h"
#include "cli/options.h"
#include "platform/code_page.h"
#include "platform/paths.h"

namespace kelvane {
namespace {

#ifdef _WIN32
constexpr char kDesktopProgramName[] = "Kelvane.exe";
#else
constexpr char kDesktopProgramName[] = "kelvane";
#endif

}  // namespace

std::string_view CheckCommand::Summary() const {
  return "check the program directory, device library, disk, settings, log and output folder";
}

std::string_view CheckCommand::Usage() const {
  return "usage: kelvane-cli check\n"
         "Prints one line per thing Kelvane needs, each OK or the problem and what to do: the\n"
         "program directory, the device library (path, width, entry points), whether a disk\n"
         "answers (its number only: no password is tried), set.ini, the upload log, the output\n"
         "folder, the autostart entry and whether another Kelvane runs. Changes nothing.\n"
         "Exit status 0 when all is well, 1 otherwise.\n";
}

int CheckCommand::Run(const std::vector<std::string>& args, const CliEnvironment& env) const {
  std::string error;
  if (!ParseOptions(args, {}, &error)) return UsageError(env, error);
  const CheckPlaces places{
      .programDir = env.programDir,
      .outputDir = env.outputDir.empty() ? OutputDir() : env.outputDir,
      .lockDir = env.lockDir,
      .desktopProgram = env.programDir + kDesktopProgramName,
  };
  bool allWell = true;
  for (const CheckLine& line : CheckEnvironment(places)) {
    env.out << GbkToUtf8Lossy(CheckLineText(line)) << "\n";
    allWell = allWell && line.ok;
  }
  return allWell ? kExitOk : kExitFailure;
}

}  // namespace kelvane
