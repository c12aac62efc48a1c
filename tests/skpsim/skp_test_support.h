#pragma once

// Loading the stand-in library by full path and giving it disk directories of the tests' own.

#include <map>
#include <string>
#include <vector>

#include "platform/dynamic_library.h"
#include "stand_in_format.h"
#include "temp_dir.h"

namespace kelvane::skptest {

// One result of an entry point: its code and a copy of its text (GBK).
struct Answer {
  int code;
  std::string text;
  bool operator==(const Answer&) const = default;
};

// The library loaded from a path as Kelvane loads it, its four entry points bound.
class SkpLibrary {
 public:
  explicit SkpLibrary(const std::string& path = SKP_LIBRARY_PATH);
  SkpLibrary(const SkpLibrary&) = delete;
  SkpLibrary& operator=(const SkpLibrary&) = delete;

  bool loaded() const { return isLoaded; }

  Answer DiskList();
  Answer Auth(const char* diskNumber, const char* password);
  Answer Query(const char* diskNumber, const char* password, const char* invoiceCode,
               const char* numberFrom, const char* numberTo, const char* dateFrom,
               const char* dateTo);
  Answer QueryByDate(const char* dateFrom, const char* dateTo);
  Answer QueryByNumber(const char* code, const char* numberFrom, const char* numberTo);
  int Release();

  // The raw entry points, for tests that look at the pointers themselves.
  int (*getAllSkpBspNo)(char**) = nullptr;
  int (*authPassword)(const char*, const char*, char**) = nullptr;
  int (*queryJdcFp)(const char*, const char*, const char*, const char*, const char*, const char*,
                    const char*, char**) = nullptr;
  int (*skpRelease)() = nullptr;

 private:
  DynamicLibrary library;
  bool isLoaded = false;
};

// The disk number and password that the tests' disks use unless they say otherwise.
inline constexpr const char* kNumber = "123456789012";
inline constexpr const char* kPassword = "47104710";

// A query text cut into invoices of 40 values each; a test failure when items are left
// over. Each invoice is keyed by field name.
std::vector<std::map<std::string, std::string>> SplitInvoices(const std::string& text);

}  // namespace kelvane::skptest
