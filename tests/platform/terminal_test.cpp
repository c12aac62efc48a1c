#include "platform/terminal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvane {
namespace {

// The arguments this test program was started with, as the C run time split them; gtest
// keeps them. Its own options are plain ASCII, which every system splits alike.
std::vector<std::string> StartArguments() {
  std::vector<std::string> arguments = testing::internal::GetArgvs();
  arguments.erase(arguments.begin());
  return arguments;
}

TEST(Terminal, ArgumentsComeAfterTheProgramsName) {
  std::vector<std::string> expected = StartArguments();
  std::vector<char*> argv = {const_cast<char*>("platform_tests")};
  for (std::string& argument : expected) argv.push_back(argument.data());
  EXPECT_EQ(TerminalArguments(static_cast<int>(argv.size()), argv.data()), StartArguments());
  PrepareTerminal();  // the test's own output goes on through it
}

}  // namespace
}  // namespace kelvane
