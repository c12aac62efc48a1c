// The file system's behaviour that both systems share; file_system_posix_test.cpp holds what
// only POSIX has (permissions, the C library's error texts).

#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "process_ids.h"
#include "temp_dir.h"

namespace kelvane {
namespace {

// The first write goes through the free function and the second through the RealFileSystem object.
// The listing "a.xml;" shows that the second write replaced the first and left no temporary name
// beside it.
TEST(WriteFileDurably, WritesAndReplacesWithoutLeavingTemporaryFiles) {
  TempDir dir;
  std::string error;
  ASSERT_TRUE(WriteFileDurably(dir.Path(), "a.xml", "first", &error)) << error;
  ASSERT_TRUE(RealFileSystem().WriteFileDurably(dir.Path(), "a.xml", "second", &error)) << error;
  EXPECT_EQ(dir.Read("a.xml"), "second");
  EXPECT_EQ(dir.Listing(), "a.xml;");
}

TEST(WriteFileDurably, WithoutTheDirectoryFlushTheFileIsThereAllTheSame) {
  TempDir dir;
  std::string error;
  // Neither write flushes the directory. The two FlushDirectory calls after them, free and object
  // form, must still succeed on a directory whose entries are already in place.
  ASSERT_TRUE(WriteFileWithoutDirectoryFlush(dir.Path(), "a.xml", "first", &error)) << error;
  ASSERT_EQ(
      RealFileSystem().WriteNewFileWithoutDirectoryFlush(dir.Path(), "b.xml", "second", &error),
      NewFileResult::kWritten)
      << error;
  EXPECT_TRUE(FlushDirectory(dir.Path(), &error)) << error;
  EXPECT_TRUE(RealFileSystem().FlushDirectory(dir.Path(), &error)) << error;
  EXPECT_EQ(dir.Read("a.xml"), "first");
  EXPECT_EQ(dir.Read("b.xml"), "second");
  EXPECT_EQ(dir.Listing(), "a.xml;b.xml;");
}

// A file that must not replace another: the name is checked and taken in one step, and a
// name that is taken keeps its file, on Windows also against a name in other letter case.
TEST(WriteNewFile, NeverReplacesAFileThatIsThere) {
  // Each case prepares a fresh directory, writes "ours" under `name` and compares the result. An
  // `existing` of "" makes a directory named `name` instead of a file.
  struct Case {
    const char* what;
    const char* existing;  // a file there before, or nullptr
    const char* name;
    NewFileResult result;
  };
  const Case cases[] = {
      {"a free name", nullptr, "a.xml", NewFileResult::kWritten},
      {"the same name", "a.xml", "a.xml", NewFileResult::kNameTaken},
#ifdef _WIN32
      {"a name that differs in case", "a.xml", "A.XML", NewFileResult::kNameTaken},
#else
      {"a name that differs in case", "a.xml", "A.XML", NewFileResult::kWritten},
#endif
      {"a directory's name", "", "sub", NewFileResult::kNameTaken},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    if (c.existing != nullptr && *c.existing == '\0') {
      std::filesystem::create_directory(FileSystemPath(dir.File(c.name)));
    } else if (c.existing != nullptr) {
      ASSERT_TRUE(WriteFileDurably(dir.Path(), c.existing, "theirs", nullptr));
    }
    std::string error;
    EXPECT_EQ(WriteNewFileWithoutDirectoryFlush(dir.Path(), c.name, "ours", &error), c.result)
        << error;
    // On kNameTaken an error text is required, and a file that was there must still hold "theirs".
    // The directory case has no content to compare, so it is skipped.
    if (c.result == NewFileResult::kNameTaken) {
      EXPECT_FALSE(error.empty());
      if (c.existing != nullptr && *c.existing != '\0') {
        EXPECT_EQ(dir.Read(c.existing), "theirs");
      }
    } else {
      EXPECT_EQ(dir.Read(c.name), "ours");
    }
    // No temporary file stays, whatever became of the write.
    for (const auto& entry : std::filesystem::directory_iterator(FileSystemPath(dir.Path()))) {
      EXPECT_FALSE(IsTemporaryFileName(PathText(entry.path().filename()), nullptr));
    }
  }
  // A target directory that does not exist gives kFailed rather than kNameTaken, and still sets a
  // reason.
  TempDir dir;
  std::string error;
  EXPECT_EQ(WriteNewFileWithoutDirectoryFlush(dir.File("missing"), "a.xml", "x", &error),
            NewFileResult::kFailed);
  EXPECT_FALSE(error.empty());
}

TEST(RemoveFile, RemovesAndCountsAMissingFileAsRemoved) {
  TempDir dir;
  ASSERT_TRUE(WriteFileDurably(dir.Path(), "a.xml", "x", nullptr));
  std::string error;
  EXPECT_TRUE(RemoveFile(dir.File("a.xml"), &error)) << error;
  EXPECT_EQ(dir.Listing(), "");
  // The second removal finds nothing and still returns true, so a caller may remove a file without
  // first checking whether it is there.
  EXPECT_TRUE(RemoveFile(dir.File("a.xml"), &error)) << error;
}

TEST(WriteFileDurably, MissingDirectoryFailsWithAReason) {
  TempDir dir;
  std::string error;
  EXPECT_FALSE(WriteFileDurably(dir.File("missing"), "a.xml", "x", &error));
  EXPECT_FALSE(error.empty());
  error.clear();
  EXPECT_FALSE(WriteFileWithoutDirectoryFlush(dir.File("missing"), "a.xml", "x", &error));
  EXPECT_FALSE(error.empty());
  // The empty listing shows that neither failed write created the missing directory or left a file
  // behind.
  EXPECT_EQ(dir.Listing(), "");
}

TEST(WriteFileDurably, FailedRenameRemovesTheTemporaryFile) {
  TempDir dir;
  // A directory holding the target's name makes the final rename fail. The listing "a.xml;" then
  // shows that only that directory remains, so the temporary file was removed after the failure.
  std::filesystem::create_directory(FileSystemPath(dir.File("a.xml")));
  std::string error;
  EXPECT_FALSE(WriteFileDurably(dir.Path(), "a.xml", "x", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(dir.Listing(), "a.xml;");
}

TEST(WriteFileDurably, RefusesNamesThatAreNoPlainFileName) {
  TempDir dir;
  std::filesystem::create_directory(FileSystemPath(dir.File("sub")));
  // Each name is empty, a dot entry or carries a separator, so it would resolve to the directory
  // itself or to a place outside it. On Windows, a backslash, a stream suffix after a colon and a
  // drive prefix are refused as well.
  std::vector<std::string> names = {"", ".", "..", "sub/a.xml", "../a.xml"};
#ifdef _WIN32
  names.insert(names.end(), {"sub\\a.xml", "a.xml:stream", "c:a.xml"});
#endif
  for (const std::string& name : names) {
    std::string error;
    EXPECT_FALSE(WriteFileDurably(dir.Path(), name, "x", &error)) << name;
    EXPECT_FALSE(error.empty()) << name;
  }
  std::string error;
  // An empty directory path fails too. The final listing of only "sub" shows that no refused name
  // wrote anything.
  EXPECT_FALSE(WriteFileDurably("", "a.xml", "x", &error));
  EXPECT_EQ(dir.Listing(), "sub;");
}

// Names up to the longest that file systems allow (255 bytes) are written: the temporary
// name is never longer than such a name.
TEST(WriteFileDurably, TheLongestLegalNamesCanBeWritten) {
  TempDir dir;
  for (size_t length : {34u, 35u, 243u, 250u, 254u, 255u}) {
    // Each name is `length` bytes long, ending in ".xml": for example, 255 gives 251 'n'
    // characters followed by ".xml".
    const std::string name = std::string(length - 4, 'n') + ".xml";
    std::string error;
    EXPECT_TRUE(WriteFileDurably(dir.Path(), name, "x", &error)) << length << ": " << error;
    EXPECT_EQ(dir.Read(name), "x") << length;
    EXPECT_TRUE(WriteFileWithoutDirectoryFlush(dir.Path(), name, "y", &error))
        << length << ": " << error;
    EXPECT_EQ(dir.Read(name), "y") << length;
    EXPECT_EQ(dir.Listing(), name + ";");
    // Removing the file keeps the next length's listing check limited to its own name.
    std::filesystem::remove(FileSystemPath(dir.File(name)));
  }
}

TEST(TemporaryFileName, IsShortAndTellsItsProcess) {
  // The name holds both numbers in decimal with no padding. Both at 0xFFFFFFFF give ten digits
  // each, so ".kelvane-" (9 characters) plus 10, 1, 10 and ".tmp" (4) makes 34, which must equal
  // kTemporaryNameLimit.
  EXPECT_EQ(TemporaryFileName(4242, 7), ".kelvane-4242-7.tmp");
  const std::string longest = TemporaryFileName(0xFFFFFFFFul, 0xFFFFFFFFul);
  EXPECT_EQ(longest.size(), kTemporaryNameLimit);
  unsigned long owner = 0;
  // IsTemporaryFileName stores the first number as the owner and accepts nullptr when the owner is
  // not wanted.
  EXPECT_TRUE(IsTemporaryFileName(longest, &owner));
  EXPECT_EQ(owner, 0xFFFFFFFFul);
  EXPECT_TRUE(IsTemporaryFileName(".kelvane-4242-7.tmp", &owner));
  EXPECT_EQ(owner, 4242u);
  EXPECT_TRUE(IsTemporaryFileName(".kelvane-1-0.tmp", nullptr));
}

TEST(TemporaryFileName, OtherNamesAreNotTaken) {
  // These are refused: missing or empty numbers, leading zeros, signs, non-digits, a third number,
  // anything after ".tmp", a missing leading dot, and a first number above 4294967295, the largest
  // 32-bit value.
  for (const char* name :
       {"a.xml", ".kelvane-.tmp", ".kelvane-12.tmp", ".kelvane--3.tmp", ".kelvane-12-.tmp",
        ".kelvane-012-3.tmp", ".kelvane-12-03.tmp", ".kelvane-x-3.tmp", ".kelvane-12-3.tmp.xml",
        ".kelvane-12-3.tmpx", "kelvane-12-3.tmp", ".kelvane-12-3-4.tmp", ".kelvane-+12-3.tmp",
        ".kelvane-4294967296-1.tmp", ".kelvane-12345678901-1.tmp",
        ".taxML_JDCXSFP_1.xml.tmp-12-3"}) {
    // Owner starts at 99 so the test can show that a refused name leaves the out-parameter
    // untouched.
    unsigned long owner = 99;
    EXPECT_FALSE(IsTemporaryFileName(name, &owner)) << name;
    EXPECT_EQ(owner, 99u) << name;
  }
}

TEST(RemoveStaleTemporaryFiles, RemovesOnlyThoseOfEndedProcesses) {
  TempDir dir;
  const unsigned long ended = EndedProcessId();
  const std::string stale = TemporaryFileName(ended, 3);
  const std::string staleToo = TemporaryFileName(ended, 4);
  const std::string mine = TemporaryFileName(CurrentProcessId(), 5);
  const std::string running = TemporaryFileName(RunningProcessId(), 6);
  // Of the four temporary files, two belong to an ended process, one to this process and one to a
  // process still running. The plain file, the lookalike with a non-numeric owner and the
  // directory under a stale name must all survive.
  for (const std::string& name : {stale, staleToo, mine, running}) dir.Write(name, "part");
  dir.Write("a.xml", "done");
  dir.Write(".kelvane-x-1.tmp", "someone else's");
  std::filesystem::create_directory(FileSystemPath(dir.File(TemporaryFileName(ended, 7))));

  // Only the two stale files count toward the 2, because a directory with a stale name is kept.
  // The second pass through RealFileSystem finds nothing left and returns 0.
  EXPECT_EQ(RemoveStaleTemporaryFiles(dir.Path()), 2u);
  EXPECT_FALSE(dir.Has(stale));
  EXPECT_FALSE(dir.Has(staleToo));
  EXPECT_TRUE(dir.Has(mine));
  EXPECT_TRUE(dir.Has(running));
  EXPECT_TRUE(dir.Has("a.xml"));
  EXPECT_TRUE(dir.Has(".kelvane-x-1.tmp"));
  EXPECT_TRUE(dir.Has(TemporaryFileName(ended, 7)));
  EXPECT_EQ(RealFileSystem().RemoveStaleTemporaryFiles(dir.Path()), 0u);
}

TEST(RemoveStaleTemporaryFiles, MissingDirectoryRemovesNothing) {
  TempDir dir;
  // A missing directory and an empty path both report zero removed rather than failing.
  EXPECT_EQ(RemoveStaleTemporaryFiles(dir.File("missing")), 0u);
  EXPECT_EQ(RemoveStaleTemporaryFiles(""), 0u);
}

TEST(SplitPath, CutsAtTheLastSeparator) {
  struct Case {
    const char* path;
    const char* dir;
    const char* name;
  };
  // A root keeps "/" as its directory, a bare name gets ".", and a trailing separator gives an
  // empty name.
  std::vector<Case> cases = {
      {"/home/clerk/set.ini", "/home/clerk", "set.ini"},
      {"/set.ini", "/", "set.ini"},
      {"set.ini", ".", "set.ini"},
      {"out/", "out", ""},
  };
#ifdef _WIN32
  // On Windows a drive root keeps its separator, either separator cuts the path, and in a mixed
  // path the last one of either kind wins.
  cases.insert(cases.end(), {{"C:\\Kelvane\\set.ini", "C:\\Kelvane", "set.ini"},
                             {"C:\\set.ini", "C:\\", "set.ini"},
                             {"C:/set.ini", "C:/", "set.ini"},
                             {"C:\\a/b\\set.ini", "C:\\a/b", "set.ini"}});
#else
  // A backslash is a character of a name on POSIX.
  cases.push_back({"/home/a\\b", "/home", "a\\b"});
#endif
  for (const Case& c : cases) {
    const PathParts parts = SplitPath(c.path);
    EXPECT_EQ(parts.dir, c.dir) << c.path;
    EXPECT_EQ(parts.name, c.name) << c.path;
  }
}

// Paths shown to a person take the system's separator: a Windows user reads backslashes.
TEST(JoinPath, PutsTheSystemsSeparatorBetweenOnlyWhereNoneIs) {
  struct Case {
    const char* dir;
    const char* joined;
  };
#ifdef _WIN32
  const Case cases[] = {{"C:\\开票软件", "C:\\开票软件\\Uplog.mdb"},
                        {"C:\\开票软件\\", "C:\\开票软件\\Uplog.mdb"},
                        {"C:/asciidir/", "C:/asciidir/Uplog.mdb"},
                        {"", "Uplog.mdb"}};
#else
  // A separator is added only when the directory does not already end in one, and an empty
  // directory gives the name alone. On POSIX a trailing backslash is part of the name, so "/" is
  // still added.
  const Case cases[] = {{"/home/开票软件", "/home/开票软件/Uplog.mdb"},
                        {"/home/clerk/", "/home/clerk/Uplog.mdb"},
                        {"/home/a\\", "/home/a\\/Uplog.mdb"},
                        {"", "Uplog.mdb"}};
#endif
  for (const Case& c : cases) EXPECT_EQ(JoinPath(c.dir, "Uplog.mdb"), c.joined) << c.dir;
#ifdef _WIN32
  // On Windows each "/" becomes "\". On POSIX the text comes back unchanged, backslashes included.
  EXPECT_EQ(NativeSeparators("C:\\asciidir/sub/Uplog.mdb"), "C:\\asciidir\\sub\\Uplog.mdb");
#else
  EXPECT_EQ(NativeSeparators("/home/a\\b/Uplog.mdb"), "/home/a\\b/Uplog.mdb");
#endif
}

// A folder of Chinese characters reaches std::filesystem and comes back unharmed; on Windows a
// path that is no UTF-8 reaches it as nothing rather than as another name.
TEST(FileSystemPath, CarriesChineseNamesBothWays) {
  TempDir dir;
  // The folder name mixes non-ASCII characters and a space. Both the full path and the bare file
  // name must come back from PathText byte for byte.
  const std::string folder = dir.File("开票软件 目录");
  ASSERT_TRUE(std::filesystem::create_directory(FileSystemPath(folder)));
  EXPECT_EQ(dir.Listing(), "开票软件 目录;");
  EXPECT_EQ(PathText(FileSystemPath(folder)), folder);
  EXPECT_EQ(PathText(FileSystemPath(folder).filename()), "开票软件 目录");
#ifdef _WIN32
  EXPECT_TRUE(FileSystemPath(dir.File("\xBF\xAA")).empty());
#endif
}

TEST(ReadWholeFile, TellsMissingFromUnreadable) {
  TempDir dir;
  // The content holds a NUL byte, so a read that stopped at the first NUL would return one byte
  // instead of three.
  dir.Write("a", std::string("x\0y", 3));
  std::string bytes = "old";
  EXPECT_EQ(ReadWholeFile(dir.File("a"), &bytes), ReadResult::kRead);
  EXPECT_EQ(bytes, std::string("x\0y", 3));
  // A missing file and a file under a missing directory are both kMissing. A directory that cannot
  // be read as a file is kFailed, which lets callers tell an absent file from an unreadable one.
  EXPECT_EQ(ReadWholeFile(dir.File("b"), &bytes), ReadResult::kMissing);
  EXPECT_EQ(ReadWholeFile(dir.File("no/b"), &bytes), ReadResult::kMissing);
  EXPECT_EQ(ReadWholeFile(dir.Path(), &bytes), ReadResult::kFailed);
}

TEST(CreateDirectory, SucceedsWhenTheDirectoryIsThere) {
  TempDir dir;
  // CreateDirectory returns true whether it makes the directory or finds it there already. It
  // returns false when a file has the name, when the parent is missing, or when the path is empty.
  EXPECT_TRUE(CreateDirectory(dir.File("out")));
  EXPECT_TRUE(RealFileSystem().CreateDirectory(dir.File("out")));
  EXPECT_TRUE(std::filesystem::is_directory(FileSystemPath(dir.File("out"))));
  dir.Write("file", "x");
  EXPECT_FALSE(CreateDirectory(dir.File("file")));
  EXPECT_FALSE(CreateDirectory(dir.File("no/such")));
  EXPECT_FALSE(CreateDirectory(""));
}

}  // namespace
}  // namespace kelvane
