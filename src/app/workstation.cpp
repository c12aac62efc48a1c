#include "app/workstation.h"

#include <array>
#include <memory>
#include <optional>
#include <utility>

#include "app/manual_export.h"
#include "export/auto_export.h"
#include "platform/code_page.h"
#include "taxdisk/device_text.h"

namespace kelvane {
namespace {

// Blank voided forms never become invoices.
constexpr std::string_view kBlankVoided = "02";

bool IssuedOrVoidedOn(const InvoiceRecord& record, const std::string& day) {
  if (record.kprq == day) return true;
  return (record.fpstate == "03" || record.fpstate == "04") && record.zfrq == day;
}

// The end of a query that nobody asked for a password that the disk accepted. The desktop
// program says nothing then; a script is told in these words.
Outcome PasswordCancelled() {
  return Failed(Failure::kPasswordCancelled, Gbk("未输入正确的税控盘密码，查询已取消"));
}

}  // namespace

InvoiceSelection InvoiceSelection::ByDate(std::string from, std::string to) {
  InvoiceSelection selection;
  selection.kind = Kind::kByDate;
  selection.dateFrom = std::move(from);
  selection.dateTo = std::move(to);
  return selection;
}

InvoiceSelection InvoiceSelection::ByNumber(std::string code, std::string first, std::string last) {
  InvoiceSelection selection;
  selection.kind = Kind::kByNumber;
  selection.invoiceCode = std::move(code);
  selection.numberFrom = std::move(first);
  selection.numberTo = std::move(last);
  return selection;
}

InvoiceSelection InvoiceSelection::Automatic(std::string today) {
  InvoiceSelection selection;
  selection.kind = Kind::kAutomatic;
  selection.dateFrom = today;
  selection.dateTo = std::move(today);
  return selection;
}

InvoiceSelection InvoiceSelection::FromForm(const QueryForm& form) {
  return form.byDate ? ByDate(form.dateFrom, form.dateTo)
                     : ByNumber(form.invoiceCode, form.numberFrom, form.numberTo);
}

// The password and kinds text that a query goes on with.
struct Workstation::Credentials {
  std::string password;
  std::string authText;
};

Workstation::Workstation(std::string dir, InvoiceListView& view, MessagePort& messagePort,
                         PasswordPrompt& prompt, UiThreadPort& uiThread, Clock now,
                         WorkstationOptions options)
    : programDir(std::move(dir)),
      listView(view),
      messages(messagePort),
      passwordPrompt(prompt),
      clock(std::move(now)),
      settings(this->programDir),
      uploadLog(this->programDir, this->clock),
      fileSystem(*options.fileSystem),
      exporter(fileSystem, std::move(options.outputDir), this->clock),
      autoPassEnded(std::move(options.autoPassEnded)),
      waitingForOtherExport(std::move(options.waitingForOtherExport)),
      exportLockPath(programDir + kUploadLogFileName + ".lock"),
      worker(uiThread, options.autoExportInterval),
      backgroundTask(uiThread) {}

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
  return Report(Failed(Failure::kLibraryNotBound, BindMessage(result)));
}

Outcome Workstation::CheckPassword(PasswordDialogState& state) {
  return kelvane::CheckPassword(state, library, settings);
}

// What a query found, before the list shows it: the invoices and, for a manual query, each
// one's export state in the upload log, or the log's failure.
struct Workstation::ExportState {
  LogLookup lookup = LogLookup::kFailed;
  std::string upTime;
  std::string upSeq;
};
struct Workstation::Listing {
  InvoiceList invoices;
  std::vector<ExportState> states;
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
  auto fetched = std::make_shared<std::pair<Outcome, Listing>>();
  auto work = [this, selection, fetched] {
    const UiRunner ui = [this](std::function<void()> task) {
      return backgroundTask.RunOnUiThreadAndWait(std::move(task));
    };
    fetched->first = FetchInvoices(selection, &ui, &fetched->second);
  };
  // A copy, so that `finished` is still there to tell when no thread could be started.
  auto finish = [this, selection, fetched, finished] {
    Outcome outcome = std::move(fetched->first);
    // A mode switch or the exit that cancelled the query wants the list left alone.
    if (outcome.Succeeded() && !backgroundTask.Cancelled()) {
      outcome = ShowListing(selection, std::move(fetched->second));
    }
    if (finished) finished(outcome);
  };
  // No thread to spare: the query runs here, as the terminal's does.
  if (!backgroundTask.Start(std::move(work), std::move(finish))) {
    return tell(InvoiceQuery(selection));
  }
  return true;
}

Outcome Workstation::InvoiceQuery(const InvoiceSelection& selection) {
  Listing listing;
  const bool automatic = selection.kind == InvoiceSelection::Kind::kAutomatic;
  const UiRunner onWorker = [this](std::function<void()> task) {
    return worker.RunOnUiThreadAndWait(std::move(task));
  };
  if (Outcome outcome = FetchInvoices(selection, automatic ? &onWorker : nullptr, &listing);
      !outcome.Succeeded()) {
    return outcome;
  }
  return ShowListing(selection, std::move(listing));
}

Outcome Workstation::FetchInvoices(const InvoiceSelection& selection, const UiRunner* ui,
                                   Listing* listing) {
  const bool automatic = selection.kind == InvoiceSelection::Kind::kAutomatic;
  // The clerk is told of most failures; the worker keeps them to itself.
  auto fail = [&](Failure failure, std::string text, int code = 0) {
    Outcome outcome = Failed(failure, std::move(text), code);
    return automatic ? outcome : Report(std::move(outcome));
  };
  if (!library.IsBound())
    return fail(Failure::kLibraryNotBound, BindMessage(BindResult::kLoadFailed));

  std::string diskNumber;
  switch (ReadDiskNumber(library.GetAllSKPBSPNo(), &diskNumber)) {
    case DiskListResult::kFound:
      break;
    case DiskListResult::kNoDisk:
      return fail(Failure::kNoDisk, Gbk("没有税控盘接入电脑"));
    case DiskListResult::kIllegal:
      return fail(Failure::kIllegalDisk, Gbk("税控盘非法"));
  }

  Credentials credentials;
  if (Outcome outcome = Authenticate(diskNumber, ui, &credentials); !outcome.Succeeded()) {
    return outcome;
  }
  std::optional<std::string> autoStartDate = MotorVehicleStartDate(credentials.authText);
  if (!autoStartDate) return fail(Failure::kNotMotorVehicle, Gbk("税控盘不支持机动车行业"));

  // The device's own text, read before the library is called again.
  std::string_view invoices;
  int result;
  if (selection.kind == InvoiceSelection::Kind::kByNumber) {
    result = library.QueryJdcFP(diskNumber, credentials.password, selection.invoiceCode.c_str(),
                                selection.numberFrom.c_str(), selection.numberTo.c_str(), nullptr,
                                nullptr, &invoices);
  } else {
    // The worker looks back to the disk's own start date, so that invoices issued earlier
    // and voided today are found too.
    const std::string& from = automatic ? *autoStartDate : selection.dateFrom;
    result = library.QueryJdcFP(diskNumber, credentials.password, nullptr, nullptr, nullptr,
                                from.c_str(), selection.dateTo.c_str(), &invoices);
  }
  if (result != 0) {
    return fail(Failure::kDeviceError,
                Gbk("没有查询到对应的发票信息，信息代码[") + DeviceCodeText(result) + "]", result);
  }

  const std::string today = automatic ? RecordDate(selection.dateTo) : std::string();
  InvoiceTextReader reader(invoices);
  InvoiceList& list = listing->invoices;
  list.reserve(reader.InvoicesLeft());
  if (!automatic) listing->states.reserve(reader.InvoicesLeft());
  InvoiceRecord record;
  // The export states of all rows come from one connection, closed when the query ends.
  std::optional<LogSession> logSession;
  if (!automatic) logSession.emplace(uploadLog);
  while (reader.Next(&record)) {
    if (automatic && !IssuedOrVoidedOn(record, today)) continue;
    if (record.fpstate == kBlankVoided) continue;
    list.push_back(std::move(record));
    if (automatic) continue;
    ExportState& state = listing->states.emplace_back();
    // After one failure the log is not asked again: each further call could wait seconds for
    // a lock, and the rows say their state is unknown.
    if (listing->logError) continue;
    std::string error;
    const InvoiceRecord& added = list.back();
    state.lookup = logSession->FindEntry(added.fpdm, added.fphm, added.fpstate, state.upTime,
                                         state.upSeq, &error);
    if (state.lookup == LogLookup::kFailed) listing->logError = std::move(error);
  }
  return {};
}

Outcome Workstation::ShowListing(const InvoiceSelection& selection, Listing listing) {
  invoiceList = std::move(listing.invoices);
  Outcome outcome;
  if (selection.kind != InvoiceSelection::Kind::kAutomatic) {
    listView.DeleteAllRows();
    for (size_t row = 0; row < invoiceList.size(); ++row) {
      AddListRow(static_cast<int>(row), invoiceList[row], listing.states[row]);
    }
    if (listing.logError) {
      outcome = Report(Failed(Failure::kUploadLogUnusable,
                              Gbk("上传日志无法读取，发票的导出状态未知：") + *listing.logError));
    }
  }
  outcome.listed = static_cast<int>(invoiceList.size());
  return outcome;
}

Outcome Workstation::Authenticate(const std::string& diskNumber, const UiRunner* ui,
                                  Credentials* credentials) {
  std::string password = settings.DiskPassword(diskNumber);
  // A stored password that the disk refused once would only spend another of its tries.
  if (!settings.WasRefused(diskNumber, password)) {
    std::string kinds;
    int result = library.AuthPassword(diskNumber, password, &kinds);
    if (result == TaxDiskLibrary::kPasswordAccepted) {
      *credentials = {std::move(password), std::move(kinds)};
      return {};
    }
    if (result == TaxDiskLibrary::kPasswordLocked) {
      // The one failure the worker shows too: nothing will work until the tax office helps.
      return Report(Failed(Failure::kPasswordLocked,
                           Gbk("税控盘无法使用，密码被锁定，请到税务局解锁"), result));
    }
    if (!TaxDiskLibrary::IsWrongPassword(result)) {
      // Not shown by the desktop program; the password dialog's words for it tell a script.
      return Failed(Failure::kDeviceError,
                    Gbk("税控盘密码认证出现错误，错误码[") + DeviceCodeText(result) + Gbk("]。"),
                    result);
    }
    settings.RememberRefusal(diskNumber, password);
  }
  if (ui != nullptr) return AskPasswordOnUiThread(diskNumber, *ui, credentials);
  passwordState.diskNumber = diskNumber;
  if (!passwordPrompt.Run(passwordState)) return PasswordCancelled();
  *credentials = {passwordState.password, passwordState.authText};
  return {};
}

Outcome Workstation::AskPasswordOnUiThread(const std::string& diskNumber, const UiRunner& ui,
                                           Credentials* credentials) {
  // Shared with the task, which may still run on the user-interface thread after a stop has
  // released this thread.
  auto answer = std::make_shared<std::optional<Credentials>>();
  const bool answered = ui([this, diskNumber, answer] {
    passwordState.diskNumber = diskNumber;
    // Only a password that the disk accepted in this showing goes on.
    if (passwordPrompt.Run(passwordState)) {
      *answer = Credentials{passwordState.password, passwordState.authText};
    }
  });
  if (!answered || !answer->has_value()) return PasswordCancelled();
  *credentials = std::move(**answer);
  return {};
}

Outcome Workstation::ExportListed(bool allowRepeat, const BatchControl& control) {
  FileLock lock(exportLockPath);
  // The clerk's stop ends the wait for another export too.
  if (Outcome locked = TakeExportLock(lock, true, control.cancelled); !locked.Succeeded()) {
    return Report(std::move(locked));
  }
  fileSystem.RemoveStaleTemporaryFiles(exporter.OutputDir());
  return kelvane::ExportListed(listView, invoiceList, allowRepeat, exporter, uploadLog, messages,
                               clock, control);
}

bool Workstation::StartExportListed(bool allowRepeat, ExportListener listener) {
  if (ManualOperationRunning()) return false;
  auto tell = [&listener](const Outcome& outcome) {
    if (listener.finished) listener.finished(outcome);
    return true;
  };
  // Held by the export's thread until the batch is done.
  auto lock = std::make_shared<FileLock>(exportLockPath);
  if (Outcome locked = TakeExportLock(*lock, false); !locked.Succeeded()) {
    return tell(Report(std::move(locked)));
  }
  std::optional<ManualExportPlan> plan =
      PlanManualExport(listView, invoiceList, allowRepeat, clock);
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
    *tally = RunManualExport(*batch, exporter, uploadLog, control,
                             [this, batch](std::vector<RowUpdate> rows) {
                               backgroundTask.Post([this, batch, rows = std::move(rows)] {
                                 MarkExportedRows(listView, rows, batch->batchTime);
                               });
                             });
    // Free for the next export before this one is told to have ended.
    lock.reset();
  };
  auto finish = [this, tally, shared] {
    Outcome outcome = CloseManualExport(std::move(*tally), exporter.OutputDir());
    messages.Show(outcome.message);
    if (shared->finished) shared->finished(outcome);
  };
  if (!backgroundTask.Start(std::move(work), std::move(finish))) {
    // No thread to spare: the export runs here, as the terminal's does.
    ExportTally done = RunManualExport(
        *batch, exporter, uploadLog, {},
        [&](std::vector<RowUpdate> rows) { MarkExportedRows(listView, rows, batch->batchTime); });
    Outcome outcome = CloseManualExport(std::move(done), exporter.OutputDir());
    messages.Show(outcome.message);
    if (shared->finished) shared->finished(outcome);
  }
  return true;
}

void Workstation::CancelExport() { backgroundTask.Cancel(); }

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
    Outcome outcome = AutoExportPass();
    if (autoPassEnded) autoPassEnded(outcome);
  });
  if (storage == ModeStorage::kStore) settings.SetMode(true);
}

void Workstation::SwitchToManual() {
  if (worker.Stopping()) return;
  // Cleared before the stop is signalled, so that a worker woken in a pass exports nothing
  // more.
  autoMode = false;
  EndBackgroundTask();
  listView.DeleteAllRows();
  worker.Stop();
  settings.SetMode(false);
}

void Workstation::ExitProgram() {
  EndBackgroundTask();
  worker.Stop();
  library.Release();
}

Outcome Workstation::AutoExportPass() {
  Outcome outcome = InvoiceQuery(InvoiceSelection::Automatic(CompactDateText(clock())));
  const int listed = outcome.listed;
  // Never waited for: a pass that waits could not be stopped, and the next one comes soon.
  FileLock lock(exportLockPath);
  if (Outcome locked = TakeExportLock(lock, false); !locked.Succeeded()) {
    locked.listed = listed;
    return locked;
  }
  fileSystem.RemoveStaleTemporaryFiles(exporter.OutputDir());
  // A query that failed leaves the list of the last one, whose invoices the log mostly holds.
  ExportTally tally = ExportPendingInvoices(
      invoiceList, [this] { return autoMode.load(); }, uploadLog, exporter);
  if (outcome.Succeeded() && tally.LogUnusable()) {
    outcome = Failed(Failure::kUploadLogUnusable,
                     Gbk("上传日志无法使用，本次自动导出未完成：") + tally.logError);
  } else if (outcome.Succeeded() && tally.failed > 0) {
    outcome = Failed(Failure::kFileNotWritten, Gbk("有") + std::to_string(tally.failed) +
                                                   Gbk("张发票未能写入：") + tally.firstError);
  }
  outcome.listed = listed;
  outcome.tally = std::move(tally);
  return outcome;
}

Outcome Workstation::SingleAutoExportPass() {
  autoMode = true;
  Outcome outcome = AutoExportPass();
  autoMode = false;
  return outcome;
}

Outcome Workstation::Report(Outcome outcome) {
  messages.Show(outcome.message);
  return outcome;
}

void Workstation::AddListRow(int row, const InvoiceRecord& record, const ExportState& state) {
  static const std::string exportedText = ExportedText();
  static const std::string unknownText = UnknownStateText();
  static const std::string notExportedText = NotExportedText();
  const bool exported = state.lookup == LogLookup::kHeld;
  const std::string& word = StateWord(record.fpstate);
  const std::string* cells[InvoiceListView::kColumnCount] = {
      nullptr,
      // A state the program has no word for shows its code.
      word.empty() ? &record.fpstate : &word, &record.fpdm, &record.fphm,
      exported                             ? &exportedText
      : state.lookup == LogLookup::kFailed ? &unknownText
                                           : &notExportedText,
      exported ? &state.upTime : nullptr, exported ? &state.upSeq : nullptr};
  listView.InsertRow(row);
  listView.SetCellText(row, 0, std::to_string(row + 1));
  for (int column = 1; column < InvoiceListView::kColumnCount; ++column) {
    if (cells[column] != nullptr) listView.SetCellText(row, column, *cells[column]);
  }
}

}  // namespace kelvane
