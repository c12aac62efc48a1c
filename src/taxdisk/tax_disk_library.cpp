/*
 * Binds the device library's four entry points and makes each call to them. Bind has to come
 * first; until every entry point is found, each call returns an empty text or kNotBound without
 * touching the device. Each call holds a Turn: it records the call under callMutex, so
 * CallUnderWay can report it from another thread, and it holds a file lock beside the library, so
 * calls from different processes do not overlap. Release ends the library's use and unloads it,
 * and it runs again on destruction.
 */
#include "taxdisk/tax_disk_library.h"

#include <cstdint>
#include <cstdio>
#include <span>

#include "platform/code_page.h"
#include "platform/file_lock.h"
#include "platform/foreign_call.h"
#include "taxdisk/library_diagnosis.h"

namespace kelvane {
namespace {

std::string CopyText(const char* text) {
  return text != nullptr ? std::string(text) : std::string();
}

std::uintptr_t Arg(const void* pointer) { return reinterpret_cast<std::uintptr_t>(pointer); }

}  // namespace

// For as long as it lives: the record of the call, and the device held for it.
class TaxDiskLibrary::Turn {
 public:
  // The number and record are set before waiting for the lock, so a caller can see the call as
  // waiting. After the lock is taken, the record becomes running only if no later call has begun.
  // For example, if A (number 1) is waiting and B starts (number 2), A leaves B's record alone
  // once it gets the lock.
  Turn(TaxDiskLibrary& owner, const char* entryPoint) : library(owner), lock(owner.turnLockPath) {
    {
      std::lock_guard hold(library.callMutex);
      number = ++library.callNumber;
      library.callUnderWay = DeviceCall{entryPoint, true, std::chrono::steady_clock::now()};
    }
    lock.Lock();
    std::lock_guard hold(library.callMutex);
    if (library.callNumber == number) {
      library.callUnderWay->waitingForTurn = false;
      library.callUnderWay->since = std::chrono::steady_clock::now();
    }
  }
  ~Turn() {
    std::lock_guard hold(library.callMutex);
    // A call begun meanwhile on another thread keeps its own record.
    if (library.callNumber == number) library.callUnderWay.reset();
  }
  Turn(const Turn&) = delete;
  Turn& operator=(const Turn&) = delete;

 private:
  TaxDiskLibrary& library;
  FileLock lock;
  unsigned number = 0;
};

std::string BindMessage(BindResult result) {
  switch (result) {
    case BindResult::kBound:
      return {};
    case BindResult::kLoadFailed:
      return Gbk("初始化程序失败");
    case BindResult::kNameMissing:
      return Gbk("加载程序库失败");
  }
  return {};
}

// The code is printed as at least four hex digits of its unsigned value: 26 gives "001A", and -1
// gives "FFFFFFFF" where int has 32 bits.
std::string DeviceCodeText(int code) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(code));
  return text;
}

TaxDiskLibrary::~TaxDiskLibrary() { Release(); }

// Release runs first, so Bind may be called again. The name is appended with no separator, so
// programDir must already end with one.
BindResult TaxDiskLibrary::Bind(const std::string& programDir) {
  Release();
  path = programDir + kTaxDiskLibraryName;
  turnLockPath = path + ".lock";
  bindReason.clear();
  missingEntryPoints.clear();
  if (!library.Load(path)) {
    bindReason = LoadFailureReason(path, library);
    return BindResult::kLoadFailed;
  }
  // Every name is looked up, so that skpRelease is still called on exit when an earlier name
  // is missing.
  auto find = [&](const char* name, void** function) {
    *function = library.Symbol(name);
    if (*function == nullptr) missingEntryPoints.push_back(name);
  };
  find("GetAllSKPBSPNo", &getAllSkpBspNo);
  find("AuthPassword", &authPassword);
  find("QueryJdcFP", &queryJdcFp);
  find("skpRelease", &skpRelease);
  // Entry points that were found stay set even when others are missing, so Release can still call
  // skpRelease, while IsBound stays false.
  if (missingEntryPoints.empty()) return BindResult::kBound;
  bindReason = MissingEntryPointsReason(path, missingEntryPoints);
  return BindResult::kNameMissing;
}

bool TaxDiskLibrary::IsBound() const {
  return getAllSkpBspNo != nullptr && authPassword != nullptr && queryJdcFp != nullptr &&
         skpRelease != nullptr;
}

bool TaxDiskLibrary::IsStandIn() const { return library.Symbol("KelvaneStandIn") != nullptr; }

// The library writes a pointer to its text into `text`; the text is copied, and a null pointer
// gives an empty string.
std::string TaxDiskLibrary::GetAllSKPBSPNo() {
  if (!IsBound()) return {};
  Turn turn(*this, "GetAllSKPBSPNo");
  char* text = nullptr;
  Call(getAllSkpBspNo, {Arg(&text)});
  return CopyText(text);
}

int TaxDiskLibrary::AuthPassword(const std::string& diskNumber, const std::string& password,
                                 std::string* kinds) {
  // `kinds` is cleared first, so an unbound library or a null text leaves it empty.
  kinds->clear();
  if (!IsBound()) return kNotBound;
  Turn turn(*this, "AuthPassword");
  char* text = nullptr;
  int result = Call(authPassword, {Arg(diskNumber.c_str()), Arg(password.c_str()), Arg(&text)});
  *kinds = CopyText(text);
  return result;
}

int TaxDiskLibrary::QueryJdcFP(const std::string& diskNumber, const std::string& password,
                               const char* invoiceCode, const char* numberFrom,
                               const char* numberTo, const char* dateFrom, const char* dateTo,
                               std::string* invoices) {
  // This overload lets the view overload make the call and then copies the text into the caller's
  // string.
  std::string_view text;
  int result =
      QueryJdcFP(diskNumber, password, invoiceCode, numberFrom, numberTo, dateFrom, dateTo, &text);
  invoices->assign(text);
  return result;
}

int TaxDiskLibrary::QueryJdcFP(const std::string& diskNumber, const std::string& password,
                               const char* invoiceCode, const char* numberFrom,
                               const char* numberTo, const char* dateFrom, const char* dateTo,
                               std::string_view* invoices) {
  *invoices = {};
  if (!IsBound()) return kNotBound;
  Turn turn(*this, "QueryJdcFP");
  char* text = nullptr;
  int result =
      Call(queryJdcFp, {Arg(diskNumber.c_str()), Arg(password.c_str()), Arg(invoiceCode),
                        Arg(numberFrom), Arg(numberTo), Arg(dateFrom), Arg(dateTo), Arg(&text)});
  // The view refers to the library's own text and is not copied; a null pointer leaves it empty.
  if (text != nullptr) *invoices = text;
  return result;
}

int TaxDiskLibrary::QueryByDate(const std::string& diskNumber, const std::string& password,
                                const std::string& from, const std::string& to,
                                std::string_view* invoices) {
  // A query by date passes null for the invoice code and number range; QueryByNumber does the
  // reverse.
  return QueryJdcFP(diskNumber, password, nullptr, nullptr, nullptr, from.c_str(), to.c_str(),
                    invoices);
}

int TaxDiskLibrary::QueryByNumber(const std::string& diskNumber, const std::string& password,
                                  const std::string& code, const std::string& first,
                                  const std::string& last, std::string_view* invoices) {
  return QueryJdcFP(diskNumber, password, code.c_str(), first.c_str(), last.c_str(), nullptr,
                    nullptr, invoices);
}

std::optional<DeviceCall> TaxDiskLibrary::CallUnderWay() const {
  std::lock_guard hold(callMutex);
  return callUnderWay;
}

// Each call records whether the callee popped its own arguments, so lastCalleePopped always
// describes the latest call.
int TaxDiskLibrary::Call(void* function, std::initializer_list<std::uintptr_t> args) {
  ForeignCallResult result = CallForeign(function, std::span(args.begin(), args.size()));
  lastCalleePopped = result.calleePopped;
  return result.value;
}

void TaxDiskLibrary::Release() {
  // Without a turn: it ends this process's use of the library, and the exit must not wait
  // behind another process's call.
  if (skpRelease != nullptr) Call(skpRelease, {});
  // Clearing the pointers makes IsBound false and ensures skpRelease runs only once when Bind's
  // Release is followed by the destructor's.
  getAllSkpBspNo = nullptr;
  authPassword = nullptr;
  queryJdcFp = nullptr;
  skpRelease = nullptr;
  library.Unload();
}

}  // namespace kelvane
