#include "export/auto_export.h"

#include <gtest/gtest.h>

#include <string>

#include "export/export_document.h"
#include "export_test_support.h"

namespace kelvane {
namespace {

class AutoExport : public testing::Test, protected MemoryExport {
 protected:
  // One pass over `invoices` in automatic mode; returns the files it wrote.
  std::string Pass(const UploadLog& uploadLog) {
    files.ClearWrites();
    ExportPendingInvoices(
        invoices, [] { return true; }, uploadLog, exporter);
    return Written(files);
  }

  InvoiceList invoices{Invoice("A", "1"), Invoice("B", "2")};
};

TEST_F(AutoExport, InvoicesLoggedInTheirStateArePassedOverPassAfterPass) {
  EXPECT_EQ(Pass(log.Log()), "A_1_01;B_2_01;");
  EXPECT_EQ(Pass(log.Log()), "");
  EXPECT_EQ(Pass(log.Log()), "");
}

TEST_F(AutoExport, AnInvoiceVoidedSinceItsExportGoesOutAgainWithTheNextSequence) {
  log.Log().RecordExport("A", "1", "00", "01");
  invoices[0].fpstate = "03";
  invoices[0].zfrq = "2024-03-06";
  // B is not logged: the sequence handed back for A must not carry over to it.
  EXPECT_EQ(Pass(log.Log()), "A_1_02;B_2_01;");
  EXPECT_NE(files.Files().begin()->second.find("<fpbz>1</fpbz>\r\n<zfrq>2024-03-06</zfrq>"),
            std::string::npos);
  EXPECT_EQ(log.Row("A", "1"), "03 02");
  EXPECT_EQ(Pass(log.Log()), "");
}

TEST_F(AutoExport, WithoutALogEveryPassExportsEveryInvoiceAsTheFirst) {
  TempDir emptyProgramDir;
  UploadLog missing(emptyProgramDir.Dir());
  InvoiceExporter unlogged(missing, files, "/out", TestTime);
  for (int pass = 0; pass < 2; ++pass) {
    files.ClearWrites();
    ExportPendingInvoices(
        invoices, [] { return true; }, missing, unlogged);
    EXPECT_EQ(Written(files), "A_1_01;B_2_01;");
  }
}

TEST_F(AutoExport, LeavingAutomaticModeStopsThePassAtTheNextInvoice) {
  invoices.push_back(Invoice("C", "3"));
  int asked = 0;
  ExportPendingInvoices(
      invoices, [&] { return asked++ == 0; }, log.Log(), exporter);
  EXPECT_EQ(Written(files), "A_1_01;");
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(log.Row("B", "2"), "none");
}

TEST_F(AutoExport, AnInvoiceThatCouldNotBeWrittenIsTriedAgainNextPass) {
  files.FailWrites("_A_");
  EXPECT_EQ(Pass(log.Log()), "B_2_01;");
  files.StopFailing();
  EXPECT_EQ(Pass(log.Log()), "A_1_01;");
}

}  // namespace
}  // namespace kelvane
