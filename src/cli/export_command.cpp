#include "cli/export_command.h"

#include <string>

#include "cli/query_form.h"
#include "cli/session.h"
#include "export/manual_export.h"
#include "platform/code_page.h"

namespace kelvane {
namespace {

// Rows the export was to write and left as they were: a written row always changes, to
// "已导出" for a first export and to the next sequence for a repeat.
bool AnyRowLeftUnwritten(const std::vector<TerminalListView::Row>& before,
                         const std::vector<TerminalListView::Row>& after, bool allowRepeat) {
  const std::string exported = Gbk("已导出");
  for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
    bool selected = allowRepeat || before[i][kExportedColumn] != exported;
    if (selected && before[i] == after[i]) return true;
  }
  return false;
}

}  // namespace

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
  if (!SubmitQuery(session, *form)) return kExitFailure;
  const std::vector<TerminalListView::Row> before = session.ListView().Rows();
  session.Station().ExportListed(allowRepeat);
  session.ListView().Print(env.out);
  return AnyRowLeftUnwritten(before, session.ListView().Rows(), allowRepeat) ? kExitFailure
                                                                             : kExitOk;
}

}  // namespace kelvane
