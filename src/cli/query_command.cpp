#include "cli/query_command.h"

#include <string>

#include "cli/query_options.h"
#include "cli/session.h"

namespace kelvane {

std::string_view QueryCommand::Summary() const {
  return "list the invoices of the tax disk with their export state";
}

std::string_view QueryCommand::Usage() const {
  static const std::string usage =
      std::string(
          "usage: kelvane-cli query --from DATE --to DATE\n"
          "       kelvane-cli query --code CODE --first NUMBER --last NUMBER\n"
          "Queries the tax disk as the Query button does and prints one line per invoice:\n"
          "number, kind, code, number, exported, export time, export sequence, tab-separated.\n") +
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
  session.ListView().Print(env.out);
  return session.Finish(outcome);
}

}  // namespace kelvane
