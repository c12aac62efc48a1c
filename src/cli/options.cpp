/*
 * Parses a command's arguments against an OptionSpec. A word beginning with "--" is a flag or a
 * valued option, and anything else is a positional argument, up to spec.maxArguments. The first
 * problem stops the parse, writes its reason to *error and yields nothing.
 */
#include "cli/options.h"

namespace kelvane {

// An absent option and an option given an empty value both give an empty string; Has tells them
// apart.
std::string ParsedOptions::Value(const std::string& name) const {
  auto found = values.find(name);
  return found != values.end() ? found->second : std::string();
}

std::optional<ParsedOptions> ParseOptions(const std::vector<std::string>& args,
                                          const OptionSpec& spec, std::string* error) {
  ParsedOptions parsed;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // "-h" and "-" do not start with "--", so they count as positional arguments. That is why
    // AsksForHelp looks for "-h" separately.
    if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
      if (parsed.arguments.size() >= spec.maxArguments) {
        *error = "多余的参数“" + arg + "”";
        return std::nullopt;
      }
      parsed.arguments.push_back(arg);
      continue;
    }
    size_t equals = arg.find('=');
    // For "--interval-ms=500", equals is 13, so the name is substr(2, 11), "interval-ms", and the
    // value is "500".
    std::string name = arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    // Flags are checked before valued options, and any "=value" after a flag is rejected. A
    // repeated flag is simply inserted into the set again.
    if (spec.flags.count(name) > 0) {
      if (equals != std::string::npos) {
        *error = "选项 --" + name + " 不带值";
        return std::nullopt;
      }
      parsed.flags.insert(name);
      continue;
    }
    if (spec.valued.count(name) == 0) {
      *error = "未知的选项“" + arg + "”";
      return std::nullopt;
    }
    // A valued option given twice is an error, unlike a repeated flag.
    if (parsed.Has(name)) {
      *error = "选项 --" + name + " 给了两次";
      return std::nullopt;
    }
    if (equals != std::string::npos) {
      parsed.values[name] = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // The next argument is taken as the value even when it begins with "--": "--code --first"
      // gives code the value "--first".
      parsed.values[name] = args[++i];
    } else {
      *error = "选项 --" + name + " 缺少值";
      return std::nullopt;
    }
  }
  return parsed;
}

// Scans every argument, values included, so "--code --help" also counts as asking for help.
bool AsksForHelp(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") return true;
  }
  return false;
}

}  // namespace kelvane
