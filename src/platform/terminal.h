#pragma once

// What a terminal program does before it reads its arguments and writes its first line, so
// that it takes and gives UTF-8 on every system.

#include <string>
#include <vector>

namespace kelvane {

// Makes standard output and standard error carry the program's bytes unchanged: on Windows
// binary mode (no "\r" added before "\n"), and on a console the output code page UTF-8, so a
// script reads the same bytes on both systems and a person sees the characters. Nothing to do
// elsewhere.
void PrepareTerminal();

// The program's arguments after its name, in UTF-8: on Windows read from the wide command
// line, whatever the system's code page; elsewhere `argv` as it is.
std::vector<std::string> TerminalArguments(int argc, char** argv);

// True when standard error is a terminal, where a person watches what only a person needs (the
// progress of a long export), which a script reading it must not get.
bool StandardErrorIsTerminal();

// True when standard input is a terminal (a console on Windows), where a person types each line
// in answer to what was asked; a pipe or a file may hold lines nobody chose for the question.
bool StandardInputIsTerminal();

}  // namespace kelvane
