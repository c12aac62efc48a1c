#pragma once

// The terminal front end: "kelvane-cli COMMAND [OPTIONS]" dispatched to its command, with the
// overview of the commands for "help", "--help" and an empty command line, and the project's
// version for "--version".

#include <string>
#include <vector>

#include "cli/cli_environment.h"

namespace kelvane {

// Runs the command line (without the program's name) and returns the exit status.
int RunCli(const std::vector<std::string>& args, const CliEnvironment& env);

}  // namespace kelvane
