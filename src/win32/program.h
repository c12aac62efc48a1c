#pragma once

// The desktop program from start to end.

#include <windows.h>

#include <string>

namespace kelvane {

// The name of the running executable's file without its extension (GBK); it titles the
// message boxes that have no caption of their own.
std::string ApplicationName();

// Takes the single-instance mutex (a second copy brings the running copy's window to the
// front and ends here, silently, with status 0), registers the program to start with Windows,
// then runs the main window until its "退出". Returns the process's exit status.
int RunProgram(HINSTANCE instance);

}  // namespace kelvane
