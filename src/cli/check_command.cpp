/*
 * Runs the environment check for "check", which takes no options. The places to check come from
 * the environment given. Every line the check returns is printed to standard output, and the
 * status is failure if any line was not ok.
 */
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
  return "检查程序目录、设备库、税控盘、设置文件、上传日志和导出文件夹";
}

std::string_view CheckCommand::Usage() const {
  return "用法：kelvane-cli check\n"
         "Kelvane 需要的每一项各显示一行：OK，或者问题和处理办法。依次是程序目录、设备库（路径、\n"
         "位数、入口）、税控盘是否应答（只问盘号，不试任何密码）、set.ini、上传日志、导出文件夹、\n"
         "开机自启动项，以及是否另有 Kelvane 在运行。不改动任何东西。\n"
         "一切正常时退出状态为 0，否则为 1。\n";
}

int CheckCommand::Run(const std::vector<std::string>& args, const CliEnvironment& env) const {
  std::string error;
  if (!ParseOptions(args, {}, &error)) return UsageError(env, error);
  // An empty outputDir falls back to the system's OutputDir(). The desktop program's path is
  // programDir with the name appended, which needs programDir to end with its separator.
  const CheckPlaces places{
      .programDir = env.programDir,
      .outputDir = env.outputDir.empty() ? OutputDir() : env.outputDir,
      .lockDir = env.lockDir,
      .desktopProgram = env.programDir + kDesktopProgramName,
      .autostartName = env.autostartName,
  };
  bool allWell = true;
  for (const CheckLine& line : CheckEnvironment(places)) {
    // The check's text is GBK and is turned lossily into UTF-8 for the output stream.
    env.out << GbkToUtf8Lossy(CheckLineText(line)) << "\n";
    // The loop never stops early: every line is printed, and allWell only remembers whether one
    // failed.
    allWell = allWell && line.ok;
  }
  return allWell ? kExitOk : kExitFailure;
}

}  // namespace kelvane
