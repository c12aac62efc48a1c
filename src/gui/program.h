#pragma once

// The desktop program from start to end.

#include <QString>

namespace kelvane {

// The name of the running executable's file without its extension; it titles the message
// boxes that have no caption of their own.
QString ApplicationName(const char* argv0);

// Takes the single-instance lock (a second copy asks the running one for its window and ends
// here, silently, with status 0), registers the program to start with the desktop session,
// then runs the main window, brought to the front at every later start, until its "退出" and
// releases everything. Returns the process's exit status.
int RunProgram(int argc, char** argv);

}  // namespace kelvane
