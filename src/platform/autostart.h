#pragma once

// Registers the program to start with the user's session.

#include <string>

namespace kelvane {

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
  kThisProgram,   // an entry that starts `executablePath`, as WriteAutostartEntry writes it
};
// What the entry that WriteAutostartEntry writes holds now, compared with `executablePath`;
// `entryText` receives what it starts (the registry value, or the desktop entry's Exec line).
AutostartState ReadAutostartState(const std::string& executablePath, std::string* entryText);

}  // namespace kelvane
