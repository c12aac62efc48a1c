#pragma once

// The program's GBK texts meet the windows as UTF-16, so no text passes through the system's
// own code page.

#include <windows.h>

#include <string>

namespace kelvane {

// GBK as UTF-16; a byte that does not convert shows as U+FFFD.
std::wstring Wide(const std::string& gbk);
// UTF-16 as GBK; a character that GBK lacks becomes "?".
std::string Narrow(const std::wstring& wide);

// A window's text (a control's, a caption's) as GBK.
std::string WindowTextGbk(HWND window);
void SetWindowTextGbk(HWND window, const std::string& gbk);

}  // namespace kelvane
