/*
 * Binds the four C entry points of a loaded library. It turns each call's code and returned text
 * pointer into an Answer, copied at once, because the text stays as handed back only until the
 * next call. QueryByDate and QueryByNumber fill in kNumber and kPassword and leave the other
 * selection null. SplitInvoices cuts a query text at each "qorv~" and groups the items by
 * StandInFieldOrder.
 */
#include "skp_test_support.h"

#include <gtest/gtest.h>

namespace kelvane::skptest {
namespace {

template <typename Function>
void Bind(const DynamicLibrary& library, const char* name, Function& function) {
  // A missing symbol leaves the pointer null and fails the current test.
  function = reinterpret_cast<Function>(library.Symbol(name));
  EXPECT_NE(function, nullptr) << name;
}

// A null text counts as a test failure but becomes an empty string, so the comparisons can go on.
Answer Copy(int code, const char* text) {
  EXPECT_NE(text, nullptr) << "the library handed back a null text";
  return {code, text ? text : ""};
}

}  // namespace

SkpLibrary::SkpLibrary(const std::string& path) {
  isLoaded = library.Load(path);
  EXPECT_TRUE(isLoaded) << path;
  // On a failed load the entry points stay null, so callers check loaded() before calling.
  if (!isLoaded) return;
  Bind(library, "GetAllSKPBSPNo", getAllSkpBspNo);
  Bind(library, "AuthPassword", authPassword);
  Bind(library, "QueryJdcFP", queryJdcFp);
  Bind(library, "skpRelease", skpRelease);
}

Answer SkpLibrary::DiskList() {
  char* text = nullptr;
  int code = getAllSkpBspNo(&text);
  return Copy(code, text);
}

Answer SkpLibrary::Auth(const char* diskNumber, const char* password) {
  char* text = nullptr;
  int code = authPassword(diskNumber, password, &text);
  return Copy(code, text);
}

Answer SkpLibrary::Query(const char* diskNumber, const char* password, const char* invoiceCode,
                         const char* numberFrom, const char* numberTo, const char* dateFrom,
                         const char* dateTo) {
  char* text = nullptr;
  int code =
      queryJdcFp(diskNumber, password, invoiceCode, numberFrom, numberTo, dateFrom, dateTo, &text);
  return Copy(code, text);
}

Answer SkpLibrary::QueryByDate(const char* dateFrom, const char* dateTo) {
  return Query(kNumber, kPassword, nullptr, nullptr, nullptr, dateFrom, dateTo);
}

Answer SkpLibrary::QueryByNumber(const char* code, const char* numberFrom, const char* numberTo) {
  return Query(kNumber, kPassword, code, numberFrom, numberTo, nullptr, nullptr);
}

int SkpLibrary::Release() { return skpRelease(); }

std::vector<std::map<std::string, std::string>> SplitInvoices(const std::string& text) {
  const std::vector<std::string>& names = StandInFieldOrder();
  std::vector<std::string> items;
  size_t start = 0;
  // Each separator ends one item, and start skips its five characters. Eighty items make two
  // invoices. Bytes after the last separator are reported, not kept.
  for (size_t end; (end = text.find("qorv~", start)) != std::string::npos; start = end + 5) {
    items.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "text after the last item";
  EXPECT_EQ(items.size() % names.size(), 0u) << "a partial invoice";

  std::vector<std::map<std::string, std::string>> invoices;
  // Items short of a whole invoice are dropped after the failure above.
  for (size_t i = 0; i + names.size() <= items.size(); i += names.size()) {
    auto& invoice = invoices.emplace_back();
    for (size_t f = 0; f < names.size(); ++f) invoice[names[f]] = items[i + f];
  }
  return invoices;
}

}  // namespace kelvane::skptest
