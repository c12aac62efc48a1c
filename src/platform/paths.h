#pragma once

// Where the program finds itself and writes its output.

#include <string>

namespace kelvane {

// The full path of the running executable, from /proc/self/exe; empty when the system
// cannot tell it.
std::string ExecutablePath();

// The directory of the running executable, ending with "/". Files the program keeps beside
// itself (settings, device library, upload log) are found here, whatever the current
// directory is. Empty when the executable's path cannot be found.
std::string ProgramDir();

// The home directory of the user running the program: $HOME, else the user database's;
// empty when neither knows one.
std::string HomeDir();

// The directory that export files are written to: "OutPutFile" in the home directory of
// the user running the program (from $HOME, else from the user database), without a
// trailing "/". Empty when no home directory is known.
std::string OutputDir();

}  // namespace kelvane
