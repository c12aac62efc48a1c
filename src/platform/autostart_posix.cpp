#include "platform/autostart.h"

#include <cstdlib>
#include <string_view>

#include "platform/file_system.h"
#include "platform/paths.h"

namespace kelvane {
namespace {

constexpr std::string_view kReservedInExec = " \t\n\"'\\><~|&;$*?#()`";

// Quotes one argument of an Exec key: characters with a meaning to the launcher put the
// argument in double quotes, inside which '"', '`', '$' and '\' take a backslash.
std::string QuoteExecArgument(const std::string& argument) {
  if (argument.find_first_of(kReservedInExec) == std::string::npos) return argument;
  std::string quoted = "\"";
  for (char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// Escapes a value as the desktop-entry format reads every string value; '%' is doubled
// because the Exec key gives it a meaning of its own.
std::string EscapeExecValue(const std::string& value) {
  std::string escaped;
  for (char c : value) {
    switch (c) {
      case '\\':
        escaped += "\\\\";
        break;
      case '\n':
        escaped += "\\n";
        break;
      case '\t':
        escaped += "\\t";
        break;
      case '\r':
        escaped += "\\r";
        break;
      case '%':
        escaped += "%%";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::string AutostartDir() {
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  // A relative value is invalid and must be ignored.
  if (configHome != nullptr && configHome[0] == '/') return std::string(configHome) + "/autostart";
  std::string home = HomeDir();
  if (home.empty()) return {};
  return home + "/.config/autostart";
}

// Creates `path` and every missing directory above it.
bool CreateDirectories(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    CreateDirectory(path.substr(0, slash));
  }
  return CreateDirectory(path);
}

std::string AutostartEntry(const std::string& executablePath) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Kelvane\n"
         "Exec=" +
         EscapeExecValue(QuoteExecArgument(executablePath)) +
         "\n"
         "Terminal=false\n";
}

}  // namespace

bool WriteAutostartEntry(const std::string& executablePath) {
  std::string dir = AutostartDir();
  if (dir.empty() || !CreateDirectories(dir)) return false;
  return WriteFileDurably(dir, std::string(kAutostartName) + ".desktop",
                          AutostartEntry(executablePath), nullptr);
}

AutostartState ReadAutostartState(const std::string& executablePath, std::string* entryText,
                                  const std::string& name) {
  entryText->clear();
  std::string dir = AutostartDir();
  std::string entry;
  if (dir.empty() || ReadWholeFile(dir + "/" + name + ".desktop", &entry) != ReadResult::kRead)
    return AutostartState::kMissing;
  const std::string exec = "\nExec=";
  std::size_t at = entry.find(exec);
  if (at == std::string::npos) return AutostartState::kOtherProgram;
  at += exec.size();
  *entryText = entry.substr(at, entry.find('\n', at) - at);
  return *entryText == EscapeExecValue(QuoteExecArgument(executablePath))
             ? AutostartState::kThisProgram
             : AutostartState::kOtherProgram;
}

}  // namespace kelvane
