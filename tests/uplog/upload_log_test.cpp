/*
 * Tests UploadLog, the SQLite record of exported invoices keyed by code (FPDM) and number (FPHM).
 * RecordExport inserts or updates a row with state, clock time and sequence. FindEntry says
 * whether the pair is held in a given state and hands back its time and sequence, while
 * ListEntries streams rows newest first under exact filters and Check validates the file. Callers
 * pass and receive GBK, and the file stores UTF-8. RawDb reads and writes the file directly, and
 * later tests cover broken files, error texts, locks, threads and LogSession groups.
 */
#include "uplog/upload_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/code_page.h"
#include "temp_dir.h"
#include "uplog/create_upload_log.h"
#include "uplog/sqlite_connection.h"

namespace kelvane {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Row = std::vector<std::optional<std::string>>;

// Direct access to the file, to set up what the program itself never writes (NULLs, other
// types, duplicate rows) and to see exactly what it stored.
class RawDb {
 public:
  explicit RawDb(const std::string& path) { sqlite3_open(path.c_str(), &db); }
  ~RawDb() { sqlite3_close(db); }

  void Exec(const std::string& sql) {
    char* error = nullptr;
    // An ASSERT in a void helper returns only from Exec, not from the calling test, but the
    // failure is still recorded.
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << error;
  }

  // sqlite3_column_text turns numbers and blobs into text, and a NULL becomes nullopt, so tests
  // can tell NULL from empty text.
  std::vector<Row> Query(const std::string& sql) {
    std::vector<Row> rows;
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK);
    while (sqlite3_step(statement) == SQLITE_ROW) {
      Row row;
      for (int i = 0; i < sqlite3_column_count(statement); ++i) {
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
        row.push_back(text ? std::optional<std::string>(text) : std::nullopt);
      }
      rows.push_back(row);
    }
    sqlite3_finalize(statement);
    return rows;
  }

  sqlite3* db = nullptr;
};

std::vector<Row> AllRows(const std::string& path) {
  // Rows come back in rowid order, so an updated row keeps its place.
  return RawDb(path).Query("SELECT FPDM, FPHM, FPState, UpTime, UpSeq FROM Uplog ORDER BY rowid");
}

// An upload log in a fresh directory whose clock the test sets.
class UploadLogTest : public ::testing::Test {
 protected:
  // The clock lambda returns the member now, so a test changes the recorded time by assigning to
  // now. dir and now are declared before log, so both exist when log is built.
  UploadLogTest() : log(dir.Dir(), [this] { return now; }) {
    // UploadLog does not create the file, as the Missing case below shows, so each test starts
    // from a log with no rows made here.
    EXPECT_TRUE(CreateUploadLog(log.DatabasePath(), nullptr));
  }

  // Collects what ListEntries passes to its callback. expectedResult is the return the caller
  // expects, false for filters that cannot be converted.
  std::vector<LogEntry> List(const std::string& codeFilter, const std::string& numberFilter,
                             bool expectedResult = true) {
    std::vector<LogEntry> entries;
    EXPECT_EQ(log.ListEntries(codeFilter, numberFilter,
                              [&](const LogEntry& entry) { entries.push_back(entry); }),
              expectedResult);
    return entries;
  }

  TempDir dir;
  LocalTime now{2012, 5, 3, 9, 4, 7};
  UploadLog log;
};

// Compares state, code, number and time; the sequence is not checked.
MATCHER_P4(IsEntry, fpState, fpdm, fphm, upTime, "") {
  return arg.fpState == fpState && arg.fpdm == fpdm && arg.fphm == fphm && arg.upTime == upTime;
}

TEST_F(UploadLogTest, EmptyTableFindsNothingAndListsNothing) {
  // Preset so that a miss can be seen to leave the out-parameters alone.
  std::string upTime = "kept", upSeq = "kept too";
  EXPECT_EQ(log.FindEntry("3200121140", "00000001", "00", upTime, upSeq), LogLookup::kNotHeld);
  EXPECT_EQ(upTime, "kept");
  EXPECT_EQ(upSeq, "kept too");
  EXPECT_THAT(List("", ""), IsEmpty());
}

TEST_F(UploadLogTest, FirstExportAddsOneFullRowAndSecondUpdatesIt) {
  // The time is now written zero-padded to the second: {2012, 5, 3, 9, 4, 7} becomes "2012-05-03
  // 09:04:07".
  log.RecordExport("3200121140", "00000001", "00", "01");
  EXPECT_THAT(AllRows(log.DatabasePath()),
              ElementsAre(Row{"3200121140", "00000001", "00", "2012-05-03 09:04:07", "01"}));
  std::string upTime, upSeq;
  EXPECT_EQ(log.FindEntry("3200121140", "00000001", "00", upTime, upSeq), LogLookup::kHeld);
  EXPECT_EQ(upTime, "2012-05-03 09:04:07");
  EXPECT_EQ(upSeq, "01");

  now = {2012, 12, 31, 23, 59, 58};
  // The second export of the pair rewrites state, time and sequence in the same row instead of
  // adding a row.
  log.RecordExport("3200121140", "00000001", "03", "02");
  EXPECT_THAT(AllRows(log.DatabasePath()),
              ElementsAre(Row{"3200121140", "00000001", "03", "2012-12-31 23:59:58", "02"}));
}

// A pair held in another state gives kNotHeld, yet FindEntry still fills in that row's time and
// sequence.
TEST_F(UploadLogTest, RowInAnotherStateIsNotFoundButHandsBackTimeAndSequence) {
  log.RecordExport("3200121140", "00000001", "00", "04");
  std::string upTime, upSeq;
  EXPECT_EQ(log.FindEntry("3200121140", "00000001", "03", upTime, upSeq), LogLookup::kNotHeld);
  EXPECT_EQ(upTime, "2012-05-03 09:04:07");
  EXPECT_EQ(upSeq, "04");
  // Another invoice of the same code, or the same number under another code, is not this one.
  EXPECT_EQ(log.FindEntry("3200121140", "00000002", "00", upTime, upSeq), LogLookup::kNotHeld);
  EXPECT_EQ(log.FindEntry("3200121141", "00000001", "00", upTime, upSeq), LogLookup::kNotHeld);
}

// Rows inserted without some columns hold NULLs. These read as empty text, and a NULL state
// matches no state, so the second pair is not held, though its time and sequence are still written
// as empty.
TEST_F(UploadLogTest, NullColumnsReadAsEmptyText) {
  RawDb(log.DatabasePath())
      .Exec(
          "INSERT INTO Uplog (FPDM, FPHM, FPState) VALUES ('3200121140', '00000001', '00');"
          "INSERT INTO Uplog (FPDM, FPHM) VALUES ('3200121140', '00000002')");
  std::string upTime = "old", upSeq = "old";
  EXPECT_EQ(log.FindEntry("3200121140", "00000001", "00", upTime, upSeq), LogLookup::kHeld);
  EXPECT_EQ(upTime, "");
  EXPECT_EQ(upSeq, "");
  upTime = upSeq = "old";
  EXPECT_EQ(log.FindEntry("3200121140", "00000002", "00", upTime, upSeq), LogLookup::kNotHeld);
  EXPECT_EQ(upTime, "");
  EXPECT_EQ(upSeq, "");
  EXPECT_THAT(List("", "00000002"), ElementsAre(IsEntry("", "3200121140", "00000002", "")));
}

TEST_F(UploadLogTest, ListFiltersMatchWholeTextsExactly) {
  const std::vector<std::vector<std::string>> rows = {
      {"3200121140", "00000001", "00"},
      {"3200121140", "00000002", "03"},
      {"4400121140", "00000001", "01"},
  };
  // Each row gets a later second (:00, :01, :02), so newest first puts 4400121140/00000001 at the
  // top.
  for (size_t i = 0; i < rows.size(); ++i) {
    now.second = static_cast<int>(i);
    log.RecordExport(rows[i][0], rows[i][1], rows[i][2], "01");
  }
  struct Case {
    std::string code, number;
    std::vector<std::string> numbersAndCodes;  // expected rows, newest first
  };
  // An empty filter means no filter; any other text must equal the column exactly. Spaces,
  // prefixes, the LIKE wildcards % and _, and * therefore match nothing.
  const std::vector<Case> cases = {
      {"", "", {"4400121140/00000001", "3200121140/00000002", "3200121140/00000001"}},
      {"3200121140", "", {"3200121140/00000002", "3200121140/00000001"}},
      {"", "00000001", {"4400121140/00000001", "3200121140/00000001"}},
      {"3200121140", "00000002", {"3200121140/00000002"}},
      {"4400121140", "00000002", {}},
      {" ", "", {}},
      {"", " ", {}},
      {" ", " ", {}},
      {"3200121140 ", "", {}},
      {"320012114", "", {}},
      {"", "0000000%", {}},
      {"", "0000000_", {}},
      {"3200121140", "*", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    for (const LogEntry& entry : List(c.code, c.number))
      got.push_back(entry.fpdm + "/" + entry.fphm);
    EXPECT_EQ(got, c.numbersAndCodes) << "code '" << c.code << "', number '" << c.number << "'";
  }
}

TEST_F(UploadLogTest, ListGivesStateCodeNumberAndTimeNewestFirst) {
  now = {2012, 5, 3, 9, 4, 7};
  log.RecordExport("3200121140", "00000001", "00", "01");
  now = {2012, 5, 3, 9, 4, 8};
  log.RecordExport("3200121140", "00000002", "02", "01");
  EXPECT_THAT(List("", ""),
              ElementsAre(IsEntry("02", "3200121140", "00000002", "2012-05-03 09:04:08"),
                          IsEntry("00", "3200121140", "00000001", "2012-05-03 09:04:07")));
}

// Each text must be treated as data: before it is recorded, no lookup or listing finds it; after
// RecordExport it is found and listed exactly as given.
TEST_F(UploadLogTest, QuotesAndInjectionAttemptsAreMatchedLiterally) {
  log.RecordExport("3200121140", "00000001", "00", "01");
  const std::vector<std::string> hostile = {
      "'", "''", "a'b", ";", "' OR '1'='1", "x'; DROP TABLE Uplog; --", "\"", "\\",
  };
  for (const std::string& text : hostile) {
    std::string upTime, upSeq;
    EXPECT_EQ(log.FindEntry(text, text, "00", upTime, upSeq), LogLookup::kNotHeld) << text;
    EXPECT_EQ(log.FindEntry("3200121140", text, "00", upTime, upSeq), LogLookup::kNotHeld) << text;
    EXPECT_THAT(List(text, ""), IsEmpty()) << text;
    EXPECT_THAT(List("", text), IsEmpty()) << text;
    EXPECT_THAT(List("3200121140", text), IsEmpty()) << text;

    log.RecordExport(text, text, text, text);
    EXPECT_EQ(log.FindEntry(text, text, text, upTime, upSeq), LogLookup::kHeld) << text;
    EXPECT_EQ(upSeq, text);
    EXPECT_THAT(List(text, text), ElementsAre(IsEntry(text, text, text, "2012-05-03 09:04:07")));
  }
  // One row per text plus the first, with the first row intact, shows that no text changed the
  // table.
  EXPECT_EQ(AllRows(log.DatabasePath()).size(), hostile.size() + 1);
  EXPECT_EQ(AllRows(log.DatabasePath()).front(),
            (Row{"3200121140", "00000001", "00", "2012-05-03 09:04:07", "01"}));
}

TEST_F(UploadLogTest, GbkTextsAreStoredAsUtf8AndReadBackAsGbk) {
  // Gbk(...) gives the form callers pass in. The raw rows must show UTF-8, and the apostrophe
  // checks that converted text is still matched literally.
  const std::string code = Gbk("代码'一"), number = Gbk("号码");
  log.RecordExport(code, number, Gbk("作废"), "01");
  EXPECT_THAT(AllRows(log.DatabasePath()),
              ElementsAre(Row{"代码'一", "号码", "作废", "2012-05-03 09:04:07", "01"}));
  std::string upTime, upSeq;
  EXPECT_EQ(log.FindEntry(code, number, Gbk("作废"), upTime, upSeq), LogLookup::kHeld);
  EXPECT_THAT(List(code, number), ElementsAre(IsEntry(Gbk("作废"), code, number, upTime)));
}

// A code or sequence that is not valid GBK makes RecordExport write nothing. FindEntry returns
// kFailed rather than kNotHeld, and ListEntries returns false.
TEST_F(UploadLogTest, TextThatIsNoGbkIsNeitherWrittenNorLookedUp) {
  const std::string cutOff = "3200\xB4";  // a lead byte without its trail byte
  log.RecordExport(cutOff, "00000001", "00", "01");
  log.RecordExport("3200121140", "00000001", "00", "\xFF");
  EXPECT_THAT(AllRows(log.DatabasePath()), IsEmpty());
  std::string upTime, upSeq;
  EXPECT_EQ(log.FindEntry(cutOff, "00000001", "00", upTime, upSeq), LogLookup::kFailed);
  EXPECT_THAT(List(cutOff, "", false), IsEmpty());
}

TEST_F(UploadLogTest, ValuesTheProgramDidNotWriteReadAsText) {
  // A log filled by another tool: untyped columns keep numbers and blobs as they are given.
  std::filesystem::remove(FileSystemPath(log.DatabasePath()));
  RawDb raw(log.DatabasePath());
  raw.Exec("CREATE TABLE Uplog (FPDM, FPHM, FPState, UpTime, UpSeq)");
  raw.Exec("INSERT INTO Uplog VALUES ('3200121140', '00000001', 0, 20120503.5, 7)");
  raw.Exec(
      "INSERT INTO Uplog VALUES ('3200121140', '00000002', X'3033', X'41FF42', "
      "'\xF0\x9F\x98\x80 \xE4\xB8')");
  std::string upTime, upSeq;
  // The number 0 in FPState is matched by the state text "0".
  EXPECT_EQ(log.FindEntry("3200121140", "00000001", "0", upTime, upSeq), LogLookup::kHeld);
  EXPECT_EQ(upTime, "20120503.5");
  EXPECT_EQ(upSeq, "7");
  EXPECT_EQ(log.FindEntry("3200121140", "00000002", "03", upTime, upSeq), LogLookup::kHeld);
  EXPECT_EQ(upTime, "A?B");
  EXPECT_EQ(upSeq, "? ?");
  EXPECT_THAT(List("", "00000002"), ElementsAre(IsEntry("03", "3200121140", "00000002", "A?B")));
}

// Two rows of one pair: the lookup in state 00 is held through the first row but reports the time
// and sequence of the last row, t2 and 02. RecordExport then updates only the first row.
TEST_F(UploadLogTest, SeveralRowsOfOnePairUpdateTheFirstAndReportTheLast) {
  RawDb(log.DatabasePath())
      .Exec(
          "INSERT INTO Uplog VALUES ('3200121140', '00000001', '00', 't1', '01');"
          "INSERT INTO Uplog VALUES ('3200121140', '00000001', '03', 't2', '02')");
  std::string upTime, upSeq;
  EXPECT_EQ(log.FindEntry("3200121140", "00000001", "00", upTime, upSeq), LogLookup::kHeld);
  EXPECT_EQ(upTime, "t2");
  EXPECT_EQ(upSeq, "02");

  log.RecordExport("3200121140", "00000001", "01", "05");
  EXPECT_THAT(AllRows(log.DatabasePath()),
              ElementsAre(Row{"3200121140", "00000001", "01", "2012-05-03 09:04:07", "05"},
                          Row{"3200121140", "00000001", "03", "t2", "02"}));
}

TEST(UploadLogClock, RecordsTheLocalTimeToTheSecond) {
  TempDir dir;
  // Without a clock argument, UploadLog uses the local time, so only the shape of the text is
  // checked.
  UploadLog log(dir.Dir());
  ASSERT_TRUE(CreateUploadLog(log.DatabasePath(), nullptr));
  log.RecordExport("3200121140", "00000001", "00", "01");
  std::string upTime, upSeq;
  ASSERT_EQ(log.FindEntry("3200121140", "00000001", "00", upTime, upSeq), LogLookup::kHeld);
  // std::regex, as GoogleTest's own regular expressions on Windows know no brackets.
  EXPECT_TRUE(std::regex_match(
      upTime, std::regex("20[0-9]{2}-[01][0-9]-[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9]")))
      << upTime;
}

// Every way the file can be unusable: each operation fails with the reason, shows nothing,
// and leaves the file (or its absence) exactly as it was.
struct BrokenFile {
  const char* name;
  std::optional<std::string> bytes;  // nothing: no file at all
  const char* sql;                   // run on the file after writing the bytes
  std::string reason;                // UTF-8; "@" stands for the file
};

class UploadLogBrokenFileTest : public ::testing::TestWithParam<BrokenFile> {};

// Each operation is tried in turn on the broken file, and each must fail with the same reason,
// leave its out-parameters alone and call no callback.
TEST_P(UploadLogBrokenFileTest, EveryOperationFailsWithTheReasonAndTouchesNothing) {
  TempDir dir;
  UploadLog log(dir.Dir());
  const std::string path = log.DatabasePath();
  // Writes the bytes as given: an empty string makes a zero-length file, and nullopt leaves no
  // file.
  if (GetParam().bytes) std::ofstream(FileSystemPath(path), std::ios::binary) << *GetParam().bytes;
  // RawDb opens through sqlite3_open, which creates the file when it is absent, so the NoTable and
  // ColumnMissing cases start from a new database.
  if (GetParam().sql) RawDb(path).Exec(GetParam().sql);
  auto contents = [&]() -> std::optional<std::string> {
    std::ifstream in(FileSystemPath(path), std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const auto before = contents();
  // The reason names the file; "@" stands for it in the cases.
  std::string reason = GetParam().reason;
  // Replaces only the first "@"; each reason holds exactly one.
  reason.replace(reason.find('@'), 1, path);
  // Error texts come back in GBK and are turned into UTF-8 to compare with the literals.
  auto utf8 = [](const std::string& gbk) { return GbkToUtf8Lossy(gbk); };

  std::string upTime = "kept", upSeq = "kept", error;
  EXPECT_EQ(log.FindEntry("3200121140", "00000001", "00", upTime, upSeq, &error),
            LogLookup::kFailed);
  EXPECT_EQ(utf8(error), reason);
  EXPECT_EQ(upTime, "kept");
  EXPECT_EQ(upSeq, "kept");
  error.clear();
  EXPECT_FALSE(log.RecordExport("3200121140", "00000001", "00", "01", &error));
  EXPECT_EQ(utf8(error), reason);
  bool called = false;
  error.clear();
  EXPECT_FALSE(log.ListEntries(
      "", "", [&](const LogEntry&) { called = true; }, &error));
  EXPECT_EQ(utf8(error), reason);
  error.clear();
  EXPECT_FALSE(log.Check(&error));
  EXPECT_EQ(utf8(error), reason);
  // Without an error pointer, the call must fail all the same.
  EXPECT_FALSE(log.ListEntries("3200121140", "00000001", [&](const LogEntry&) { called = true; }));
  EXPECT_FALSE(called);

  // The bytes are unchanged and the folder holds the same number of entries, so no journal was
  // left and no file was created where there was none.
  EXPECT_EQ(contents(), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FileSystemPath(dir.Dir())), {}),
            before ? 1 : 0)
      << "no journal or other file is left beside the log";
}

// The shared ending for a file that exists but cannot be used as the log.
constexpr char kReplaceAdvice[] = "：请把它移到别处保存，再运行 kelvane-cli init 建立新的上传日志";

// A missing file gets its own advice. A non-database, an empty file, a missing table and a missing
// column each end with the replace advice and the engine's words. An empty file reports no such
// table rather than not a database.
INSTANTIATE_TEST_SUITE_P(
    Files, UploadLogBrokenFileTest,
    ::testing::Values(BrokenFile{"Missing", std::nullopt, nullptr,
                                 "找不到上传日志 @：请运行 kelvane-cli init 建立它"
                                 "（数据库提示：unable to open database file）"},
                      BrokenFile{"NotADatabase", std::string(4096, 'x'), nullptr,
                                 std::string("@ 不是可以使用的上传日志（它不是数据库或已损坏）") +
                                     kReplaceAdvice + "（数据库提示：file is not a database）"},
                      BrokenFile{"EmptyFile", std::string(), nullptr,
                                 std::string("@ 中没有上传日志的 Uplog 表或它的栏目") +
                                     kReplaceAdvice + "（数据库提示：no such table: Uplog）"},
                      BrokenFile{"NoTable", std::nullopt, "CREATE TABLE Other (FPDM TEXT)",
                                 std::string("@ 中没有上传日志的 Uplog 表或它的栏目") +
                                     kReplaceAdvice + "（数据库提示：no such table: Uplog）"},
                      BrokenFile{
                          "ColumnMissing", std::nullopt,
                          "CREATE TABLE Uplog (FPDM TEXT, FPHM TEXT, UpTime TEXT, UpSeq TEXT)",
                          std::string("@ 中没有上传日志的 Uplog 表或它的栏目") + kReplaceAdvice +
                              "（数据库提示：no such column: FPState）"}),
    [](const auto& test) { return std::string(test.param.name); });

// EngineFailureText(code, systemCode, words, path) picks its text from the SQLite result code. For
// SQLITE_CANTOPEN it also uses the system error to tell no permission from a missing file.
// SQLITE_READONLY_DIRECTORY gets the permission text, and SQLITE_CONSTRAINT_TRIGGER gets the
// general text even with the missing-file system code.
TEST(EngineFailureText, SaysWhatIsWrongWithTheLogAndWhatToDo) {
  struct Case {
    int code;
    int systemCode;
    const char* words;
    const char* said;  // UTF-8; "@" stands for the file
  };
#ifdef _WIN32
  constexpr int kNoPermission = ERROR_ACCESS_DENIED;
  constexpr int kMissing = ERROR_FILE_NOT_FOUND;
#else
  constexpr int kNoPermission = EACCES;
  constexpr int kMissing = ENOENT;
#endif
  const Case cases[] = {
      {SQLITE_BUSY, 0, "database is locked",
       "@ 正被另一个程序使用：请等它用完或关闭该程序后再试（系统提示：database is locked）"},
      {SQLITE_READONLY_DIRECTORY, 0, "attempt to write a readonly database",
       "没有权限使用 @：请让该用户可以读写它和它所在的文件夹（系统提示：attempt to write"},
      {SQLITE_FULL, 0, "database or disk is full",
       "@ 所在的磁盘已满：请腾出磁盘空间后再试（系统提示：database or disk is full）"},
      {SQLITE_CANTOPEN, kNoPermission, "unable to open database file",
       "没有权限使用 @：请让该用户可以读写它和它所在的文件夹（系统提示："},
      {SQLITE_CANTOPEN, kMissing, "unable to open database file",
       "找不到上传日志 @：请运行 kelvane-cli init 建立它（数据库提示：unable to open database "
       "file）"},
      {SQLITE_NOTADB, 0, "file is not a database", "@ 不是可以使用的上传日志"},
      {SQLITE_CONSTRAINT_TRIGGER, kMissing, "the log refuses writes",
       "上传日志 @ 无法使用（数据库提示：the log refuses writes）"},
  };
  // Only a substring is checked, so each case pins just the part that decides which text was
  // chosen.
  const std::string path = "/srv/kelvane/Uplog.mdb";
  for (const Case& c : cases) {
    std::string said = c.said;
    said.replace(said.find('@'), 1, path);
    EXPECT_THAT(GbkToUtf8Lossy(EngineFailureText(c.code, c.systemCode, c.words, path)),
                ::testing::HasSubstr(said))
        << c.code;
  }
}

TEST_F(UploadLogTest, CheckPassesAnEmptyLogAndOneThatHoldsExports) {
  std::string error = "kept";
  // On success, Check leaves the error text untouched.
  EXPECT_TRUE(log.Check(&error));
  EXPECT_EQ(error, "kept");
  ASSERT_TRUE(log.RecordExport("3200121140", "00000001", "00", "01"));
  EXPECT_TRUE(log.Check());
}

// Another connection holds an exclusive lock for about 300 ms. RecordExport in the thread must
// wait for it rather than fail, so the row is held afterwards.
TEST_F(UploadLogTest, WaitsForALockHeldByAnotherConnection) {
  RawDb other(log.DatabasePath());
  other.Exec("BEGIN EXCLUSIVE");
  std::thread exporter([&] { log.RecordExport("3200121140", "00000001", "00", "01"); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  other.Exec("COMMIT");
  exporter.join();
  std::string upTime, upSeq;
  EXPECT_EQ(log.FindEntry("3200121140", "00000001", "00", upTime, upSeq), LogLookup::kHeld);
}

// Each thread uses its own UploadLog on the same file. Each round it exports one number under its
// own code and then the shared invoice. Every lookup must succeed, and the shared pair must end as
// one row, not a duplicate from two inserts at once.
TEST_F(UploadLogTest, TwoThreadsRecordAndFindAtOnce) {
  constexpr int kExports = 40;
  std::atomic<int> failures{0};
  auto work = [&](const std::string& code) {
    // A fixed clock keeps the threads from reading the fixture's now while the test body owns it.
    UploadLog own(dir.Dir(), [] { return LocalTime{2012, 5, 3, 9, 4, 7}; });
    for (int i = 0; i < kExports; ++i) {
      const std::string number = std::to_string(10000000 + i);
      own.RecordExport(code, number, "00", "01");
      // Both threads also export one shared invoice: it must stay a single row.
      own.RecordExport("shared", "00000001", "00", std::to_string(i));
      std::string upTime, upSeq;
      if (own.FindEntry(code, number, "00", upTime, upSeq) != LogLookup::kHeld || upSeq != "01") {
        ++failures;
      }
      if (own.FindEntry("shared", "00000001", "00", upTime, upSeq) != LogLookup::kHeld) {
        ++failures;
      }
    }
  };
  std::thread first(work, "3200121140");
  std::thread second(work, "4400121140");
  first.join();
  second.join();
  EXPECT_EQ(failures, 0);
  // Each code holds all 40 of its numbers, and the shared pair holds a single row.
  EXPECT_EQ(List("3200121140", "").size(), static_cast<size_t>(kExports));
  EXPECT_EQ(List("4400121140", "").size(), static_cast<size_t>(kExports));
  EXPECT_EQ(List("shared", "").size(), 1u);
}

}  // namespace
}  // namespace kelvane

namespace kelvane {
namespace {

// A session is one connection for many calls, but holds no lock between them: another
// program may write the file after each lookup, and the session sees what it wrote.
TEST_F(UploadLogTest, ASessionLeavesTheFileFreeBetweenItsCalls) {
  // LogSession reuses one connection for many calls. The exclusive transaction in the other
  // connection can only succeed between calls because the session then holds no lock.
  LogSession session(log);
  std::string upTime, upSeq;
  EXPECT_EQ(session.FindEntry("3200121140", "00000001", "00", upTime, upSeq), LogLookup::kNotHeld);
  RawDb other(log.DatabasePath());
  other.Exec(
      "BEGIN EXCLUSIVE; INSERT INTO Uplog VALUES ('3200121140', '00000001', '00', "
      "'2012-05-03 09:04:07', '01'); COMMIT");
  EXPECT_EQ(session.FindEntry("3200121140", "00000001", "00", upTime, upSeq), LogLookup::kHeld);
  EXPECT_EQ(upSeq, "01");
  // The group updates the row the other program inserted and adds a row for 00000002.
  ASSERT_TRUE(session.RecordExports(std::vector<ExportRecord>{
      {"3200121140", "00000001", "03", "02"}, {"3200121140", "00000002", "00", "01"}}));
  // An exclusive transaction succeeding here shows the session gave up its lock once RecordExports
  // returned.
  other.Exec("BEGIN EXCLUSIVE; COMMIT");
  EXPECT_THAT(AllRows(log.DatabasePath()),
              ElementsAre(Row{"3200121140", "00000001", "03", "2012-05-03 09:04:07", "02"},
                          Row{"3200121140", "00000002", "00", "2012-05-03 09:04:07", "01"}));
}

// The rows of a group are written together or not at all, whatever row fails.
TEST_F(UploadLogTest, AGroupThatCannotBeRecordedWholeRecordsNothing) {
  // The trigger aborts any insert of number 00000003, the third record in the group. The update of
  // 00000001 and the insert of 00000002 before it must therefore be rolled back.
  log.RecordExport("3200121140", "00000001", "00", "01");
  RawDb(log.DatabasePath())
      .Exec(
          "CREATE TRIGGER refuseThird BEFORE INSERT ON Uplog WHEN NEW.FPHM = '00000003' "
          "BEGIN SELECT RAISE(ABORT, 'the log refuses this row'); END");
  const std::vector<Row> before = AllRows(log.DatabasePath());
  LogSession session(log);
  std::string error;
  EXPECT_FALSE(
      session.RecordExports(std::vector<ExportRecord>{{"3200121140", "00000001", "03", "02"},
                                                      {"3200121140", "00000002", "00", "01"},
                                                      {"3200121140", "00000003", "00", "01"}},
                            &error));
  // A trigger abort gets the general text with the engine's message.
  EXPECT_EQ(GbkToUtf8Lossy(error),
            "上传日志 " + log.DatabasePath() + " 无法使用（数据库提示：the log refuses this row）");
  EXPECT_EQ(AllRows(log.DatabasePath()), before);
  // The session goes on: a group without the refused row is recorded.
  EXPECT_TRUE(session.RecordExports(
      std::vector<ExportRecord>{{"3200121140", "00000002", "00", "01"}}, &error));
  // The earlier row of 00000001 plus the new 00000002 make two rows.
  EXPECT_EQ(AllRows(log.DatabasePath()).size(), 2u);
}

}  // namespace
}  // namespace kelvane
