// Who may read what a durable write leaves, and set.ini after every write: the security
// descriptor read back from the file, as the system (Wine too) keeps it.

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h.
#include <aclapi.h>
#include <sddl.h>

// windows.h makes it a macro, which would rename the platform layer's own.
#undef WriteProfileString

#include <string>

#include "platform/file_system.h"
#include "platform/profile_file.h"
#include "platform/wide_text.h"
#include "temp_dir.h"

namespace kelvane {
namespace {

// Full control for BUILTIN\Administrators and LOCAL SYSTEM; protected: nothing inherited.
constexpr char kAdministratorsOnly[] = "D:P(A;;FA;;;BA)(A;;FA;;;SY)";

// The file's access rules as SDDL text, or why they could not be read.
std::string AccessRules(const std::string& path) {
  std::wstring widePath = Utf8ToWide(path).value_or(L"");
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const DWORD error =
      ::GetNamedSecurityInfoW(widePath.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, nullptr, nullptr, &descriptor);
  if (error != ERROR_SUCCESS) return "error " + std::to_string(error);
  wchar_t* text = nullptr;
  std::string rules = "unconvertible";
  if (::ConvertSecurityDescriptorToStringSecurityDescriptorW(
          descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr)) {
    rules = WideToUtf8(text).value_or("?");
    ::LocalFree(text);
  }
  ::LocalFree(descriptor);
  return rules;
}

TEST(FileAccessWindows, OwnerOnlyLeavesTheFileToTheAdministratorsAndTheSystem) {
  TempDir dir;
  dir.Write("inherited.ini", "x");
  const std::string inherited = AccessRules(dir.File("inherited.ini"));
  ASSERT_NE(inherited, kAdministratorsOnly);

  ASSERT_TRUE(WriteFileDurably(dir.Path(), "new.ini", "x", nullptr, FileAccess::kOwnerOnly));
  EXPECT_EQ(AccessRules(dir.File("new.ini")), kAdministratorsOnly);
  ASSERT_TRUE(WriteFileWithoutDirectoryFlush(dir.Path(), "inherited.ini", "new", nullptr,
                                             FileAccess::kOwnerOnly));
  EXPECT_EQ(AccessRules(dir.File("inherited.ini")), kAdministratorsOnly);
  EXPECT_EQ(dir.Read("inherited.ini"), "new");
  // An export file keeps what the folder passes down.
  ASSERT_TRUE(WriteFileDurably(dir.Path(), "export.xml", "x", nullptr));
  EXPECT_EQ(AccessRules(dir.File("export.xml")), inherited);
}

TEST(FileAccessWindows, SetIniIsTheAdministratorsAfterEveryWriteAndStaysReadable) {
  TempDir dir;
  const std::string path = dir.File("set.ini");
  dir.Write("set.ini", "[set]\r\nupmode=0\r\n");
  ASSERT_TRUE(WriteProfileString(path, "set", "661551234567", "47104710"));
  EXPECT_EQ(AccessRules(path), kAdministratorsOnly);
  EXPECT_EQ(ReadProfileString(path, "set", "upmode", "1"), "0");
  EXPECT_EQ(ReadProfileString(path, "set", "661551234567", ""), "47104710");
}

TEST(FileAccessWindows, RestrictToOwnerKeepsTheContent) {
  TempDir dir;
  dir.Write("set.ini", "[set]\r\nupmode=0\r\n");
  std::string error;
  ASSERT_TRUE(RestrictToOwner(dir.File("set.ini"), &error)) << error;
  EXPECT_EQ(AccessRules(dir.File("set.ini")), kAdministratorsOnly);
  EXPECT_EQ(dir.Read("set.ini"), "[set]\r\nupmode=0\r\n");
  EXPECT_FALSE(RestrictToOwner(dir.File("missing.ini"), &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace kelvane
