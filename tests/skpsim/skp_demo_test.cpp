// skp-demo's disks, read back through libskp.so.

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "environment.h"
#include "platform/code_page.h"
#include "skp_test_support.h"

namespace kelvane::skptest {
namespace {

// The number the library is expected to list for a demo disk written without --seed; both tests
// that load such a disk compare the listing with it.
constexpr const char* kDemoNumber = "661551234567";

// skp-demo's exit status for `arguments`, split at each space, and then `dir` when it is given
// (a path may hold spaces).
int RunDemo(const std::string& arguments, const std::string& dir = {}) {
  std::vector<std::string> command{SKP_DEMO_PATH};
  std::istringstream words(arguments);
  // Extraction skips runs of whitespace, so an empty `arguments` adds no word and RunDemo("", dir)
  // passes the directory alone.
  for (std::string word; words >> word;) command.push_back(word);
  // The directory is appended whole after the split, so a path with a space, like the folder in
  // WritesIntoAFolderOfAChineseName, stays one argument.
  if (!dir.empty()) command.push_back(dir);
  return RunProcess(command).exitStatus;
}

TEST(SkpDemo, TheSameOptionsWriteTheSameBytes) {
  TempDir a, b, c;
  ASSERT_EQ(RunDemo("--seed 7 --today 20240315", a.Path()), 0);
  // The same two options in the other order must give byte-identical files, so the output depends
  // on the values and not on where they stand.
  ASSERT_EQ(RunDemo("--today 20240315 --seed 7", b.Path()), 0);
  ASSERT_EQ(RunDemo("--seed 8 --today 20240315", c.Path()), 0);
  EXPECT_EQ(a.Read("invoices.tsv"), b.Read("invoices.tsv"));
  EXPECT_EQ(a.Read("disk.ini"), b.Read("disk.ini"));
  // Only the seed differs from the first run, and the invoices must change; without this check, a
  // program writing fixed files would pass the equalities above.
  EXPECT_NE(a.Read("invoices.tsv"), c.Read("invoices.tsv"));
}

TEST(SkpDemo, RefusesBadOptions) {
  TempDir dir;
  for (std::string options : {"", "--days 0 DIR", "--count -1 DIR", "--today 20241332 DIR",
                              "--seed DIR", "--colour red DIR", "DIR DIR"}) {
    // Each "DIR" becomes the temporary path, so a case fails only for its own fault. "DIR DIR"
    // thus names the same directory twice, and "" passes no argument at all.
    for (size_t at; (at = options.find("DIR")) != std::string::npos;) {
      options.replace(at, 3, dir.Path());
    }
    EXPECT_NE(RunDemo(options), 0) << options;
  }
  // None of the refused runs may have written a disk before giving up.
  EXPECT_FALSE(dir.Has("disk.ini"));
}

TEST(SkpDemo, IfAbsentLeavesAnExistingDirectoryAlone) {
  TempDir dir;
  EXPECT_TRUE(dir.Write("disk.ini", "[disk]\nnumber=000000000000\n"));
  EXPECT_TRUE(dir.Write("state.ini", "[state]\nfailures=9\n"));
  // disk.ini already exists, so --if-absent must exit 0 and write nothing: the old number stays
  // and no invoices.tsv appears.
  ASSERT_EQ(RunDemo("--if-absent", dir.Path()), 0);
  EXPECT_EQ(dir.Read("disk.ini"), "[disk]\nnumber=000000000000\n");
  EXPECT_FALSE(dir.Has("invoices.tsv"));

  // Without the option the same directory is overwritten: disk.ini gets a new number, and the
  // state.ini holding failures=9 is removed.
  ASSERT_EQ(RunDemo("", dir.Path()), 0);
  EXPECT_NE(dir.Read("disk.ini"), "[disk]\nnumber=000000000000\n");
  EXPECT_FALSE(dir.Has("state.ini"));  // a fresh disk is not locked
}

// The setup program tells the stand-in it installed from a vendor's library by this digest:
// the standard's own examples, across the padding's one and two last blocks and many blocks.
TEST(SkpDemo, DigestIsSha256OfTheFile) {
  struct Case {
    std::string content;
    std::string digest;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content.size());
    // Every case rewrites the same file. Its non-ASCII name also makes --digest open a path given
    // in UTF-8.
    ASSERT_TRUE(dir.Write("文件.dll", c.content));
    const ProcessResult result = RunProcess({SKP_DEMO_PATH, "--digest", dir.File("文件.dll")});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, c.digest + "\n");
  }
  // A file that cannot be read must give exit status 1 exactly, not just some failure.
  EXPECT_EQ(RunProcess({SKP_DEMO_PATH, "--digest", dir.File("missing.dll")}).exitStatus, 1);
}

// A dealer's folder may have a Chinese name: the disk lands in that folder, under that name,
// whatever the system's code page, and the library finds it there.
TEST(SkpDemo, WritesIntoAFolderOfAChineseName) {
  TempDir dir;
  const std::string disk = dir.File("开票软件 演示盘");
  ASSERT_EQ(RunDemo("--today 20240315", disk), 0);
  // Listing yields each name followed by ";", so this string means the folder is the only entry
  // and its name kept the UTF-8 spelling it was given.
  EXPECT_EQ(dir.Listing(), "开票软件 演示盘;");
  EXPECT_EQ(Listing(disk), "disk.ini;invoices.tsv;");
  // The variable is set before SkpLibrary is constructed, which points the library at the new
  // folder.
  SetEnvironment("SKP_DISK_DIR", disk);
  SkpLibrary skp;
  ASSERT_TRUE(skp.loaded());
  EXPECT_EQ(skp.DiskList(), (Answer{0, "1~" + std::string(kDemoNumber) + "~"}));
  UnsetEnvironment("SKP_DISK_DIR");
}

TEST(SkpDemo, TheDiskHoldsADozenInvoicesOfEveryStateUpToToday) {
  TempDir dir;
  ASSERT_EQ(RunDemo("--today 20240315", dir.File("disk")), 0);
  SetEnvironment("SKP_DISK_DIR", dir.File("disk"));
  SkpLibrary skp;
  ASSERT_TRUE(skp.loaded());
  EXPECT_EQ(skp.DiskList(), (Answer{0, "1~" + std::string(kDemoNumber) + "~"}));
  // A right password answers -1 in these tests, and the text names kind 5 among the disk's kinds.
  Answer auth = skp.Auth(kDemoNumber, kPassword);
  EXPECT_EQ(auth.code, -1);
  EXPECT_NE(auth.text.find("5qorv^"), std::string::npos);

  // Null code and number bounds select by issue date alone: the seven days ending on --today.
  Answer query =
      skp.Query(kDemoNumber, kPassword, nullptr, nullptr, nullptr, "20240309", "20240315");
  ASSERT_EQ(query.code, 0);
  auto invoices = SplitInvoices(query.text);
  // The variable is cleared before the size assertion, whose failure would return from the test
  // with it still set.
  UnsetEnvironment("SKP_DISK_DIR");
  ASSERT_EQ(invoices.size(), 12u);

  std::set<std::string> states;
  int issuedToday = 0;
  bool voidedTodayIssuedYesterday = false;
  bool escapedNames = false;
  std::string lastNumber;
  for (auto& invoice : invoices) {
    SCOPED_TRACE(invoice["fphm"]);
    states.insert(invoice["fpstate"]);
    // A bool adds as 0 or 1, so this counts the invoices issued on --today.
    issuedToday += invoice["kprq"] == "20240315";
    voidedTodayIssuedYesterday |= invoice["fpstate"] == "03" && invoice["kprq"] == "20240314" &&
                                  invoice["zfrq"] == "20240315";
    escapedNames |= invoice["ghdw"].find_first_of("&<>") != std::string::npos;
    // Invoice numbers must rise strictly in string order, which matches numeric order only while
    // they have the same width.
    EXPECT_GT(invoice["fphm"], lastNumber);
    lastNumber = invoice["fphm"];
    EXPECT_EQ(invoice["fpdm"].size(), 12u);
    EXPECT_EQ(invoice["kpsj"].size(), 6u);
    EXPECT_EQ(invoice["jshj"].find('-'), std::string::npos);
    EXPECT_TRUE(GbkToUtf8(invoice["xhdwmc"]));
    // States compare as two-digit strings, so "02", "03" and "04" are the voided ones. Only they
    // carry a void date and time; the others have all zeros.
    bool voided = invoice["fpstate"] >= "02";
    EXPECT_EQ(invoice["zfrq"] == "00000000", !voided);
    EXPECT_EQ(invoice["zfsj"] == "000000", !voided);
    // Invoices of state "02" are exempt from the clsbdh length check and the non-empty ghdw check.
    if (invoice["fpstate"] != "02") {
      EXPECT_EQ(invoice["clsbdh"].size(), 17u);
      EXPECT_FALSE(invoice["ghdw"].empty());
    }
  }
  // The twelve invoices must cover all five states, not merely some of them.
  EXPECT_EQ(states, (std::set<std::string>{"00", "01", "02", "03", "04"}));
  EXPECT_GE(issuedToday, 2);
  EXPECT_TRUE(voidedTodayIssuedYesterday);
  EXPECT_TRUE(escapedNames);
}

}  // namespace
}  // namespace kelvane::skptest
