#pragma once

#include "cli/command.h"

namespace kelvane {

// "check": the report of the program's surroundings (environment_check.h) on standard output,
// one line per item; status 0 when every item is well, 1 otherwise.
class CheckCommand : public Command {
 public:
  std::string_view Name() const override { return "check"; }
  std::string_view Summary() const override;
  std::string_view Usage() const override;
  int Run(const std::vector<std::string>& args, const CliEnvironment& env) const override;
};

}  // namespace kelvane
