#pragma once

#include "cli/command.h"

namespace kelvane {

// "init [DIR]": puts an empty upload log into DIR (the program directory by default) unless
// one is there already; a log that holds exports is never touched.
class InitCommand : public Command {
 public:
  std::string_view Name() const override { return "init"; }
  std::string_view Summary() const override;
  std::string_view Usage() const override;
  int Run(const std::vector<std::string>& args, const CliEnvironment& env) const override;
};

}  // namespace kelvane
