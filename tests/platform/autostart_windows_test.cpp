#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/autostart.h"

namespace kelvane {
namespace {

constexpr wchar_t kScratchParent[] = L"Software\\KelvaneTests";
constexpr wchar_t kRun[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Points HKEY_LOCAL_MACHINE of this process at a scratch key of the user's, so that the test
// never leaves an entry that would start something with the system. The key is this process's
// own: the tests run side by side in one prefix, and one's end must not delete another's key.
class Autostart : public testing::Test {
 protected:
  void SetUp() override {
    scratch =
        std::wstring(kScratchParent) + L"\\Machine" + std::to_wstring(::GetCurrentProcessId());
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, scratch.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                nullptr, &machine, nullptr),
              ERROR_SUCCESS);
    HKEY run = nullptr;
    ASSERT_EQ(
        ::RegCreateKeyExW(machine, kRun, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &run, nullptr),
        ERROR_SUCCESS);
    ::RegCloseKey(run);
    ASSERT_EQ(::RegOverridePredefKey(HKEY_LOCAL_MACHINE, machine), ERROR_SUCCESS);
  }
  void TearDown() override {
    ::RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    ::RegCloseKey(machine);
    ::RegDeleteTreeW(HKEY_CURRENT_USER, scratch.c_str());
    // Refused while another test's key is still in it.
    ::RegDeleteKeyW(HKEY_CURRENT_USER, kScratchParent);
  }

  // The value's type and bytes as a reader of the Run key sees them.
  static std::wstring RunValue(DWORD* type, DWORD* size) {
    wchar_t data[512] = {};
    *size = sizeof data;
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, kRun, L"Kelvane", RRF_RT_ANY | RRF_NOEXPAND, type, data,
                       size) != ERROR_SUCCESS) {
      return L"<none>";
    }
    return std::wstring(data, *size / sizeof(wchar_t));
  }

  std::wstring scratch;
  HKEY machine = nullptr;
};

TEST_F(Autostart, WritesTheFullPathAsAStringWithItsTerminatingZero) {
  ASSERT_TRUE(WriteAutostartEntry("C:\\Program Files\\Kelvane\\kelvane.exe"));
  HKEY run = nullptr;
  ASSERT_EQ(::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRun, 0, KEY_QUERY_VALUE, &run), ERROR_SUCCESS);
  DWORD type = 0;
  wchar_t data[256] = {};
  DWORD size = sizeof data;
  ASSERT_EQ(
      ::RegQueryValueExW(run, L"Kelvane", nullptr, &type, reinterpret_cast<BYTE*>(data), &size),
      ERROR_SUCCESS);
  ::RegCloseKey(run);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  const std::wstring expected = L"C:\\Program Files\\Kelvane\\kelvane.exe";
  EXPECT_EQ(size, (expected.size() + 1) * sizeof(wchar_t));
  EXPECT_EQ(std::wstring(data), expected);
}

TEST_F(Autostart, EveryCallRewritesTheValueAndAChinesePathStaysWhole) {
  ASSERT_TRUE(WriteAutostartEntry("C:\\old\\kelvane.exe"));
  // "C:\税务\kelvane.exe" in UTF-8, the program's form of a path.
  ASSERT_TRUE(WriteAutostartEntry("C:\\\xE7\xA8\x8E\xE5\x8A\xA1\\kelvane.exe"));
  DWORD type = 0;
  DWORD size = 0;
  EXPECT_EQ(RunValue(&type, &size), std::wstring(L"C:\\\u7A0E\u52A1\\kelvane.exe") + L'\0');
}

TEST_F(Autostart, FailsWithoutTheRunKeyAndWritesNothing) {
  ASSERT_EQ(::RegDeleteTreeW(machine, L"Software"), ERROR_SUCCESS);
  EXPECT_FALSE(WriteAutostartEntry("C:\\kelvane.exe"));
  EXPECT_FALSE(WriteAutostartEntry(""));
  EXPECT_FALSE(WriteAutostartEntry("C:\\\xC0\xAF.exe"));  // no UTF-8
}

}  // namespace
}  // namespace kelvane
