/*
 * Explains in one GBK sentence why the device library could not be used. ExamineLibraryFile reads
 * the file's bytes and, when they can be read, its header. LoadFailureReason then tries the causes
 * in a fixed order: missing, unreadable, empty, text, unknown or cut-off format, the other
 * system's format, the wrong width, a missing dependency, and finally damage. Paths are shown in
 * GBK, and most reasons end with the advice to put back the vendor's file.
 */
#include "taxdisk/library_diagnosis.h"

#include "platform/code_page.h"
#include "platform/file_system.h"

namespace kelvane {
namespace {

// A path that does not convert to GBK is shown with its bytes unchanged rather than dropped.
std::string PathText(const std::string& path) { return Utf8ToGbk(path).value_or(path); }

std::string FileName(const std::string& path) { return PathText(SplitPath(path).name); }

// What to do about a file that is no usable library.
std::string PutTheVendorsLibrary(const std::string& path) {
  return Gbk("，请换上税控盘厂商提供的 ") + FileName(path);
}

#ifdef _WIN32
constexpr char kThisSystem[] = "Windows";
constexpr char kOtherSystem[] = "Linux";
#else
constexpr char kThisSystem[] = "Linux";
constexpr char kOtherSystem[] = "Windows";
#endif

}  // namespace

// The header is filled only in the kRead case; otherwise it keeps its default value.
LibraryFile ExamineLibraryFile(const std::string& path) {
  LibraryFile file;
  std::string bytes;
  switch (ReadWholeFile(path, &bytes)) {
    case ReadResult::kMissing:
      file.state = LibraryFile::State::kMissing;
      break;
    case ReadResult::kFailed:
      file.state = LibraryFile::State::kUnreadable;
      break;
    case ReadResult::kRead:
      file.state = LibraryFile::State::kRead;
      file.header = ReadLibraryHeader(bytes);
      break;
  }
  return file;
}

// For 64 bits on "x86-64", the text is "64位" on Windows and "64位 x86-64" elsewhere.
std::string WidthText(int bits, const std::string& machine) {
  std::string text = std::to_string(bits) + Gbk("位");
#ifdef _WIN32
  if (machine == "x86" || machine == "x86-64") return text;
#endif
  return text + " " + machine;
}

std::string LoadFailureReason(const std::string& path, const DynamicLibrary& library) {
  const LibraryFile file = ExamineLibraryFile(path);
  const std::string shown = PathText(path);
  if (file.state == LibraryFile::State::kMissing) {
    return Gbk("找不到 ") + shown + Gbk("，请把税控盘厂商提供的 ") + FileName(path) +
           Gbk(" 放进程序目录");
  }
  if (file.state == LibraryFile::State::kUnreadable) {
    return Gbk("无法读取 ") + shown + Gbk("（") + library.LoadError() +
           Gbk("），请检查它的访问权限");
  }
  const LibraryHeader& header = file.header;
  using Format = LibraryHeader::Format;
  switch (header.format) {
    case Format::kEmpty:
      return shown + Gbk(" 是空文件，不是程序库") + PutTheVendorsLibrary(path);
    case Format::kText:
      return shown + Gbk(" 是文本文件，不是程序库") + PutTheVendorsLibrary(path);
    case Format::kUnknown:
      return shown + Gbk(" 不是程序库") + PutTheVendorsLibrary(path);
    case Format::kTruncated:
      return shown + Gbk(" 已损坏（文件不完整）") + PutTheVendorsLibrary(path);
    case Format::kPe:
    case Format::kElf:
      break;
  }
#ifdef _WIN32
  const bool otherSystems = header.format == Format::kElf;
#else
  const bool otherSystems = header.format == Format::kPe;
#endif
  if (otherSystems) {
    return shown + Gbk(" 是 ") + kOtherSystem + Gbk(" 程序库，不能在 ") + kThisSystem +
           Gbk(" 上使用") + PutTheVendorsLibrary(path);
  }
  if (!header.FitsThisProgram()) {
    const std::string width = WidthText(header.bits, header.machine);
    // A space follows the width only when the width names a machine, giving "32位程序库" but "64位
    // aarch64 程序库".
    const std::string spaced = width.find(' ') != std::string::npos ? " " : "";
    return FileName(path) + Gbk(" 是") + width + spaced + Gbk("程序库，请安装") + width + spaced +
           Gbk("的 Kelvane");
  }
  // This is reached only when the file's format and width fit, so a dependency that the loader
  // could not find is the next cause to name.
  if (!library.MissingDependency().empty()) {
    return shown + Gbk(" 需要的程序库 ") + PathText(library.MissingDependency()) +
           Gbk(" 找不到，请安装它，或把它放在 ") + FileName(path) + Gbk(" 旁边");
  }
  return shown + Gbk(" 无法加载（") + library.LoadError() + Gbk("），可能已损坏") +
         PutTheVendorsLibrary(path);
}

std::string MissingEntryPointsReason(const std::string& path,
                                     const std::vector<std::string>& missing) {
  std::string names;
  // The names are joined by "、", with none before the first: {"A","B"} becomes "A、B".
  for (const std::string& name : missing) names += (names.empty() ? "" : Gbk("、")) + name;
  return PathText(path) + Gbk(" 缺少入口 ") + names + PutTheVendorsLibrary(path);
}

}  // namespace kelvane
