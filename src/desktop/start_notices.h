#pragma once

// What a desktop program tells the clerk as it starts, before its window opens.

#include <string>

#include "app/ports.h"

namespace kelvane {

// Warns when nothing will start `executable` at log-on (automatic mode depends on it, and the
// clerk can have it mended before days are lost), then takes an earlier exporter's upload log in
// `programDir` over, before anything reads it, and tells once what became of it.
void ShowStartNotices(const std::string& programDir, const std::string& executable,
                      MessagePort& messages);

}  // namespace kelvane
