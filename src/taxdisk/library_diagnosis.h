#pragma once

// Why the device library could not be bound, told so that a technician can act on it: one GBK
// line that names the file and the next step.

#include <string>
#include <vector>

#include "platform/dynamic_library.h"
#include "platform/library_header.h"

namespace kelvane {

// The library file at `path` as far as its bytes tell: missing, unreadable, or its header.
struct LibraryFile {
  enum class State { kMissing, kUnreadable, kRead };
  State state = State::kMissing;
  LibraryHeader header;
};
LibraryFile ExamineLibraryFile(const std::string& path);

// "32位" or "64位", with the machine where it is not the x86 family's on Windows and always
// elsewhere ("64位 x86-64"): the width as the messages name it.
std::string WidthText(int bits, const std::string& machine);

// Why `library` failed to load the file at `path`: missing, not a library, another system's,
// the wrong width ("skp.dll 是32位程序库，请安装32位的 Kelvane"), a library it needs that is
// missing, or damaged.
std::string LoadFailureReason(const std::string& path, const DynamicLibrary& library);

// The entry points `missing` (non-empty) that the library at `path` lacks, named.
std::string MissingEntryPointsReason(const std::string& path,
                                     const std::vector<std::string>& missing);

}  // namespace kelvane
