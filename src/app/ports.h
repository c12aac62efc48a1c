#pragma once

// The small interfaces through which the Qt-free core talks to whoever drives it: the desktop
// program implements them with widgets, the terminal front end with the console, tests with
// recording fakes. Every text crossing them is GBK.

#include <functional>
#include <string>

namespace kelvane {

// The report-style invoice list: rows of seven cells (number, kind, code, number, exported,
// export time, export sequence). The core reads and writes the export state through it.
class InvoiceListView {
 public:
  static constexpr int kColumnCount = 7;
  virtual ~InvoiceListView() = default;
  virtual int RowCount() const = 0;
  virtual std::string CellText(int row, int column) const = 0;
  virtual void SetCellText(int row, int column, const std::string& text) = 0;
  // Inserts an empty row at index row (0 <= row <= RowCount()).
  virtual void InsertRow(int row) = 0;
  virtual void DeleteAllRows() = 0;
};

// A message box with an OK button. An empty caption means the application name.
class MessagePort {
 public:
  virtual ~MessagePort() = default;
  virtual void ShowMessage(const std::string& text, const std::string& caption) = 0;
};

// Runs a function on the user-interface thread. Post returns at once; the function runs
// later, in order with the thread's other events.
class UiThreadPort {
 public:
  virtual ~UiThreadPort() = default;
  virtual void Post(std::function<void()> task) = 0;
};

}  // namespace kelvane
