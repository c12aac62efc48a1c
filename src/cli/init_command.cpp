#include "cli/init_command.h"

#include <filesystem>

#include "cli/options.h"
#include "cli/terminal_ports.h"
#include "platform/access_database.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "uplog/create_upload_log.h"
#include "uplog/upload_log.h"

namespace kelvane {
namespace {

// Who may read and write set.ini once init is done.
#ifdef _WIN32
constexpr char kSettingsReaders[] = "仅管理员和 SYSTEM";
#else
constexpr char kSettingsReaders[] = "仅文件主人";
#endif

// set.ini holds the disks' passwords: one that an earlier installation or another tool left
// readable by every user is given the access every write of the program leaves it with.
// False, having said why, when that failed.
bool RestrictSettings(const std::string& dir, const CliEnvironment& env,
                      TerminalMessages& messages) {
  const std::string path = NativeSeparators(JoinPath(dir, "set.ini"));
  std::error_code ignored;
  if (!std::filesystem::exists(FileSystemPath(path), ignored)) return true;
  std::string error;
  if (!RestrictToOwner(path, &error)) {
    messages.Show({Gbk("无法将设置文件 ") + Utf8ToGbk(path).value_or(path) + Gbk(" 设为") +
                       Gbk(kSettingsReaders) + Gbk("可读写：") + error,
                   {}});
    return false;
  }
  env.out << "已将设置文件 " << path << " 设为" << kSettingsReaders << "可读写。\n";
  return true;
}

}  // namespace

std::string_view InitCommand::Summary() const {
  return "没有上传日志 Uplog.mdb 时建立一个空的；让 set.ini 只有管理员可读写";
}

std::string_view InitCommand::Usage() const {
  return "用法：kelvane-cli init [目录]\n"
         "在目录（默认为程序所在的文件夹）中建立空的上传日志 Uplog.mdb。已有的文件保持原样：\n"
         "它可以使用时退出状态为 0；不能使用时说明原因，退出状态为 1。目录中的 set.ini 保存着\n"
         "税控盘的密码，它被设为仅管理员和 SYSTEM（Linux 上仅文件主人）可读写，与程序每次写它\n"
         "之后一样。\n";
}

int InitCommand::Run(const std::vector<std::string>& args, const CliEnvironment& env) const {
  std::string error;
  std::optional<ParsedOptions> options = ParseOptions(args, {.maxArguments = 1}, &error);
  if (!options) return UsageError(env, error);
  const std::string dir = options->arguments.empty() ? env.programDir : options->arguments[0];
  TerminalMessages messages(env.err);
  const bool restricted = RestrictSettings(dir, env, messages);
  const std::string path = NativeSeparators(JoinPath(dir, kUploadLogFileName));
  // The log's own folder, ending with its separator, as the program directory does.
  const std::string folder =
      path.substr(0, path.size() - std::string_view(kUploadLogFileName).size());
  const std::string shownPath = Utf8ToGbk(path).value_or(path);
  std::error_code ignored;
  // Never replaced, even when it cannot be used: it may hold the record of every export.
  if (std::filesystem::exists(std::filesystem::symlink_status(FileSystemPath(path), ignored))) {
    // An earlier exporter's log, which the first command that uses the log takes over.
    if (IsAccessDatabaseFile(path)) {
      env.out << "上传日志 " << path
              << " 是原导出程序的 Access 数据库，保持原样：第一次使用时会接管它。\n";
      return restricted ? kExitOk : kExitFailure;
    }
    if (!UploadLog(folder).Check(&error)) {
      messages.Show(
          {Gbk("上传日志 ") + shownPath + Gbk(" 已经存在，但无法使用，未作改动：") + error, {}});
      return kExitFailure;
    }
    env.out << "上传日志 " << path << " 已经存在，保持原样。\n";
    return restricted ? kExitOk : kExitFailure;
  }
  if (!CreateUploadLog(path, &error)) {
    messages.Show({Gbk("无法建立上传日志 ") + shownPath + Gbk("：") + error, {}});
    return kExitFailure;
  }
  env.out << "已建立空的上传日志 " << path << "\n";
  return restricted ? kExitOk : kExitFailure;
}

}  // namespace kelvane
