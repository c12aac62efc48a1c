// The take-over process that the import crash test kills: says on standard output that it is
// set up, then takes over the Access upload log of the program directory it is given.

#include <cstdio>

#include "uplog/access_import.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: e2e_import_child PROGRAM_DIR/\n");
    return 2;
  }
  std::fputc('r', stdout);
  std::fflush(stdout);
  return kelvane::TakeOverAccessLog(argv[1]).Succeeded() ? 0 : 1;
}
