#include "app/settings.h"

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace kelvane {
namespace {

class SettingsTest : public testing::Test {
 protected:
  TempDir dir;
  Settings settings{dir.Dir()};
};

TEST_F(SettingsTest, FirstStartIsAutomaticWithTheDefaultPassword) {
  EXPECT_TRUE(settings.AutoMode());
  EXPECT_EQ(settings.DiskPassword("123456789012"), "47104710");
}

TEST_F(SettingsTest, OnlyExactlyOneMeansAutomatic) {
  struct Case {
    const char* file;
    bool automatic;
  };
  for (const Case& c : {Case{"[set]\nupmode=1\n", true}, Case{"[SET]\nUPMODE = 1\n", true},
                        Case{"[set]\nupmode=0\n", false}, Case{"[set]\nupmode=2\n", false},
                        Case{"[set]\nupmode=\n", false}, Case{"[set]\nupmode=11\n", false},
                        Case{"[set]\nupmode=yes\n", false}, Case{"[other]\nupmode=0\n", true}}) {
    dir.Write("set.ini", c.file);
    EXPECT_EQ(settings.AutoMode(), c.automatic) << c.file;
  }
}

TEST_F(SettingsTest, ModeSurvivesARestart) {
  settings.SetMode(false);
  EXPECT_FALSE(Settings(dir.Dir()).AutoMode());
  settings.SetMode(true);
  EXPECT_TRUE(Settings(dir.Dir()).AutoMode());
  EXPECT_EQ(dir.ReadText("set.ini"), "[set]\nupmode=1\n");
}

TEST_F(SettingsTest, PasswordsAreKeptPerDiskInTheSameSection) {
  settings.SetMode(false);
  settings.SetDiskPassword("123456789012", "11112222");
  settings.SetDiskPassword("999999999999", "33334444");
  settings.SetDiskPassword("123456789012", "55556666");  // a new password replaces the old
  EXPECT_EQ(settings.DiskPassword("123456789012"), "55556666");
  EXPECT_EQ(settings.DiskPassword("999999999999"), "33334444");
  EXPECT_EQ(settings.DiskPassword("000000000000"), "47104710");
  EXPECT_FALSE(settings.AutoMode());
  EXPECT_EQ(dir.ReadText("set.ini"),
            "[set]\nupmode=0\n123456789012=55556666\n999999999999=33334444\n");
}

TEST_F(SettingsTest, AtMostFifteenCharactersOfAPasswordAreSeen) {
  dir.Write("set.ini", "[set]\n123456789012=0123456789abcdefg\n");
  EXPECT_EQ(settings.DiskPassword("123456789012"), "0123456789abcde");
}

}  // namespace
}  // namespace kelvane
