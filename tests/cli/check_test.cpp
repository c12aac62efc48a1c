// kelvane-cli check on a healthy program directory and on one broken in each item in turn:
// the line of the broken item says what is wrong and what to do, the others stay OK, and the
// status tells whether all is well. The disk is only asked for its number.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "cli_fixture.h"
#include "environment.h"
#include "platform/autostart.h"
#include "platform/instance_lock.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdlib>
#include <fstream>

#include "platform/wide_text.h"
#else
#include <sys/stat.h>
#endif

namespace kelvane {
namespace {

using ::testing::HasSubstr;

#ifdef _WIN32
constexpr char kDesktopProgram[] = "Kelvane.exe";

// A log-on task of this process's own name, as the setup program makes it, starting
// `program`; removed with the object.
class ScratchAutostart {
 public:
  ScratchAutostart() = default;
  ScratchAutostart(const ScratchAutostart&) = delete;
  ScratchAutostart& operator=(const ScratchAutostart&) = delete;
  ~ScratchAutostart() { Schtasks(L"/Delete /TN " + Wide(name) + L" /F"); }

  void Register(const std::string& program) {
    const std::wstring xml =
        L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>"
        L"<Task version=\"1.2\" "
        L"xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">"
        L"<Triggers><LogonTrigger><Enabled>true</Enabled></LogonTrigger>"
        L"</Triggers><Actions><Exec><Command>\"" +
        Wide(program) + L"\"</Command></Exec></Actions></Task>";
    const std::string path = definition.File("task.xml");
    std::ofstream file(path, std::ios::binary);
    file.write("\xFF\xFE", 2);
    file.write(reinterpret_cast<const char*>(xml.data()),
               static_cast<std::streamsize>(xml.size() * sizeof(wchar_t)));
    file.close();
    ASSERT_EQ(Schtasks(L"/Create /XML \"" + Wide(path) + L"\" /TN " + Wide(name) + L" /F"), 0);
  }

  const std::string name = "KelvaneCheckTest" + std::to_string(::GetCurrentProcessId());

 private:
  static std::wstring Wide(const std::string& utf8) { return Utf8ToWide(utf8).value_or(L""); }
  static int Schtasks(const std::wstring& arguments) {
    return ::_wsystem((L"schtasks.exe " + arguments + L" >NUL 2>NUL").c_str());
  }

  TempDir definition;
};
#else
constexpr char kDesktopProgram[] = "kelvane";

// The autostart entry goes to a configuration directory of the test's own.
class ScratchAutostart {
 public:
  ScratchAutostart() { SetEnvironment("XDG_CONFIG_HOME", config.Path()); }
  ~ScratchAutostart() { UnsetEnvironment("XDG_CONFIG_HOME"); }

  static void Register(const std::string& program) { WriteAutostartEntry(program); }

  const std::string name = kAutostartName;

 private:
  TempDir config;
};
#endif

const std::vector<std::string> kLabels = {"程序目录", "设备库",     "设备库入口",
                                          "税控盘",   "设置文件",   "上传日志",
                                          "输出目录", "开机自启动", "其他 Kelvane"};

class CliCheckTest : public CliTest {
 protected:
  CliCheckTest() {
    StorePassword("47104710");
#ifndef _WIN32
    ::chmod(stand.Program().File("set.ini").c_str(), 0600);
#endif
    autostart.Register(stand.Program().File(kDesktopProgram));
    autostartName = autostart.name;
  }

  // The report's lines by their labels, each the text after "label：".
  std::map<std::string, std::string> Report() const {
    std::map<std::string, std::string> lines;
    std::istringstream report(out.str());
    for (std::string line; std::getline(report, line);) {
      const std::size_t colon = line.find("：");
      lines[line.substr(0, colon)] = line.substr(colon + std::string("：").size());
    }
    return lines;
  }

  ScratchAutostart autostart;
};

TEST_F(CliCheckTest, AHealthyDirectoryIsAllOk) {
  EXPECT_EQ(Run({"check"}), kExitOk);
  const auto report = Report();
  ASSERT_EQ(report.size(), kLabels.size()) << out.str();
  for (const std::string& label : kLabels) {
    ASSERT_EQ(report.count(label), 1u) << label << "\n" << out.str();
    EXPECT_THAT(report.at(label), ::testing::StartsWith("OK ")) << label;
  }
  EXPECT_THAT(report.at("设备库"), HasSubstr(stand.Program().File(kTaxDiskLibraryName)));
#if defined(_WIN32) && defined(__i386__)
  EXPECT_THAT(report.at("设备库"), HasSubstr("32位，__"));
#elif defined(_WIN32)
  EXPECT_THAT(report.at("设备库"), HasSubstr("64位"));
#endif
  EXPECT_THAT(report.at("税控盘"), HasSubstr(StandInDisk::kNumber));
  EXPECT_THAT(report.at("上传日志"), HasSubstr("SQLite，0 条记录"));
  EXPECT_THAT(report.at("其他 Kelvane"), HasSubstr("没有其他 Kelvane 在运行"));
  EXPECT_THAT(err.str(), ::testing::IsEmpty());

  // Another Kelvane is told of, and is no problem.
  InstanceLock running(lockDir.Path());
  ASSERT_TRUE(running.Acquire());
  EXPECT_EQ(Run({"check"}), kExitOk);
  EXPECT_THAT(Report().at("其他 Kelvane"), HasSubstr("另一个 Kelvane 正在运行"));
}

// What makes the entry: on Windows the setup program's log-on task, elsewhere every start.
TEST_F(CliCheckTest, AMissingAutostartEntrySaysWhatMakesIt) {
  autostartName = "KelvaneNoSuchEntry";
  EXPECT_EQ(Run({"check"}), kExitFailure);
#ifdef _WIN32
  EXPECT_THAT(Report().at("开机自启动"),
              HasSubstr("没有计划任务“KelvaneNoSuchEntry”，请以管理员身份再次运行安装程序 "
                        "Kelvane-Setup.exe"));
#else
  EXPECT_THAT(Report().at("开机自启动"),
              HasSubstr("没有自启动项 KelvaneNoSuchEntry.desktop，请让当前用户可以写入"));
#endif
}

TEST_F(CliCheckTest, NoPasswordIsTriedSoTheDiskNeverCountsAFailure) {
  // A stored password that the disk would refuse, and one try left before the lock.
  StorePassword("00000000");
  stand.WriteDisk("tries=1\n");
#ifndef _WIN32
  ::chmod(stand.Program().File("set.ini").c_str(), 0600);
#endif
  EXPECT_EQ(Run({"check"}), kExitOk);
  EXPECT_FALSE(stand.Disk().Has("state.ini"));
  // The query, which does try the password, moves it.
  EXPECT_EQ(Run({"query", "--from", "20240101", "--to", "20240102"}, ""), kExitFailure);
  EXPECT_TRUE(stand.Disk().Has("state.ini"));
}

// What a case may break: the stand-in's program and disk directories, the output folder.
struct Workstation {
  const StandInDisk& stand;
  std::string output;
};

struct BrokenItem {
  const char* what;
  std::function<void(const Workstation&)> breakIt;
  std::vector<std::string> failing;  // the labels whose lines tell of a problem
  std::string said;                  // in the first failing line
};
void PrintTo(const BrokenItem& item, std::ostream* out) { *out << item.what; }

class CliCheckBrokenTest : public CliCheckTest, public ::testing::WithParamInterface<BrokenItem> {};

TEST_P(CliCheckBrokenTest, TheBrokenItemSaysWhatToDoAndTheStatusIsOne) {
  GetParam().breakIt(Workstation{stand, OutputPath()});
  EXPECT_EQ(Run({"check"}), kExitFailure);
  const auto report = Report();
  ASSERT_EQ(report.size(), kLabels.size()) << out.str();
  for (const std::string& label : kLabels) {
    const bool failing = std::find(GetParam().failing.begin(), GetParam().failing.end(), label) !=
                         GetParam().failing.end();
    EXPECT_THAT(report.at(label), ::testing::StartsWith(failing ? "问题：" : "OK ")) << label;
  }
  EXPECT_THAT(report.at(GetParam().failing.front()), HasSubstr(GetParam().said));
  EXPECT_FALSE(stand.Disk().Has("state.ini"));
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Items, CliCheckBrokenTest,
    ::testing::Values(
        BrokenItem{"LibraryMissing",
                   [](const Workstation& w) {
                     std::filesystem::remove(w.stand.Program().File(kTaxDiskLibraryName));
                   },
                   {"设备库", "设备库入口", "税控盘"},
                   "放进程序目录"},
        BrokenItem{"EntryPointMissing",
                   [](const Workstation& w) {
                     const std::string path = w.stand.Program().File(kTaxDiskLibraryName);
                     std::filesystem::remove(path);
                     std::filesystem::copy_file(FAKE_SKP_WITHOUT_QUERY_PATH, path);
                   },
                   {"设备库入口", "税控盘"},
                   "缺少入口 QueryJdcFP"},
        BrokenItem{"NoDisk",
                   [](const Workstation& w) { w.stand.WriteDiskIni("[disk]\n"); },
                   {"税控盘"},
                   "没有税控盘接入电脑"},
        BrokenItem{"SettingsAreADirectory",
                   [](const Workstation& w) {
                     const std::string path = w.stand.Program().File("set.ini");
                     std::filesystem::remove(path);
                     std::filesystem::create_directory(path);
                   },
                   {"设置文件"},
                   "是目录"},
#ifndef _WIN32
        BrokenItem{
            "SettingsOpenToOthers",
            [](const Workstation& w) { ::chmod(w.stand.Program().File("set.ini").c_str(), 0644); },
            {"设置文件"},
            "chmod 600"},
#endif
        BrokenItem{"AccessLogNotTakenOver",
                   [](const Workstation& w) {
                     WriteBytes(
                         w.stand.Program().File("Uplog.mdb"),
                         std::string("\0\1\0\0Standard Jet DB\0", 20) + std::string(2048, '\0'));
                   },
                   {"上传日志"},
                   "import-log"},
        BrokenItem{"LogMissing",
                   [](const Workstation& w) {
                     std::filesystem::remove(w.stand.Program().File("Uplog.mdb"));
                   },
                   {"上传日志"},
                   "kelvane-cli init"},
#ifndef _WIN32
        // Wine keeps a task without the program it starts: told on Linux only.
        BrokenItem{"AutostartOfAnotherDirectory",
                   [](const Workstation&) {
                     WriteAutostartEntry(std::string("/elsewhere/") + kDesktopProgram);
                   },
                   {"开机自启动"},
                   "/elsewhere/"},
#endif
        BrokenItem{"OutputIsAFile",
                   [](const Workstation& w) { WriteBytes(w.output, "not a folder"); },
                   {"输出目录"},
                   "不是目录"}),
    [](const ::testing::TestParamInfo<BrokenItem>& test) { return test.param.what; });

}  // namespace
}  // namespace kelvane
