#pragma once

// Recording fakes of the core's list view and message box, shared by the tests of every
// layer that drives the core.

#include <array>
#include <deque>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "app/outcome.h"
#include "app/ports.h"

namespace kelvane {

// The rows live in memory, where tests set and read them directly.
class RecordingListView : public InvoiceListView {
 public:
  using Row = std::array<std::string, kColumnCount>;

  int RowCount() const override { return static_cast<int>(rows.size()); }
  std::string CellText(int row, int column) const override { return rows.at(row).at(column); }
  void SetCellText(int row, int column, const std::string& text) override {
    rows.at(row).at(column) = text;
  }
  void InsertRow(int row) override { rows.insert(rows.begin() + row, Row{}); }
  void DeleteAllRows() override { rows.clear(); }

  std::vector<Row> rows;
};

// A message box as shown, in GBK.
using ShownMessage = MessageBoxText;

// Failures show messages readable, in UTF-8.
void PrintTo(const ShownMessage& message, std::ostream* out);

// A message as the tests write it (UTF-8) in the program's GBK.
ShownMessage Message(const char* text, const char* caption = "");

// Keeps every message, from whichever thread, with the thread that showed it.
class RecordingMessages : public MessagePort {
 public:
  void ShowMessage(const std::string& text, const std::string& caption) override;
  void ShowWarning(const std::string& text, const std::string& caption) override;
  // Records the question and gives the next of `answers`, no when none is left.
  bool Confirm(const std::string& text, const std::string& caption) override;
  std::vector<ShownMessage> Shown();
  std::vector<std::string> Questions();
  void Answer(std::deque<bool> next);
  std::vector<std::thread::id> Threads();
  void Clear();

 private:
  std::mutex mutex;
  std::vector<ShownMessage> shown;
  std::vector<std::thread::id> threads;
  std::vector<std::string> questions;
  std::deque<bool> answers;
};

}  // namespace kelvane
