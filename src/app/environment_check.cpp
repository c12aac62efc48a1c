/*
 * Builds the environment check's report, a list of labelled lines, each OK or a problem, with GBK
 * text telling the clerk what was found and what to do. CheckEnvironment runs the checks in a
 * fixed order: program directory, the device library's three lines, settings file, upload log,
 * output directory, autostart, and other instance. Each check pushes its own lines whatever the
 * others found. Paths are shown converted from UTF-8 to GBK, or as their own bytes when conversion
 * yields nothing.
 */
#include "app/environment_check.h"

#include "platform/autostart.h"
#include "platform/code_page.h"
#include "platform/file_rights.h"
#include "platform/file_system.h"
#include "platform/instance_lock.h"
#include "taxdisk/device_text.h"
#include "taxdisk/library_diagnosis.h"
#include "taxdisk/tax_disk_library.h"
#include "uplog/upload_log.h"

namespace kelvane {
namespace {

constexpr char kSettingsFileName[] = "set.ini";

std::string Shown(const std::string& path) { return Utf8ToGbk(path).value_or(path); }

CheckLine Ok(const char* label, std::string text) { return {Gbk(label), true, std::move(text)}; }
CheckLine Problem(const char* label, std::string text) {
  return {Gbk(label), false, std::move(text)};
}

CheckLine ProgramDirectory(const std::string& dir) {
  const char* label = "程序目录";
  const FileRights access = CheckFileRights(dir);
  if (!access.exists || !access.isDirectory)
    return Problem(label, Shown(dir) + Gbk(" 不存在，请重新安装 Kelvane"));
  std::string error;
  // Existence is not enough. The directory must also let a file be created, and the error text
  // goes into the line.
  if (!CanCreateFileIn(dir, &error)) {
    return Problem(label, Shown(dir) + Gbk(" 无法写入（") + error +
                              Gbk("），请让当前用户可以写入程序目录，或以管理员身份运行"));
  }
  return Ok(label, Shown(dir));
}

// How the binding in `library` ended.
BindResult BindingOf(const TaxDiskLibrary& library) {
  if (library.IsBound()) return BindResult::kBound;
  // Not bound: with no entry points listed as missing, the file itself did not load; otherwise it
  // loaded but lacks names.
  return library.MissingEntryPoints().empty() ? BindResult::kLoadFailed : BindResult::kNameMissing;
}

// The device library's three lines: the file, its entry points, the disk.
void DeviceLines(TaxDiskLibrary& library, std::vector<CheckLine>* lines) {
  const BindResult bound = BindingOf(library);
  // Entry points and disk cannot be checked then, but all three lines are still pushed, so the
  // report keeps its shape.
  if (bound == BindResult::kLoadFailed) {
    lines->push_back(Problem("设备库", library.BindReason()));
    lines->push_back(Problem("设备库入口", Gbk("未能检查：设备库无法加载")));
    lines->push_back(Problem("税控盘", Gbk("未能询问：设备库无法加载")));
    return;
  }
  const LibraryFile file = ExamineLibraryFile(library.Path());
  std::string described =
      Shown(library.Path()) + Gbk("（") + WidthText(file.header.bits, file.header.machine);
  // The library line's index is kept and its text filled in last, because on 32-bit x86 the
  // calling convention is only known after the first call into the library.
  const std::size_t libraryLine = lines->size();
  lines->push_back(Ok("设备库", {}));
  if (bound == BindResult::kNameMissing) {
    lines->push_back(Problem("设备库入口", library.BindReason()));
    lines->push_back(Problem("税控盘", Gbk("未能询问：设备库缺少入口")));
  } else {
    lines->push_back(Ok("设备库入口", "GetAllSKPBSPNo" + Gbk("、") + "AuthPassword" + Gbk("、") +
                                          "QueryJdcFP" + Gbk("、") + "skpRelease" +
                                          Gbk(" 都已找到")));
    const std::string diskList = library.GetAllSKPBSPNo();
#if defined(__i386__)
    // A non-zero LastCalleePopped after that call is reported as __stdcall; zero is reported as
    // __cdecl.
    described += library.LastCalleePopped() != 0 ? Gbk("，__stdcall") : Gbk("，__cdecl");
#endif
    std::string diskNumber;
    switch (ReadDiskNumber(diskList, &diskNumber)) {
      case DiskListResult::kFound:
        lines->push_back(Ok("税控盘", diskNumber + Gbk(" 有应答")));
        break;
      case DiskListResult::kNoDisk:
        lines->push_back(
            Problem("税控盘", Gbk("没有税控盘接入电脑，请插好税控盘，并确认它的驱动已安装")));
        break;
      case DiskListResult::kIllegal:
        lines->push_back(Problem(
            "税控盘", Gbk("税控盘非法（应答“") + diskList + Gbk("”），请与税控盘厂商联系")));
        break;
    }
  }
  (*lines)[libraryLine].text = described + Gbk("）");
}

CheckLine SettingsFile(const std::string& programDir) {
  const char* label = "设置文件";
  const std::string path = programDir + kSettingsFileName;
  const FileRights access = CheckFileRights(path);
  if (!access.exists) return Ok(label, Shown(path) + Gbk(" 尚未建立，第一次保存设置时建立"));
  if (access.isDirectory)
    return Problem(label, Shown(path) + Gbk(" 是目录，不是文件，请移走它，程序会重新建立"));
  if (!access.readable || !access.writable) {
    return Problem(label, Shown(path) + Gbk(access.readable ? " 无法写入" : " 无法读取") +
                              Gbk("，请让运行 Kelvane 的用户可以读写它"));
  }
  // An empty ownerOnly raises nothing and adds nothing to the OK text. Only a known false is a
  // problem, since the file holds disk passwords.
  if (access.ownerOnly && !*access.ownerOnly) {
    return Problem(label, Shown(path) +
                              Gbk(" 其他用户也能读取（其中有税控盘密码），请运行 chmod 600 ") +
                              Shown(path));
  }
  return Ok(label, Shown(path) + Gbk(" 可读写") +
                       (access.ownerOnly ? Gbk("，只有本用户可以访问") : std::string()));
}

CheckLine UploadLogFile(const std::string& programDir) {
  const char* label = "上传日志";
  const std::string path = programDir + kUploadLogFileName;
  std::string bytes;
  switch (ReadWholeFile(path, &bytes)) {
    case ReadResult::kMissing:
      return Problem(label, Gbk("没有 ") + Shown(path) + Gbk("，请运行 kelvane-cli init 建立"));
    case ReadResult::kFailed:
      return Problem(label, Shown(path) + Gbk(" 无法读取，请让运行 Kelvane 的用户可以读写它"));
    case ReadResult::kRead:
      break;
  }
  // Access (Jet 4.0 or ACE) names its engine at offset 4.
  const std::string_view access =
      bytes.size() >= 19 ? std::string_view(bytes).substr(4, 15) : std::string_view();
  if (access == "Standard Jet DB" || access == "Standard ACE DB") {
    return Problem(label, Shown(path) + Gbk(" 是 Access 上传日志，尚未接管，请运行 kelvane-cli "
                                            "import-log 导入它的记录"));
  }
  // The header's NUL is part of the match, hence the explicit length 16. A shorter file compares
  // as a shorter view and fails.
  if (std::string_view(bytes).substr(0, 16) != std::string_view("SQLite format 3\0", 16)) {
    return Problem(label,
                   Shown(path) + Gbk(" 不是上传日志数据库，请移走它，再运行 kelvane-cli init"));
  }
  std::string error;
  long rows = 0;
  UploadLog log(programDir);
  // Listing every entry both proves the database readable and counts its rows for the OK line.
  if (!log.ListEntries(
          {}, {}, [&rows](LogEntry&&) { ++rows; }, &error)) {
    return Problem(label, Shown(path) + Gbk(" 无法读取（") + error +
                              Gbk("），请从备份恢复它，或与技术支持联系"));
  }
  return Ok(label, Gbk("SQLite，") + std::to_string(rows) + Gbk(" 条记录"));
}

CheckLine OutputDirectory(const std::string& dir) {
  const char* label = "输出目录";
  const FileRights access = CheckFileRights(dir);
  if (!access.exists) return Ok(label, Shown(dir) + Gbk(" 尚不存在，第一次导出时建立"));
  if (!access.isDirectory) return Problem(label, Shown(dir) + Gbk(" 不是目录，请移走这个文件"));
  std::string error;
  if (!CanCreateFileIn(dir, &error)) {
    return Problem(label, Shown(dir) + Gbk(" 无法写入（") + error +
                              Gbk("），请让运行 Kelvane 的用户可以写入它"));
  }
  return Ok(label, Shown(dir) + Gbk(" 可写"));
}

CheckLine Autostart(const std::string& program, const std::string& name) {
  const char* label = "开机自启动";
  const std::string problem = AutostartProblem(program, name);
  if (!problem.empty()) return Problem(label, problem);
  // Where setup makes a scheduled task, its name is shown with the program; elsewhere only the
  // program is shown.
  if (kAutostartMadeBySetup)
    return Ok(label, Gbk("计划任务“") + name + Gbk("”：") + Shown(program));
  return Ok(label, Shown(program));
}

CheckLine OtherInstance(const std::string& lockDir, bool ownInstance) {
  // The running desktop program holds the lock itself.
  if (ownInstance) return Ok("其他 Kelvane", Gbk("本程序就是正在运行的 Kelvane，不会再运行第二个"));
  // Another instance is detected by trying the lock here. Both results are OK lines, only telling
  // what runs.
  InstanceLock lock(lockDir);
  return Ok("其他 Kelvane",
            Gbk(lock.Acquire() ? "没有其他 Kelvane 在运行" : "另一个 Kelvane 正在运行"));
}

}  // namespace

std::vector<CheckLine> CheckEnvironment(const CheckPlaces& places) {
  // Binds a library of its own from the program directory for this check. The other overload takes
  // one the caller already holds.
  TaxDiskLibrary library;
  library.Bind(places.programDir);
  return CheckEnvironment(places, library);
}

std::vector<CheckLine> CheckEnvironment(const CheckPlaces& places, TaxDiskLibrary& library) {
  std::vector<CheckLine> lines;
  lines.push_back(ProgramDirectory(places.programDir));
  DeviceLines(library, &lines);
  lines.push_back(SettingsFile(places.programDir));
  lines.push_back(UploadLogFile(places.programDir));
  lines.push_back(OutputDirectory(places.outputDir));
  lines.push_back(Autostart(places.desktopProgram, places.autostartName));
  lines.push_back(OtherInstance(places.lockDir, places.ownInstance));
  return lines;
}

std::string AutostartProblem(const std::string& program, const std::string& name) {
  // The log-on task comes with the setup program; the desktop entry with every start.
  const std::string remedy =
      kAutostartMadeBySetup
          ? Gbk("请以管理员身份再次运行安装程序 Kelvane-Setup.exe")
          : Gbk("请让当前用户可以写入 ~/.config/autostart，再启动一次 ") + Shown(program);
  std::string entry;
  switch (ReadAutostartState(program, &entry, name)) {
    case AutostartState::kThisProgram:
      return {};
    case AutostartState::kMissing:
      return (kAutostartMadeBySetup ? Gbk("没有计划任务“") + name + Gbk("”")
                                    : Gbk("没有自启动项 ") + name + ".desktop") +
             Gbk("，") + remedy;
    case AutostartState::kOtherProgram:
      return Gbk("自启动项启动的是 ") + Shown(entry) + Gbk("，") + remedy;
  }
  // Reached only by an AutostartState outside the three handled, which gets the remedy alone.
  return remedy;
}

std::string AutostartWarning(const std::string& program) {
  const std::string problem = AutostartProblem(program);
  // An empty problem means no warning, so callers can test the returned text for emptiness.
  if (problem.empty()) return {};
  return Gbk("登录时不会自动启动 Kelvane，自动导出要等有人打开 Kelvane 才会进行：") + problem +
         Gbk("。");
}

std::string CheckLineText(const CheckLine& line) {
  // Label, a GBK colon, then the mark and the text. "OK " is plain ASCII, so it needs no
  // conversion.
  return line.label + Gbk("：") + (line.ok ? "OK " : Gbk("问题：")) + line.text;
}

}  // namespace kelvane
