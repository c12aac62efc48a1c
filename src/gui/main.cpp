/*
 * Passes the command line to RunProgram; its result is the exit status.
 */
#include "gui/program.h"

int main(int argc, char** argv) { return kelvane::RunProgram(argc, argv); }
