#pragma once

#include "cli/command.h"

namespace kelvane {

// "events": the program directory's event log, as the tray's "查看事件日志" keeps it.
class EventsCommand : public Command {
 public:
  std::string_view Name() const override { return "events"; }
  std::string_view Summary() const override;
  std::string_view Usage() const override;
  int Run(const std::vector<std::string>& args, const CliEnvironment& env) const override;
};

}  // namespace kelvane
