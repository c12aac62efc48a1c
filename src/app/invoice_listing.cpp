/*
 * Works out and holds the export state shown beside each invoice of a query. ReadListedStates asks
 * the upload log about each invoice through a single session. InvoiceListing keeps the invoices
 * together with those states and pushes every change to its view. Replace redraws all rows,
 * MarkExported redraws one, and Row builds the cells that the view asks for.
 */
#include "app/invoice_listing.h"

#include <utility>

#include "platform/code_page.h"
#include "uplog/upload_log.h"

namespace kelvane {

std::string ExportedText() { return Gbk("已导出"); }
std::string NotExportedText() { return Gbk("未导出"); }
std::string UnknownStateText() { return Gbk("未知"); }

std::vector<ListedState> ReadListedStates(const UploadLog& log, const InvoiceList& invoices,
                                          std::optional<std::string>* logError) {
  using Mark = ListedState::Mark;
  // Every entry starts as not exported, so defective invoices and those the log does not hold keep
  // that mark.
  std::vector<ListedState> states(invoices.size());
  LogSession session(log);
  for (size_t i = 0; i < invoices.size(); ++i) {
    const InvoiceRecord& invoice = invoices[i];
    // Listed as not exported: its export fails with its reason.
    if (InvoiceDefect(invoice)) continue;
    std::string upTime;
    std::string upSeq;
    std::string error;
    const LogLookup lookup =
        session.FindEntry(invoice.fpdm, invoice.fphm, invoice.fpstate, upTime, upSeq, &error);
    // From the failing invoice to the end every entry becomes unknown; entries before it keep what
    // the log said.
    if (lookup == LogLookup::kFailed) {
      for (size_t rest = i; rest < states.size(); ++rest) states[rest].mark = Mark::kUnknown;
      *logError = std::move(error);
      break;
    }
    // Only kHeld fills in the time and sequence; kNotHeld leaves the default not-exported state.
    if (lookup == LogLookup::kHeld)
      states[i] = {Mark::kExported, std::move(upTime), std::move(upSeq)};
  }
  return states;
}

InvoiceListing::InvoiceListing(InvoiceListView& listView)
    : view(listView), invoices(std::make_shared<const InvoiceList>()) {}

void InvoiceListing::Replace(std::shared_ptr<const InvoiceList> listed,
                             std::vector<ListedState> listedStates) {
  invoices = std::move(listed);
  states = std::move(listedStates);
  // The callback captures this, so whenever the view calls it, it reads the listing's current
  // invoices and states, not a copy.
  view.ShowRows(static_cast<int>(states.size()),
                [this](int row) { return Row(static_cast<size_t>(row)); });
}

void InvoiceListing::Clear() { Replace(std::make_shared<const InvoiceList>(), {}); }

// Precondition: index is below Size(); both the states vector and the view row are addressed by it
// directly.
void InvoiceListing::MarkExported(size_t index, std::string time, std::string sequence) {
  states[index] = {ListedState::Mark::kExported, std::move(time), std::move(sequence)};
  view.ShowRow(static_cast<int>(index), Row(index));
}

InvoiceListView::Row InvoiceListing::Row(size_t index) const {
  // Built once, on first use, and shared by every row of every listing.
  static const std::string exportedText = ExportedText();
  static const std::string unknownText = UnknownStateText();
  static const std::string notExportedText = NotExportedText();
  const InvoiceRecord& record = (*invoices)[index];
  const ListedState& state = states[index];
  const std::string& word = StateWord(record.fpstate);
  InvoiceListView::Row cells;
  cells[0] = std::to_string(index + 1);
  // StateWord gives an empty word for a state code without one, and then the raw code is shown.
  cells[1] = word.empty() ? record.fpstate : word;
  cells[2] = record.fpdm;
  cells[3] = record.fphm;
  switch (state.mark) {
    case ListedState::Mark::kExported:
      // Only an exported row fills the time and sequence columns; the other marks leave them
      // empty.
      cells[kExportedColumn] = exportedText;
      cells[kExportTimeColumn] = state.time;
      cells[kExportSequenceColumn] = state.sequence;
      break;
    case ListedState::Mark::kNotExported:
      cells[kExportedColumn] = notExportedText;
      break;
    case ListedState::Mark::kUnknown:
      cells[kExportedColumn] = unknownText;
      break;
  }
  return cells;
}

}  // namespace kelvane
