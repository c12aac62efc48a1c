#pragma once

// The Qt-free core of the program: the state that the main window owns for the whole run
// (program directory, tax-disk binding, password dialog state, the listing of the last query,
// upload log, settings, the automatic worker and its events) and the operations on it, which it
// coordinates: the query's talk with the disk is DiskQuery's, the listing InvoiceListing's, the
// export the export layer's. Each front end owns one and reaches the user only through the ports.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/auto_export_worker.h"
#include "app/background_task.h"
#include "app/catch_up.h"
#include "app/disk_query.h"
#include "app/environment_check.h"
#include "app/event_log.h"
#include "app/invoice_listing.h"
#include "app/manual_export.h"
#include "app/outcome.h"
#include "app/password_check.h"
#include "app/ports.h"
#include "app/query_form.h"
#include "app/settings.h"
#include "app/stall_watch.h"
#include "export/export_document.h"
#include "platform/file_lock.h"
#include "platform/file_system.h"
#include "platform/local_time.h"
#include "platform/paths.h"
#include "taxdisk/invoice_record.h"
#include "taxdisk/tax_disk_library.h"
#include "uplog/last_pass_days.h"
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
  // Told of each pass of the automatic worker when it has ended, on the worker's thread.
  std::function<void(const Outcome&)> autoPassEnded = nullptr;
  // When set, a manual export that finds another export under way (in this or another
  // process) calls it and waits for that export to end; when empty, it fails at once.
  std::function<void()> waitingForOtherExport = nullptr;
  // The program the event log names at the start and at ExitProgram (GBK); empty for a use
  // of the core that is no program's run of its own (a terminal query), which logs neither.
  std::string eventSource = {};
  // How long a mode switch, the exit or the end waits for the worker or a manual operation
  // before the user is told what it waits for and offered to end the program (StallWatch).
  std::chrono::milliseconds stallPatience{30000};
  // The offer; empty: the message port's Confirm with EndWhileStalledQuestion.
  AskToEndWhileStalled askToEndWhileStalled = nullptr;
  // Ends the process once the offer was taken and no export group is under way; empty:
  // EndProcessNow(0). Only a test's comes back, and the wait then goes on.
  std::function<void()> endProcess = nullptr;
};

// What a manual export run in the background tells the user-interface thread.
struct ExportListener {
  // After each group: how many of the invoices to export are done, of how many.
  std::function<void(int done, int total)> progress;
  // At the end, before the closing message (if any) is shown, so that the window no longer
  // looks busy behind it.
  std::function<void(const Outcome&)> finished;
};

// Whether a mode switch writes the mode into set.ini for the desktop program's next start.
enum class ModeStorage { kStore, kKeep };

class Workstation {
 public:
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
  // "加载程序库失败" with the reason on a second line (caption "提示") and fails with
  // kLibraryNotBound; the program then selects no mode and starts no worker.
  Outcome BindLibrary();

  // True when the bound library is Kelvane's stand-in: the program runs on a demo disk.
  bool OnStandIn() const { return library.IsStandIn(); }

  // The Query button: the form's check, whose refusal is shown with the program's name as
  // caption and fails with kFormRefused, then the manual InvoiceQuery.
  Outcome Query(const QueryForm& form);
  // The form's check alone: its refusal, shown as Query shows it; success, showing nothing,
  // for a form that can be queried.
  Outcome CheckQueryForm(const QueryForm& form);

  // Queries the disk (DiskQuery) and keeps what it found; the outcome counts the invoices found.
  // By date: the invoices issued or voided in the range. Automatic (worker thread): keeps the
  // invoices issued or voided on the days the pass covers (DaysToCover: from the day of the disk's
  // last complete pass through today), leaves the listing alone, asks for a password through the
  // user-interface thread and shows no message but the locked-disk one. Manual (user-interface
  // thread): makes them the listing, each with its export state in the upload log, and shows the
  // failures that the clerk is told of. Every failure comes back with its message, shown or not.
  // A query that fails leaves everything as it was.
  Outcome InvoiceQuery(const InvoiceSelection& selection);

  // The Query button with the disk asked on a thread of its own, so that the user-interface
  // thread stays free: the form's check and its refusal as Query does, then the query, whose
  // password dialog (when one is needed) still runs on the user-interface thread; the listing
  // is replaced there at the end, and `finished` is told there of the outcome before the
  // messages that close the query are shown, so that the window no longer looks busy behind
  // them. False, telling nobody, while a manual operation runs. A mode switch or the exit
  // meanwhile waits for the disk's answer and drops it, leaving the listing as it was.
  bool StartQuery(const QueryForm& form, std::function<void(const Outcome&)> finished);

  // The event log of the program directory.
  EventLog& Events() { return events; }

  // The password dialog's OK: CheckPassword with this object's library and settings; the
  // question before the disk's last try goes to `asker`, or to this object's message port.
  Outcome CheckPassword(PasswordDialogState& state, MessagePort* asker = nullptr);

  // The password dialog's state, kept for the whole run; the user-interface thread's only.
  PasswordDialogState& PasswordState() { return passwordState; }

  // The invoices the last query that got a result found, manual or automatic. While automatic
  // mode is on it belongs to the worker.
  const InvoiceList& Invoices() const { return *lastFound; }
  // The manual query's invoices and their export states, which the invoice list shows and the
  // export button exports; the user-interface thread's.
  const InvoiceListing& Listing() const { return listing; }

  const std::string& ProgramDir() const { return programDir; }
  Settings& ProgramSettings() { return settings; }
  UploadLog& Log() { return uploadLog; }
  bool AutoMode() const { return autoMode; }

  // The export button: exports every listed invoice not yet exported in its state, or
  // every one with allowRepeat, in groups, marking them in the listing; a message closes the batch.
  // Exports of one program directory take turns across processes: while another one is under
  // way this one waits (see WorkstationOptions) or fails with kExportBusy and its message.
  // Temporary files that killed exports left in the output directory are removed first.
  // `control` is told of the progress and may cancel the batch between groups. Runs on the
  // calling thread, the user-interface thread.
  Outcome ExportListed(bool allowRepeat, const BatchControl& control = {});

  // The same with the files written on a thread of its own, so that the user-interface thread
  // stays free: the listing is read before it starts, and marked after each group, on the
  // user-interface thread; `listener` is told there of the progress and of the end. False,
  // telling nobody, while an export of this object runs. Until the end, a query is refused
  // and the mode switches and the exit cancel the export and wait for its end.
  bool StartExportListed(bool allowRepeat, ExportListener listener);
  // Ends the background export after the group under way; what was done stays done.
  void CancelExport();
  // True from StartExportListed, StartQuery or StartEnvironmentCheck until the end has been
  // told.
  bool ManualOperationRunning() const { return backgroundTask.Running(); }

  // The tray's "检查运行环境": CheckEnvironment of this object's program directory, output
  // directory and own binding, for the desktop program `desktopProgram` (UTF-8), which holds the
  // single-instance lock itself. It runs on the manual operations' thread, so that a disk slow
  // to answer does not freeze the window; `done` receives the report on the user-interface
  // thread. False, telling nobody, while a manual operation runs. Asks the disk only for its
  // number.
  bool StartEnvironmentCheck(std::string desktopProgram,
                             std::function<void(std::vector<CheckLine>)> done);

  // The desktop session ends (shutdown, log-off): a manual operation under way is cancelled and
  // waited for, as a mode switch does (an export finishes the invoice under way and records the
  // files written), and the message that closes it goes only to the event log, as nobody may be
  // left to answer it. The automatic worker is the exit's to stop (ExitProgram).
  void SessionEnding();

  // The mode switches and the exit run on the user-interface thread. While one of them
  // waits for the worker, the mode switches called from an event handled meanwhile do
  // nothing (the stop under way wins); an exit still goes ahead. A wait that lasts (a device
  // call that does not return) offers to end the program (WorkstationOptions::stallPatience).

  // The "自动导出" radio button: automatic mode on, the worker started unless one runs (a
  // worker that cannot be started is not reported; the next call tries again), and with
  // ModeStorage::kStore "upmode" = "1" stored.
  void SwitchToAutomatic(ModeStorage storage = ModeStorage::kStore);
  // The "手动导出" radio button: automatic mode off, so that a pass under way exports
  // nothing more, the listing emptied, the worker stopped and waited for while the
  // user-interface thread keeps handling events, "upmode" = "0" stored.
  void SwitchToManual();
  // The tray's "退出": ends the worker after its pass, waiting as SwitchToManual does, then
  // releases and unloads the library. The window's own end is the front end's.
  void ExitProgram();
  // One pass of the automatic worker: the automatic query, then each invoice it found that the
  // upload log does not hold in its state is exported, while automatic mode lasts. A pass whose
  // query failed exports nothing. Shows nothing but the locked-disk message. The outcome is the
  // query's failure, if any, else kUploadLogUnusable or kFileNotWritten, with the counts of the
  // export step and the invoices of earlier days it exported (caughtUp); kExportBusy when another
  // export was under way, and then the pass exports nothing and leaves it to the next. A complete
  // pass (the query answered, every invoice written and recorded, automatic mode kept throughout)
  // remembers today as the disk's day, from which the next pass looks; any other leaves the day as
  // it was, so the next pass covers the same days again.
  Outcome AutoExportPass();
  // One automatic pass now, with automatic mode on for its length and no worker started, so
  // that no second pass can run beside it; not on the user-interface thread, which must
  // handle the pass's password request. For a run that wants exactly one pass (the
  // terminal's `auto --once`); call it only while no worker runs.
  Outcome SingleAutoExportPass();

 private:
  // What a manual query found, before the listing shows it.
  struct ManualAnswer;

  // A manual query's steps: FetchListing asks the disk, then the upload log, on any thread,
  // showing the failures the clerk is told of through `shown`; the password dialog runs through
  // `ui`, or here when it is null. ShowListing makes the answer the listing.
  Outcome FetchListing(const InvoiceSelection& selection, const UiRunner* ui, ManualAnswer* answer,
                       MessagePort& shown);
  Outcome ShowListing(const InvoiceSelection& selection, ManualAnswer answer, MessagePort& shown);
  // An automatic query, on the worker's thread: the disk's answer, kept as the last found.
  Outcome AutomaticQuery(const InvoiceSelection& selection, DiskAnswer* answer);
  // Remembers the covered day as the disk's when the pass ended complete.
  void RememberIfComplete(const Outcome& outcome, const DiskAnswer& answer,
                          bool automaticThroughout) const;
  // Reported through the message port.
  Outcome Report(Outcome outcome) { return Reported(std::move(outcome), messages, events); }
  // The end of a background export: `finished` is told, then the closing message shown.
  void EndExport(const Outcome& outcome, const std::function<void(const Outcome&)>& finished);
  // Takes `lock`, which serialises the exports of this program directory, waiting for it
  // when `mayWait` and the options say how to tell of the wait, until `giveUp` (when given)
  // returns true. The failure when not.
  Outcome TakeExportLock(FileLock& lock, bool mayWait, const std::function<bool()>& giveUp = {});
  // Cancels a background export and waits for its end.
  void EndBackgroundTask();
  // AutoExportPass with its outcome in the event log.
  Outcome LoggedAutoExportPass();
  // Notes in the event log which invoices an export wrote with altered fields, if any.
  void LogAlteredFields(const ExportTally& tally);

  std::string programDir;
  MessagePort& messages;
  Clock clock;

  Settings settings;
  UploadLog uploadLog;
  LastPassDays lastPassDays;
  FileSystem& fileSystem;
  InvoiceExporter exporter;
  TaxDiskLibrary library;
  PasswordDialogState passwordState;
  EventLog events;
  DiskQuery diskQuery;
  InvoiceListing listing;
  std::shared_ptr<const InvoiceList> lastFound;
  std::string listedRange;  // RangeText of the manual query that made the listing
  std::function<void(const Outcome&)> autoPassEnded;
  std::function<void()> waitingForOtherExport;
  std::string eventSource;
  std::string exportLockPath;
  // What the worker and the manual operations' thread see of the user-interface thread.
  StallWatch stallWatch;

  std::atomic<bool> autoMode{false};
  bool sessionEnding = false;
  // Last, so that they are gone, their threads ended, before anything an export uses.
  AutoExportWorker worker;
  BackgroundTask backgroundTask;
};

}  // namespace kelvane
