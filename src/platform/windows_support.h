#pragma once

// What the Windows implementations of the platform layer share. Included only by the
// platform's own *_windows.cpp files: no header of the layer includes windows.h.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

// windows.h makes CreateDirectory a macro, which would rename the platform layer's own
// CreateDirectory in the files that include it.
#undef CreateDirectory

#include <optional>
#include <string>

#include "platform/file_system.h"

namespace kelvane {

// A UTF-8 path in the form the wide-character API takes: UTF-16, and in the extended-length
// form ("\\?\C:\..." or "\\?\UNC\server\...") when it is too long for the plain form, so that
// a file name of 255 characters in a deep directory can still be written. Nothing when the
// path is not well-formed UTF-8 or holds a zero character.
std::optional<std::wstring> WidePath(const std::string& path);

// The system's words for `error` in the program's texts (GBK), in the system's language, without
// the line break and final full stop; "系统错误代码 N" when the system has none.
std::string WindowsErrorText(DWORD error);

// What went wrong with `path` (SystemFailureText of `error`) into `errorText`, when it is given.
void SetWindowsError(std::string* errorText, DWORD error, const std::string& path);

}  // namespace kelvane
