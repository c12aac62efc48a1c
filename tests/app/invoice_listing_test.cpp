/*
 * Checks that the list shown and ExportListed agree on a date query over three invoices, whatever
 * the upload log already holds, with or without repeats, and with the log removed. The rows marked
 * not exported, plus those marked exported when repeats are allowed, must be exactly the invoices
 * written. A written row then shows the export's mark, time and sequence, and every other row is
 * unchanged. WrittenSequences reads the memory file system's Names string back into invoice
 * numbers.
 */
#include "app/invoice_listing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/workstation.h"
#include "memory_file_system.h"
#include "platform/code_page.h"
#include "stand_in_disk.h"
#include "uplog/create_upload_log.h"
#include "workstation_test_support.h"

namespace kelvane {
namespace {

// The invoice numbers of export files named "number_sequence;…", with their sequences.
std::map<std::string, std::string> WrittenSequences(const std::string& names) {
  // Splits at each ';' and then each name at its last '_': "00000002_01;00000003_02;" gives
  // {00000002: 01, 00000003: 02}. Any text after the last ';' is ignored.
  std::map<std::string, std::string> written;
  size_t start = 0;
  for (size_t end = names.find(';'); end != std::string::npos; end = names.find(';', start)) {
    const std::string name = names.substr(start, end - start);
    const size_t joint = name.rfind('_');
    written[name.substr(0, joint)] = name.substr(joint + 1);
    start = end + 1;
  }
  return written;
}

// What the clerk sees is what the export button exports: the rows shown "未导出" (and with the
// repeat box those shown "已导出") are exactly the invoices written, each written row then shows
// the export, every other row keeps what it showed, and the list always shows the listing.
TEST(InvoiceListing, TheRowsShownAndTheRowsExportedAgree) {
  // The logged entries are recorded before the workstation starts; logUnreadable removes the log
  // file once the library is bound.
  struct Case {
    const char* what;
    std::vector<std::vector<std::string>> logged;  // fphm, state, sequence
    bool allowRepeat;
    bool logUnreadable;
  };
  const Case cases[] = {
      {"nothing logged", {}, false, false},
      {"some logged", {{"00000001", "00", "01"}, {"00000003", "00", "02"}}, false, false},
      {"some logged, repeats asked for",
       {{"00000001", "00", "01"}, {"00000003", "00", "02"}},
       true,
       false},
      {"logged in another state", {{"00000002", "00", "01"}}, false, false},
      {"every one logged",
       {{"00000001", "00", "01"}, {"00000002", "01", "01"}, {"00000003", "00", "01"}},
       false,
       false},
      {"the log cannot be read", {}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StandInDisk stand;
    stand.WriteDisk("autoStartDate=20240301\n");
    stand.WriteInvoices({Invoice("00000001", "00", "20240310"),
                         Invoice("00000002", "01", "20240312"),
                         Invoice("00000003", "00", "20240315")});
    const std::string logPath = stand.Program().File("Uplog.mdb");
    ASSERT_TRUE(CreateUploadLog(logPath, nullptr));
    const UploadLog log(stand.ProgramDir());
    for (const auto& entry : c.logged) {
      ASSERT_TRUE(log.RecordExport(kCode, entry[0], entry[1], entry[2]));
    }
    RecordingListView view;
    RecordingMessages messages;
    ScriptedPrompt prompt;
    QueuedUiThread uiThread;
    MemoryFileSystem files;
    Workstation workstation(stand.ProgramDir(), view, messages, prompt, uiThread, TestNow,
                            WorkstationOptions{.fileSystem = &files, .outputDir = "/out"});
    prompt.workstation = &workstation;
    ASSERT_TRUE(workstation.BindLibrary().Succeeded());
    // Removed after BindLibrary, so only the query and the export face the missing log.
    if (c.logUnreadable) std::filesystem::remove(FileSystemPath(logPath));
    workstation.InvoiceQuery(InvoiceSelection::ByDate("20240301", kToday));

    const std::vector<Row> before = view.rows;
    ASSERT_EQ(before.size(), 3u);
    std::set<std::string> asked;
    for (const Row& row : before) {
      // The expectation is taken from the rows as shown before the export. Column 3 holds the
      // invoice number, as the check against Invoices()[i].fphm below confirms.
      if (row[kExportedColumn] == NotExportedText() ||
          (c.allowRepeat && row[kExportedColumn] == ExportedText())) {
        asked.insert(row[3]);
      }
    }
    workstation.ExportListed(c.allowRepeat);

    const std::map<std::string, std::string> written = WrittenSequences(files.Names());
    std::set<std::string> writtenNumbers;
    for (const auto& [number, sequence] : written) writtenNumbers.insert(number);
    EXPECT_EQ(writtenNumbers, asked);
    const InvoiceListing& listing = workstation.Listing();
    // The listing kept by the workstation must match the view, row for row.
    ASSERT_EQ(listing.Size(), view.rows.size());
    for (size_t i = 0; i < view.rows.size(); ++i) {
      const Row& row = view.rows[i];
      EXPECT_EQ(row, listing.Row(i)) << i;
      EXPECT_EQ(row[3], listing.Invoices()[i].fphm) << i;
      if (auto it = written.find(row[3]); it != written.end()) {
        EXPECT_EQ(row[kExportedColumn], ExportedText()) << i;
        // Every write carries the fixed time that TestNow gives.
        EXPECT_EQ(row[kExportTimeColumn], "2024-03-15 10:15:00") << i;
        EXPECT_EQ(row[kExportSequenceColumn], it->second) << i;
      } else {
        // An unwritten row must be identical in every column to what it showed before.
        EXPECT_EQ(row, before[i]) << i;
      }
    }
  }
}

}  // namespace
}  // namespace kelvane
