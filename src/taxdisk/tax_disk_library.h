#pragma once

// The run-time binding of the tax-disk device library ("skp.dll" on Windows, "libskp.so"
// elsewhere) in the program directory: its four entry points, called with GBK texts. Every
// text the library hands back is copied at once, except where a call says otherwise; a null
// text reads as empty.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dynamic_library.h"

namespace kelvane {

#ifdef _WIN32
inline constexpr char kTaxDiskLibraryName[] = "skp.dll";
#else
inline constexpr char kTaxDiskLibraryName[] = "libskp.so";
#endif

enum class BindResult {
  kBound,        // loaded, all four entry points found
  kLoadFailed,   // the library could not be loaded ("初始化程序失败")
  kNameMissing,  // loaded, but an entry point is missing ("加载程序库失败")
};

// What the user is told of a binding: "初始化程序失败" when the library could not be loaded
// (and for any use of an unbound library), "加载程序库失败" when a name is missing; GBK.
// Empty for kBound.
std::string BindMessage(BindResult result);

// A device result as shown to the user: "%04X" of its bits, so -2 reads "FFFFFFFE".
std::string DeviceCodeText(int code);

// A call into the library under way, as another thread sees it.
struct DeviceCall {
  const char* entryPoint = nullptr;  // "GetAllSKPBSPNo", "AuthPassword" or "QueryJdcFP"
  // True while the call waits for its turn behind another process's call.
  bool waitingForTurn = false;
  // When the library was called, or while waiting for the turn, when the wait began.
  std::chrono::steady_clock::time_point since;
};

// The calls of every process that binds the library of one program directory take turns: each
// holds the lock file programDir + kTaxDiskLibraryName + ".lock" for its length, waiting while
// another holds it (a device driven by two callers at once may count a password twice or mix
// the answers). Where the lock file cannot be made the call goes ahead alone.
class TaxDiskLibrary {
 public:
  // What AuthPassword and QueryJdcFP return, without calling anything, while the binding is
  // incomplete: an error code to every caller, as it lies outside -1 to 4 and is not 0.
  static constexpr int kNotBound = std::numeric_limits<int>::min();
  // AuthPassword's results: accepted, locked, or 1 to 4 for a wrong password.
  static constexpr int kPasswordAccepted = -1;
  static constexpr int kPasswordLocked = 0;
  static constexpr bool IsWrongPassword(int result) { return result >= 1 && result <= 4; }

  TaxDiskLibrary() = default;
  ~TaxDiskLibrary();
  TaxDiskLibrary(const TaxDiskLibrary&) = delete;
  TaxDiskLibrary& operator=(const TaxDiskLibrary&) = delete;

  // Loads programDir + kTaxDiskLibraryName by full path (`programDir` ends with the
  // separator) and looks up GetAllSKPBSPNo, AuthPassword, QueryJdcFP and skpRelease in this
  // order. A library whose names are missing stays loaded until Release.
  BindResult Bind(const std::string& programDir);

  // True when all four entry points are bound.
  bool IsBound() const;

  // True when the loaded library is Kelvane's own stand-in (skpsim, which exports
  // "KelvaneStandIn"): a demo disk, not the vendor's library and a tax disk.
  bool IsStandIn() const;
  // The library file the last Bind tried; empty before any.
  const std::string& Path() const { return path; }
  // Why the last Bind failed: one GBK line naming the file and what to do (see
  // library_diagnosis.h); empty after kBound.
  const std::string& BindReason() const { return bindReason; }
  // The entry points the last Bind did not find, in lookup order.
  const std::vector<std::string>& MissingEntryPoints() const { return missingEntryPoints; }
  // The bytes of arguments the library's last call removed itself: 4 per argument for the
  // standard calling convention of 32-bit Windows, 0 for the C one and wherever there is one.
  unsigned LastCalleePopped() const { return lastCalleePopped; }

  // The disk list; empty, as with no disk attached, while unbound. Its result is not
  // looked at by anyone.
  std::string GetAllSKPBSPNo();

  // -1 accepted (`kinds` receives the invoice kinds), 0 locked, 1 to 4 wrong password,
  // other values error codes; kNotBound, with `kinds` emptied, while unbound.
  int AuthPassword(const std::string& diskNumber, const std::string& password, std::string* kinds);

  // 0 with `invoices` holding the invoices' items, else an information code; kNotBound,
  // with `invoices` emptied, while unbound. The five selection arguments may be null.
  int QueryJdcFP(const std::string& diskNumber, const std::string& password,
                 const char* invoiceCode, const char* numberFrom, const char* numberTo,
                 const char* dateFrom, const char* dateTo, std::string* invoices);
  // The same without a copy of the answer, which can be large: `invoices` views the library's
  // own text, valid until the next call into the library or Release.
  int QueryJdcFP(const std::string& diskNumber, const std::string& password,
                 const char* invoiceCode, const char* numberFrom, const char* numberTo,
                 const char* dateFrom, const char* dateTo, std::string_view* invoices);

  // QueryJdcFP as a query asks it: the invoices issued from `from` to `to` (YYYYMMDD, GBK), or
  // those of the invoice code `code` numbered from `first` to `last`. `invoices` views the
  // library's own text, as above.
  int QueryByDate(const std::string& diskNumber, const std::string& password,
                  const std::string& from, const std::string& to, std::string_view* invoices);
  int QueryByNumber(const std::string& diskNumber, const std::string& password,
                    const std::string& code, const std::string& first, const std::string& last,
                    std::string_view* invoices);

  // The call under way, if any: what a thread that waits for the caller can tell a person.
  // Safe from any thread.
  std::optional<DeviceCall> CallUnderWay() const;

  // Calls skpRelease when it was found, then unloads the library. Afterwards the binding is
  // empty; a second call does nothing.
  void Release();

 private:
  // Holds the device for one call and keeps the record of it; the calls take turns.
  class Turn;

  // Each entry point is called through CallForeign, which serves either calling convention of
  // 32-bit Windows.
  int Call(void* function, std::initializer_list<std::uintptr_t> args);

  DynamicLibrary library;
  std::string path;
  std::string bindReason;
  std::vector<std::string> missingEntryPoints;
  // Written by each call, on whichever thread makes it (the worker, the manual operations').
  std::atomic<unsigned> lastCalleePopped{0};
  void* getAllSkpBspNo = nullptr;
  void* authPassword = nullptr;
  void* queryJdcFp = nullptr;
  void* skpRelease = nullptr;
  std::string turnLockPath;

  mutable std::mutex callMutex;
  std::optional<DeviceCall> callUnderWay;  // guarded by callMutex
  unsigned callNumber = 0;                 // guarded by callMutex; tells calls' records apart
};

}  // namespace kelvane
