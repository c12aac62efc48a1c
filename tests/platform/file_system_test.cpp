#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/paths.h"
#include "temp_dir.h"

namespace kelvane {
namespace {

TEST(WriteFileDurably, WritesAndReplacesWithoutLeavingTemporaryFiles) {
  TempDir dir;
  std::string error;
  ASSERT_TRUE(WriteFileDurably(dir.Path(), "a.xml", "first", &error)) << error;
  ASSERT_TRUE(RealFileSystem().WriteFileDurably(dir.Path(), "a.xml", "second", &error)) << error;
  EXPECT_EQ(dir.Read("a.xml"), "second");
  EXPECT_EQ(dir.Listing(), "a.xml;");
}

TEST(WriteFileDurably, MissingDirectoryFailsWithTheSystemsReason) {
  TempDir dir;
  std::string error;
  EXPECT_FALSE(WriteFileDurably(dir.File("missing"), "a.xml", "x", &error));
  EXPECT_EQ(error, "No such file or directory");
  EXPECT_EQ(dir.Listing(), "");
}

TEST(WriteFileDurably, FailedRenameRemovesTheTemporaryFile) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("a.xml"));
  std::string error;
  EXPECT_FALSE(WriteFileDurably(dir.Path(), "a.xml", "x", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(dir.Listing(), "a.xml;");
}

TEST(WriteFileDurably, RefusesNamesThatAreNoPlainFileName) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("sub"));
  for (const char* name : {"", ".", "..", "sub/a.xml", "../a.xml"}) {
    std::string error;
    EXPECT_FALSE(WriteFileDurably(dir.Path(), name, "x", &error)) << name;
    EXPECT_EQ(error, "Invalid argument") << name;
  }
  std::string error;
  EXPECT_FALSE(WriteFileDurably("", "a.xml", "x", &error));
  EXPECT_EQ(dir.Listing(), "sub;");
}

TEST(ReadWholeFile, TellsMissingFromUnreadable) {
  TempDir dir;
  dir.Write("a", std::string("x\0y", 3));
  std::string bytes = "old";
  EXPECT_EQ(ReadWholeFile(dir.File("a"), &bytes), ReadResult::kRead);
  EXPECT_EQ(bytes, std::string("x\0y", 3));
  EXPECT_EQ(ReadWholeFile(dir.File("b"), &bytes), ReadResult::kMissing);
  EXPECT_EQ(ReadWholeFile(dir.Path(), &bytes), ReadResult::kFailed);
}

TEST(CreateDirectory, SucceedsWhenTheDirectoryIsThere) {
  TempDir dir;
  EXPECT_TRUE(CreateDirectory(dir.File("out")));
  EXPECT_TRUE(RealFileSystem().CreateDirectory(dir.File("out")));
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("out")));
  dir.Write("file", "x");
  EXPECT_FALSE(CreateDirectory(dir.File("file")));
  EXPECT_FALSE(CreateDirectory(dir.File("no/such")));
}

}  // namespace
}  // namespace kelvane
