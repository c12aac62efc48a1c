#pragma once

// Registers the program to start with the user's desktop session.

#include <string>

namespace kelvane {

// Writes the desktop entry $XDG_CONFIG_HOME/autostart/Kelvane.desktop (by default under
// ~/.config) that starts `executablePath`, replacing any earlier one in one step and
// creating the directories it needs. False when it could not be written.
bool WriteAutostartEntry(const std::string& executablePath);

}  // namespace kelvane
