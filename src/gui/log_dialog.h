#pragma once

// The upload-log viewer "上传日志": the log's rows as ListLog gives them, filtered by invoice
// code and/or number. The log is read when the dialog is made and at each "查询" (also the
// Enter key); Escape and the close box close it. It never writes to the log. A log that cannot
// be read is told as the main window tells it, through the message port.

#include <QDialog>
#include <optional>
#include <string>

#include "app/ports.h"

#include "uplog/upload_log.h"

class QLineEdit;
class QTableWidget;

namespace kelvane {

class LogDialog : public QDialog {
 public:
  // Reads "Uplog.mdb" in `programDir`, which ends with "/"; `messagePort` must outlive the
  // dialog.
  LogDialog(const std::string& programDir, MessagePort& messagePort, QWidget* parent = nullptr);

  // "查询": the dialog stays open.
  void accept() override;

  QTableWidget* List() const { return list; }

 private:
  void Fill();
  void ShowFailure();

  UploadLog log;
  MessagePort& messages;
  std::optional<std::string> failure;  // of the last read
  QLineEdit* codeEdit;
  QLineEdit* numberEdit;
  QTableWidget* list;
};

}  // namespace kelvane
