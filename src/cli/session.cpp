#include "cli/session.h"

#include <utility>

namespace kelvane {

Session::Session(const CliEnvironment& env, WorkstationOptions options)
    : messages(env.err),
      prompt(messages, env.readSecretLine,
             [this](PasswordDialogState& state) { return workstation.CheckPassword(state); }),
      workstation(env.programDir, listView, messages, prompt, uiThread, LocalNow,
                  std::move(options)) {}

}  // namespace kelvane
