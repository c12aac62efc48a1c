#pragma once

// The export file: one invoice as a taxML document in GBK, named after the seller, the tax
// office, the export date, the invoice and its export sequence, written whole into the
// output directory and then recorded in the upload log, in groups that share the flush of the
// directory and the log's commit.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "export/group_gate.h"
#include "platform/local_time.h"

namespace kelvane {

class FileSystem;
class LogSession;
struct InvoiceRecord;

// The sequence of the next export: the integer at the start of `previous` (leading blanks
// skipped, an optional sign, digits up to the first other byte; none gives 0) plus one, with
// at least two digits ("01", "10", "100"). Values beyond 10^18 are held at that bound.
std::string NewSequence(const std::string& previous);

// The export's "fpbz" for a state code: "0" for "00", "1" for "02" to "04", "2" otherwise.
const char* ExportFlag(const std::string& fpstate);

// The name of the export's field element at `pos` (0 to 43): the record field's name, except
// "fpbz" in the place of the state code.
const char* ExportElementName(int pos);

// `field` as text that a GBK XML document can hold whatever the device handed over: every
// well-formed double-byte character (a lead byte 0x81-0xFE and a trail byte) is kept byte for
// byte, the user-defined areas and the pairs that the code page does not map included; a
// control byte (0x01-0x1F but tab, line feed and carriage return) becomes a space; any other
// byte is no GBK character (a lead byte without its trail byte, 0x80, 0xFF) and is dropped
// alone, so that what follows it stays as it was. Valid text comes back unchanged.
std::string WellFormedText(std::string_view field);

// taxML_JDCXSFP_{nsrsbh}_{zgswjg_dm}_{YYYYMMDD}_{fpdm}_{fphm}_{newSequence}.xml, the fields
// taken unchanged.
std::string ExportFileName(const InvoiceRecord& record, const LocalTime& exportDate,
                           const std::string& newSequence);

// The whole export document for `record`: declaration, comment, taxML with its attributes,
// the record element and its 44 field elements, each line ended by CR LF. Every value goes
// in as WellFormedText, so the document is well-formed whatever the fields hold. `altered`,
// when given, receives the places of the elements whose value WellFormedText changed.
std::string BuildExportDocument(const InvoiceRecord& record, std::vector<int>* altered = nullptr);

// How far one export got.
enum class ExportResult {
  kExported,        // the file written and its export recorded
  kFileNotWritten,  // no file, or none made durable, and nothing recorded
  kNotRecorded,     // the file written, but the upload log holds no row for it
  kNotTried,        // left alone, as the batch was told to stop before it
  kLogUnusable,     // nothing written, as the upload log could not note the export first
};

// One invoice to export, and the sequence that its last export had.
struct ExportItem {
  const InvoiceRecord* record = nullptr;
  std::string previousSequence;
};

// What became of one invoice of a group.
struct ItemResult {
  ExportResult result = ExportResult::kFileNotWritten;
  std::string error;        // why not kExported
  std::string newSequence;  // the sequence in the file's name and the log's row
  // The places of the file's field elements whose value WellFormedText changed; only for a
  // file that was written.
  std::vector<int> alteredElements;
};

// What became of a group, invoice by invoice.
struct GroupResult {
  std::vector<ItemResult> items;  // in the order of the group's invoices
  // Why the directory could not be flushed, when it could not: the files written stand under
  // their final names, but a crash could take the names away, so none of them counts as
  // written.
  std::optional<std::string> directoryError;
};

// The most files that stand in the output directory without their log row at any moment:
// the upload client may take a file as soon as it has its final name, and a file whose row a
// crash lost is written again by the next export.
inline constexpr size_t kExportGroupSize = 16;

// Writes export files into one directory and records them in the upload log, a group at a
// time. Holds no state that changes but its gate, so either thread may use it (one group at a
// time per invoice is the caller's rule). Each group and each settling of pending exports
// passes the gate.
class InvoiceExporter {
 public:
  // The file system must outlive the exporter. `dir` has no trailing "/".
  InvoiceExporter(FileSystem& files, std::string dir, Clock now = LocalNow);

  // Exports `items` (at most kExportGroupSize) as one group. The group's exports are noted
  // as pending beside the log; each file is built, written under a temporary name, flushed
  // and renamed to its final name, which must be free: a file already there under that name
  // (another invoice's, or an earlier export's) is never replaced. Then the directory is
  // flushed once, and then the rows of all files written are recorded in one transaction of
  // `log`. So an invoice counts as exported only when its file and its row are both durable.
  // Results come in the order of `items`: kFileNotWritten for a record that cannot be an
  // invoice (InvoiceDefect), a name taken, a file that could not be written, or whose name a
  // field would take out of the directory or holds a byte that WellFormedText would change
  // (the reason names the invoice and the field),
  // and for every file of the group when the directory could not be flushed; kNotRecorded
  // for every file written when the rows could not be recorded; kLogUnusable for every
  // invoice when the pending exports could not be noted. `stopRequested`, when given, is
  // asked before each file but the first: once it says so, the rest are kNotTried, and the
  // files written so far are made durable and recorded as above.
  GroupResult ExportGroup(std::span<const ExportItem> items, LogSession& log,
                          const std::function<bool()>& stopRequested = nullptr) const;

  // Records the exports that an earlier group noted as pending and wrote into this directory
  // but never recorded (it was killed, or the log failed it): a noted file counts when it
  // stands under its name and holds that invoice's code, number and flag. How many were
  // recorded; nothing when the log failed, with the reason in `errorText`.
  std::optional<int> SettlePendingExports(LogSession& log, std::string* errorText) const;

  const std::string& OutputDir() const { return outputDir; }
  // The gate the program closes to end between groups.
  GroupGate& Gate() const { return gate; }

 private:
  FileSystem& fileSystem;
  std::string outputDir;
  Clock clock;
  mutable GroupGate gate;
};

}  // namespace kelvane
