/*
 * Carries out the device's entry points on a disk directory, reading its files again on every
 * call. Authenticate and Query both start with OpenDisk, which loads disk.ini, checks the disk
 * number and reads the stored count of failed passwords. Authenticate raises that count on each
 * wrong password and clears it on a right one, and the disk counts as locked once the count
 * reaches the configured tries. Query uses the password and lock only as a gate: it then filters
 * invoices.tsv through an InvoiceSelection and joins the chosen values into one reply.
 */
#include "device.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "disk_config.h"
#include "disk_files.h"
#include "host.h"
#include "invoice_selection.h"
#include "invoice_table.h"
#include "lock_state.h"
#include "result_codes.h"

namespace kelvane::skpsim {
namespace {

// kItemEnd closes every item of a reply; kSubfield separates the parts inside one item of the
// kinds text.
constexpr std::string_view kItemEnd = "qorv~";
constexpr std::string_view kSubfield = "qorv^";
// The device never reports more tries left than this, however many the disk allows.
constexpr int kMostTriesReported = 4;

// Each kind becomes one item of four parts: the kind, autoStartDate, "0" and "0". Kinds {"0","2"}
// therefore give two items, each ended by kItemEnd.
std::string KindsText(const DiskConfig& config) {
  std::string text;
  for (const std::string& kind : config.kinds) {
    text.append(kind).append(kSubfield);
    text.append(config.autoStartDate).append(kSubfield);
    text.append("0").append(kSubfield).append("0").append(kItemEnd);
  }
  return text;
}

// The reply to a query: each selected invoice's values, each ended by kItemEnd. Nothing when
// the disk's table is unreadable.
std::optional<std::string> InvoicesText(const InvoiceTable& table,
                                        const InvoiceSelection& selection) {
  std::string text;
  // Room for every invoice at once: a reply of thousands that grew by doubling would hold
  // one and a half times its size and more. Untouched room costs no memory.
  text.reserve(table.TextSize() + table.LineCount() * kDiskFieldCount * kItemEnd.size());
  // ForEach reports false when the table cannot be read, and any text built so far is then
  // dropped.
  const bool read = table.ForEach([&](const DiskInvoice& invoice) {
    if (!selection.Matches(invoice)) return;
    for (const std::string& value : invoice) text.append(value).append(kItemEnd);
  });
  if (!read) return std::nullopt;
  return text;
}

// The disk that a call names, when it is the attached one; else the reply to give.
struct Opened {
  std::optional<DiskConfig> config;
  int failures = 0;
  Reply refusal;
};

// The checks run in this order: an unreadable disk.ini comes before null arguments, and the
// failure count is read only for the matching disk. The password's value is not compared here.
Opened OpenDisk(const std::string& dir, const char* diskNumber, const char* password) {
  Opened opened;
  auto config = LoadDiskConfig(dir);
  if (!config) {
    opened.refusal.code = kBadData;
  } else if (!diskNumber || !password) {
    opened.refusal.code = kBadArgument;
  } else if (config->number.empty() || config->number != diskNumber) {
    // An empty configured number means no disk is attached, so no disk number, even an empty one,
    // matches it.
    opened.refusal.code = kNoDisk;
  } else if (auto failures = ReadFailures(dir); !failures) {
    opened.refusal.code = kBadData;
  } else {
    opened.config = std::move(config);
    opened.failures = *failures;
  }
  return opened;
}

}  // namespace

std::string DiskDirectory() {
  const std::optional<std::string> fromEnvironment = EnvironmentValue("SKP_DISK_DIR");
  // An empty SKP_DISK_DIR counts as unset.
  if (fromEnvironment && !fromEnvironment->empty()) return *fromEnvironment;
  const std::optional<std::string> library = LibraryDirectory();
  // When the library's directory is unknown, the relative name resolves against the working
  // directory.
  if (!library) return "skpdisk";
  return JoinPath(*library, "skpdisk");
}

namespace {

// Whether the file "hang" names the entry point.
bool AskedToHang(const std::string& path, const char* entryPoint) {
  FileText file = ReadWholeFile(path);
  if (file.status != FileText::Status::kRead) return false;
  // Only the first line counts; a file with no line break counts as a single line.
  std::string named = file.text.substr(0, file.text.find_first_of("\r\n"));
  named.erase(0, named.find_first_not_of(" \t"));
  // When the line is all blanks, both erases leave it empty, because find_last_not_of then yields
  // npos and npos + 1 wraps to 0.
  named.erase(named.find_last_not_of(" \t") + 1);
  return named == entryPoint;
}

}  // namespace

void HangWhileAsked(const std::string& dir, const char* entryPoint) {
  const std::string path = JoinPath(dir, kHangFile);
  if (!AskedToHang(path, entryPoint)) return;
  const std::string hanging = JoinPath(dir, kHangingFile);
  // "hanging" is written before the wait starts, so a test can see which call is stuck. The hang
  // file is then checked again every 20 ms.
  WriteFileAtomically(hanging, entryPoint);
  while (AskedToHang(path, entryPoint)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  RemoveFile(hanging);
}

Reply ListDisks(const std::string& dir) {
  auto config = LoadDiskConfig(dir);
  if (!config) return {kBadData, ""};
  // A disklist value from disk.ini is handed back exactly as written, in place of the generated
  // text.
  if (config->diskList) return {0, *config->diskList};
  if (config->number.empty()) return {0, ""};
  return {0, "1~" + config->number + "~"};
}

Reply Authenticate(const std::string& dir, const char* diskNumber, const char* password) {
  Opened disk = OpenDisk(dir, diskNumber, password);
  if (!disk.config) return disk.refusal;
  const DiskConfig& config = *disk.config;
  // A locked disk answers 0 with no text, the same reply as a wrong password that used up the last
  // try. The count does not grow any further.
  if (disk.failures >= config.tries) return {0, ""};

  if (config.password == password) {
    // The count is written only when it is not zero, so a run of right passwords writes nothing.
    if (disk.failures > 0 && !WriteFailures(dir, 0)) return {kBadData, ""};
    return {-1, config.authText ? *config.authText : KindsText(config)};
  }
  int failures = disk.failures + 1;
  if (!WriteFailures(dir, failures)) return {kBadData, ""};
  // With 5 tries, the first wrong password leaves 4; with 10 tries it also reports 4 because of
  // the cap. The last try reports 0.
  return {std::min(config.tries - failures, kMostTriesReported), ""};
}

Reply Query(const std::string& dir, const char* diskNumber, const char* password,
            const char* invoiceCode, const char* numberFrom, const char* numberTo,
            const char* dateFrom, const char* dateTo) {
  Opened disk = OpenDisk(dir, diskNumber, password);
  if (!disk.config) return disk.refusal;
  const DiskConfig& config = *disk.config;
  // Unlike Authenticate, a wrong password here does not touch the failure count.
  if (disk.failures >= config.tries) return {kLocked, ""};
  if (config.password != password) return {kWrongPassword, ""};
  // A queryresult set in disk.ini is returned before the query's arguments are even checked.
  if (config.queryResult != 0) return {config.queryResult, ""};

  auto selection =
      InvoiceSelection::FromArguments(invoiceCode, numberFrom, numberTo, dateFrom, dateTo);
  if (!selection) return {kBadArgument, ""};
  auto table = InvoiceTable::Load(dir);
  if (!table) return {kBadData, ""};
  std::optional<std::string> text = InvoicesText(*table, *selection);
  if (!text) return {kBadData, ""};
  return {0, std::move(*text)};
}

}  // namespace kelvane::skpsim
