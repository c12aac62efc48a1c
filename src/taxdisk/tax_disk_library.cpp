#include "taxdisk/tax_disk_library.h"

#include <cstdio>

#include "platform/code_page.h"
#include "platform/file_lock.h"

namespace kelvane {
namespace {

std::string CopyText(const char* text) {
  return text != nullptr ? std::string(text) : std::string();
}

// Holds the device for one call, for as long as it lives.
class DeviceTurn {
 public:
  explicit DeviceTurn(const std::string& path) : lock(path) { lock.Lock(); }

 private:
  FileLock lock;
};

template <typename Function>
bool Find(const DynamicLibrary& library, const char* name, Function* function) {
  *function = reinterpret_cast<Function>(library.Symbol(name));
  return *function != nullptr;
}

}  // namespace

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

std::string DeviceCodeText(int code) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(code));
  return text;
}

TaxDiskLibrary::~TaxDiskLibrary() { Release(); }

BindResult TaxDiskLibrary::Bind(const std::string& programDir) {
  Release();
  turnLockPath = programDir + kTaxDiskLibraryName + ".lock";
  if (!library.Load(programDir + kTaxDiskLibraryName)) return BindResult::kLoadFailed;
  // Every name is looked up, so that skpRelease is still called on exit when an earlier name
  // is missing.
  bool found = Find(library, "GetAllSKPBSPNo", &getAllSkpBspNo);
  found = Find(library, "AuthPassword", &authPassword) && found;
  found = Find(library, "QueryJdcFP", &queryJdcFp) && found;
  found = Find(library, "skpRelease", &skpRelease) && found;
  return found ? BindResult::kBound : BindResult::kNameMissing;
}

bool TaxDiskLibrary::IsBound() const {
  return getAllSkpBspNo != nullptr && authPassword != nullptr && queryJdcFp != nullptr &&
         skpRelease != nullptr;
}

std::string TaxDiskLibrary::GetAllSKPBSPNo() {
  if (!IsBound()) return {};
  DeviceTurn turn(turnLockPath);
  char* text = nullptr;
  getAllSkpBspNo(&text);
  return CopyText(text);
}

int TaxDiskLibrary::AuthPassword(const std::string& diskNumber, const std::string& password,
                                 std::string* kinds) {
  kinds->clear();
  if (!IsBound()) return kNotBound;
  DeviceTurn turn(turnLockPath);
  char* text = nullptr;
  int result = authPassword(diskNumber.c_str(), password.c_str(), &text);
  *kinds = CopyText(text);
  return result;
}

int TaxDiskLibrary::QueryJdcFP(const std::string& diskNumber, const std::string& password,
                               const char* invoiceCode, const char* numberFrom,
                               const char* numberTo, const char* dateFrom, const char* dateTo,
                               std::string* invoices) {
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
  DeviceTurn turn(turnLockPath);
  char* text = nullptr;
  int result = queryJdcFp(diskNumber.c_str(), password.c_str(), invoiceCode, numberFrom, numberTo,
                          dateFrom, dateTo, &text);
  if (text != nullptr) *invoices = text;
  return result;
}

void TaxDiskLibrary::Release() {
  // Without a turn: it ends this process's use of the library, and the exit must not wait
  // behind another process's call.
  if (skpRelease != nullptr) skpRelease();
  getAllSkpBspNo = nullptr;
  authPassword = nullptr;
  queryJdcFp = nullptr;
  skpRelease = nullptr;
  library.Unload();
}

}  // namespace kelvane
