#pragma once

#include "cli/command.h"

namespace kelvane {

// "export": the query, then the Export button (with "--repeat", the box "允许重复导出"
// ticked); prints the rows after the export. Fails when the query failed or a file could not
// be written.
class ExportCommand : public Command {
 public:
  std::string_view Name() const override { return "export"; }
  std::string_view Summary() const override;
  std::string_view Usage() const override;
  int Run(const std::vector<std::string>& args, const CliEnvironment& env) const override;
};

}  // namespace kelvane
