#include "app/workstation.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/auto_pass_report.h"
#include "app/manual_export.h"
#include "export/altered_fields.h"
#include "export/auto_export.h"
#include "platform/code_page.h"
#include "platform/process_end.h"

namespace kelvane {
namespace {

// Messages kept back until the operation that met them has ended, then shown in order.
class HeldMessages : public MessagePort {
 public:
  void ShowMessage(const std::string& text, const std::string& caption) override {
    held.push_back({text, caption, false});
  }
  void ShowWarning(const std::string& text, const std::string& caption) override {
    held.push_back({text, caption, true});
  }
  void ShowAll(MessagePort& messages) const {
    for (const MessageBoxText& message : held) messages.Show(message);
  }

 private:
  std::vector<MessageBoxText> held;
};

// The offer to end while a wait lasts, as the desktop programs make it.
AskToEndWhileStalled ConfirmThrough(MessagePort& messages) {
  return [&messages](const std::string& text, const std::function<bool()>&) {
    return messages.Confirm(EndWhileStalledQuestion(text), {});
  };
}

void EndWithoutWaiting() { EndProcessNow(0); }

}  // namespace

Workstation::Workstation(std::string dir, InvoiceListView& view, MessagePort& messagePort,
                         PasswordPrompt& prompt, UiThreadPort& uiThread, Clock now,
                         WorkstationOptions options)
    : programDir(std::move(dir)),
      messages(messagePort),
      clock(std::move(now)),
      settings(this->programDir),
      uploadLog(this->programDir, this->clock),
      lastPassDays(uploadLog),
      fileSystem(*options.fileSystem),
      exporter(fileSystem, std::move(options.outputDir), this->clock),
      events(EventLogPath(programDir), this->clock),
      diskQuery(library, settings, lastPassDays, prompt, passwordState, events),
      listing(view),
      lastFound(std::make_shared<const InvoiceList>()),
      autoPassEnded(std::move(options.autoPassEnded)),
      waitingForOtherExport(std::move(options.waitingForOtherExport)),
      eventSource(std::move(options.eventSource)),
      exportLockPath(programDir + kUploadLogFileName + ".lock"),
      stallWatch(uiThread, library, exporter.Gate(), events, options.stallPatience,
                 options.askToEndWhileStalled ? std::move(options.askToEndWhileStalled)
                                              : ConfirmThrough(messagePort),
                 options.endProcess ? std::move(options.endProcess) : EndWithoutWaiting),
      worker(stallWatch, options.autoExportInterval),
      backgroundTask(stallWatch) {
  if (!eventSource.empty()) events.Write(Gbk("启动：") + eventSource);
}

Workstation::~Workstation() {
  // Nobody waits for the rest of the pass: what it leaves unexported the log still lacks,
  // and the next run exports it.
  autoMode = false;
  worker.Stop();
  EndBackgroundTask();
}

Outcome Workstation::BindLibrary() {
  BindResult result = library.Bind(programDir);
  if (result == BindResult::kBound) return {};
  // The words the clerk knows first, then why, for whoever comes to mend it.
  return Report(
      Failed(Failure::kLibraryNotBound, BindMessage(result) + "\n" + library.BindReason()));
}

Outcome Workstation::CheckPassword(PasswordDialogState& state, MessagePort* asker) {
  Outcome outcome =
      kelvane::CheckPassword(state, library, settings, asker != nullptr ? *asker : messages);
  // Each try the disk counted is worth knowing when it locks.
  if (!outcome.message.text.empty()) events.Write(Gbk("密码窗口：") + outcome.message.text);
  return outcome;
}

// What a manual query found: the disk's answer and each invoice's export state in the upload
// log, or the log's failure.
struct Workstation::ManualAnswer {
  DiskAnswer disk;
  std::vector<ListedState> states;
  std::optional<std::string> logError;
};

Outcome Workstation::CheckQueryForm(const QueryForm& form) {
  std::string refusal = QueryFormMessage(form);
  if (refusal.empty()) return {};
  Outcome outcome;
  outcome.failure = Failure::kFormRefused;
  outcome.message = {std::move(refusal), {}};
  return Report(std::move(outcome));
}

Outcome Workstation::Query(const QueryForm& form) {
  // The export reads the invoice list that a query would replace.
  if (ManualOperationRunning())
    return Report(Failed(Failure::kExportBusy, Gbk("正在导出，请在导出结束后再查询")));
  if (Outcome refused = CheckQueryForm(form); !refused.Succeeded()) return refused;
  return InvoiceQuery(InvoiceSelection::FromForm(form));
}

bool Workstation::StartQuery(const QueryForm& form, std::function<void(const Outcome&)> finished) {
  if (ManualOperationRunning()) return false;
  auto tell = [&finished](const Outcome& outcome) {
    if (finished) finished(outcome);
    return true;
  };
  if (Outcome refused = CheckQueryForm(form); !refused.Succeeded()) return tell(refused);
  const InvoiceSelection selection = InvoiceSelection::FromForm(form);
  struct Run {
    Outcome outcome;
    ManualAnswer answer;
    // The failures met on the way wait for the end, when the window no longer looks busy.
    HeldMessages shown;
  };
  auto run = std::make_shared<Run>();
  auto work = [this, selection, run] {
    const UiRunner ui = [this](std::function<void()> task) {
      return backgroundTask.RunOnUiThreadAndWait(std::move(task));
    };
    run->outcome = FetchListing(selection, &ui, &run->answer, run->shown);
  };
  auto finish = [this, selection, run, finished] {
    Outcome outcome = std::move(run->outcome);
    // A mode switch or the exit that cancelled the query wants the listing left alone.
    if (outcome.Succeeded() && !backgroundTask.Cancelled()) {
      outcome = ShowListing(selection, std::move(run->answer), run->shown);
    }
    if (finished) finished(outcome);
    run->shown.ShowAll(messages);
  };
  // Copies, so that both are still there when no thread could be started.
  if (!backgroundTask.Start(work, finish)) {
    // No thread to spare: the query runs here, as the terminal's does.
    run->outcome = FetchListing(selection, nullptr, &run->answer, run->shown);
    finish();
  }
  return true;
}

Outcome Workstation::InvoiceQuery(const InvoiceSelection& selection) {
  if (selection.kind == InvoiceSelection::Kind::kAutomatic) {
    DiskAnswer answer;
    return AutomaticQuery(selection, &answer);
  }
  ManualAnswer answer;
  if (Outcome outcome = FetchListing(selection, nullptr, &answer, messages); !outcome.Succeeded())
    return outcome;
  return ShowListing(selection, std::move(answer), messages);
}

Outcome Workstation::AutomaticQuery(const InvoiceSelection& selection, DiskAnswer* answer) {
  const UiRunner onWorker = [this](std::function<void()> task) {
    return worker.RunOnUiThreadAndWait(std::move(task));
  };
  Outcome outcome = diskQuery.Ask(selection, &onWorker, messages, answer);
  if (!outcome.Succeeded()) return outcome;
  lastFound = std::make_shared<const InvoiceList>(std::move(answer->invoices));
  outcome.listed = static_cast<int>(lastFound->size());
  return outcome;
}

Outcome Workstation::FetchListing(const InvoiceSelection& selection, const UiRunner* ui,
                                  ManualAnswer* answer, MessagePort& shown) {
  if (Outcome outcome = diskQuery.Ask(selection, ui, shown, &answer->disk); !outcome.Succeeded())
    return outcome;
  // All the states from one connection, closed when the query ends.
  answer->states = ReadListedStates(uploadLog, answer->disk.invoices, &answer->logError);
  return {};
}

Outcome Workstation::ShowListing(const InvoiceSelection& selection, ManualAnswer answer,
                                 MessagePort& shown) {
  lastFound = std::make_shared<const InvoiceList>(std::move(answer.disk.invoices));
  listedRange = selection.RangeText();
  listing.Replace(lastFound, std::move(answer.states));
  Outcome outcome;
  if (answer.logError) {
    outcome = Reported(Failed(Failure::kUploadLogUnusable,
                              Gbk("上传日志无法读取，发票的导出状态未知：") + *answer.logError),
                       shown, events);
  }
  outcome.listed = static_cast<int>(listing.Size());
  return outcome;
}

Outcome Workstation::ExportListed(bool allowRepeat, const BatchControl& control) {
  FileLock lock(exportLockPath);
  // The clerk's stop ends the wait for another export too.
  if (Outcome locked = TakeExportLock(lock, true, control.cancelled); !locked.Succeeded()) {
    return Report(std::move(locked));
  }
  fileSystem.RemoveStaleTemporaryFiles(exporter.OutputDir());
  Outcome outcome = kelvane::ExportListed(listing, allowRepeat, exporter, uploadLog, messages,
                                          clock, control, listedRange);
  LogAlteredFields(outcome.tally);
  return outcome;
}

bool Workstation::StartExportListed(bool allowRepeat, ExportListener listener) {
  if (ManualOperationRunning()) return false;
  auto tell = [this, &listener](const Outcome& outcome) {
    EndExport(outcome, listener.finished);
    return true;
  };
  // Held by the export's thread until the batch is done.
  auto lock = std::make_shared<FileLock>(exportLockPath);
  if (Outcome locked = TakeExportLock(*lock, false); !locked.Succeeded()) return tell(locked);
  std::optional<ManualExportPlan> plan = PlanManualExport(listing, allowRepeat, clock);
  if (!plan) return tell({});
  auto batch = std::make_shared<ManualExportPlan>(std::move(*plan));
  auto tally = std::make_shared<ExportTally>();
  auto shared = std::make_shared<ExportListener>(std::move(listener));
  auto work = [this, lock, batch, tally, shared]() mutable {
    fileSystem.RemoveStaleTemporaryFiles(exporter.OutputDir());
    BatchControl control;
    control.cancelled = [this] { return backgroundTask.Cancelled(); };
    control.progress = [this, shared](int done, int total) {
      if (shared->progress)
        backgroundTask.Post([shared, done, total] { shared->progress(done, total); });
    };
    *tally =
        RunManualExport(*batch, exporter, uploadLog, control, [this](std::vector<RowUpdate> rows) {
          backgroundTask.Post([this, rows = std::move(rows)] { MarkExportedRows(listing, rows); });
        });
    // Free for the next export before this one is told to have ended.
    lock.reset();
  };
  auto finish = [this, tally, shared, range = listedRange] {
    EndExport(CloseManualExport(std::move(*tally), exporter.OutputDir(), range), shared->finished);
  };
  if (!backgroundTask.Start(std::move(work), std::move(finish))) {
    // No thread to spare: the export runs here, as the terminal's does.
    ExportTally done =
        RunManualExport(*batch, exporter, uploadLog, {},
                        [&](std::vector<RowUpdate> rows) { MarkExportedRows(listing, rows); });
    EndExport(CloseManualExport(std::move(done), exporter.OutputDir(), listedRange),
              shared->finished);
  }
  return true;
}

void Workstation::CancelExport() { backgroundTask.Cancel(); }

bool Workstation::StartEnvironmentCheck(std::string desktopProgram,
                                        std::function<void(std::vector<CheckLine>)> done) {
  if (ManualOperationRunning()) return false;
  CheckPlaces places;
  places.programDir = programDir;
  places.outputDir = exporter.OutputDir();
  places.desktopProgram = std::move(desktopProgram);
  places.ownInstance = true;
  auto report = std::make_shared<std::vector<CheckLine>>();
  auto work = [this, places, report] { *report = CheckEnvironment(places, library); };
  auto finish = [report, done = std::move(done)] { done(std::move(*report)); };
  // No thread to spare: the check runs here.
  if (!backgroundTask.Start(work, finish)) {
    work();
    finish();
  }
  return true;
}

void Workstation::SessionEnding() {
  sessionEnding = true;
  EndBackgroundTask();
  sessionEnding = false;
}

void Workstation::EndBackgroundTask() {
  backgroundTask.Cancel();
  backgroundTask.Wait();
}

Outcome Workstation::TakeExportLock(FileLock& lock, bool mayWait,
                                    const std::function<bool()>& giveUp) {
  std::string error;
  FileLock::Result result = lock.TryLock(&error);
  if (result == FileLock::Result::kBusy && mayWait && waitingForOtherExport) {
    waitingForOtherExport();
    result = giveUp ? lock.Lock(&error, giveUp) : lock.Lock(&error);
  }
  switch (result) {
    case FileLock::Result::kLocked:
      return {};
    case FileLock::Result::kBusy:
      return Failed(Failure::kExportBusy, Gbk("另一个导出正在进行，请稍后再试"));
    case FileLock::Result::kFailed:
      break;
  }
  return Failed(Failure::kUploadLogUnusable, Gbk("上传日志无法锁定：") + error);
}

void Workstation::SwitchToAutomatic(ModeStorage storage) {
  if (worker.Stopping()) return;
  // The worker replaces the invoice list that a manual export reads.
  EndBackgroundTask();
  autoMode = true;
  // A worker that cannot be started is not announced: automatic mode goes on without one,
  // and the next switch tries again.
  worker.Start([this] {
    Outcome outcome = LoggedAutoExportPass();
    if (autoPassEnded) autoPassEnded(outcome);
  });
  if (storage == ModeStorage::kStore) settings.SetMode(true);
  events.Write(Gbk("切换到自动导出模式"));
}

void Workstation::SwitchToManual() {
  if (worker.Stopping()) return;
  // Cleared before the stop is signalled, so that a worker woken in a pass exports nothing
  // more.
  autoMode = false;
  EndBackgroundTask();
  listing.Clear();
  worker.Stop();
  settings.SetMode(false);
  events.Write(Gbk("切换到手动导出模式"));
}

void Workstation::ExitProgram() {
  EndBackgroundTask();
  worker.Stop();
  library.Release();
  if (!eventSource.empty()) events.Write(Gbk("退出：") + eventSource);
}

Outcome Workstation::LoggedAutoExportPass() {
  Outcome outcome = AutoExportPass();
  events.Write(AutoPassEventText(outcome));
  LogAlteredFields(outcome.tally);
  return outcome;
}

void Workstation::LogAlteredFields(const ExportTally& tally) {
  if (!tally.altered.empty()) events.Write(AlteredFieldsText(tally.altered));
}

void Workstation::RememberIfComplete(const Outcome& outcome, const DiskAnswer& answer,
                                     bool automaticThroughout) const {
  // The outcome of a pass fails when a file was not written or the log not usable.
  if (!outcome.Succeeded() || !answer.lastPassKnown || !automaticThroughout) return;
  // Not told when it fails: the next pass then looks back as far as this one did.
  lastPassDays.Remember(answer.diskNumber, answer.days.last);
}

Outcome Workstation::AutoExportPass() {
  DiskAnswer answer;
  Outcome outcome = AutomaticQuery(InvoiceSelection::Automatic(CompactDateText(clock())), &answer);
  // A pass exports only what its own query found, and the next pass asks again over the same
  // days.
  if (!outcome.Succeeded()) return outcome;
  const std::shared_ptr<const InvoiceList> found = lastFound;
  const int listed = outcome.listed;
  // Never waited for: a pass that waits could not be stopped, and the next one comes soon.
  FileLock lock(exportLockPath);
  if (Outcome locked = TakeExportLock(lock, false); !locked.Succeeded()) {
    locked.listed = listed;
    return locked;
  }
  fileSystem.RemoveStaleTemporaryFiles(exporter.OutputDir());
  bool automaticThroughout = true;
  CatchUp caughtUp;
  ExportTally tally = ExportPendingInvoices(
      *found,
      [this, &automaticThroughout] {
        if (!autoMode.load()) automaticThroughout = false;
        return automaticThroughout;
      },
      uploadLog, exporter,
      [&answer, &caughtUp](std::span<const ExportItem> items, std::span<const ItemResult> results) {
        for (size_t i = 0; i < items.size(); ++i) {
          if (results[i].result == ExportResult::kExported)
            CountCaughtUp(*items[i].record, answer.days, &caughtUp);
        }
      });
  if (tally.LogUnusable()) {
    outcome = Failed(Failure::kUploadLogUnusable,
                     Gbk("上传日志无法使用，本次自动导出未完成：") + tally.logError);
  } else if (tally.failed > 0) {
    outcome = Failed(Failure::kFileNotWritten, Gbk("有") + std::to_string(tally.failed) +
                                                   Gbk("张发票未能写入：") + tally.firstError);
  }
  outcome.listed = listed;
  outcome.tally = std::move(tally);
  outcome.caughtUp = std::move(caughtUp);
  RememberIfComplete(outcome, answer, automaticThroughout);
  return outcome;
}

Outcome Workstation::SingleAutoExportPass() {
  autoMode = true;
  Outcome outcome = LoggedAutoExportPass();
  autoMode = false;
  return outcome;
}

void Workstation::EndExport(const Outcome& outcome,
                            const std::function<void(const Outcome&)>& finished) {
  LogAlteredFields(outcome.tally);
  if (finished) finished(outcome);
  if (outcome.message.text.empty()) return;
  if (sessionEnding) {
    events.Write(Gbk("会话结束时的导出：") + outcome.message.text);
  } else {
    messages.Show(outcome.message);
  }
}

}  // namespace kelvane
