#pragma once

// The upload-log viewer "上传日志": the log's rows as ListLog gives them, filtered by invoice
// code and/or number. The log is read when the dialog is made and at each "查询" (also the
// Enter key); Escape and the close box close it. It never writes to the log.

#include <QDialog>
#include <string>

#include "uplog/upload_log.h"

class QLineEdit;
class QTableWidget;

namespace kelvane {

class LogDialog : public QDialog {
 public:
  // Reads "Uplog.mdb" in `programDir`, which ends with "/".
  explicit LogDialog(const std::string& programDir, QWidget* parent = nullptr);

  // "查询": the dialog stays open.
  void accept() override;

  QTableWidget* List() const { return list; }

 private:
  void Fill();

  UploadLog log;
  QLineEdit* codeEdit;
  QLineEdit* numberEdit;
  QTableWidget* list;
};

}  // namespace kelvane
