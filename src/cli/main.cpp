// kelvane-cli: the terminal front end, wired to the real terminal and program directory.

#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "platform/paths.h"
#include "platform/secret_line.h"
#include "platform/terminal.h"
#include "platform/termination_signal.h"

int main(int argc, char** argv) {
  kelvane::PrepareTerminal();
  // The streams are the program's only writers to the terminal; unsynchronised, a long listing
  // is not written through C's locked stdio line by line.
  std::ios::sync_with_stdio(false);
  kelvane::CliEnvironment env{
      .out = std::cout,
      .err = std::cerr,
      .readSecretLine =
          [] {
            // Ctrl-C at the prompt cancels it, with the terminal's echo restored.
            kelvane::TerminationSignalCatcher catcher;
            return kelvane::ReadSecretLine();
          },
      .programDir = kelvane::ProgramDir(),
      .lockDir = {},
      .outputDir = {},
      .stopRequested = kelvane::TerminationRequested,
      .showProgress = kelvane::StandardErrorIsTerminal(),
      .typedByPerson = kelvane::StandardInputIsTerminal(),
  };
  return kelvane::RunCli(kelvane::TerminalArguments(argc, argv), env);
}
