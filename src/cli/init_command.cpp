#include "cli/init_command.h"

#include <filesystem>

#include "cli/options.h"
#include "cli/terminal_ports.h"
#include "platform/code_page.h"
#include "uplog/create_upload_log.h"
#include "uplog/upload_log.h"

namespace kelvane {
namespace {

// Windows takes both separators, and its program directory ends with "\\".
bool EndsWithSeparator(const std::string& dir) {
#ifdef _WIN32
  return dir.back() == '/' || dir.back() == '\\';
#else
  return dir.back() == '/';
#endif
}

}  // namespace

std::string_view InitCommand::Summary() const {
  return "程序旁没有上传日志 Uplog.mdb 时，建立一个空的";
}

std::string_view InitCommand::Usage() const {
  return "用法：kelvane-cli init [目录]\n"
         "在目录（默认为程序所在的文件夹）中建立空的上传日志 Uplog.mdb。已有的文件保持原样：\n"
         "它可以使用时退出状态为 0；不能使用时说明原因，退出状态为 1。\n";
}

int InitCommand::Run(const std::vector<std::string>& args, const CliEnvironment& env) const {
  std::string error;
  std::optional<ParsedOptions> options = ParseOptions(args, {.maxArguments = 1}, &error);
  if (!options) return UsageError(env, error);
  std::string dir = options->arguments.empty() ? env.programDir : options->arguments[0];
  if (!dir.empty() && !EndsWithSeparator(dir)) dir += '/';
  const std::string path = dir + kUploadLogFileName;
  TerminalMessages messages(env.err);
  std::error_code ignored;
  // Never replaced, even when it cannot be used: it may hold the record of every export.
  if (std::filesystem::exists(std::filesystem::symlink_status(path, ignored))) {
    if (!UploadLog(dir).Check(&error)) {
      messages.Show({Gbk("上传日志 ") + Utf8ToGbk(path).value_or(path) +
                         Gbk(" 已经存在，但无法使用，未作改动：") + error,
                     {}});
      return kExitFailure;
    }
    env.out << "上传日志 " << path << " 已经存在，保持原样。\n";
    return kExitOk;
  }
  if (!CreateUploadLog(path, &error)) {
    messages.Show({Gbk("无法建立上传日志：") + error, {}});
    return kExitFailure;
  }
  env.out << "已建立空的上传日志 " << path << "\n";
  return kExitOk;
}

}  // namespace kelvane
