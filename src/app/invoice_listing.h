#pragma once

// The invoices of the clerk's last query with each one's export state: the one record of what
// the invoice list shows and of what the export button exports. Its view only ever shows it.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ports.h"
#include "taxdisk/invoice_record.h"

namespace kelvane {

class UploadLog;

// The list columns that carry a row's export state.
inline constexpr int kExportedColumn = 4;        // "已导出", "未导出" or "未知"
inline constexpr int kExportTimeColumn = 5;      // time of the last export
inline constexpr int kExportSequenceColumn = 6;  // sequence of the last export

// What the "是否导出" column says of an invoice, GBK.
std::string ExportedText();      // "已导出": the upload log holds it in its state
std::string NotExportedText();   // "未导出"
std::string UnknownStateText();  // "未知": the upload log could not be read

// An invoice's export state as the upload log held it when the list was made or last marked.
struct ListedState {
  enum class Mark { kNotExported, kExported, kUnknown };
  Mark mark = Mark::kNotExported;
  std::string time;      // of the last export; shown only when exported
  std::string sequence;  // of the last export; shown only when exported
};

// The states of `invoices` in the upload log, read on one connection. A record that cannot be
// an invoice (InvoiceDefect) is not asked about and is not exported. Once the log fails it is not
// asked again (each call could wait seconds for a lock): that invoice and those after it are
// unknown, and `logError` receives the reason.
std::vector<ListedState> ReadListedStates(const UploadLog& log, const InvoiceList& invoices,
                                          std::optional<std::string>* logError);

// The invoices of a query and their states, shown through a view that always shows exactly
// them: entry i is row i. The user-interface thread's only.
class InvoiceListing {
 public:
  // `view` must outlive the listing; it is told of every change.
  explicit InvoiceListing(InvoiceListView& view);

  // The invoices of a new query, each with its state (as many states as invoices).
  void Replace(std::shared_ptr<const InvoiceList> invoices, std::vector<ListedState> states);
  // No invoices.
  void Clear();
  // Entry `index` was exported at `time` with `sequence`.
  void MarkExported(size_t index, std::string time, std::string sequence);

  size_t Size() const { return states.size(); }
  const InvoiceList& Invoices() const { return *invoices; }
  const ListedState& State(size_t index) const { return states[index]; }
  // Row `index` as the view shows it: its number from 1, the kind's word (a state the program
  // has no word for shows its code), code, number, the state's word, then the time and the
  // sequence of an invoice exported.
  InvoiceListView::Row Row(size_t index) const;

 private:
  InvoiceListView& view;
  std::shared_ptr<const InvoiceList> invoices;
  std::vector<ListedState> states;
};

}  // namespace kelvane
