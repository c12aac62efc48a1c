#pragma once

// The durable write's system-specific step, shared by the file system's two implementations
// (POSIX and Windows) and the writes built on it.

#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace kelvane::file_system_detail {

// Writes `bytes` to a temporary file in `dir`, flushes it and renames it to `finalName`,
// without flushing the directory. `replace` says whether a file of the final name may be
// replaced; `nameTaken` (when given) is set when it was not, for that reason. On failure no
// temporary file is left and `errorText` (when given) receives the system's reason.
bool WriteThroughTemporaryFile(const std::string& dir, const std::string& finalName,
                               std::string_view bytes, std::string* errorText, FileAccess access,
                               bool replace, bool* nameTaken);

}  // namespace kelvane::file_system_detail
