#include "app/workstation.h"

#include <array>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <utility>

#include "export/auto_export.h"
#include "export/manual_export.h"
#include "platform/code_page.h"
#include "taxdisk/device_text.h"

namespace kelvane {
namespace {

// Blank voided forms never become invoices.
constexpr std::string_view kBlankVoided = "02";

std::string Caption() { return Gbk("提示"); }

// A date as the disk's query takes it: YYYYMMDD.
std::string DiskDate(const LocalTime& time) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", time.year, time.month, time.day);
  return text;
}

bool IssuedOrVoidedOn(const InvoiceRecord& record, const std::string& day) {
  if (record.kprq == day) return true;
  return (record.fpstate == "03" || record.fpstate == "04") && record.zfrq == day;
}

}  // namespace

// The password and kinds text that a query goes on with.
struct Workstation::Credentials {
  std::string password;
  std::string authText;
};

// One request of the worker for the password dialog. The user-interface thread fills it in;
// the worker reads it once released, and only if it was answered, so that a worker released
// by a mode switch or exit never reads the dialog's state while a dialog may still run.
struct Workstation::PasswordRequest {
  explicit PasswordRequest(std::string number) : diskNumber(std::move(number)) {}

  void Answer(const PasswordDialogState& state) {
    std::lock_guard lock(mutex);
    answered = true;
    authResult = state.authResult;
    credentials = {state.password, state.authText};
  }

  // The dialog's password and kinds when it was answered with an accepted password.
  bool Accepted(Credentials* out) {
    std::lock_guard lock(mutex);
    if (!answered || authResult != TaxDiskLibrary::kPasswordAccepted) return false;
    *out = credentials;
    return true;
  }

  const std::string diskNumber;  // the request's own copy, whatever the worker does meanwhile

 private:
  std::mutex mutex;
  bool answered = false;
  int authResult = 0;
  Credentials credentials;
};

Workstation::Workstation(std::string dir, InvoiceListView& view, MessagePort& messagePort,
                         PasswordPrompt& prompt, UiThreadPort& uiThreadPort, Clock now,
                         WorkstationOptions options)
    : programDir(std::move(dir)),
      listView(view),
      messages(messagePort),
      passwordPrompt(prompt),
      uiThread(uiThreadPort),
      clock(std::move(now)),
      settings(this->programDir),
      uploadLog(this->programDir, this->clock),
      exporter(uploadLog, *options.fileSystem, std::move(options.outputDir), this->clock),
      autoExportInterval(options.autoExportInterval),
      self(std::make_shared<Workstation*>(this)) {}

Workstation::~Workstation() {
  // Nobody waits for the rest of the pass: what it leaves unexported the log still lacks,
  // and the next run exports it.
  autoMode = false;
  workerRunning = false;
  SignalStop();
  WaitForWorker();
}

bool Workstation::BindLibrary() {
  BindResult result = library.Bind(programDir);
  if (result == BindResult::kBound) return true;
  messages.ShowMessage(BindMessage(result), Caption());
  return false;
}

PasswordCheckResult Workstation::CheckPassword(PasswordDialogState& state) {
  return kelvane::CheckPassword(state, library, settings);
}

void Workstation::InvoiceQuery(const char* invoiceCode, const char* numberFrom,
                               const char* numberTo, const char* dateFrom, const char* dateTo,
                               bool automatic) {
  auto report = [&](const std::string& text) {
    if (!automatic) messages.ShowMessage(text, Caption());
  };
  if (!library.IsBound()) {
    report(BindMessage(BindResult::kLoadFailed));
    return;
  }

  std::string diskNumber;
  switch (ReadDiskNumber(library.GetAllSKPBSPNo(), &diskNumber)) {
    case DiskListResult::kFound:
      break;
    case DiskListResult::kNoDisk:
      report(Gbk("没有税控盘接入电脑"));
      return;
    case DiskListResult::kIllegal:
      report(Gbk("税控盘非法"));
      return;
  }

  Credentials credentials;
  if (!Authenticate(diskNumber, automatic, &credentials)) return;
  std::optional<std::string> autoStartDate = MotorVehicleStartDate(credentials.authText);
  if (!autoStartDate) {
    report(Gbk("税控盘不支持机动车行业"));
    return;
  }

  std::string invoices;
  int result;
  if (invoiceCode != nullptr) {
    result = library.QueryJdcFP(diskNumber, credentials.password, invoiceCode, numberFrom, numberTo,
                                nullptr, nullptr, &invoices);
  } else {
    // The worker looks back to the disk's own start date, so that invoices issued earlier
    // and voided today are found too.
    const char* from = automatic ? autoStartDate->c_str() : dateFrom;
    result = library.QueryJdcFP(diskNumber, credentials.password, nullptr, nullptr, nullptr, from,
                                dateTo, &invoices);
  }
  if (result != 0) {
    report(Gbk("没有查询到对应的发票信息，信息代码[") + DeviceCodeText(result) + "]");
    return;
  }

  invoiceList.clear();
  if (!automatic) listView.DeleteAllRows();
  const std::string today = automatic && dateTo != nullptr ? RecordDate(dateTo) : std::string();
  InvoiceTextReader reader(invoices);
  InvoiceRecord record;
  while (reader.Next(&record)) {
    if (automatic && !IssuedOrVoidedOn(record, today)) continue;
    if (record.fpstate == kBlankVoided) continue;
    invoiceList.push_back(std::move(record));
    if (!automatic) AddListRow(static_cast<int>(invoiceList.size()) - 1, invoiceList.back());
  }
}

bool Workstation::Authenticate(const std::string& diskNumber, bool automatic,
                               Credentials* credentials) {
  std::string password = settings.DiskPassword(diskNumber);
  std::string kinds;
  int result = library.AuthPassword(diskNumber, password, &kinds);
  if (result == TaxDiskLibrary::kPasswordAccepted) {
    *credentials = {std::move(password), std::move(kinds)};
    return true;
  }
  if (result == TaxDiskLibrary::kPasswordLocked) {
    messages.ShowMessage(Gbk("税控盘无法使用，密码被锁定，请到税务局解锁"), Caption());
    return false;
  }
  if (!TaxDiskLibrary::IsWrongPassword(result)) return false;
  if (automatic) return AskPasswordOnUiThread(diskNumber, credentials);
  passwordState.diskNumber = diskNumber;
  if (!passwordPrompt.Run(passwordState)) return false;
  *credentials = {passwordState.password, passwordState.authText};
  return true;
}

bool Workstation::AskPasswordOnUiThread(const std::string& diskNumber, Credentials* credentials) {
  auto request = std::make_shared<PasswordRequest>(diskNumber);
  passwordDone.Reset();
  // A stop that signalled passwordDone before the reset above has set stopWorker first.
  if (stopWorker.IsSet()) return false;
  uiThread.Post([owner = std::weak_ptr<Workstation*>(self), request] {
    std::shared_ptr<Workstation*> alive = owner.lock();
    // A request that outlived its worker's wait is dropped: nobody reads its answer.
    if (alive == nullptr || (*alive)->stopWorker.IsSet()) return;
    Workstation& workstation = **alive;
    workstation.passwordState.diskNumber = request->diskNumber;
    workstation.passwordPrompt.Run(workstation.passwordState);
    request->Answer(workstation.passwordState);
    workstation.passwordDone.Set();
  });
  // Without limit: the user may take any time over the dialog.
  while (!passwordDone.Wait(std::chrono::hours(1))) {
  }
  return request->Accepted(credentials);
}

void Workstation::ExportListed(bool allowRepeat) {
  kelvane::ExportListed(listView, invoiceList, allowRepeat, exporter, messages, clock);
}

void Workstation::SwitchToAutomatic() {
  if (waitingForWorker) return;
  autoMode = true;
  if (!workerThread.joinable()) {
    // Only for a new worker: a running one may be about to wake on passwordDone, set by an
    // answered request, and resetting it now would leave that worker waiting for good.
    stopWorker.Reset();
    passwordDone.Reset();
    workerEnded.Reset();
    try {
      workerThread = std::thread(&Workstation::AutoExportWorker, this);
    } catch (const std::system_error&) {
      // Automatic mode goes on without a worker, unannounced; the next switch tries again.
    }
  }
  settings.SetMode(true);
}

void Workstation::SwitchToManual() {
  if (waitingForWorker) return;
  // Cleared before the stop is signalled, so that a worker woken in a pass exports nothing
  // more.
  autoMode = false;
  SignalStop();
  listView.DeleteAllRows();
  WaitForWorker();
  settings.SetMode(false);
}

void Workstation::ExitProgram() {
  workerRunning = false;
  SignalStop();
  WaitForWorker();
  library.Release();
}

void Workstation::AutoExportPass() {
  const std::string today = DiskDate(clock());
  InvoiceQuery(nullptr, nullptr, nullptr, today.c_str(), today.c_str(), true);
  ExportPendingInvoices(
      invoiceList, [this] { return autoMode.load(); }, uploadLog, exporter);
}

void Workstation::SingleAutoExportPass() {
  autoMode = true;
  AutoExportPass();
  autoMode = false;
}

void Workstation::AutoExportWorker() {
  while (workerRunning) {
    if (stopWorker.Wait(autoExportInterval)) break;
    AutoExportPass();
  }
  workerEnded.Set();
}

void Workstation::SignalStop() {
  stopWorker.Set();
  passwordDone.Set();
}

void Workstation::WaitForWorker() {
  if (!workerThread.joinable()) return;
  const bool outerWait = waitingForWorker;
  waitingForWorker = true;
  uiThread.WaitWhileHandlingEvents(workerEnded);
  waitingForWorker = outerWait;
  // An exit handled during this wait may have joined the worker already.
  if (workerThread.joinable()) workerThread.join();
}

void Workstation::AddListRow(int row, const InvoiceRecord& record) {
  std::string upTime;
  std::string upSeq;
  bool exported = uploadLog.FindEntry(record.fpdm, record.fphm, record.fpstate, upTime, upSeq);
  std::string number = std::to_string(row + 1);
  std::string word = StateWord(record.fpstate);
  const std::array<std::string, InvoiceListView::kColumnCount> cells = {
      number,
      // A state the program has no word for shows its code.
      word.empty() ? record.fpstate : word, record.fpdm, record.fphm,
      exported ? Gbk("已导出") : Gbk("未导出"), exported ? upTime : std::string(),
      exported ? upSeq : std::string()};
  listView.InsertRow(row);
  for (int column = 0; column < InvoiceListView::kColumnCount; ++column) {
    listView.SetCellText(row, column, cells[column]);
  }
}

}  // namespace kelvane
