#include "platform/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace kelvane {
namespace {

// Sets an environment variable for one test and puts the old value back after it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : variable(name) {
    if (const char* old = std::getenv(name)) saved = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~ScopedEnv() { saved ? ::setenv(variable, saved->c_str(), 1) : ::unsetenv(variable); }

 private:
  const char* variable;
  std::optional<std::string> saved;
};

TEST(PathsPosix, ProgramDirIsTheExecutablesDirectoryWithASlash) {
  std::string exe = ExecutablePath();
  ASSERT_FALSE(exe.empty());
  EXPECT_TRUE(std::filesystem::equivalent(exe, "/proc/self/exe"));
  EXPECT_EQ(ProgramDir(), std::filesystem::path(exe).parent_path().string() + "/");
}

TEST(PathsPosix, OutputDirLiesInTheHomeDirectory) {
  {
    ScopedEnv home("HOME", "/home/clerk");
    EXPECT_EQ(OutputDir(), "/home/clerk/OutPutFile");
  }
  {
    ScopedEnv home("HOME", "/home/clerk/");
    EXPECT_EQ(OutputDir(), "/home/clerk/OutPutFile");
  }
  {
    // Without $HOME the user database still knows the home directory.
    ScopedEnv home("HOME", nullptr);
    EXPECT_FALSE(HomeDir().empty());
    EXPECT_EQ(OutputDir(), HomeDir() + "/OutPutFile");
  }
}

}  // namespace
}  // namespace kelvane
