#pragma once

// The upload log's edge between the program's GBK texts and the UTF-8 that SQLite stores.

#include <optional>
#include <string>
#include <string_view>

namespace kelvane {

// A GBK text as the database stores it. Nothing for bytes that are no GBK text: such a
// value is not written or looked up at all, so it cannot pose as another text.
std::optional<std::string> ToStoredText(std::string_view gbk);

// A stored text in GBK. The database may hold text the program did not write (a file filled
// by another tool, a blob): each character that is not valid UTF-8 or has no GBK form reads
// as "?", so one odd value never costs the rest of the row or the call.
std::string FromStoredText(std::string_view utf8);

}  // namespace kelvane
