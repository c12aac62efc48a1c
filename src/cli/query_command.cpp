/*
 * Runs the query command. Option and form errors go to UsageError before any Session exists, so a
 * bad command line never reaches the device. Otherwise the query runs, and the list's rows are
 * printed even after a failure.
 */
#include "cli/query_command.h"

#include <string>

#include "cli/query_options.h"
#include "cli/session.h"
#include "platform/code_page.h"

namespace kelvane {

std::string_view QueryCommand::Summary() const { return "列出税控盘上的发票及其导出状态"; }

std::string_view QueryCommand::Usage() const {
  // Built once on the first call, so the returned view stays valid for the program's whole life.
  static const std::string usage =
      std::string(
          "用法：kelvane-cli query --from 日期 --to 日期\n"
          "      kelvane-cli query --code 代码 --first 号码 --last 号码\n"
          "像“查询”按钮一样查询税控盘，每张发票打印一行：序号、种类、发票代码、发票号码、\n"
          "导出状态、导出时间、导出次数，以制表符分隔。没有符合条件的发票时只说明这一点。\n") +
      kQuerySelectorUsage;
  return usage;
}

int QueryCommand::Run(const std::vector<std::string>& args, const CliEnvironment& env) const {
  std::string error;
  std::optional<ParsedOptions> options =
      ParseOptions(args, {.valued = kQuerySelectorOptions}, &error);
  if (!options) return UsageError(env, error);
  std::optional<QueryForm> form = ReadQueryForm(*options, &error);
  if (!form) return UsageError(env, error);

  Session session(env);
  Outcome outcome = session.SubmitQuery(*form);
  // A query that failed before it listed anything leaves the list empty.
  PrintListing(session.Station().Listing(), env.out);
  // Finish prints this only for a success that has no message of its own. An empty successful
  // query therefore still tells the person why no rows appeared.
  return session.Finish(outcome, session.Station().Listing().Size() == 0
                                     ? Gbk("没有查询到符合条件的发票")
                                     : std::string());
}

}  // namespace kelvane
