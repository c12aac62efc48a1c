/*
 * Reports a usage error for any command: its name, the reason, then its full usage, returning 2.
 */
#include "cli/command.h"

namespace kelvane {

int Command::UsageError(const CliEnvironment& env, const std::string& reason) const {
  env.err << kCliName << " " << Name() << ": " << reason << "\n" << Usage();
  return kExitUsage;
}

}  // namespace kelvane
