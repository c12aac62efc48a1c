#pragma once

// Registers the program to start with the user's session, and reads what will start it.

#include <string>

namespace kelvane {

// The name the entry goes by: the Run value and the scheduled task on Windows, the desktop
// entry's file name before ".desktop" elsewhere.
inline constexpr char kAutostartName[] = "Kelvane";

// Whether the entry that starts the program is made by the setup program (Windows: the log-on
// task) rather than by the program itself.
#ifdef _WIN32
inline constexpr bool kAutostartMadeBySetup = true;
#else
inline constexpr bool kAutostartMadeBySetup = false;
#endif

// Registers `executablePath` (UTF-8 on Windows) to be started with the session, replacing any
// earlier registration. On Windows the value "Kelvane" under HKEY_LOCAL_MACHINE
// "Software\Microsoft\Windows\CurrentVersion\Run", of type REG_SZ with its terminating zero;
// elsewhere the desktop entry $XDG_CONFIG_HOME/autostart/Kelvane.desktop (by default under
// ~/.config), written in one step, with the directories it needs. False when it could not be
// written (on Windows, for instance, without administrator rights).
bool WriteAutostartEntry(const std::string& executablePath);

enum class AutostartState {
  kMissing,       // no entry
  kOtherProgram,  // an entry that starts something else
  kThisProgram,   // an entry that starts `executablePath`
};
// What will start the program with the session, compared with `executablePath`; `entryText`
// receives what the entry starts (UTF-8 on Windows). On Windows that is the scheduled task
// `name` that the setup program makes, since Windows does not start a program that asks for
// administrator rights from the Run key while UAC is on; elsewhere the desktop entry
// WriteAutostartEntry writes (`name`.desktop).
AutostartState ReadAutostartState(const std::string& executablePath, std::string* entryText,
                                  const std::string& name = kAutostartName);

}  // namespace kelvane
