#include "cli/log_command.h"

#include <string>
#include <utility>

#include "app/log_listing.h"
#include "cli/options.h"
#include "cli/terminal_ports.h"
#include "platform/code_page.h"

namespace kelvane {

std::string_view LogCommand::Summary() const { return "list the upload log, newest export first"; }

std::string_view LogCommand::Usage() const {
  return "usage: kelvane-cli log [--code CODE] [--number NUMBER]\n"
         "Prints the upload log as the log viewer shows it, one line per invoice: number,\n"
         "kind, code, number, export time, tab-separated. Rows without an export time come\n"
         "first. The filters select whole codes and numbers. A log that cannot be read ends\n"
         "the command with status 1 and the reason, after the rows read before the failure.\n";
}

int LogCommand::Run(const std::vector<std::string>& args, const CliEnvironment& env) const {
  std::string error;
  std::optional<ParsedOptions> options = ParseOptions(args, {.valued = {"code", "number"}}, &error);
  if (!options) return UsageError(env, error);
  std::optional<std::string> code = Utf8ToGbk(options->Value("code"));
  std::optional<std::string> number = Utf8ToGbk(options->Value("number"));
  if (!code || !number) return UsageError(env, "a filter is no text that can be read");

  std::optional<std::string> failure;
  {
    RowWriter writer(env.out);
    for (LogRow& row : ListLog(UploadLog(env.programDir), *code, *number, &failure)) {
      const std::string cells[] = {std::move(row.number), std::move(row.kind), std::move(row.fpdm),
                                   std::move(row.fphm), std::move(row.upTime)};
      writer.Write(cells, std::size(cells));
    }
  }
  if (!failure) return kExitOk;
  TerminalMessages(env.err).Show({Gbk("上传日志无法读取：") + *failure, Gbk("提示")});
  return kExitFailure;
}

}  // namespace kelvane
