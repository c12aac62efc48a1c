// Who may use what a durable write leaves, and set.ini after every write: the security
// descriptor read back from the file, as the system keeps it. Wine keeps what it can map onto
// the Unix mode: there the file's owner, the Wine user, an administrator, stands for the group.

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

// The SID as text ("S-1-5-18").
std::string SidText(PSID sid) {
  wchar_t* text = nullptr;
  if (!::ConvertSidToStringSidW(sid, &text)) return "?";
  std::string result = WideToUtf8(text).value_or("?");
  ::LocalFree(text);
  return result;
}

// The user this test runs as, when an administrator: under Wine the owner of every file.
std::string AdministratorUser() {
  BYTE administrators[SECURITY_MAX_SID_SIZE];
  DWORD size = sizeof administrators;
  BOOL member = FALSE;
  if (!::CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size) ||
      !::CheckTokenMembership(nullptr, administrators, &member) || !member) {
    return {};
  }
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  BYTE buffer[256];
  DWORD length = 0;
  std::string user;
  if (::GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &length)) {
    user = SidText(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid);
  }
  ::CloseHandle(token);
  return user;
}

// The file's access rules as SDDL text, and in `stranger` the first account they let in that
// is neither SYSTEM nor the administrators (nor an administrator): empty when there is none.
std::string AccessRules(const std::string& path, std::string* stranger) {
  std::wstring widePath = Utf8ToWide(path).value_or(L"");
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  PACL dacl = nullptr;
  if (::GetNamedSecurityInfoW(widePath.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
    *stranger = "unreadable";
    return {};
  }
  const std::string administrator = AdministratorUser();
  *stranger = dacl == nullptr ? "everyone (no DACL)" : "";
  for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount && stranger->empty(); ++i) {
    ACE_HEADER* ace = nullptr;
    if (!::GetAce(dacl, i, reinterpret_cast<void**>(&ace))) continue;
    if (ace->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    const std::string sid = SidText(&reinterpret_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart);
    if (sid != "S-1-5-18" && sid != "S-1-5-32-544" && sid != administrator) *stranger = sid;
  }
  wchar_t* text = nullptr;
  std::string rules;
  if (::ConvertSecurityDescriptorToStringSecurityDescriptorW(
          descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr)) {
    rules = WideToUtf8(text).value_or("?");
    ::LocalFree(text);
  }
  ::LocalFree(descriptor);
  return rules;
}

// Who besides the administrators and SYSTEM may use the file; empty when nobody.
std::string Strangers(const std::string& path) {
  std::string stranger;
  const std::string rules = AccessRules(path, &stranger);
  return stranger.empty() ? "" : stranger + " in " + rules;
}

TEST(FileAccessWindows, OwnerOnlyLeavesTheFileToTheAdministratorsAndTheSystem) {
  TempDir dir;
  dir.Write("inherited.ini", "x");
  // What the folder passes down lets others in: the fault the access guards against.
  ASSERT_NE(Strangers(dir.File("inherited.ini")), "");

  ASSERT_TRUE(WriteFileDurably(dir.Path(), "new.ini", "x", nullptr, FileAccess::kOwnerOnly));
  EXPECT_EQ(Strangers(dir.File("new.ini")), "");
  ASSERT_TRUE(WriteFileWithoutDirectoryFlush(dir.Path(), "inherited.ini", "new", nullptr,
                                             FileAccess::kOwnerOnly));
  EXPECT_EQ(Strangers(dir.File("inherited.ini")), "");
  EXPECT_EQ(dir.Read("inherited.ini"), "new");
  // An export file keeps what the folder passes down.
  ASSERT_TRUE(WriteFileDurably(dir.Path(), "export.xml", "x", nullptr));
  EXPECT_NE(Strangers(dir.File("export.xml")), "");
}

TEST(FileAccessWindows, SetIniIsTheAdministratorsAfterEveryWriteAndStaysReadable) {
  TempDir dir;
  const std::string path = dir.File("set.ini");
  dir.Write("set.ini", "[set]\r\nupmode=0\r\n");
  ASSERT_NE(Strangers(path), "");
  ASSERT_TRUE(WriteProfileString(path, "set", "661551234567", "47104710"));
  std::string stranger;
  const std::string rules = AccessRules(path, &stranger);
  EXPECT_EQ(stranger, "") << rules;
  EXPECT_EQ(ReadProfileString(path, "set", "upmode", "1"), "0");
  EXPECT_EQ(ReadProfileString(path, "set", "661551234567", ""), "47104710");
}

TEST(FileAccessWindows, RestrictToOwnerKeepsTheContent) {
  TempDir dir;
  dir.Write("set.ini", "[set]\r\nupmode=0\r\n");
  ASSERT_NE(Strangers(dir.File("set.ini")), "");
  std::string error;
  ASSERT_TRUE(RestrictToOwner(dir.File("set.ini"), &error)) << error;
  EXPECT_EQ(Strangers(dir.File("set.ini")), "");
  EXPECT_EQ(dir.Read("set.ini"), "[set]\r\nupmode=0\r\n");
  EXPECT_FALSE(RestrictToOwner(dir.File("missing.ini"), &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace kelvane
