#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

#include "platform/paths.h"
#include "temp_dir.h"

namespace kelvane {
namespace {

TEST(PathsWindows, OutputDirIsTheDesignsOwn) { EXPECT_EQ(OutputDir(), "c:\\OutPutFile"); }

// A copy of this program, started from a directory named in Chinese characters, runs the
// tests of ProgramDir and the files in it there.
TEST(PathsWindows, AProgramDirectoryOfChineseCharactersWorks) {
  TempDir dir;
  const std::filesystem::path chinese =
      FileSystemPath(dir.Path()) / L"\u7A0E\u52A1\u5DE5\u4F5C\u7AD9";
  std::filesystem::create_directory(chinese);
  wchar_t self[MAX_PATH * 4];
  ASSERT_GT(::GetModuleFileNameW(nullptr, self, MAX_PATH * 4), 0u);
  const std::filesystem::path copy = chinese / L"platform_tests.exe";
  std::filesystem::copy_file(self, copy);
  std::wstring command =
      L"\"" + copy.wstring() + L"\" --gtest_filter=Paths.TheProgramsOwnFilesAreFoundInProgramDir";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(::CreateProcessW(copy.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &process));
  ::WaitForSingleObject(process.hProcess, 60000);
  DWORD exitCode = 1;
  ::GetExitCodeProcess(process.hProcess, &exitCode);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  EXPECT_EQ(exitCode, 0u);
}

}  // namespace
}  // namespace kelvane
