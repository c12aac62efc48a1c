#include "app/disk_query.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "platform/code_page.h"
#include "taxdisk/device_text.h"

namespace kelvane {
namespace {

// The end of a query that nobody asked for a password that the disk accepted. The desktop
// program says nothing then; a script is told in these words.
Outcome PasswordCancelled() {
  return Failed(Failure::kPasswordCancelled, Gbk("未输入正确的税控盘密码，查询已取消"));
}

Outcome PasswordLocked(int result) {
  return Failed(Failure::kPasswordLocked, Gbk("税控盘无法使用，密码被锁定，请到税务局解锁"),
                result);
}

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

DiskQuery::DiskQuery(TaxDiskLibrary& taxDisk, Settings& programSettings,
                     const LastPassDays& passDays, PasswordPrompt& prompt,
                     PasswordDialogState& promptState, EventLog& eventLog)
    : library(taxDisk),
      settings(programSettings),
      lastPassDays(passDays),
      passwordPrompt(prompt),
      passwordState(promptState),
      events(eventLog) {}

Outcome DiskQuery::Ask(const InvoiceSelection& selection, const UiRunner* ui, MessagePort& shown,
                       DiskAnswer* answer) {
  const bool automatic = selection.kind == InvoiceSelection::Kind::kAutomatic;
  // The clerk is told of most failures; the worker keeps them to itself.
  auto fail = [&](Failure failure, std::string text, int code = 0) {
    Outcome outcome = Failed(failure, std::move(text), code);
    return automatic ? outcome : Reported(std::move(outcome), shown, events);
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
  const bool byNumber = selection.kind == InvoiceSelection::Kind::kByNumber;
  // The disk selects by issue date: asked from its own start date, it also gives the invoices
  // issued earlier and voided in the range.
  const int result =
      byNumber ? library.QueryByNumber(diskNumber, credentials.password, selection.invoiceCode,
                                       selection.numberFrom, selection.numberTo, &invoices)
               : library.QueryByDate(diskNumber, credentials.password,
                                     std::min(*autoStartDate, selection.dateFrom), selection.dateTo,
                                     &invoices);
  if (result != 0) {
    return fail(Failure::kDeviceError,
                Gbk("没有查询到对应的发票信息，信息代码[") + DeviceCodeText(result) + "]", result);
  }

  answer->diskNumber = diskNumber;
  answer->days = {RecordDate(selection.dateFrom), RecordDate(selection.dateTo)};
  if (automatic) CoverDaysOf(diskNumber, answer->days.last, answer);
  answer->invoices = byNumber ? ListedInvoices(invoices, std::string())
                              : ListedInvoices(invoices, answer->days.first, answer->days.last);
  return {};
}

void DiskQuery::CoverDaysOf(const std::string& diskNumber, const std::string& today,
                            DiskAnswer* answer) const {
  std::string lastDay;
  const DayLookup lookup = lastPassDays.Find(diskNumber, &lastDay);
  answer->lastPassKnown = lookup != DayLookup::kFailed;
  answer->days = DaysToCover(
      lookup == DayLookup::kFound ? std::optional<std::string>(lastDay) : std::nullopt, today);
}

Outcome DiskQuery::Authenticate(const std::string& diskNumber, bool automatic, const UiRunner* ui,
                                Credentials* credentials, MessagePort& shown) {
  auto fail = [&](Outcome outcome) {
    return automatic ? outcome : Reported(std::move(outcome), shown, events);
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
    // The one failure the worker shows too: nothing will work until the tax office helps.
    if (result == TaxDiskLibrary::kPasswordLocked)
      return Reported(PasswordLocked(result), shown, events);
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

Outcome DiskQuery::AskPassword(const std::string& diskNumber, MessageBoxText notice, int answer,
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
  // The dialog has told the clerk already; a script learns it from the outcome.
  if (answered && reply->locked) return PasswordLocked(TaxDiskLibrary::kPasswordLocked);
  if (!answered || !reply->accepted) return PasswordCancelled();
  *credentials = std::move(*reply->accepted);
  return {};
}

}  // namespace kelvane
