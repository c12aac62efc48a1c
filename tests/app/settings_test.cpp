#include "app/settings.h"

#include <gtest/gtest.h>

#include <filesystem>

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

// A set.ini nobody can read (left owner-only by a run as another user) holds passwords all the
// same: the default in their place would spend one of the disk's tries.
TEST_F(SettingsTest, AFileThatCannotBeReadGivesNoPassword) {
  std::filesystem::create_directory(FileSystemPath(dir.File("set.ini")));
  EXPECT_EQ(settings.DiskPassword("123456789012"), std::nullopt);
  EXPECT_NE(UnreadableSettingsMessage(settings).find(dir.File("set.ini")), std::string::npos);
}

// What a write that failed should have kept holds for the rest of the run, in this object only.
TEST_F(SettingsTest, WhatCannotBeSavedIsKeptForTheRun) {
  dir.Write("set.ini", "[set]\n123456789012=11111111\n");
  ASSERT_TRUE(settings.RememberRefusal("123456789012", "11111111"));
  std::filesystem::remove(FileSystemPath(dir.File("set.ini")));
  std::filesystem::create_directory(FileSystemPath(dir.File("set.ini")));

  EXPECT_FALSE(settings.RememberRefusal("999999999999", "33334444"));
  EXPECT_TRUE(settings.WasRefused("999999999999", "33334444"));
  EXPECT_FALSE(settings.WasRefused("999999999999", "55556666"));
  EXPECT_FALSE(Settings(dir.Dir()).WasRefused("999999999999", "33334444"));

  EXPECT_FALSE(settings.SetDiskPassword("999999999999", "33334444"));
  EXPECT_EQ(settings.DiskPassword("999999999999"), "33334444");
  EXPECT_FALSE(settings.WasRefused("999999999999", "33334444"));
  EXPECT_EQ(Settings(dir.Dir()).DiskPassword("999999999999"), std::nullopt);

  // Refused again later in the run, it serves no more.
  EXPECT_FALSE(settings.RememberRefusal("999999999999", "33334444"));
  EXPECT_EQ(settings.DiskPassword("999999999999"), std::nullopt);
}

}  // namespace
}  // namespace kelvane
