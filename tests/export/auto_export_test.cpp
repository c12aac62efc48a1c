#include "export/auto_export.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "export/export_document.h"
#include "export_test_support.h"
#include "log_sql.h"
#include "uplog/create_upload_log.h"

namespace kelvane {
namespace {

using ::testing::HasSubstr;

class AutoExport : public testing::Test, protected MemoryExport {
 protected:
  // One pass over `invoices` in automatic mode; returns the files it wrote.
  std::string Pass(const UploadLog& uploadLog) {
    files.ClearWrites();
    ExportPendingInvoices(
        invoices, [] { return true; }, uploadLog, exporter);
    return Written(files);
  }

  InvoiceList invoices{Invoice("11", "1"), Invoice("22", "2")};
};

TEST_F(AutoExport, InvoicesLoggedInTheirStateArePassedOverPassAfterPass) {
  EXPECT_EQ(Pass(log.Log()), "11_1_01;22_2_01;");
  EXPECT_EQ(Pass(log.Log()), "");
  EXPECT_EQ(Pass(log.Log()), "");
}

TEST_F(AutoExport, AnInvoiceVoidedSinceItsExportGoesOutAgainWithTheNextSequence) {
  log.Log().RecordExport("11", "1", "00", "01");
  invoices[0].fpstate = "03";
  invoices[0].zfrq = "2024-03-06";
  // B is not logged: the sequence handed back for A must not carry over to it.
  EXPECT_EQ(Pass(log.Log()), "11_1_02;22_2_01;");
  EXPECT_NE(files.Files().begin()->second.find("<fpbz>1</fpbz>\r\n<zfrq>2024-03-06</zfrq>"),
            std::string::npos);
  EXPECT_EQ(log.Row("11", "1"), "03 02");
  EXPECT_EQ(Pass(log.Log()), "");
}

// An invoice that may have gone out already must not go out again: once the log fails, the
// pass leaves the rest undone, and asks the log nothing more.
TEST_F(AutoExport, AFailingLogLeavesTheRestOfThePassUndone) {
  struct Case {
    const char* what;
    bool missing;     // no log at all
    const char* sql;  // else this on an empty log
    std::string written;
    int unrecorded;
    int left;
    std::string reason;
  };
  const Case cases[] = {
      {"missing", true, nullptr, "", 0, 2, "unable to open database file"},
      // One group: both files are written before the log refuses their rows.
      {"refusing writes", false, kLogRefusesWrites, "11_1_01;22_2_01;", 2, 0,
       "the log refuses writes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir programDir;
    UploadLog broken(programDir.Dir());
    if (!c.missing) {
      ASSERT_TRUE(CreateUploadLog(broken.DatabasePath(), nullptr));
      ASSERT_TRUE(RunOnLog(broken.DatabasePath(), c.sql));
    }
    InvoiceExporter brokenExporter(files, "/out", TestTime);
    files.ClearWrites();
    ExportTally tally = ExportPendingInvoices(
        InvoiceList{Invoice("11", "1"), Invoice("22", "2")}, [] { return true; }, broken,
        brokenExporter);
    EXPECT_EQ(Written(files), c.written);
    EXPECT_EQ(tally.exported, 0);
    EXPECT_EQ(tally.unrecorded, c.unrecorded);
    EXPECT_EQ(tally.left, c.left);
    EXPECT_THAT(tally.logError, HasSubstr(broken.DatabasePath()));
    EXPECT_THAT(tally.logError, HasSubstr(c.reason));
    EXPECT_TRUE(tally.LogUnusable());
  }
}

TEST_F(AutoExport, LeavingAutomaticModeStopsThePassAtTheNextInvoice) {
  invoices.push_back(Invoice("33", "3"));
  int asked = 0;
  ExportPendingInvoices(
      invoices, [&] { return asked++ == 0; }, log.Log(), exporter);
  EXPECT_EQ(Written(files), "11_1_01;");
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(log.Row("22", "2"), "none");
}

TEST_F(AutoExport, AnInvoiceThatCouldNotBeWrittenIsTriedAgainNextPass) {
  files.FailWrites("_11_");
  EXPECT_EQ(Pass(log.Log()), "22_2_01;");
  files.StopFailing();
  EXPECT_EQ(Pass(log.Log()), "11_1_01;");
}

}  // namespace
}  // namespace kelvane
