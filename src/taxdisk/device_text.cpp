#include "taxdisk/device_text.h"

#include <set>
#include <utility>

namespace kelvane {
namespace {

constexpr std::string_view kDiskListMark = "1~";
constexpr size_t kDiskNumberLength = 12;
constexpr std::string_view kMotorVehicleKind = "5";

// Takes the item at the front of `rest` and moves past its closing delimiter. The
// delimiters are found byte by byte rather than character by character: a device field cut
// in the middle of a double-byte character must not swallow the delimiter after it.
bool NextItem(std::string_view& rest, std::string_view* item) {
  size_t end = rest.find(kItemEnd);
  if (end == std::string_view::npos) return false;
  *item = rest.substr(0, end);
  rest.remove_prefix(end + kItemEnd.size());
  return true;
}

// The item's subfields when it has exactly `count` of them.
template <size_t count>
std::optional<std::array<std::string_view, count>> SplitSubfields(std::string_view item) {
  std::array<std::string_view, count> subfields;
  for (size_t i = 0; i + 1 < count; ++i) {
    size_t end = item.find(kSubfieldSeparator);
    if (end == std::string_view::npos) return std::nullopt;
    subfields[i] = item.substr(0, end);
    item.remove_prefix(end + kSubfieldSeparator.size());
  }
  if (item.find(kSubfieldSeparator) != std::string_view::npos) return std::nullopt;
  subfields[count - 1] = item;
  return subfields;
}

}  // namespace

DiskListResult ReadDiskNumber(std::string_view diskList, std::string* diskNumber) {
  size_t mark = diskList.find(kDiskListMark);
  if (mark == std::string_view::npos) return DiskListResult::kNoDisk;
  size_t numberStart = mark + kDiskListMark.size();
  if (numberStart + kDiskNumberLength >= diskList.size()) return DiskListResult::kIllegal;
  *diskNumber = std::string(diskList.substr(numberStart, kDiskNumberLength));
  return DiskListResult::kFound;
}

std::optional<std::string> MotorVehicleStartDate(std::string_view kinds) {
  std::string_view item;
  while (NextItem(kinds, &item)) {
    auto subfields = SplitSubfields<4>(item);
    if (subfields && (*subfields)[0] == kMotorVehicleKind) return std::string((*subfields)[1]);
  }
  return std::nullopt;
}

size_t InvoiceTextReader::InvoicesLeft() const {
  size_t count = 0;
  for (size_t at = rest.find(kItemEnd); at != std::string_view::npos;
       at = rest.find(kItemEnd, at + kItemEnd.size())) {
    ++count;
  }
  return count / kDiskItemsPerInvoice;
}

bool InvoiceTextReader::Next(InvoiceRecord* record) {
  for (std::string_view& item : items) {
    if (!NextItem(rest, &item)) {
      // What is left holds no full invoice; later calls end at once.
      rest = {};
      return false;
    }
  }
  return DecodeDiskFields(items, record);
}

InvoiceList ListedInvoices(std::string_view answer, const std::string& day) {
  return ListedInvoices(answer, day, day);
}

InvoiceList ListedInvoices(std::string_view answer, const std::string& firstDay,
                           const std::string& lastDay) {
  // Dates as records hold them (YYYY-MM-DD) compare as texts.
  auto within = [&](const std::string& day) { return day >= firstDay && day <= lastDay; };
  InvoiceTextReader reader(answer);
  InvoiceList list;
  list.reserve(reader.InvoicesLeft());
  std::set<std::pair<std::string, std::string>> listed;
  InvoiceRecord record;
  while (reader.Next(&record)) {
    const bool voided = record.fpstate == "03" || record.fpstate == "04";
    if (!firstDay.empty() && !within(record.kprq) && !(voided && within(record.zfrq))) continue;
    // Blank voided forms never become invoices.
    if (record.fpstate == "02") continue;
    if (!listed.emplace(record.fpdm, record.fphm).second) continue;
    list.push_back(std::move(record));
  }
  return list;
}

}  // namespace kelvane
