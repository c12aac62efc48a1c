#pragma once

// One command of the terminal front end ("kelvane-cli NAME ..."). Each command is a class of
// its own that writes only to the streams of the environment it is given.

#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_environment.h"

namespace kelvane {

class Command {
 public:
  virtual ~Command() = default;

  virtual std::string_view Name() const = 0;
  // One line for the overview of all commands.
  virtual std::string_view Summary() const = 0;
  // The synopsis and the options, for "--help".
  virtual std::string_view Usage() const = 0;

  // Runs with the arguments that follow the command's name; returns the exit status.
  virtual int Run(const std::vector<std::string>& args, const CliEnvironment& env) const = 0;

 protected:
  // Reports a command line that was not understood, with the usage; returns kExitUsage.
  int UsageError(const CliEnvironment& env, const std::string& reason) const;
};

}  // namespace kelvane
