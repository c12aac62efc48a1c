#pragma once

// The export file: one invoice as a taxML document in GBK, named after the seller, the tax
// office, the export date, the invoice and its export sequence, written whole into the
// output directory and then recorded in the upload log.

#include <string>
#include <string_view>

#include "platform/local_time.h"

namespace kelvane {

class FileSystem;
class UploadLog;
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

// `field` as text that a GBK XML document can hold whatever the device handed over: a
// control byte (0x01-0x1F but tab, line feed and carriage return) becomes a space, and a byte
// that does not begin a GBK character that the code page knows (a lone lead byte, a lead byte
// whose pair is invalid, 0x80, 0xFF) is dropped, the byte after it judged on its own. Valid
// text comes back unchanged.
std::string WellFormedText(std::string_view field);

// taxML_JDCXSFP_{nsrsbh}_{zgswjg_dm}_{YYYYMMDD}_{fpdm}_{fphm}_{newSequence}.xml, the fields
// taken unchanged.
std::string ExportFileName(const InvoiceRecord& record, const LocalTime& exportDate,
                           const std::string& newSequence);

// The whole export document for `record`: declaration, comment, taxML with its attributes,
// the record element and its 44 field elements, each line ended by CR LF. Every value goes
// in as WellFormedText, so the document is well-formed whatever the fields hold.
std::string BuildExportDocument(const InvoiceRecord& record);

// How far one export got.
enum class ExportResult {
  kExported,        // the file written and its export recorded
  kFileNotWritten,  // no file, and nothing recorded
  kNotRecorded,     // the file written, but the upload log holds no row for it
};

// Writes export files into one directory and records each in the upload log. Holds no state
// that changes, so either thread may use it (one at a time per invoice is the caller's rule).
class InvoiceExporter {
 public:
  // The log and file system must outlive the exporter. `dir` has no trailing "/".
  InvoiceExporter(const UploadLog& uploadLog, FileSystem& files, std::string dir,
                  Clock now = LocalNow);

  // Exports `record` with the sequence that follows `previousSequence`. The file appears
  // complete under its final name or not at all, replacing a file of the same name, and only
  // then is the export recorded. kFileNotWritten when the file could not be written, or when
  // a field of the file name would take it out of the output directory or holds a byte that
  // WellFormedText would change; nothing is recorded then.
  // kNotRecorded when the file was written but its log row was not. `errorText` (when given)
  // receives the reason of either.
  ExportResult ExportInvoice(const InvoiceRecord& record, const std::string& previousSequence,
                             std::string* errorText = nullptr) const;

  const std::string& OutputDir() const { return outputDir; }

 private:
  const UploadLog& log;
  FileSystem& fileSystem;
  std::string outputDir;
  Clock clock;
};

}  // namespace kelvane
