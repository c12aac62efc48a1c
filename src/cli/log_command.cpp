/*
 * Implements "log". The code and number filters are converted from UTF-8 to GBK before they reach
 * ListLog. Rows go to standard output through a RowWriter, and a read failure is reported on
 * standard error after the rows already read.
 */
#include "cli/log_command.h"

#include <string>
#include <utility>

#include "app/log_listing.h"
#include "cli/options.h"
#include "cli/terminal_ports.h"
#include "platform/code_page.h"

namespace kelvane {

std::string_view LogCommand::Summary() const { return "列出上传日志，最近导出的在前"; }

std::string_view LogCommand::Usage() const {
  return "用法：kelvane-cli log [--code 代码] [--number 号码]\n"
         "像上传日志窗口一样列出上传日志，每张发票一行：序号、种类、发票代码、发票号码、\n"
         "导出时间，以制表符分隔。没有导出时间的行在前。条件按整个代码和号码筛选。\n"
         "上传日志无法读取时，先打印已读出的行，再说明原因，退出状态为 1。\n";
}

int LogCommand::Run(const std::vector<std::string>& args, const CliEnvironment& env) const {
  std::string error;
  std::optional<ParsedOptions> options = ParseOptions(args, {.valued = {"code", "number"}}, &error);
  if (!options) return UsageError(env, error);
  // Value gives an empty string for an option that was not given, so both conversions always run.
  std::optional<std::string> code = Utf8ToGbk(options->Value("code"));
  std::optional<std::string> number = Utf8ToGbk(options->Value("number"));
  // Either filter failing to convert is treated as a command-line error (status 2), not a failure
  // of the log.
  if (!code || !number) return UsageError(env, "筛选条件不是可以读取的文字（应为 UTF-8）");

  std::optional<std::string> failure;
  {
    RowWriter writer(env.out);
    for (LogRow& row : ListLog(UploadLog(env.programDir), *code, *number, &failure)) {
      // Each row is moved from, since it is not used again. The cell order matches the usage text:
      // sequence number, kind, invoice code, invoice number, export time.
      const std::string cells[] = {std::move(row.number), std::move(row.kind), std::move(row.fpdm),
                                   std::move(row.fphm), std::move(row.upTime)};
      writer.Write(cells, std::size(cells));
    }
  }
  // failure stays empty when the whole log was read.
  if (!failure) return kExitOk;
  TerminalMessages(env.err).Show({Gbk("上传日志无法读取：") + *failure, Gbk("提示")});
  return kExitFailure;
}

}  // namespace kelvane
