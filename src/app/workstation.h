#pragma once

// The Qt-free core of the program: the state that the main window owns for the whole run
// (program directory, tax-disk binding, password dialog state, invoice list, upload log,
// settings, the automatic worker and its events) and the operations on it. The desktop
// program and the terminal front end each own one and reach the user only through the ports.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/ports.h"
#include "app/settings.h"
#include "export/export_document.h"
#include "platform/file_system.h"
#include "platform/local_time.h"
#include "platform/manual_reset_event.h"
#include "platform/paths.h"
#include "taxdisk/invoice_record.h"
#include "taxdisk/password_check.h"
#include "taxdisk/tax_disk_library.h"
#include "uplog/upload_log.h"

namespace kelvane {

// What a Workstation writes to and how often its worker wakes, for the places that need
// other values than the program's own (tests, the terminal front end).
struct WorkstationOptions {
  // Export files go through this file system, which must outlive the Workstation.
  FileSystem* fileSystem = &RealFileSystem();
  // Export files go into this directory (no trailing "/"); empty makes every export fail.
  std::string outputDir = OutputDir();
  // The automatic worker's wait before each pass.
  std::chrono::milliseconds autoExportInterval{180000};
};

class Workstation {
 public:
  // Where "today" comes from.
  using Clock = std::function<LocalTime()>;

  // `programDir` ends with "/"; set.ini, libskp.so and Uplog.mdb lie in it. The ports must
  // outlive the object. `clock` gives today, the export date and the manual batch's time.
  Workstation(std::string programDir, InvoiceListView& listView, MessagePort& messages,
              PasswordPrompt& passwordPrompt, UiThreadPort& uiThread, Clock clock = LocalNow,
              WorkstationOptions options = {});
  // Ends a worker still running (without finishing its pass) and waits for it as
  // SwitchToManual does; call it on the user-interface thread.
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

  // The export button: exports every listed invoice not yet exported in its state, or
  // every one with allowRepeat, updating the rows; a message closes the batch.
  void ExportListed(bool allowRepeat);

  // The mode switches and the exit run on the user-interface thread. While one of them
  // waits for the worker, the mode switches called from an event handled meanwhile do
  // nothing (the stop under way wins); an exit still goes ahead.

  // The "自动导出" radio button: automatic mode on, the worker started unless one runs (a
  // worker that cannot be started is not reported; the next call tries again), "upmode" =
  // "1" stored.
  void SwitchToAutomatic();
  // The "手动导出" radio button: automatic mode off, so that a pass under way exports
  // nothing more, the list view emptied, the worker stopped and waited for while the
  // user-interface thread keeps handling events, "upmode" = "0" stored.
  void SwitchToManual();
  // The tray's "退出": ends the worker after its pass, waiting as SwitchToManual does, then
  // releases and unloads the library. The window's own end is the front end's.
  void ExitProgram();
  // One pass of the automatic worker: today's query, then each invoice that the upload log
  // does not hold in its state is exported, while automatic mode lasts. Shows nothing but
  // the locked-disk message.
  void AutoExportPass();
  // One automatic pass now, with automatic mode on for its length and no worker started, so
  // that no second pass can run beside it; not on the user-interface thread, which must
  // handle the pass's password request. For a run that wants exactly one pass (the
  // terminal's `auto --once`); call it only while no worker runs.
  void SingleAutoExportPass();

 private:
  struct Credentials;
  struct PasswordRequest;

  // The worker thread's routine: a pass after each full wait, until stopWorker is set or
  // workerRunning cleared; sets workerEnded last.
  void AutoExportWorker();
  // Releases a worker in its wait or in a password request. Sets stopWorker before
  // passwordDone, which a password request relies on.
  void SignalStop();
  // Waits for the worker to end while the user-interface thread handles events, then joins
  // it. Nothing to do without a worker.
  void WaitForWorker();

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
  InvoiceExporter exporter;
  std::chrono::milliseconds autoExportInterval;
  TaxDiskLibrary library;
  PasswordDialogState passwordState;
  InvoiceList invoiceList;

  ManualResetEvent stopWorker;
  ManualResetEvent passwordDone;
  ManualResetEvent workerEnded;  // set by the worker as its last step
  std::atomic<bool> autoMode{false};
  std::atomic<bool> workerRunning{true};
  std::thread workerThread;
  // The user-interface thread's own: a wait for the worker is under way.
  bool waitingForWorker = false;

  // Password requests posted to the user-interface thread hold a weak reference to this, so
  // that one still queued when the object is gone does nothing.
  std::shared_ptr<Workstation*> self;
};

}  // namespace kelvane
