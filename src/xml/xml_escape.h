#pragma once

// Escaping of element and attribute values, and the reverse.

#include <string>
#include <string_view>

namespace kelvane {

// Appends `text` to `out` with markup characters replaced by references (XmlDocument's
// escaping flags).
void AppendEscaped(std::string& out, std::string_view text, int flags);
// Appends `value` as one CDATA section, closed and reopened around every "]]>" in it.
void AppendCDataSection(std::string& out, std::string_view value);
// `text` with entity and character references replaced where the code page has the character.
std::string Unescape(std::string_view text);

}  // namespace kelvane
