#pragma once

// The upload-log viewer "上传日志" from its template: the log of `programDir`, newest export
// first, filtered by the two edits; "查询" and Enter read it again, Escape and the close box
// close it. It never writes to the log. A log that cannot be read is told as the main window
// tells it, through `messages`.

#include <windows.h>

#include <string>

#include "app/ports.h"

namespace kelvane {

// Runs the viewer modally, without an owner window.
void ShowLogDialog(HINSTANCE instance, const std::string& programDir, MessagePort& messages);

}  // namespace kelvane
