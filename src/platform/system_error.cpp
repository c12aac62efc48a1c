/*
 * Turns a failure the system reports into GBK advice for a clerk. DescribeSystemError maps a code
 * to a SystemFault and keeps the system's words as a detail. SystemFailureText builds the advice
 * for that fault around the path and adds the detail in brackets, and SystemWords takes the detail
 * back out of such a text. The POSIX side uses SystemTextToGbk to bring locale text into GBK.
 */
#include "platform/system_error.h"

#include <algorithm>
#include <cctype>

#include "platform/code_page.h"

namespace kelvane {
namespace {

// Bytes below 0x80 are the same in UTF-8, GBK and the C locale's text, so such text needs no
// conversion.
bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// "UTF-8", "utf8" and "UTF8" name one character set.
std::string CodesetKey(std::string_view codeset) {
  std::string key;
  for (char c : codeset) {
    // Example: "utf-8" keeps u, t, f and 8, each upper-cased, giving "UTF8".
    if (c != '-' && c != '_') key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return key;
}

// "用户 alice " or, when the system does not name the user, "当前用户".
std::string UserWords() {
  const std::string user = CurrentUserName();
  // The name ends in a space so the advice reads on without another separator.
  return user.empty() ? Gbk("当前用户") : Gbk("用户 ") + user + " ";
}

}  // namespace

std::optional<std::string> SystemTextToGbk(std::string_view text, std::string_view codeset) {
  // Checked before the codeset, so English words pass even under a codeset this function does not
  // know.
  if (IsAscii(text)) return std::string(text);
  const std::string key = CodesetKey(codeset);
  if (key == "UTF8") return Utf8ToGbk(text);
  // GB18030 and GB2312 texts in the characters GBK has are GBK bytes already.
  if ((key == "GBK" || key == "GB18030" || key == "GB2312" || key == "CP936") && GbkToUtf8(text)) {
    return std::string(text);
  }
  // An unknown codeset, or text that fails to decode, gives nothing, and the caller falls back to
  // other words.
  return std::nullopt;
}

SystemError DescribeSystemError(const std::error_code& code) {
  // System-category codes are the platform's own numbers, so the per-system overload describes
  // them.
  if (code.category() == std::system_category()) return DescribeSystemError(code.value());
  // The standard library's own codes are errno values; its words for them are English.
  SystemError error;
  // The default condition maps the code onto the portable errc values that the comparisons below
  // test.
  const std::error_condition condition = code.default_error_condition();
  if (condition == std::errc::permission_denied ||
      condition == std::errc::operation_not_permitted) {
    error.fault = SystemFault::kNoPermission;
  } else if (condition == std::errc::no_such_file_or_directory) {
    error.fault = SystemFault::kNotFound;
  } else if (condition == std::errc::not_a_directory) {
    error.fault = SystemFault::kNotDirectory;
  } else if (condition == std::errc::no_space_on_device) {
    error.fault = SystemFault::kDiskFull;
  } else if (condition == std::errc::read_only_file_system) {
    error.fault = SystemFault::kReadOnly;
  } else if (condition == std::errc::device_or_resource_busy ||
             condition == std::errc::text_file_busy) {
    error.fault = SystemFault::kInUse;
  }
  const std::string words = code.message();
  // Non-ASCII words are dropped because their encoding is not known here, which leaves the detail
  // empty.
  if (IsAscii(words)) error.detail = words;
  return error;
}

std::string SystemFailureText(const SystemError& error, const std::string& path) {
  // A path that is not valid UTF-8 is kept as its raw bytes.
  const std::string name = Utf8ToGbk(path).value_or(path);
  std::string text;
  switch (error.fault) {
    case SystemFault::kNoPermission:
      text =
          UserWords() + Gbk("没有权限使用 ") + name + Gbk("：请让该用户可以读写它和它所在的文件夹");
      break;
    case SystemFault::kNotFound:
      text = Gbk("找不到 ") + name + Gbk("：请确认它和它所在的各级文件夹都存在");
      break;
    case SystemFault::kNotDirectory:
      text = name + Gbk(" 的路径中有一部分不是文件夹：请把该处的文件移走，或换一个路径");
      break;
    case SystemFault::kDiskFull:
      text = name + Gbk(" 所在的磁盘已满：请腾出磁盘空间后再试");
      break;
    case SystemFault::kReadOnly:
      text = name + Gbk(" 所在的磁盘是只读的：请让它可以写入后再试");
      break;
    case SystemFault::kInUse:
      text = name + Gbk(" 正被另一个程序使用：请等它用完或关闭该程序后再试");
      break;
    case SystemFault::kOther:
      text = Gbk("无法使用 ") + name + Gbk("：请检查它，或把这段提示告诉技术支持人员");
      break;
  }
  // SystemWords finds the detail again by these brackets.
  if (!error.detail.empty()) text += Gbk("（系统提示：") + error.detail + Gbk("）");
  return text;
}

std::string_view SystemWords(std::string_view failureText) {
  static const std::string opening = Gbk("（系统提示：");
  static const std::string closing = Gbk("）");
  const size_t at = failureText.rfind(opening);
  // Without the brackets, or when the text does not end in the closing one, the whole text is
  // returned.
  if (at == std::string_view::npos || !failureText.ends_with(closing)) return failureText;
  const size_t start = at + opening.size();
  // Example: for advice ending in "（系统提示：abc）", start points just past the opening bracket and the
  // length stops before the closing one, giving "abc".
  return failureText.substr(start, failureText.size() - closing.size() - start);
}

std::string SystemFailureText(int code, const std::string& path) {
  return SystemFailureText(DescribeSystemError(code), path);
}

}  // namespace kelvane
