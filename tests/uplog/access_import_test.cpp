/*
 * Checks that an Access upload log named Uplog.mdb in the program folder is taken over.
 * TakeOverAccessLog turns it into the SQLite log in place, keeps the original bytes under another
 * name and reports counts. ImportAccessLog merges an Access file into a SQLite log that already
 * exists. Fixture files are written into a TempDir, the call is made, and the rows are read back
 * with LogFileRows; the folder listing shows which files remain. MergeRows is tested on its own
 * for which duplicate row wins, and broken files and cut-short runs check that the original is
 * left as it was.
 */
#include "uplog/access_import.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <filesystem>
#include <string>
#include <vector>

#include "log_rows.h"
#include "platform/access_database.h"
#include "temp_dir.h"
#include "test_data.h"
#include "uplog/create_upload_log.h"
#include "uplog/upload_log.h"

namespace kelvane {
namespace {

using ::testing::ElementsAreArray;
using Row = std::vector<std::string>;

// Reads a fixture from the access-uplog test data as raw bytes; later checks compare the kept copy
// with these bytes, so it must match them byte for byte.
std::string Fixture(const std::string& name) {
  return ReadFile(TestDataFile("access-uplog/" + name));
}

// The expected log rows shared by the Jet 3, Jet 4 and Jet 4 2003 fixtures, which the
// instantiation below pairs with the same counts.
const std::vector<Row> kSixRowsTakenOver = kAccessFixtureTakenOver;

// rows are the expected SQLite rows, and their count is the expected number of invoices; rowsRead
// counts Access rows before merging, and merged counts rows folded into another row of the same
// invoice.
struct FixtureCase {
  const char* file;
  std::vector<Row> rows;
  size_t rowsRead;
  size_t merged;
};

class TakeOverFixture : public ::testing::TestWithParam<FixtureCase> {};

// The test checks three things: the report counts, Uplog.mdb now holding the SQLite rows, and the
// original surviving as Uplog.access.mdb with only a lock file beside the two logs.
TEST_P(TakeOverFixture, BecomesTheSqliteLogRowByRowAndKeepsTheOriginal) {
  TempDir dir;
  const std::string original = Fixture(GetParam().file);
  // An empty read would make every later comparison with original pass or fail for the wrong
  // reason, so the test stops here.
  ASSERT_FALSE(original.empty());
  ASSERT_TRUE(dir.Write("Uplog.mdb", original));

  // The call takes the folder, with its trailing slash, and finds Uplog.mdb inside it.
  AccessImportResult result = TakeOverAccessLog(dir.Dir());

  ASSERT_TRUE(result.Succeeded()) << result.errorText;
  EXPECT_TRUE(result.happened);
  EXPECT_EQ(result.report.rowsRead, GetParam().rowsRead);
  EXPECT_EQ(result.report.invoices, GetParam().rows.size());
  EXPECT_EQ(result.report.merged, GetParam().merged);
  // No fixture row lacks a code or number, so nothing is passed over.
  EXPECT_EQ(result.report.passedOver, 0u);
  // keptAs is the full path of the kept copy, built with the same folder prefix.
  EXPECT_EQ(result.report.keptAs, dir.File("Uplog.access.mdb"));
  EXPECT_THAT(LogFileRows(dir.File("Uplog.mdb")), ElementsAreArray(GetParam().rows));
  EXPECT_EQ(dir.Read("Uplog.access.mdb"), original);
  // Each name ends with ";"; any .import file or journal left from the conversion would show here
  // and fail the check.
  EXPECT_EQ(dir.Listing(), "Uplog.access.mdb;Uplog.mdb;Uplog.mdb.lock;");
  // A second start finds the SQLite log and leaves everything as it is.
  EXPECT_FALSE(TakeOverAccessLog(dir.Dir()).happened);
  // The second call must not touch the kept copy either.
  EXPECT_EQ(dir.Read("Uplog.access.mdb"), original);
}

// Three fixtures in different Jet formats hold the same invoices, with six rows read and one
// merged. The two empty fixtures must still succeed and produce a log with no rows.
INSTANTIATE_TEST_SUITE_P(Fixtures, TakeOverFixture,
                         ::testing::Values(FixtureCase{"uplog_jet4.mdb", kSixRowsTakenOver, 6, 1},
                                           FixtureCase{"uplog_jet4_2003.mdb", kSixRowsTakenOver, 6,
                                                       1},
                                           FixtureCase{"uplog_jet3.mdb", kSixRowsTakenOver, 6, 1},
                                           FixtureCase{"uplog_jet4_empty.mdb", {}, 0, 0},
                                           FixtureCase{"uplog_jet3_empty.mdb", {}, 0, 0}));

// After a take-over, UploadLog answers from the converted rows, and a new export recorded with
// sequence 04 is read back in place of the 03 that came over.
TEST(TakeOver, TheLogAnswersAsTheOldProgramDidAndTheNextExportGetsANewSequence) {
  TempDir dir;
  ASSERT_TRUE(dir.Write("Uplog.mdb", Fixture("uplog_jet4.mdb")));
  ASSERT_TRUE(TakeOverAccessLog(dir.Dir()).Succeeded());
  UploadLog log(dir.Dir());
  // upTime and upSeq are what FindEntry should leave in its out-parameters; "unchanged" means it
  // must not write them at all.
  struct Lookup {
    const char* fphm;
    const char* state;
    LogLookup lookup;
    const char* upTime;
    const char* upSeq;
  };
  const Lookup lookups[] = {
      // The invoice the Access log held twice answers with its last export.
      {"00123456", "02", LogLookup::kHeld, "2012-05-05 08:00:59", "03"},
      // Asked in another state it is exported again, after the highest sequence sent.
      {"00123456", "03", LogLookup::kNotHeld, "2012-05-05 08:00:59", "03"},
      {"00123457", "01", LogLookup::kHeld, "2012-05-03 09:05:12", "02"},
      {"00123458", "02", LogLookup::kHeld, "", ""},
      {"99999999", "00", LogLookup::kNotHeld, "unchanged", "unchanged"},
  };
  for (const Lookup& expected : lookups) {
    // Preset so that a lookup that writes nothing can be told apart from one that writes empty
    // text.
    std::string upTime = "unchanged";
    std::string upSeq = "unchanged";
    EXPECT_EQ(log.FindEntry("3300121140", expected.fphm, expected.state, upTime, upSeq),
              expected.lookup)
        << expected.fphm;
    EXPECT_EQ(upTime, expected.upTime) << expected.fphm;
    EXPECT_EQ(upSeq, expected.upSeq) << expected.fphm;
  }
  // Arguments run code, number, state, sequence; the pair's row takes state 03 and sequence 04, so
  // the lookup in state 03 below is held.
  ASSERT_TRUE(log.RecordExport("3300121140", "00123456", "03", "04"));
  std::string upTime, upSeq;
  EXPECT_EQ(log.FindEntry("3300121140", "00123456", "03", upTime, upSeq), LogLookup::kHeld);
  EXPECT_EQ(upSeq, "04");
}

// Rows of one invoice, the first read first, and the one that must win.
struct MergeCase {
  const char* what;
  std::vector<UplogRow> rows;
  UplogRow winner;
};

class MergeRule : public ::testing::TestWithParam<MergeCase> {};

// Each case holds rows of a single invoice, so exactly one row must come out, and every other
// input row counts as merged.
TEST_P(MergeRule, KeepsTheHighestSequenceThenTheLatestTimeThenTheLastRead) {
  AccessImportReport report;
  std::vector<UplogRow> merged = MergeRows(GetParam().rows, &report);
  ASSERT_EQ(merged.size(), 1u);
  const UplogRow& winner = GetParam().winner;
  EXPECT_EQ(merged[0].fpState, winner.fpState);
  EXPECT_EQ(merged[0].upTime, winner.upTime);
  EXPECT_EQ(merged[0].upSeq, winner.upSeq);
  // For example, three alike rows give one winner and a merged count of 2.
  EXPECT_EQ(report.merged, GetParam().rows.size() - 1);
}

// Fields run fpdm, fphm, fpState, upTime, upSeq. All six rows share code 1 and number 2, so any
// mix of them is one invoice.
const UplogRow kSeq03{"1", "2", "00", "2012-05-01 00:00:00", "03"};
const UplogRow kSeq02Later{"1", "2", "03", "2012-06-01 00:00:00", "02"};
const UplogRow kSeq03Later{"1", "2", "03", "2012-06-01 00:00:00", "03"};
// An empty sequence ranks below any sequence, even when its time is the latest.
const UplogRow kNoSeq{"1", "2", "04", "2013-01-01 00:00:00", ""};
// Compared as text, "3" would beat "10", so this row and kSeq10 show that sequences are compared
// as numbers.
const UplogRow kSeq3Unpadded{"1", "2", "01", "", "3"};
const UplogRow kSeq10{"1", "2", "02", "", "10"};

// Each case name says which rule decides. In {kSeq03Later, kSeq03} the sequences tie at 03, and
// the June time beats the May time.
INSTANTIATE_TEST_SUITE_P(
    Cases, MergeRule,
    ::testing::Values(MergeCase{"a higher sequence read first", {kSeq03, kSeq02Later}, kSeq03},
                      MergeCase{"a higher sequence read last", {kSeq02Later, kSeq03}, kSeq03},
                      MergeCase{
                          "equal sequences, the later time", {kSeq03Later, kSeq03}, kSeq03Later},
                      MergeCase{"no sequence loses to any", {kNoSeq, kSeq02Later}, kSeq02Later},
                      MergeCase{"numbers, not texts: 10 beats 3", {kSeq10, kSeq3Unpadded}, kSeq10},
                      MergeCase{"all alike: the last read", {kSeq03, kSeq03, kSeq03}, kSeq03}));

// The first row lacks a number and the second lacks a code, so both are passed over. Invoice 5/6
// appears first among the rest, so it leads the output even though 1/2 comes between its two rows.
// Its later row wins with sequence 02 over 01.
TEST(MergeRows, PassesOverRowsWithoutCodeOrNumberAndKeepsFirstAppearanceOrder) {
  AccessImportReport report;
  std::vector<UplogRow> merged = MergeRows({{"1", "", "00", "", "01"},
                                            {"", "2", "00", "", "01"},
                                            {"5", "6", "00", "", "01"},
                                            {"1", "2", "00", "", "01"},
                                            {"5", "6", "03", "", "02"}},
                                           &report);
  ASSERT_EQ(merged.size(), 2u);
  EXPECT_EQ(merged[0].fpdm, "5");
  EXPECT_EQ(merged[0].upSeq, "02");
  EXPECT_EQ(merged[1].fpdm, "1");
  // Counts: 5 read, 2 passed over and 1 merged leave 2 invoices.
  EXPECT_EQ(report.rowsRead, 5u);
  EXPECT_EQ(report.passedOver, 2u);
  EXPECT_EQ(report.merged, 1u);
  EXPECT_EQ(report.invoices, 2u);
}

// Files that cannot be taken over, built from a fixture.
struct BadFileCase {
  const char* what;
  // make builds the bytes for each case. looksLikeAccess is what IsAccessDatabaseFile should
  // answer, and error is what both import calls must report.
  std::string (*make)();
  bool looksLikeAccess;
  AccessImportError error;
};

// 64 KiB of noise from a fixed seed, so every run writes the same bytes; each byte takes bits from
// above the low 16 bits of the state.
std::string RandomBytes() {
  std::string bytes(65536, '\0');
  unsigned state = 12345;
  for (char& c : bytes) c = static_cast<char>((state = state * 1103515245 + 12345) >> 16);
  return bytes;
}

// A real SQLite upload log with no rows, so that a SQLite file under the Access name is shown not
// to count as Access.
std::string SqliteLogNamedAsAccess() {
  TempDir dir;
  CreateUploadLog(dir.File("log"), nullptr);
  return dir.Read("log");
}

// The first 8192 bytes of a Jet 4 file still pass IsAccessDatabaseFile, but the table behind them
// cannot be read.
std::string Truncated() { return Fixture("uplog_jet4.mdb").substr(0, 8192); }

// The catalog names the table in UTF-16 in Jet 4, in bytes in Jet 3.
std::string Renamed(std::string bytes, const std::string& from, const std::string& to) {
  // Replaces every occurrence, searching from the start after each replacement, so to must not
  // contain from or the loop would not end.
  for (size_t at; (at = bytes.find(from)) != std::string::npos;) bytes.replace(at, from.size(), to);
  return bytes;
}
std::string TableRenamedJet4() {
  // The explicit length 10 keeps the embedded zero bytes of the UTF-16 name, which a plain literal
  // would cut at its first zero.
  return Renamed(Fixture("uplog_jet4.mdb"), std::string("U\0p\0l\0o\0g\0", 10),
                 std::string("X\0p\0l\0o\0g\0", 10));
}
std::string TableRenamedJet3() { return Renamed(Fixture("uplog_jet3.mdb"), "Uplog", "Xplog"); }

class BadFile : public ::testing::TestWithParam<BadFileCase> {};

// The same bytes are written twice: as Uplog.mdb for the take-over and as old.mdb for
// ImportAccessLog, so both entry points meet identical input.
TEST_P(BadFile, IsRefusedWithTheOriginalUntouchedAndNothingLeftBehind) {
  TempDir dir;
  const std::string bytes = GetParam().make();
  ASSERT_FALSE(bytes.empty());
  ASSERT_TRUE(dir.Write("Uplog.mdb", bytes));
  ASSERT_TRUE(dir.Write("old.mdb", bytes));
  // Whether the take-over even starts depends on this check.
  EXPECT_EQ(IsAccessDatabaseFile(dir.File("Uplog.mdb")), GetParam().looksLikeAccess);

  AccessImportResult takeOver = TakeOverAccessLog(dir.Dir());
  // A file that is no Access database is left to the log, which finds it unusable.
  EXPECT_EQ(takeOver.happened, GetParam().looksLikeAccess);
  if (takeOver.happened) {
    EXPECT_EQ(takeOver.error, GetParam().error);
  }

  // The last argument false asks for a real import, which must still refuse and write nothing.
  AccessImportResult import = ImportAccessLog(dir.File("old.mdb"), dir.Dir(), false);
  EXPECT_EQ(import.error, GetParam().error);
  EXPECT_EQ(dir.Read("Uplog.mdb"), bytes);
  EXPECT_EQ(dir.Read("old.mdb"), bytes);
  const std::string listing = dir.Listing();
  // The listing may or may not include the lock file, but any other leftover, such as an .import
  // file or a journal, fails the check.
  EXPECT_TRUE(listing == "Uplog.mdb;Uplog.mdb.lock;old.mdb;" || listing == "Uplog.mdb;old.mdb;")
      << listing;
}

// Non-Access bytes give kNotAccess; files that pass the Access check but whose Uplog table cannot
// be read give kCannotQuery. The lambda names each instance after its what field.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadFile,
    ::testing::Values(
        BadFileCase{"RandomBytes", RandomBytes, false, AccessImportError::kNotAccess},
        BadFileCase{"SqliteLog", SqliteLogNamedAsAccess, false, AccessImportError::kNotAccess},
        BadFileCase{"Truncated", Truncated, true, AccessImportError::kCannotQuery},
        BadFileCase{"TableRenamedJet4", TableRenamedJet4, true, AccessImportError::kCannotQuery},
        BadFileCase{"TableRenamedJet3", TableRenamedJet3, true, AccessImportError::kCannotQuery}),
    [](const auto& param) { return std::string(param.param.what); });

TEST(TakeOver, AWriteThatFailsLeavesTheAccessLogInPlace) {
  TempDir dir;
  const std::string original = Fixture("uplog_jet4.mdb");
  ASSERT_TRUE(dir.Write("Uplog.mdb", original));
  // The new log's place is taken by something that cannot be removed.
  std::filesystem::create_directories(FileSystemPath(dir.File("Uplog.mdb.import/inside")));
  // The new log cannot be written at Uplog.mdb.import, because a non-empty directory holds that
  // place.
  AccessImportResult result = TakeOverAccessLog(dir.Dir());
  // With the write failed, the original stays as Uplog.mdb and no kept copy appears.
  EXPECT_EQ(result.error, AccessImportError::kCannotWrite);
  EXPECT_EQ(dir.Read("Uplog.mdb"), original);
  EXPECT_FALSE(dir.Has("Uplog.access.mdb"));
}

#ifndef _WIN32
TEST(TakeOver, AReadOnlyFolderLeavesTheAccessLogInPlace) {
  // The superuser ignores the folder mode, so the failure this test needs could not occur.
  if (geteuid() == 0) GTEST_SKIP() << "the superuser writes into a read-only folder";
  TempDir dir;
  const std::string original = Fixture("uplog_jet4.mdb");
  ASSERT_TRUE(dir.Write("Uplog.mdb", original));
  // The lock file exists beforehand, so the listing check shows that nothing new was created.
  ASSERT_TRUE(dir.Write("Uplog.mdb.lock", ""));
  // 0555 removes write permission on the folder. It is restored before any check, so TempDir can
  // still delete the folder when an expectation fails.
  chmod(dir.Path().c_str(), 0555);
  AccessImportResult result = TakeOverAccessLog(dir.Dir());
  chmod(dir.Path().c_str(), 0755);
  EXPECT_EQ(result.error, AccessImportError::kCannotWrite);
  EXPECT_EQ(dir.Read("Uplog.mdb"), original);
  EXPECT_EQ(dir.Listing(), "Uplog.mdb;Uplog.mdb.lock;");
}
#endif

// What a take-over killed at each of its steps leaves, and the next start finishing the job.
TEST(TakeOver, TheNextStartFinishesATakeOverCutShort) {
  const std::string original = Fixture("uplog_jet4.mdb");
  struct Leftover {
    const char* name;
    std::string bytes;
  };
  // Two states a killed take-over can leave: a half-written .import database with its journal, and
  // a half-written .import with the original already kept as Uplog.access.mdb while Uplog.mdb
  // still holds it too.
  const std::vector<std::vector<Leftover>> cutShort = {
      {{"Uplog.mdb.import", "half a database"}, {"Uplog.mdb.import-journal", "journal"}},
      {{"Uplog.mdb.import", "half a database"}, {"Uplog.access.mdb", original}},
  };
  for (const auto& leftovers : cutShort) {
    TempDir dir;
    ASSERT_TRUE(dir.Write("Uplog.mdb", original));
    for (const Leftover& leftover : leftovers)
      ASSERT_TRUE(dir.Write(leftover.name, leftover.bytes));
    // Both states must end in the same three files with all rows, so the stale .import and journal
    // are discarded rather than reused.
    AccessImportResult result = TakeOverAccessLog(dir.Dir());
    ASSERT_TRUE(result.Succeeded()) << result.errorText;
    EXPECT_THAT(LogFileRows(dir.File("Uplog.mdb")), ElementsAreArray(kSixRowsTakenOver));
    EXPECT_EQ(dir.Read("Uplog.access.mdb"), original);
    EXPECT_EQ(dir.Listing(), "Uplog.access.mdb;Uplog.mdb;Uplog.mdb.lock;");
  }
}

TEST(TakeOver, NeverKeepsTheOriginalOverAnotherFile) {
  TempDir dir;
  const std::string original = Fixture("uplog_jet3.mdb");
  ASSERT_TRUE(dir.Write("Uplog.mdb", original));
  ASSERT_TRUE(dir.Write("Uplog.access.mdb", "a technician's own copy"));
  AccessImportResult result = TakeOverAccessLog(dir.Dir());
  ASSERT_TRUE(result.Succeeded()) << result.errorText;
  EXPECT_EQ(result.report.keptAs, dir.File("Uplog.access-2.mdb"));
  EXPECT_EQ(dir.Read("Uplog.access.mdb"), "a technician's own copy");
  EXPECT_EQ(dir.Read("Uplog.access-2.mdb"), original);
}

// ImportAccessLog(file, folder, dryRun) merges into a log that already holds exports. Per the
// expected rows, 00123456 keeps the logged sequence 05 over the Access 03. For 00123457, the
// Access time and sequence 02 replace the logged 01.
TEST(ImportAccessLog, MergesIntoALogThatHoldsExportsAndNeverLowersASequence) {
  TempDir dir;
  const std::string accessFile = TestDataFile("access-uplog/uplog_jet4.mdb");
  ASSERT_TRUE(CreateUploadLog(dir.File("Uplog.mdb"), nullptr));
  // A fixed clock makes the times of the two prior exports known: 2024-03-15 10:00:00.
  UploadLog log(dir.Dir(), [] { return LocalTime{2024, 3, 15, 10, 0, 0}; });
  ASSERT_TRUE(log.RecordExport("3300121140", "00123456", "00", "05"));  // beyond the Access log
  ASSERT_TRUE(log.RecordExport("3300121140", "00123457", "01", "01"));  // behind it
  const std::string before = dir.Read("Uplog.mdb");

  // The dry run must produce the same report as the real run, while leaving the file unchanged
  // byte for byte.
  AccessImportResult dryRun = ImportAccessLog(accessFile, dir.Dir(), true);
  ASSERT_TRUE(dryRun.Succeeded()) << dryRun.errorText;
  EXPECT_EQ(dir.Read("Uplog.mdb"), before);

  AccessImportResult result = ImportAccessLog(accessFile, dir.Dir(), false);
  ASSERT_TRUE(result.Succeeded()) << result.errorText;
  // Both invoices recorded beforehand also appear in the Access file, giving 2.
  EXPECT_EQ(result.report.alreadyLogged, 2u);
  EXPECT_EQ(dryRun.report.alreadyLogged, result.report.alreadyLogged);
  EXPECT_EQ(dryRun.report.invoices, result.report.invoices);
  EXPECT_THAT(LogFileRows(dir.File("Uplog.mdb")),
              ElementsAreArray(std::vector<Row>{
                  {"3300121140", "00123456", "00", "2024-03-15 10:00:00", "05"},
                  {"3300121140", "00123457", "01", "2012-05-03 09:05:12", "02"},
                  {"3300121140", "00123458", "02", "", ""},
                  {"4400112620", "00000001", "03", "2012-05-04 14:30:00", ""},
                  {"4400112620", "00000002", "04", "", "01"},
              }));
}

}  // namespace
}  // namespace kelvane
