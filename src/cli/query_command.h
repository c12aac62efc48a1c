#pragma once

#include "cli/command.h"

namespace kelvane {

// "query": the Query button. Checks the form, runs the manual invoice query and prints the
// list's rows.
class QueryCommand : public Command {
 public:
  std::string_view Name() const override { return "query"; }
  std::string_view Summary() const override;
  std::string_view Usage() const override;
  int Run(const std::vector<std::string>& args, const CliEnvironment& env) const override;
};

}  // namespace kelvane
