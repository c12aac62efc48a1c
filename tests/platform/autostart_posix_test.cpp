/*
 * Tests WriteAutostartEntry, which writes a desktop entry for a program path under
 * $XDG_CONFIG_HOME/autostart. The fixture points XDG_CONFIG_HOME at a fresh temporary directory
 * before each test and restores it afterwards, so no entry reaches the real configuration. The
 * tests check the exact entry text, that a second call replaces the first, and how Exec quotes
 * awkward paths.
 */
#include "platform/autostart.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "temp_dir.h"

namespace kelvane {
namespace {

class Autostart : public testing::Test {
 protected:
  void SetUp() override {
    // An empty optional means the variable was unset, so TearDown unsets it again rather than
    // setting it to an empty string.
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) oldConfigHome = old;
    ::setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
  }
  void TearDown() override {
    oldConfigHome ? ::setenv("XDG_CONFIG_HOME", oldConfigHome->c_str(), 1)
                  : ::unsetenv("XDG_CONFIG_HOME");
  }
  std::string Entry() const { return dir.Read("config/autostart/Kelvane.desktop"); }

  TempDir dir;
  std::optional<std::string> oldConfigHome;
};

TEST_F(Autostart, WritesADesktopEntryForThePath) {
  ASSERT_TRUE(WriteAutostartEntry("/opt/kelvane/kelvane"));
  EXPECT_EQ(Entry(),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Kelvane\n"
            "Exec=/opt/kelvane/kelvane\n"
            "Terminal=false\n");
}

TEST_F(Autostart, EveryCallRewritesTheEntry) {
  ASSERT_TRUE(WriteAutostartEntry("/old/kelvane"));
  ASSERT_TRUE(WriteAutostartEntry("/new/kelvane"));
  EXPECT_NE(Entry().find("Exec=/new/kelvane\n"), std::string::npos);
  EXPECT_EQ(dir.Listing(), "config;");
}

TEST_F(Autostart, QuotesPathsTheLauncherWouldSplit) {
  struct Case {
    const char* path;
    const char* exec;
  };
  // A space forces double quotes. Inside quotes a dollar sign takes a backslash, which the entry's
  // string escaping doubles. A percent sign is doubled.
  for (const Case& c :
       {Case{"/home/a b/kelvane", "Exec=\"/home/a b/kelvane\"\n"},
        Case{"/x/$HOME/k", "Exec=\"/x/\\\\$HOME/k\"\n"}, Case{"/x/100%/k", "Exec=/x/100%%/k\n"}}) {
    ASSERT_TRUE(WriteAutostartEntry(c.path));
    EXPECT_NE(Entry().find(c.exec), std::string::npos) << c.path << "\n" << Entry();
  }
}

}  // namespace
}  // namespace kelvane
