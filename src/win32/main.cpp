/*
 * Entry point: passes the instance to RunProgram and returns its exit code.
 */
#include "win32/program.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  return kelvane::RunProgram(instance);
}
