#include "cli/export_command.h"

#include <string>

#include "cli/query_options.h"
#include "cli/session.h"

namespace kelvane {

std::string_view ExportCommand::Summary() const {
  return "query, then export the listed invoices as taxML files";
}

std::string_view ExportCommand::Usage() const {
  static const std::string usage =
      std::string(
          "usage: kelvane-cli export --from DATE --to DATE [--repeat]\n"
          "       kelvane-cli export --code CODE --first NUMBER --last NUMBER [--repeat]\n"
          "Queries as 'query' does, then exports every listed invoice that is not exported\n"
          "yet (with --repeat, every listed invoice) into $HOME/OutPutFile, and prints the\n"
          "rows after the export.\n") +
      kQuerySelectorUsage +
      "  --repeat                              export exported invoices again\n";
  return usage;
}

int ExportCommand::Run(const std::vector<std::string>& args, const CliEnvironment& env) const {
  std::string error;
  std::optional<ParsedOptions> options =
      ParseOptions(args, {.valued = kQuerySelectorOptions, .flags = {"repeat"}}, &error);
  if (!options) return UsageError(env, error);
  std::optional<QueryForm> form = ReadQueryForm(*options, &error);
  if (!form) return UsageError(env, error);
  const bool allowRepeat = options->Flag("repeat");

  Session session(env);
  Outcome outcome = session.SubmitQuery(*form);
  // Nothing is exported from a list whose states could not all be read.
  if (outcome.Succeeded()) {
    BatchControl control;
    if (env.showProgress) {
      control.progress = [&session](int done, int total) {
        session.Messages().Progress(done, total);
      };
    }
    outcome = session.Station().ExportListed(allowRepeat, control);
    session.Messages().EndProgress();
  }
  session.ListView().Print(env.out);
  return session.Finish(outcome);
}

}  // namespace kelvane
