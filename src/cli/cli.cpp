/*
 * Dispatches a command line to one of the commands registered here, or answers help and --version
 * itself. A command's "--help" is answered before its options are parsed. The commands that use
 * the upload log get the Access take-over first and then run with the arguments after their name.
 */
#include "cli/cli.h"

#include <memory>
#include <ostream>
#include <set>

#include "app/program_identity.h"
#include "cli/auto_command.h"
#include "cli/check_command.h"
#include "cli/events_command.h"
#include "cli/export_command.h"
#include "cli/import_log_command.h"
#include "cli/init_command.h"
#include "cli/log_command.h"
#include "cli/options.h"
#include "cli/query_command.h"

namespace kelvane {
namespace {

// Built once, on the first call, as a function-local static. The order here is the order of the
// overview's list.
const std::vector<std::unique_ptr<Command>>& Commands() {
  static const std::vector<std::unique_ptr<Command>> commands = [] {
    std::vector<std::unique_ptr<Command>> list;
    list.push_back(std::make_unique<QueryCommand>());
    list.push_back(std::make_unique<ExportCommand>());
    list.push_back(std::make_unique<AutoCommand>());
    list.push_back(std::make_unique<LogCommand>());
    list.push_back(std::make_unique<EventsCommand>());
    list.push_back(std::make_unique<InitCommand>());
    list.push_back(std::make_unique<ImportLogCommand>());
    list.push_back(std::make_unique<CheckCommand>());
    return list;
  }();
  return commands;
}

void WriteOverview(std::ostream& out) {
  out << "用法：" << kCliName << " 命令 [选项]\n"
      << "在终端中导出税控盘上的机动车销售发票，使用程序所在文件夹中的税控盘程序库、设置和上传日志"
         "。\n\n"
      << "命令：\n";
  for (const auto& command : Commands()) {
    std::string name(command->Name());
    // Pads names to eight columns. For example, "check" (5 letters) gets 3 spaces, while a name of
    // 8 or more, such as "import-log" (10), gets a single space.
    out << "  " << name << std::string(name.size() < 8 ? 8 - name.size() : 1, ' ')
        << command->Summary() << "\n";
  }
  out << "  help    显示本说明\n\n"
      << "“" << kCliName << " 命令 --help”说明该命令的用法，“" << kCliName
      << " --version”显示版本。\n"
      << "提示信息写到标准错误。退出状态：成功为 0，操作失败为 1，命令行无法理解为 2。\n";
}

}  // namespace

int RunCli(const std::vector<std::string>& args, const CliEnvironment& env) {
  // An empty command line writes the overview to standard error and returns kExitUsage. An
  // explicit help request writes it to standard output and returns kExitOk.
  if (args.empty() || args[0] == "help" || args[0] == "--help" || args[0] == "-h") {
    WriteOverview(args.empty() ? env.err : env.out);
    return args.empty() ? kExitUsage : kExitOk;
  }
  if (args[0] == "--version") {
    env.out << kCliName << " " << ProgramVersion() << "\n";
    return kExitOk;
  }
  for (const auto& command : Commands()) {
    if (command->Name() != args[0]) continue;
    std::vector<std::string> rest(args.begin() + 1, args.end());
    // Checked before the command parses anything, so an otherwise invalid command line that
    // includes --help still prints the usage, with status 0.
    if (AsksForHelp(rest)) {
      env.out << command->Usage();
      return kExitOk;
    }
    // The commands that use the upload log find it taken over from an earlier exporter's
    // Access file first. A take-over that failed has said why; the command then meets a log it
    // cannot use and says so too.
    static const std::set<std::string_view> kLogUsers = {"query", "export", "auto", "log"};
    if (kLogUsers.count(command->Name()) > 0) TakeOverOnTerminal(env);
    return command->Run(rest, env);
  }
  // The name matched no command: the overview follows on standard error, with the usage status.
  env.err << kCliName << ": 未知的命令“" << args[0] << "”\n\n";
  WriteOverview(env.err);
  return kExitUsage;
}

}  // namespace kelvane
