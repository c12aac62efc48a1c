#pragma once

// Where the program finds itself and writes its output. Paths are UTF-8 on Windows.

#include <string>

namespace kelvane {

// The full path of the running executable (/proc/self/exe; GetModuleFileNameW on Windows);
// empty when the system cannot tell it.
std::string ExecutablePath();

// The directory of the running executable, ending with "/" ("\\" on Windows). Files the
// program keeps beside itself (settings, device library, upload log) are found here,
// whatever the current directory is. Empty when the executable's path cannot be found.
std::string ProgramDir();

// The home directory of the user running the program: $HOME, else the user database's
// (%USERPROFILE% on Windows); empty when none is known.
std::string HomeDir();

// The directory that export files are written to, without a trailing separator: on Windows
// "c:\\OutPutFile", elsewhere "OutPutFile" in the home directory of the user running the
// program (empty when no home directory is known).
std::string OutputDir();

}  // namespace kelvane
