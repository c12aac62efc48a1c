#pragma once

// Whether the program talks to a person at a terminal, so that it can show what only a person
// watches (the progress of a long export) and leave it out of what a script reads.

namespace kelvane {

// True when standard error is a terminal.
bool StandardErrorIsTerminal();

}  // namespace kelvane
