#include "app/workstation.h"

#include <algorithm>
#include <array>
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
#include "taxdisk/device_text.h"

namespace kelvane {
namespace {

// The end of a query that nobody asked for a password that the disk accepted. The desktop
// program says nothing then; a script is told in these words.
Outcome PasswordCancelled() {
  return Failed(Failure::kPasswordCancelled, Gbk("未输入正确的税控盘密码，查询已取消"));
}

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

// What a manual query that failed adds to its message: the rows on screen are not its own.
std::string ListKeptText(bool automatic) {
  return automatic ? std::string() : Gbk("\n列表未刷新，其中仍是上次查询的结果。");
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

std::string InvoiceSelection::RangeText() const {
  if (kind == Kind::kByNumber) {
    return Gbk("发票代码 ") + invoiceCode + Gbk("，号码 ") + numberFrom + Gbk(" 至 ") + numberTo;
  }
  // YYYYMMDD as the clerk reads a day: YYYY-MM-DD.
  auto day = [](const std::string& compact) {
    return compact.size() == 8
               ? compact.substr(0, 4) + "-" + compact.substr(4, 2) + "-" + compact.substr(6, 2)
               : compact;
  };
  return day(dateFrom) + Gbk(" 至 ") + day(dateTo);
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
      lastPassDays(uploadLog),
      fileSystem(*options.fileSystem),
      exporter(fileSystem, std::move(options.outputDir), this->clock),
      autoPassEnded(std::move(options.autoPassEnded)),
      waitingForOtherExport(std::move(options.waitingForOtherExport)),
      eventSource(std::move(options.eventSource)),
      exportLockPath(programDir + kUploadLogFileName + ".lock"),
      events(EventLogPath(programDir), this->clock),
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
  Coverage coverage;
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
    Listing listing;
    // The failures met on the way wait for the end, when the window no longer looks busy.
    HeldMessages shown;
  };
  auto run = std::make_shared<Run>();
  auto work = [this, selection, run] {
    const UiRunner ui = [this](std::function<void()> task) {
      return backgroundTask.RunOnUiThreadAndWait(std::move(task));
    };
    run->outcome = FetchInvoices(selection, &ui, &run->listing, run->shown);
  };
  auto finish = [this, selection, run, finished] {
    Outcome outcome = std::move(run->outcome);
    // A mode switch or the exit that cancelled the query wants the list left alone.
    if (outcome.Succeeded() && !backgroundTask.Cancelled()) {
      outcome = ShowListing(selection, std::move(run->listing), run->shown);
    }
    if (finished) finished(outcome);
    run->shown.ShowAll(messages);
  };
  // Copies, so that both are still there when no thread could be started.
  if (!backgroundTask.Start(work, finish)) {
    // No thread to spare: the query runs here, as the terminal's does.
    run->outcome = FetchInvoices(selection, nullptr, &run->listing, run->shown);
    finish();
  }
  return true;
}

Outcome Workstation::InvoiceQuery(const InvoiceSelection& selection) {
  return InvoiceQuery(selection, nullptr);
}

Outcome Workstation::InvoiceQuery(const InvoiceSelection& selection, Coverage* coverage) {
  Listing listing;
  const bool automatic = selection.kind == InvoiceSelection::Kind::kAutomatic;
  const UiRunner onWorker = [this](std::function<void()> task) {
    return worker.RunOnUiThreadAndWait(std::move(task));
  };
  if (Outcome outcome =
          FetchInvoices(selection, automatic ? &onWorker : nullptr, &listing, messages);
      !outcome.Succeeded()) {
    return outcome;
  }
  if (coverage != nullptr) *coverage = listing.coverage;
  return ShowListing(selection, std::move(listing), messages);
}

Outcome Workstation::FetchInvoices(const InvoiceSelection& selection, const UiRunner* ui,
                                   Listing* listing, MessagePort& shown) {
  const bool automatic = selection.kind == InvoiceSelection::Kind::kAutomatic;
  // The clerk is told of most failures; the worker keeps them to itself.
  auto fail = [&](Failure failure, std::string text, int code = 0) {
    Outcome outcome = Failed(failure, std::move(text), code);
    return automatic ? outcome : Report(std::move(outcome), shown);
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
  if (Outcome outcome = Authenticate(diskNumber, automatic, ui, &credentials, shown);
      !outcome.Succeeded()) {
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
    // The disk selects by issue date: asked from its own start date, it also gives the
    // invoices issued earlier and voided in the range.
    const std::string& from = std::min(*autoStartDate, selection.dateFrom);
    result = library.QueryJdcFP(diskNumber, credentials.password, nullptr, nullptr, nullptr,
                                from.c_str(), selection.dateTo.c_str(), &invoices);
  }
  if (result != 0) {
    return fail(Failure::kDeviceError,
                Gbk("没有查询到对应的发票信息，信息代码[") + DeviceCodeText(result) + "]", result);
  }

  const bool byNumber = selection.kind == InvoiceSelection::Kind::kByNumber;
  listing->coverage.days = {RecordDate(selection.dateFrom), RecordDate(selection.dateTo)};
  if (automatic) listing->coverage = CoverageOf(diskNumber, listing->coverage.days.last);
  const PassDays& days = listing->coverage.days;
  InvoiceList& list = listing->invoices;
  list = byNumber ? ListedInvoices(invoices, std::string())
                  : ListedInvoices(invoices, days.first, days.last);
  if (automatic) return {};
  // The export states of all rows come from one connection, closed when the query ends.
  LogSession logSession(uploadLog);
  listing->states.resize(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    ExportState& state = listing->states[i];
    const InvoiceRecord& invoice = list[i];
    // A record that cannot be an invoice is not asked about: it is listed as not exported,
    // and its export fails with its reason.
    if (InvoiceDefect(invoice)) {
      state.lookup = LogLookup::kNotHeld;
      continue;
    }
    std::string error;
    state.lookup = logSession.FindEntry(invoice.fpdm, invoice.fphm, invoice.fpstate, state.upTime,
                                        state.upSeq, &error);
    if (state.lookup == LogLookup::kFailed) {
      // The log is not asked again: each further call could wait seconds for a lock, and the
      // rows say their state is unknown.
      listing->logError = std::move(error);
      break;
    }
  }
  return {};
}

Outcome Workstation::ShowListing(const InvoiceSelection& selection, Listing listing,
                                 MessagePort& shown) {
  invoiceList = std::move(listing.invoices);
  Outcome outcome;
  if (selection.kind != InvoiceSelection::Kind::kAutomatic) {
    listedRange = selection.RangeText();
    listView.DeleteAllRows();
    for (size_t row = 0; row < invoiceList.size(); ++row) {
      AddListRow(static_cast<int>(row), invoiceList[row], listing.states[row]);
    }
    if (listing.logError) {
      outcome = Report(Failed(Failure::kUploadLogUnusable,
                              Gbk("上传日志无法读取，发票的导出状态未知：") + *listing.logError),
                       shown);
    }
  }
  outcome.listed = static_cast<int>(invoiceList.size());
  return outcome;
}

Outcome Workstation::Authenticate(const std::string& diskNumber, bool automatic, const UiRunner* ui,
                                  Credentials* credentials, MessagePort& shown) {
  auto fail = [&](Outcome outcome) {
    return automatic ? outcome : Report(std::move(outcome), shown);
  };
  std::optional<std::string> stored = settings.DiskPassword(diskNumber);
  // Not the default in its place: it may be wrong, and spend one of the disk's tries.
  if (!stored)
    return fail(Failed(Failure::kSettingsUnreadable, UnreadableSettingsMessage(settings)));
  std::string password = std::move(*stored);
  MessageBoxText notice;
  int answer = 0;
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
                           Gbk("税控盘无法使用，密码被锁定，请到税务局解锁"), result),
                    shown);
    }
    if (!TaxDiskLibrary::IsWrongPassword(result)) {
      // The worker keeps it to itself, as it does every failure the next pass may not meet.
      return fail(Failed(Failure::kDeviceError,
                         Gbk("税控盘密码认证出现错误，错误码[") + DeviceCodeText(result) +
                             Gbk("]。") + ListKeptText(automatic),
                         result));
    }
    answer = result;
    notice = {Gbk("设置文件中保存的税控盘密码不正确。\n") + WrongPasswordMessage(result),
              Gbk("提示")};
    if (!settings.RememberRefusal(diskNumber, password)) {
      notice.text += "\n" + UnsavedRefusalMessage(settings);
      notice.warning = true;
    }
  }
  if (!notice.text.empty()) events.Write(notice.text);
  return AskPassword(diskNumber, std::move(notice), answer, ui, credentials);
}

Outcome Workstation::AskPassword(const std::string& diskNumber, MessageBoxText notice, int answer,
                                 const UiRunner* ui, Credentials* credentials) {
  struct Answer {
    std::optional<Credentials> accepted;
    bool locked = false;
  };
  // Shared with the task, which may still run on the user-interface thread after a stop has
  // released this thread.
  auto reply = std::make_shared<Answer>();
  auto ask = [this, diskNumber, notice = std::move(notice), answer, reply] {
    // What the disk said of another disk's tries tells nothing of this one's.
    if (passwordState.diskNumber != diskNumber) passwordState.triesLeft = 0;
    passwordState.diskNumber = diskNumber;
    if (answer != 0) passwordState.triesLeft = answer;
    passwordState.notice = notice;
    // Only a password that the disk accepted in this showing goes on.
    if (passwordPrompt.Run(passwordState)) {
      reply->accepted = Credentials{passwordState.password, passwordState.authText};
    }
    reply->locked = passwordState.authResult == TaxDiskLibrary::kPasswordLocked;
  };
  const bool answered = ui != nullptr ? (*ui)(std::move(ask)) : (ask(), true);
  if (answered && reply->locked) {
    // The dialog has told the clerk already; a script learns it from the outcome.
    return Failed(Failure::kPasswordLocked, Gbk("税控盘无法使用，密码被锁定，请到税务局解锁"),
                  TaxDiskLibrary::kPasswordLocked);
  }
  if (!answered || !reply->accepted) return PasswordCancelled();
  *credentials = std::move(*reply->accepted);
  return {};
}

Outcome Workstation::ExportListed(bool allowRepeat, const BatchControl& control) {
  FileLock lock(exportLockPath);
  // The clerk's stop ends the wait for another export too.
  if (Outcome locked = TakeExportLock(lock, true, control.cancelled); !locked.Succeeded()) {
    return Report(std::move(locked));
  }
  fileSystem.RemoveStaleTemporaryFiles(exporter.OutputDir());
  Outcome outcome = kelvane::ExportListed(listView, invoiceList, allowRepeat, exporter, uploadLog,
                                          messages, clock, control, listedRange);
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
    *tally =
        RunManualExport(*batch, exporter, uploadLog, control, [this](std::vector<RowUpdate> rows) {
          backgroundTask.Post([this, rows = std::move(rows)] { MarkExportedRows(listView, rows); });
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
                        [&](std::vector<RowUpdate> rows) { MarkExportedRows(listView, rows); });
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
  listView.DeleteAllRows();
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

Workstation::Coverage Workstation::CoverageOf(const std::string& diskNumber,
                                              const std::string& today) const {
  Coverage coverage;
  coverage.diskNumber = diskNumber;
  std::string lastDay;
  const DayLookup lookup = lastPassDays.Find(diskNumber, &lastDay);
  coverage.lastPassKnown = lookup != DayLookup::kFailed;
  coverage.days = DaysToCover(
      lookup == DayLookup::kFound ? std::optional<std::string>(lastDay) : std::nullopt, today);
  return coverage;
}

void Workstation::RememberIfComplete(const Outcome& outcome, const Coverage& coverage,
                                     bool automaticThroughout) const {
  // The outcome of a pass fails when a file was not written or the log not usable.
  if (!outcome.Succeeded() || !coverage.lastPassKnown || !automaticThroughout) return;
  // Not told when it fails: the next pass then looks back as far as this one did.
  lastPassDays.Remember(coverage.diskNumber, coverage.days.last);
}

Outcome Workstation::AutoExportPass() {
  const std::string today = CompactDateText(clock());
  Coverage coverage;
  coverage.days = {RecordDate(today), RecordDate(today)};
  Outcome outcome = InvoiceQuery(InvoiceSelection::Automatic(today), &coverage);
  // The list is then the last query's, maybe the clerk's own of other days: a pass exports
  // only what its own query found, and the next pass asks again over the same days.
  if (!outcome.Succeeded()) return outcome;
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
      invoiceList,
      [this, &automaticThroughout] {
        if (!autoMode.load()) automaticThroughout = false;
        return automaticThroughout;
      },
      uploadLog, exporter,
      [&coverage, &caughtUp](std::span<const ExportItem> items,
                             std::span<const ItemResult> results) {
        for (size_t i = 0; i < items.size(); ++i) {
          if (results[i].result == ExportResult::kExported)
            CountCaughtUp(*items[i].record, coverage.days, &caughtUp);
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
  RememberIfComplete(outcome, coverage, automaticThroughout);
  return outcome;
}

Outcome Workstation::SingleAutoExportPass() {
  autoMode = true;
  Outcome outcome = LoggedAutoExportPass();
  autoMode = false;
  return outcome;
}

Outcome Workstation::Report(Outcome outcome) { return Report(std::move(outcome), messages); }

Outcome Workstation::Report(Outcome outcome, MessagePort& shown) {
  // A refused form is the clerk's typing, not the workstation's trouble.
  if (!outcome.Succeeded() && outcome.failure != Failure::kFormRefused) {
    events.Write(Gbk("提示：") + outcome.message.text);
  }
  shown.Show(outcome.message);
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
