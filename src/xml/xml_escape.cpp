#include "xml/xml_escape.h"

#include <cstdlib>

#include "platform/code_page.h"
#include "xml/xml_document.h"
#include "xml/xml_entities.h"
#include "xml/xml_text.h"

namespace kelvane {
namespace {

bool IsAsciiLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

constexpr ByteStops kMarkupCharacters("<&>'\"");
constexpr ByteStops kAmpersand("&");

// The length of the well-formed reference that starts with the "&" at `pos`, or 0: a letter,
// "#", ":", "_" or a byte above 0x7F, then letters, digits, "_", ":", "-", "." and bytes above
// 0x7F, then ";".
int ReferenceLength(std::string_view text, int pos) {
  const int size = static_cast<int>(text.size());
  int at = pos + 1;
  if (at >= size) return 0;
  const unsigned char first = text[at];
  if (!IsAsciiLetter(first) && first != '#' && first != ':' && first != '_' && first < 0x80)
    return 0;
  at = NextCharacter(text, at);
  while (at < size) {
    const unsigned char c = text[at];
    if (c == ';') return at + 1 - pos;
    if (!IsAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '_' && c != ':' && c != '-' &&
        c != '.' && c < 0x80) {
      return 0;
    }
    at = NextCharacter(text, at);
  }
  return 0;
}

// The character a reference at `pos` stands for, appended to `out`; false when it is no
// reference this code page can show. `end` receives the offset after the ";".
bool AppendReferenced(std::string_view text, int pos, std::string& out, int& end) {
  // Up to nine characters between "&" and ";", ASCII letters in lower case.
  char name[10];
  int length = 0;
  for (int at = pos + 1;; ++at) {
    if (at > pos + 10 || at >= static_cast<int>(text.size())) return false;
    const unsigned char c = text[at];
    if (c == ';') break;
    if (c > 0x7F || at == pos + 10) return false;
    name[length++] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
  }
  name[length] = '\0';
  long code;
  if (name[0] == '#') {
    code = name[1] == 'x' ? std::strtol(name + 2, nullptr, 16) : std::strtol(name + 1, nullptr, 10);
  } else {
    code = LookUpEntity(std::string_view(name, length));
  }
  // One UTF-16 unit; a code that is 0 in its low 16 bits would end a zero-terminated text.
  const char16_t unit = static_cast<char16_t>(code & 0xFFFF);
  if (unit == 0) return false;
  if (unit < 0x80) {
    out += static_cast<char>(unit);  // the code page's single bytes are ASCII
  } else {
    const std::optional<std::string> bytes = Utf16ToGbk(std::u16string_view(&unit, 1));
    if (!bytes || bytes->empty()) return false;
    out += *bytes;
  }
  end = pos + length + 2;
  return true;
}

}  // namespace

void AppendEscaped(std::string& out, std::string_view text, int flags) {
  const int size = static_cast<int>(text.size());
  out.reserve(out.size() + size + size / 10 + 7);
  const bool escapeQuotes = (flags & XmlDocument::kEscapeQuotes) != 0;
  int pos = 0;
  while (pos < size) {
    // Copy the run up to the next markup character in one piece.
    const int end = kMarkupCharacters.Find(text, pos);
    out.append(text, pos, end - pos);
    if (end >= size) break;
    pos = end + 1;
    switch (text[end]) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '\'':
        out += escapeQuotes ? "&apos;" : "'";
        break;
      case '"':
        out += escapeQuotes ? "&quot;" : "\"";
        break;
      default: {  // '&'
        const int reference =
            (flags & XmlDocument::kKeepReferences) ? ReferenceLength(text, end) : 0;
        if (reference > 0) {
          out.append(text, end, reference);
          pos = end + reference;
        } else {
          out += "&amp;";
        }
      }
    }
  }
}

void AppendCDataSection(std::string& out, std::string_view value) {
  out += "<![CDATA[";
  const int size = static_cast<int>(value.size());
  int copied = 0;
  for (int pos = FindByte(value, 0, ']'); pos < size; pos = FindByte(value, pos + 1, ']')) {
    if (value.compare(pos, 3, "]]>") == 0) {
      out.append(value, copied, pos - copied);
      out += "]]]]><![CDATA[>";
      copied = pos + 3;
      pos += 2;  // the search goes on after the ">"
    }
  }
  out.append(value, copied, size - copied);
  out += "]]>";
}

std::string Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const int size = static_cast<int>(text.size());
  int pos = 0;
  while (pos < size) {
    const int end = kAmpersand.Find(text, pos);
    out.append(text, pos, end - pos);
    if (end >= size) break;
    if (!AppendReferenced(text, end, out, pos)) {
      out += '&';
      pos = end + 1;
    }
  }
  return out;
}

std::string XmlDocument::EscapeMarkup(const char* text, int flags) {
  std::string out;
  if (text) AppendEscaped(out, text, flags);
  return out;
}

std::string XmlDocument::UnescapeMarkup(const char* text, int length) {
  if (!text) return std::string();
  return Unescape(length < 0 ? std::string_view(text) : std::string_view(text, length));
}

}  // namespace kelvane
