// A device library that cannot be bound, as a technician meets it: every command ends with
// status 1 and one line that gives the desktop program's words and then why, naming the file
// and what to do; nothing in the library is called.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "cli_fixture.h"
#include "library_bytes.h"
#include "platform/dynamic_library.h"

namespace kelvane {
namespace {

#ifdef _WIN32
constexpr char kSystemOfOthers[] = "Linux";
constexpr char kThisSystem[] = "Windows";
#else
constexpr char kSystemOfOthers[] = "Windows";
constexpr char kThisSystem[] = "Linux";
#endif

// One way the library can be broken: `what` names the test instance, `install` prepares the file
// and `line` gives the single error line every command must print.
struct BrokenLibrary {
  const char* what;
  // Puts the broken library (or nothing) at `path`.
  std::function<void(const std::string& path)> install;
  // The line expected, given the library's path.
  std::function<std::string(const std::string& path)> line;
};

// Binary mode keeps bytes such as \0 and \r\n exactly as given.
void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string NotBound(const std::string& reason) { return "提示: 初始化程序失败；" + reason; }

std::string PutTheVendors() {
  return std::string("，请换上税控盘厂商提供的 ") + kTaxDiskLibraryName;
}

class CliBrokenLibraryTest : public CliTest, public ::testing::WithParamInterface<BrokenLibrary> {};

// Each command is run in turn and must fail with status 1, print only the expected line to the
// error stream, and write no export file.
TEST_P(CliBrokenLibraryTest, EveryCommandEndsWithTheReasonOnOneLine) {
  const std::string path = stand.Program().File(kTaxDiskLibraryName);
  // Clearing the path first leaves "Missing" with no file at all, and lets the copy_file installs
  // succeed, since copy_file fails when the destination already exists.
  std::filesystem::remove(path);
  GetParam().install(path);
  // Held here too, where it can be loaded, so that its call counter outlives the commands.
  DynamicLibrary held;
  // The result is not checked: for most cases the load fails, and the call-counter check below
  // then simply does not run.
  held.Load(path);
  for (const std::vector<std::string>& args : DiskCommandLines()) {
    SCOPED_TRACE(args[0]);
    EXPECT_EQ(Run(args), kExitFailure);
    EXPECT_EQ(err.str(), GetParam().line(path) + "\n");
    EXPECT_THAT(out.str(), ::testing::IsEmpty());
    EXPECT_THAT(ExportFiles(), ::testing::IsEmpty());
  }
  // Only a library that both loads and exports the counter is checked, and its count must still be
  // zero after all the commands have run.
  if (auto* calls = static_cast<int*>(held.Symbol("fakeSkpCalls"))) {
    EXPECT_EQ(*calls, 0);
  }
}

// The last lambda names each instance after `what`, for example CliBrokenLibraryTest.Missing.
INSTANTIATE_TEST_SUITE_P(
    Libraries, CliBrokenLibraryTest,
    ::testing::Values(
        BrokenLibrary{"Missing", [](const std::string&) {},
                      [](const std::string& path) {
                        // With no file present, the message asks for the vendor's library to be
                        // put into the program directory instead of calling the file damaged.
                        return NotBound("找不到 " + path + "，请把税控盘厂商提供的 " +
                                        kTaxDiskLibraryName + " 放进程序目录");
                      }},
        BrokenLibrary{
            "OtherWidth",
            [](const std::string& path) { Write(path, OtherWidthThanThisProgram().bytes); },
            [](const std::string&) { return NotBound(OtherWidthThanThisProgram().reason); }},
        BrokenLibrary{"OtherSystems",
                      [](const std::string& path) {
#ifdef _WIN32
                        Write(path, ElfLibraryBytes(2, 62));
#else
                        Write(path, PeLibraryBytes(0x8664, true));
#endif
                      },
                      [](const std::string& path) {
                        return NotBound(path + " 是 " + kSystemOfOthers + " 程序库，不能在 " +
                                        kThisSystem + " 上使用" + PutTheVendors());
                      }},
        BrokenLibrary{"TextFile",
                      [](const std::string& path) { Write(path, "skp.dll\r\n请向厂商索取\r\n"); },
                      [](const std::string& path) {
                        return NotBound(path + " 是文本文件，不是程序库" + PutTheVendors());
                      }},
        BrokenLibrary{"NotALibrary",
                      [](const std::string& path) {
                        // The length of 16 is given explicitly because the literal holds NUL
                        // bytes, which would otherwise end the string early.
                        Write(path, std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16));
                      },
                      [](const std::string& path) {
                        return NotBound(path + " 不是程序库" + PutTheVendors());
                      }},
        BrokenLibrary{
            "Damaged",
            [](const std::string& path) { Write(path, std::string("MZ") + std::string(30, '\0')); },
            [](const std::string& path) {
              return NotBound(path + " 已损坏（文件不完整）" + PutTheVendors());
            }},
        // The loader would map the stand-in cut in half past its end, which kills the process.
        BrokenLibrary{"CutShort",
                      [](const std::string& path) {
                        std::string bytes;
                        ReadWholeFile(SKP_LIBRARY_PATH, &bytes);
                        Write(path, bytes.substr(0, bytes.size() / 2));
                      },
                      [](const std::string& path) {
                        return NotBound(path + " 已损坏（文件不完整）" + PutTheVendors());
                      }},
        BrokenLibrary{"DependencyMissing",
                      [](const std::string& path) {
                        std::filesystem::copy_file(FAKE_SKP_NEEDING_DEPENDENCY_PATH, path);
                      },
                      [](const std::string& path) {
                        return NotBound(path + " 需要的程序库 " + FAKE_SKP_DEPENDENCY_NAME +
                                        " 找不到，请安装它，或把它放在 " + kTaxDiskLibraryName +
                                        " 旁边");
                      }},
        BrokenLibrary{"WithoutQueryJdcFP",
                      [](const std::string& path) {
                        std::filesystem::copy_file(FAKE_SKP_WITHOUT_QUERY_PATH, path);
                      },
                      [](const std::string& path) {
                        // A different prefix from NotBound: this library is found and loaded, and
                        // only the entry point is missing.
                        return "提示: 加载程序库失败；" + path + " 缺少入口 QueryJdcFP" +
                               PutTheVendors();
                      }}),
    [](const ::testing::TestParamInfo<BrokenLibrary>& test) { return test.param.what; });

}  // namespace
}  // namespace kelvane
