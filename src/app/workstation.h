#pragma once

// The Qt-free core of the program: the state that the main window owns for the whole run
// (program directory, tax-disk binding, password dialog state, invoice list, upload log,
// settings, the automatic worker and its events) and the operations on it. The desktop
// program and the terminal front end each own one and reach the user only through the ports.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/ports.h"
#include "app/settings.h"
#include "platform/local_time.h"
#include "platform/manual_reset_event.h"
#include "taxdisk/invoice_record.h"
#include "taxdisk/password_check.h"
#include "taxdisk/tax_disk_library.h"
#include "uplog/upload_log.h"

namespace kelvane {

class Workstation {
 public:
  // Where "today" comes from.
  using Clock = std::function<LocalTime()>;

  // `programDir` ends with "/"; set.ini, libskp.so and Uplog.mdb lie in it. The ports must
  // outlive the object.
  Workstation(std::string programDir, InvoiceListView& listView, MessagePort& messages,
              PasswordPrompt& passwordPrompt, UiThreadPort& uiThread, Clock clock = LocalNow);
  ~Workstation();
  Workstation(const Workstation&) = delete;
  Workstation& operator=(const Workstation&) = delete;

  // Binds the tax-disk library in programDir. On failure shows "初始化程序失败" or
  // "加载程序库失败" (caption "提示") and returns false; the program then selects no mode
  // and starts no worker.
  bool BindLibrary();

  // Queries the disk and replaces the invoice list with the result. By number: the code and
  // the two numbers, null dates. By date: null number arguments, dates YYYYMMDD. Automatic
  // (worker thread): null number arguments and today as dateTo; it keeps only the invoices
  // issued or voided today, leaves the list view alone, asks for a password through the
  // user-interface thread and shows no message but the locked-disk one. Manual (user-
  // interface thread): fills the list view, one row per invoice with its export state, and
  // reports every failure. A query that fails leaves the list and the rows as they were.
  void InvoiceQuery(const char* invoiceCode, const char* numberFrom, const char* numberTo,
                    const char* dateFrom, const char* dateTo, bool automatic);

  // The password dialog's OK: CheckPassword with this object's library and settings.
  PasswordCheckResult CheckPassword(PasswordDialogState& state);

  // The password dialog's state, kept for the whole run; the user-interface thread's only.
  PasswordDialogState& PasswordState() { return passwordState; }

  // The invoices of the last query that got a result. After a manual query entry i is list
  // row i. While automatic mode is on it belongs to the worker.
  const InvoiceList& Invoices() const { return invoiceList; }

  const std::string& ProgramDir() const { return programDir; }
  Settings& ProgramSettings() { return settings; }
  UploadLog& Log() { return uploadLog; }
  bool AutoMode() const { return autoMode; }

  // These arrive with the export work (not defined yet):

  // The export button: exports every listed invoice not yet exported in its state, or
  // every one with allowRepeat, updating the rows; a message closes the batch.
  void ExportListed(bool allowRepeat);
  // The "自动导出" radio button: automatic mode on, the worker started unless it runs,
  // "upmode" = "1" stored.
  void SwitchToAutomatic();
  // The "手动导出" radio button: automatic mode off, the list view emptied, the worker
  // stopped and waited for while the user-interface thread keeps handling events, "upmode"
  // = "0" stored.
  void SwitchToManual();
  // The tray's "退出": ends the worker after its pass, waiting as SwitchToManual does, then
  // releases and unloads the library. The window's own end is the front end's.
  void ExitProgram();
  // One pass of the automatic worker: today's query, then each invoice that the upload log
  // does not hold in its state is exported.
  void AutoExportPass();

 private:
  struct Credentials;
  struct PasswordRequest;

  // The worker thread's routine (arrives with the export work).
  void AutoExportWorker();

  // Steps of InvoiceQuery.
  bool Authenticate(const std::string& diskNumber, bool automatic, Credentials* credentials);
  bool AskPasswordOnUiThread(const std::string& diskNumber, Credentials* credentials);
  void AddListRow(int row, const InvoiceRecord& record);

  std::string programDir;
  InvoiceListView& listView;
  MessagePort& messages;
  PasswordPrompt& passwordPrompt;
  UiThreadPort& uiThread;
  Clock clock;

  Settings settings;
  UploadLog uploadLog;
  TaxDiskLibrary library;
  PasswordDialogState passwordState;
  InvoiceList invoiceList;

  ManualResetEvent stopWorker;
  ManualResetEvent passwordDone;
  std::atomic<bool> autoMode{false};
  std::atomic<bool> workerRunning{true};
  std::thread workerThread;

  // Password requests posted to the user-interface thread hold a weak reference to this, so
  // that one still queued when the object is gone does nothing.
  std::shared_ptr<Workstation*> self;
};

}  // namespace kelvane
