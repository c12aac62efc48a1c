#pragma once

#include "cli/command.h"

namespace kelvane {

// "log": the log viewer's rows, filtered by exact code and number.
class LogCommand : public Command {
 public:
  std::string_view Name() const override { return "log"; }
  std::string_view Summary() const override;
  std::string_view Usage() const override;
  int Run(const std::vector<std::string>& args, const CliEnvironment& env) const override;
};

}  // namespace kelvane
