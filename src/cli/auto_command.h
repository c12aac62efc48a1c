#pragma once

#include "cli/command.h"

namespace kelvane {

// "auto": automatic mode without a window, holding the desktop program's single-instance
// lock: the worker's passes run until the user asks to stop, which ends the program after the
// pass under way. "auto --once": one pass now. The mode stored for the desktop program is
// left as it was. Either fails at once while the lock is held elsewhere.
class AutoCommand : public Command {
 public:
  std::string_view Name() const override { return "auto"; }
  std::string_view Summary() const override;
  std::string_view Usage() const override;
  int Run(const std::vector<std::string>& args, const CliEnvironment& env) const override;
};

}  // namespace kelvane
