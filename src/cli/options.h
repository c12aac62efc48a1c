#pragma once

// The command lines of the terminal front end's commands: "--name value" (or "--name=value")
// options, "--name" flags and plain arguments.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kelvane {

struct OptionSpec {
  std::set<std::string> valued = {};  // names (without "--") that take a value
  std::set<std::string> flags = {};   // names that stand alone
  size_t maxArguments = 0;            // plain arguments allowed
};

struct ParsedOptions {
  std::map<std::string, std::string> values;
  std::set<std::string> flags;
  std::vector<std::string> arguments;

  bool Has(const std::string& name) const { return values.count(name) > 0; }
  // The option's value, or empty text when it was not given.
  std::string Value(const std::string& name) const;
  bool Flag(const std::string& name) const { return flags.count(name) > 0; }
};

// Nothing, with the reason in `error` (UTF-8), for an unknown option, a missing or repeated value,
// a value given to a flag, or too many plain arguments.
std::optional<ParsedOptions> ParseOptions(const std::vector<std::string>& args,
                                          const OptionSpec& spec, std::string* error);

// True when the arguments ask for help ("--help" or "-h" anywhere).
bool AsksForHelp(const std::vector<std::string>& args);

}  // namespace kelvane
