// libskp.so, loaded by full path as Kelvane loads it, against disk directories written
// by the tests.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

#include "environment.h"
#include "platform/code_page.h"
#include "skp_test_support.h"
#include "taxdisk/tax_disk_library.h"

namespace kelvane::skptest {
namespace {

// Error codes of the three calls. A wrong password to authPassword answers with the tries left,
// capped at 4, instead, and a wrong one to queryJdcFp answers kWrongPassword.
constexpr int kNoDisk = 0xA1;
constexpr int kBadArgument = 0xA2;
constexpr int kBadData = 0xA3;
constexpr int kWrongPassword = 0xA4;
constexpr int kLocked = 0xA5;

// An empty disk list is a success with no text, not an error code.
const Answer kEmptyList{0, ""};

class SkpLibraryTest : public ::testing::Test {
 protected:
  // Each test gets a fresh TempDir as its disk directory, and the variable is set before
  // SkpLibrary is constructed so that the library looks there.
  void SetUp() override {
    SetEnvironment("SKP_DISK_DIR", disk.Path());
    skp = std::make_unique<SkpLibrary>();
    ASSERT_TRUE(skp->loaded());
  }
  // Cleared so that a later test starts without this test's directory.
  void TearDown() override { UnsetEnvironment("SKP_DISK_DIR"); }

  // disk.ini of the test disk, with more [disk] lines after the number.
  void WriteDisk(std::string_view moreLines = "") {
    // Only disk.ini is replaced; a state.ini or invoices.tsv written earlier stays, which the lock
    // tests rely on when they raise tries over a stored count.
    EXPECT_TRUE(disk.Write(
        "disk.ini", "[disk]\nnumber=" + std::string(kNumber) + "\n" + std::string(moreLines)));
  }

  // Expects a successful query and returns the fphm of each invoice in the order the library
  // delivered them.
  std::vector<std::string> Numbers(const Answer& answer) {
    EXPECT_EQ(answer.code, 0);
    std::vector<std::string> numbers;
    for (auto& invoice : SplitInvoices(answer.text)) numbers.push_back(invoice["fphm"]);
    return numbers;
  }

  TempDir disk;
  // Held by pointer so that a test can destroy the library and load it afresh while the disk
  // directory stays.
  std::unique_ptr<SkpLibrary> skp;
};

TEST_F(SkpLibraryTest, WithoutADiskTheListIsEmptyAndCallsFindNoDisk) {
  // Each text stands for a disk that is not attached: no file at all (the first case writes none),
  // a section without a number, an empty or blank number, and a number outside [disk]. All three
  // calls must agree on it.
  for (const char* ini : {"", "[disk]\n", "[disk]\nnumber=\n", "[disk]\nnumber=  \n",
                          "[other]\nnumber=123456789012\n"}) {
    SCOPED_TRACE(ini);
    if (*ini) {
      EXPECT_TRUE(disk.Write("disk.ini", ini));
    }
    EXPECT_EQ(skp->DiskList(), kEmptyList);
    EXPECT_EQ(skp->Auth(kNumber, kPassword).code, kNoDisk);
    EXPECT_EQ(skp->QueryByDate("20240101", "20241231").code, kNoDisk);
  }
}

TEST_F(SkpLibraryTest, ListsTheAttachedDisk) {
  const Answer expected{0, "1~123456789012~"};
  // The same disk written three ways: plain; with a UTF-8 byte order mark, CRLF endings, ; and #
  // comments, and a spaced, differently cased section and key; and with a second number and
  // another section, where only the first number in [disk] counts.
  for (const char* ini :
       {"[disk]\nnumber=123456789012\n",
        "\xEF\xBB\xBF; demo\r\n[ Disk ]\r\n# the disk\r\n NUMBER = 123456789012 \r\n",
        "[disk]\nnumber=123456789012\nnumber=999999999999\n[x]\nnumber=1\n"}) {
    SCOPED_TRACE(ini);
    EXPECT_TRUE(disk.Write("disk.ini", ini));
    EXPECT_EQ(skp->DiskList(), expected);
  }
}

TEST_F(SkpLibraryTest, TheDiskDirectoryDefaultsToSkpdiskBesideTheLibrary) {
  TempDir program;
  std::filesystem::copy_file(FileSystemPath(SKP_LIBRARY_PATH),
                             FileSystemPath(program.File(kTaxDiskLibraryName)));
  // The copy gets its own skpdisk folder with a different number, so the answer shows which
  // directory was read.
  std::filesystem::create_directory(FileSystemPath(program.File("skpdisk")));
  EXPECT_TRUE(program.Write("skpdisk/disk.ini", "[disk]\nnumber=210987654321\n"));
  // An unset variable and an empty one must both fall back to skpdisk beside the loaded file.
  for (bool empty : {false, true}) {
    if (empty) {
      SetEnvironment("SKP_DISK_DIR", "");
    } else {
      UnsetEnvironment("SKP_DISK_DIR");
    }
    SkpLibrary copy(program.File(kTaxDiskLibraryName));
    ASSERT_TRUE(copy.loaded());
    EXPECT_EQ(copy.DiskList(), (Answer{0, "1~210987654321~"}));
  }
}

TEST_F(SkpLibraryTest, TheRightPasswordListsTheKinds) {
  struct Case {
    const char* lines;
    const char* password;
    const char* text;
  };
  // Each kind becomes its number, qorv^, the start date and qorv^0qorv^0qorv~. Without a kinds
  // line the kinds are 0, 2 and 5. A list keeps its order, trims spaces and drops empty items. An
  // empty list still succeeds with no text, and a password line replaces kPassword.
  const Case cases[] = {
      {"autoStartDate=20240101\n", kPassword,
       "0qorv^20240101qorv^0qorv^0qorv~2qorv^20240101qorv^0qorv^0qorv~"
       "5qorv^20240101qorv^0qorv^0qorv~"},
      {"autoStartDate=20240101\nkinds=5\n", kPassword, "5qorv^20240101qorv^0qorv^0qorv~"},
      {"autoStartDate = 20240101 \nkinds= 12 , ,5\n", kPassword,
       "12qorv^20240101qorv^0qorv^0qorv~5qorv^20240101qorv^0qorv^0qorv~"},
      {"kinds=\n", kPassword, ""},
      {"password=abcdefgh\nkinds=2\nautoStartDate=20231231\n", "abcdefgh",
       "2qorv^20231231qorv^0qorv^0qorv~"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    WriteDisk(c.lines);
    EXPECT_EQ(skp->Auth(kNumber, c.password), (Answer{-1, c.text}));
  }
}

TEST_F(SkpLibraryTest, TheStartDateDefaultsToThirtyDaysAgo) {
  WriteDisk("kinds=5\n");
  // Without autoStartDate, the kind carries the date that DaysAgo(30) returns.
  EXPECT_EQ(skp->Auth(kNumber, kPassword),
            (Answer{-1, "5qorv^" + DaysAgo(30) + "qorv^0qorv^0qorv~"}));
}

TEST_F(SkpLibraryTest, WrongPasswordsCountDownToTheLock) {
  struct Case {
    int tries;
    std::vector<int> results;  // of wrong passwords in a row
  };
  // With tries=7 the wrong passwords leave 6, 5, 4, 3, 2, 1 and 0 tries, reported as 4, 4, 4, 3,
  // 2, 1 and 0, and the call after the lock still answers 0. With tries=0 the disk is locked from
  // the start.
  const Case cases[] = {
      {5, {4, 3, 2, 1, 0, 0}},
      {7, {4, 4, 4, 3, 2, 1, 0, 0}},
      {1, {0, 0}},
      {0, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tries);
    // state.ini holds the failure count and outlives the library, so it is removed to start each
    // case at zero failures.
    std::filesystem::remove(FileSystemPath(disk.File("state.ini")));
    WriteDisk("tries=" + std::to_string(c.tries) + "\n");
    std::vector<int> results;
    // One call more than there are tries, to show that a locked disk keeps answering 0.
    for (size_t i = 0; i < c.results.size(); ++i) results.push_back(skp->Auth(kNumber, "bad").code);
    EXPECT_EQ(results, c.results);
    // Locked: the right password is refused too, and the query with it.
    EXPECT_EQ(skp->Auth(kNumber, kPassword), (Answer{0, ""}));
    EXPECT_EQ(skp->QueryByDate("20240101", "20241231"), (Answer{kLocked, ""}));
  }
}

TEST_F(SkpLibraryTest, TheLockOutlivesTheLibraryAndLiftsWithMoreTries) {
  WriteDisk("tries=3\n");
  EXPECT_EQ(skp->Auth(kNumber, "bad").code, 2);
  EXPECT_EQ(skp->Auth(kNumber, "bad").code, 1);
  // The new library reads the two failures back from state.ini, so the third wrong password locks
  // the disk.
  skp.reset();
  skp = std::make_unique<SkpLibrary>();
  EXPECT_EQ(skp->Auth(kNumber, "bad").code, 0);
  // failures has reached tries, so the disk stays locked for the next load too.
  EXPECT_EQ(disk.Read("state.ini"), "[state]\nfailures=3\n");
  skp.reset();
  skp = std::make_unique<SkpLibrary>();
  EXPECT_EQ(skp->Auth(kNumber, kPassword).code, 0);

  // Raising tries above the three stored failures unlocks the disk, and the success then deletes
  // state.ini.
  WriteDisk("tries=4\n");
  EXPECT_EQ(skp->Auth(kNumber, kPassword).code, -1);
  EXPECT_FALSE(disk.Has("state.ini"));
}

TEST_F(SkpLibraryTest, TheRightPasswordResetsTheCount) {
  WriteDisk("tries=3\n");
  EXPECT_EQ(skp->Auth(kNumber, "bad").code, 2);
  EXPECT_EQ(skp->Auth(kNumber, "bad").code, 1);
  // Success deletes state.ini, so the count starts again and the next wrong password leaves two of
  // three.
  EXPECT_EQ(skp->Auth(kNumber, kPassword).code, -1);
  EXPECT_FALSE(disk.Has("state.ini"));
  EXPECT_EQ(skp->Auth(kNumber, "bad").code, 2);
}

TEST_F(SkpLibraryTest, AuthenticationErrorsDoNotCount) {
  WriteDisk("tries=1\n");
  // With tries=1, any counted failure would lock the disk. The final -1 shows that an unknown or
  // short number, a null argument and a wrong password to the query all leave the count alone.
  EXPECT_EQ(skp->Auth("123456789013", kPassword), (Answer{kNoDisk, ""}));
  EXPECT_EQ(skp->Auth("12345678901", "bad"), (Answer{kNoDisk, ""}));
  EXPECT_EQ(skp->Auth(nullptr, kPassword), (Answer{kBadArgument, ""}));
  EXPECT_EQ(skp->Auth(kNumber, nullptr), (Answer{kBadArgument, ""}));
  EXPECT_EQ(skp->Query(kNumber, "bad", nullptr, nullptr, nullptr, "20240101", "20240101"),
            (Answer{kWrongPassword, ""}));
  EXPECT_EQ(
      skp->Query("000000000000", kPassword, nullptr, nullptr, nullptr, "20240101", "20240101"),
      (Answer{kNoDisk, ""}));
  EXPECT_FALSE(disk.Has("state.ini"));
  EXPECT_EQ(skp->Auth(kNumber, kPassword).code, -1);
}

TEST_F(SkpLibraryTest, MalformedDiskFilesFailWithTheDataCode) {
  struct Case {
    const char* file;
    std::string content;
  };
  const std::string header = "fpdm\tfphm\tkprq\n";
  // The cases by file: tries not a number or negative, a hexadecimal queryresult, a kind with no
  // GBK form, broken UTF-8, a failure count not a number or absent, an unknown or repeated column,
  // a row with more values than columns, and a row holding the same bytes that have no GBK form.
  const Case cases[] = {
      {"disk.ini", "[disk]\nnumber=123456789012\ntries=five\n"},
      {"disk.ini", "[disk]\nnumber=123456789012\ntries=-1\n"},
      {"disk.ini", "[disk]\nnumber=123456789012\nqueryresult=0x10\n"},
      {"disk.ini", "[disk]\nnumber=123456789012\nkinds=5,\xF0\x9F\x9A\x97\n"},  // no GBK form
      {"disk.ini", "[disk]\nnumber=123456789012\nauthtext=\xC3\n"},             // broken UTF-8
      {"state.ini", "[state]\nfailures=many\n"},
      {"state.ini", "[state]\n"},
      {"invoices.tsv", "fpdm\tfphm\tkprq\tfphmx\n"},
      {"invoices.tsv", "fpdm\tfphm\tfpdm\n"},
      {"invoices.tsv", header + "1\t2\t20240101\textra\n"},
      {"invoices.tsv", header + "1\t2\t20240101\n\xF0\x9F\x9A\x97\t3\t20240101\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    // Otherwise a state.ini case would carry its bad count into the cases after it.
    std::filesystem::remove(FileSystemPath(disk.File("state.ini")));
    // A valid disk.ini comes first, so each case breaks only the one file it writes.
    WriteDisk();
    EXPECT_TRUE(disk.Write(c.file, c.content));
    std::string file = c.file;
    Answer list = skp->DiskList();
    Answer auth = skp->Auth(kNumber, kPassword);
    Answer query = skp->QueryByDate("20240101", "20241231");
    // Only a bad disk.ini spoils the list; a bad state.ini leaves it readable.
    if (file == "disk.ini") {
      EXPECT_EQ(list, (Answer{kBadData, ""}));
    }
    // Authentication does not depend on invoices.tsv, so it still succeeds there, while a bad
    // disk.ini or state.ini fails it as well.
    if (file == "invoices.tsv") {
      EXPECT_EQ(auth.code, -1);
    } else {
      EXPECT_EQ(auth, (Answer{kBadData, ""}));
    }
    EXPECT_EQ(query, (Answer{kBadData, ""}));
  }
}

TEST_F(SkpLibraryTest, TheQueryDeliversFortyValuesPerInvoiceInDiskOrder) {
  // Each column holds its own name, and the header lists the names backwards.
  const std::vector<std::string>& names = StandInFieldOrder();
  std::string header, row, expected;
  for (auto name = names.rbegin(); name != names.rend(); ++name) {
    // Walking backwards, the last name reached is names.front(). It ends the header with \n and
    // the row with \r\n, so a CRLF row is checked too.
    header += *name + (name + 1 == names.rend() ? "\n" : "\t");
    // Only kprq gets a real date, so that the row falls inside the queried day; every other value
    // is its own column name.
    row += (*name == "kprq" ? std::string("20240301") : *name) +
           (name + 1 == names.rend() ? "\r\n" : "\t");
  }
  for (const std::string& name : names) {
    expected += (name == "kprq" ? std::string("20240301") : name) + "qorv~";
  }
  WriteDisk();
  // A UTF-8 byte order mark before the header and a blank line at the end must both be ignored.
  EXPECT_TRUE(disk.Write("invoices.tsv", "\xEF\xBB\xBF" + header + row + "\n"));
  // The expected text follows the names in their own order, so the library must place each value
  // by its header name, not by its position.
  EXPECT_EQ(skp->QueryByDate("20240301", "20240301"), (Answer{0, expected}));
}

TEST_F(SkpLibraryTest, ValuesGoOutInGbkExactlyAsWritten) {
  WriteDisk();
  // Spaces and the characters &, < and > in a value pass through unchanged. A row shorter than the
  // header leaves its last columns empty, and a column absent from the header is empty too.
  EXPECT_TRUE(disk.Write("invoices.tsv",
                         "kprq\tghdw\tjshj\tzfrq\n"
                         "20240301\t 宁波<新世纪>&汽车 \t158000.00\n"));  // zfrq missing: empty
  auto invoices = SplitInvoices(skp->QueryByDate("20240301", "20240301").text);
  ASSERT_EQ(invoices.size(), 1u);
  EXPECT_EQ(invoices[0]["ghdw"], Gbk(" 宁波<新世纪>&汽车 "));
  EXPECT_EQ(invoices[0]["jshj"], "158000.00");
  EXPECT_EQ(invoices[0]["zfrq"], "");
  EXPECT_EQ(invoices[0]["fpdm"], "");
}

class SkpQueryTest : public SkpLibraryTest {
 protected:
  void SetUp() override {
    SkpLibraryTest::SetUp();
    WriteDisk();
    // The rows are chosen to tell the two selections apart. fphm abc has a valid date but no
    // number. kprq 2024035 has seven digits. Codes 111 and 222 share the number 00000010. The
    // blank last line must be skipped.
    EXPECT_TRUE(disk.Write("invoices.tsv",
                           "fpdm\tfphm\tkprq\tfpstate\tzfrq\n"
                           "111\t00000009\t20240301\t00\t00000000\n"
                           "111\t00000010\t20240302\t03\t20240305\n"
                           "222\t00000010\t20240302\t00\t00000000\n"
                           "111\t00000011\t20240303\t01\t00000000\n"
                           "111\tabc\t20240304\t00\t00000000\n"
                           "111\t00000012\t2024035\t00\t00000000\n"
                           "\n"));
  }
};

TEST_F(SkpQueryTest, ByIssueDateWithBothEndsIncluded) {
  using V = std::vector<std::string>;
  // Both 00000010 rows fall on 20240302 and stay in file order whatever their codes.
  EXPECT_EQ(Numbers(skp->QueryByDate("20240302", "20240303")),
            (V{"00000010", "00000010", "00000011"}));
  EXPECT_EQ(Numbers(skp->QueryByDate("20240301", "20240301")), (V{"00000009"}));
  // The whole year takes abc by its date, but not 00000012, whose seven-digit date matches no
  // range.
  EXPECT_EQ(Numbers(skp->QueryByDate("20240101", "20241231")),
            (V{"00000009", "00000010", "00000010", "00000011", "abc"}));
  // The void date does not count, and a range that runs backwards holds nothing.
  EXPECT_EQ(skp->QueryByDate("20240305", "20240305"), (Answer{0, ""}));
  EXPECT_EQ(skp->QueryByDate("20240303", "20240301"), (Answer{0, ""}));
}

TEST_F(SkpQueryTest, ByCodeAndNumbersComparedAsNumbers) {
  using V = std::vector<std::string>;
  // Numbers compare by value, so "9" matches 00000009 and "0010" matches 00000010. Only code 111
  // counts here, so the 00000010 of code 222 is left out.
  EXPECT_EQ(Numbers(skp->QueryByNumber("111", "9", "10")), (V{"00000009", "00000010"}));
  EXPECT_EQ(Numbers(skp->QueryByNumber("111", "0010", "11")), (V{"00000010", "00000011"}));
  EXPECT_EQ(Numbers(skp->QueryByNumber("222", "10", "10")), (V{"00000010"}));
  // A thirty-digit bound is accepted. 00000012 comes in by its number although its date is bad,
  // while abc stays out.
  EXPECT_EQ(Numbers(skp->QueryByNumber("111", "0", "123456789012345678901234567890")),
            (V{"00000009", "00000010", "00000011", "00000012"}));
  // An unknown code and a backwards range succeed with nothing, unlike the malformed arguments
  // refused below.
  EXPECT_EQ(skp->QueryByNumber("333", "0", "99999999"), (Answer{0, ""}));
  EXPECT_EQ(skp->QueryByNumber("111", "11", "10"), (Answer{0, ""}));
}

TEST_F(SkpQueryTest, BothPartsTogetherTakeEitherInFileOrder) {
  // The result is the union in file order: 00000009 by its date and the 00000010 of code 222 by
  // code and number. The 00000010 of code 111 matches neither.
  EXPECT_EQ(Numbers(skp->Query(kNumber, kPassword, "222", "10", "10", "20240301", "20240301")),
            (std::vector<std::string>{"00000009", "00000010"}));
}

TEST_F(SkpQueryTest, ArgumentsThatSelectNothingAreRefused) {
  struct Case {
    const char* code;
    const char* from;
    const char* to;
    const char* dateFrom;
    const char* dateTo;
  };
  // Refused: nothing to select, a code without both bounds, an empty, space-led or non-digit
  // bound, a single date, dates not of eight digits, and a bad date even beside a valid number
  // part.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, nullptr, nullptr},
      {"111", nullptr, nullptr, nullptr, nullptr},
      {"111", "1", nullptr, nullptr, nullptr},
      {"111", "", "10", nullptr, nullptr},
      {"111", "1", " 10", nullptr, nullptr},
      {"111", "1x", "10", nullptr, nullptr},
      {nullptr, nullptr, nullptr, "20240301", nullptr},
      {nullptr, nullptr, nullptr, "2024031", "20240302"},
      {nullptr, nullptr, nullptr, "20240301", "2024-03-02"},
      {"111", "1", "10", "20240301", "x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(skp->Query(kNumber, kPassword, c.code, c.from, c.to, c.dateFrom, c.dateTo),
              (Answer{kBadArgument, ""}))
        << (c.code ? c.code : "null") << " " << (c.from ? c.from : "null") << " "
        << (c.to ? c.to : "null") << " " << (c.dateFrom ? c.dateFrom : "null") << " "
        << (c.dateTo ? c.dateTo : "null");
  }
}

TEST_F(SkpQueryTest, TheQueryResultReplacesSuccessAfterTheChecks) {
  // queryresult is trimmed and replaces the success code 0, with no text, whatever its sign.
  for (const char* value : {"291", "-7", " 65535 "}) {
    WriteDisk("queryresult=" + std::string(value) + "\n");
    EXPECT_EQ(skp->QueryByDate("20240301", "20240301"), (Answer{std::atoi(value), ""}));
  }
  // The password check still runs first and keeps its own code, while queryresult=65535 is still
  // on the disk.
  EXPECT_EQ(skp->Query(kNumber, "bad", nullptr, nullptr, nullptr, "20240301", "20240301").code,
            kWrongPassword);
  WriteDisk("queryresult=0\n");
  // queryresult=0 acts as if there were none: the invoices come back.
  EXPECT_EQ(Numbers(skp->QueryByDate("20240301", "20240301")),
            (std::vector<std::string>{"00000009"}));
}

TEST_F(SkpLibraryTest, RawRepliesStandInForTheGeneratedTexts) {
  struct Case {
    const char* ini;
    Answer list;
    Answer auth;
  };
  const std::string kinds = "0qorv^20240101qorv^0qorv^0qorv~";
  // Each case gives a disklist or authtext line, which is handed back verbatim in place of the
  // generated text. CR is dropped but spaces stay, no ~ is added, and an empty raw text wins too.
  // Without a number, the list still comes from disklist while Auth finds no disk.
  const Case cases[] = {
      {"[disk]\nnumber=123456789012\ndisklist=1~12345678901\n", {0, "1~12345678901"}, {-1, ""}},
      {"[disk]\nnumber=123456789012\ndisklist= 1~x \r\n", {0, " 1~x "}, {-1, ""}},
      {"[disk]\nnumber=123456789012\ndisklist=\n", {0, ""}, {-1, ""}},
      {"[disk]\ndisklist=1~999999999999~\n", {0, "1~999999999999~"}, {kNoDisk, ""}},
      {"[disk]\nnumber=123456789012\nauthtext=5qorv^20240101qorv^qorv~税控盘\n",
       {0, "1~123456789012~"},
       {-1, "5qorv^20240101qorv^qorv~" + Gbk("税控盘")}},
      {"[disk]\nnumber=123456789012\nauthtext=\n", {0, "1~123456789012~"}, {-1, ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    // kinds= makes the generated auth text empty, so any text Auth returns comes from authtext.
    EXPECT_TRUE(disk.Write("disk.ini", std::string(c.ini) + "kinds=\n"));
    EXPECT_EQ(skp->DiskList(), c.list);
    EXPECT_EQ(skp->Auth(kNumber, kPassword), c.auth);
  }
  // A wrong password gets no text, raw or not.
  EXPECT_TRUE(disk.Write("disk.ini", "[disk]\nnumber=123456789012\nauthtext=" + kinds + "\n"));
  // A wrong password answers with the count code 4 and never with the raw text.
  EXPECT_EQ(skp->Auth(kNumber, "bad"), (Answer{4, ""}));
}

TEST_F(SkpLibraryTest, DiskTextsTravelInGbk) {
  // disk.ini is UTF-8; the library hands texts out in GBK and compares its inputs as GBK bytes.
  EXPECT_TRUE(disk.Write(
      "disk.ini",
      "[disk]\nnumber=税控盘123456\npassword=密码1234\nkinds=5\nautoStartDate=二〇二四\n"));
  const std::string number = Gbk("税控盘123456");
  EXPECT_EQ(skp->DiskList(), (Answer{0, "1~" + number + "~"}));
  EXPECT_EQ(skp->Auth(number.c_str(), Gbk("密码1234").c_str()),
            (Answer{-1, "5qorv^" + Gbk("二〇二四") + "qorv^0qorv^0qorv~"}));
  EXPECT_EQ(skp->Auth(number.c_str(), "密码1234").code, 4);  // UTF-8 is another password
}

TEST_F(SkpLibraryTest, ATextStaysAsHandedBackUntilTheNextCall) {
  WriteDisk();
  // The raw pointer is kept to show that the text it points to stays unchanged while disk.ini
  // changes, up to the next call.
  char* list = nullptr;
  ASSERT_EQ(skp->getAllSkpBspNo(&list), 0);
  EXPECT_TRUE(disk.Write("disk.ini", "[disk]\nnumber=999999999999\n"));
  EXPECT_STREQ(list, "1~123456789012~");

  // An argument may point into the last text handed back.
  EXPECT_TRUE(disk.Write(
      "disk.ini", "[disk]\nnumber=123456789012\ndisklist=123456789012\nauthtext=47104710\n"));
  ASSERT_EQ(skp->getAllSkpBspNo(&list), 0);
  char* auth = nullptr;
  EXPECT_EQ(skp->authPassword(list, kPassword, &auth), -1);
  EXPECT_STREQ(auth, "47104710");
  // auth is passed as the password and as the place for the new text at once.
  EXPECT_EQ(skp->authPassword(kNumber, auth, &auth), -1);

  // Without a place for the text the call still works.
  EXPECT_EQ(skp->getAllSkpBspNo(nullptr), 0);
  EXPECT_EQ(skp->authPassword(kNumber, "bad", nullptr), 4);
  // After Release, the next call still reads the disk and returns the raw disklist written above.
  EXPECT_EQ(skp->Release(), 0);
  EXPECT_EQ(skp->DiskList(), (Answer{0, "123456789012"}));
}

TEST_F(SkpLibraryTest, CallsFromManyThreadsCountEveryWrongPassword) {
  // 1000 tries keep the disk unlocked, so every wrong password answers 4 and is counted. The
  // right-password queries in between answer 0 and must not reset the count, which ends at 4 × 20
  // = 80.
  WriteDisk("tries=1000\n");
  constexpr int kThreads = 4;
  constexpr int kCallsEach = 20;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([this] {
      for (int i = 0; i < kCallsEach; ++i) {
        EXPECT_EQ(skp->authPassword(kNumber, "bad", nullptr), 4);
        EXPECT_EQ(skp->queryJdcFp(kNumber, kPassword, nullptr, nullptr, nullptr, "20240101",
                                  "20240101", nullptr),
                  0);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(disk.Read("state.ini"),
            "[state]\nfailures=" + std::to_string(kThreads * kCallsEach) + "\n");
}

}  // namespace
}  // namespace kelvane::skptest
