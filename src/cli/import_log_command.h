#pragma once

#include "cli/command.h"

namespace kelvane {

// "import-log FILE [--dry-run]": imports an Access upload log (one copied from the old
// workstation, say) into the program directory's upload log, and says on standard error what
// was taken over, merged and passed over; with --dry-run it says so without writing anything.
class ImportLogCommand : public Command {
 public:
  std::string_view Name() const override { return "import-log"; }
  std::string_view Summary() const override;
  std::string_view Usage() const override;
  int Run(const std::vector<std::string>& args, const CliEnvironment& env) const override;
};

// Takes over the program directory's upload log when it is an Access database, saying on
// standard error in one line what was done. False when that failed: the log cannot be used.
bool TakeOverOnTerminal(const CliEnvironment& env);

}  // namespace kelvane
