/*
 * Reads and rewrites a profile file in memory. SplitLines cuts the content into lines, each kept
 * with its own ending, after an optional UTF-8 byte order mark. Find walks them once to locate the
 * key and the end of the first matching section, and Rewrite copies every line back, changing only
 * the key's line or inserting new lines. The rest of the file keeps its bytes. WriteValue replaces
 * the file through WriteFileDurably with owner-only access.
 */
#include <vector>

#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/profile_file_detail.h"

namespace kelvane {
namespace {

using profile_detail::TrimBlanks;

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

struct Line {
  std::string_view text;
  std::string_view ending;  // "\r\n", "\n", or empty for a last line without one
};

// Every view points into the content passed to SplitLines, which must outlive it.
struct ProfileText {
  std::string_view bom;
  std::vector<Line> lines;
};

// Where a key is, or where it would go.
struct Position {
  int keyLine = -1;
  std::string_view keyName;  // as the file spells it
  std::string_view value;
  int lastLineOfSection = -1;  // of the first section of that name
};

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Both bytes of a double-byte character are compared exactly: a trail byte may look like
// an ASCII letter without being one.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (IsLeadByte(a[i])) {
      // A lead byte that is the last byte is compared on its own.
      if (a[i] != b[i] || (i + 1 < a.size() && a[i + 1] != b[i + 1])) return false;
      ++i;
    } else if (AsciiLower(a[i]) != AsciiLower(b[i])) {
      return false;
    }
  }
  return true;
}

ProfileText SplitLines(std::string_view content) {
  ProfileText text;
  if (content.starts_with(kUtf8Bom)) {
    text.bom = content.substr(0, kUtf8Bom.size());
    content.remove_prefix(kUtf8Bom.size());
  }
  while (!content.empty()) {
    size_t newline = content.find('\n');
    size_t end = newline == std::string_view::npos ? content.size() : newline + 1;
    std::string_view whole = content.substr(0, end);
    // A lone '\r' without '\n' stays in the line's text.
    size_t endingSize = whole.ends_with("\r\n") ? 2 : whole.ends_with('\n') ? 1 : 0;
    text.lines.push_back(
        {whole.substr(0, whole.size() - endingSize), whole.substr(whole.size() - endingSize)});
    content.remove_prefix(end);
  }
  return text;
}

// A header without ']' still counts and takes the rest of the line as its name; text after ']' is
// ignored.
bool SectionHeader(std::string_view line, std::string_view* name) {
  line = TrimBlanks(line);
  if (!line.starts_with('[')) return false;
  line.remove_prefix(1);
  *name = TrimBlanks(line.substr(0, line.find(']')));
  return true;
}

bool KeyValue(std::string_view line, std::string_view* key, std::string_view* value) {
  std::string_view trimmed = TrimBlanks(line);
  // Only the first '=' splits, so "a=b=c" gives key "a" and value "b=c".
  if (trimmed.starts_with(';') || trimmed.starts_with('#')) return false;
  size_t equals = trimmed.find('=');
  if (equals == std::string_view::npos) return false;
  *key = TrimBlanks(trimmed.substr(0, equals));
  *value = TrimBlanks(trimmed.substr(equals + 1));
  return true;
}

// The first line of `key` in any section named `section`, and the last line of the first
// such section.
Position Find(const ProfileText& text, std::string_view section, std::string_view key) {
  Position position;
  bool inSection = false;
  bool inFirstSection = false;
  for (int i = 0; i < static_cast<int>(text.lines.size()); ++i) {
    std::string_view name, lineKey, lineValue;
    if (SectionHeader(text.lines[i].text, &name)) {
      // Only the first section of the name gives the insertion point, though later ones are still
      // searched for the key: in "[A] x=1 [B] [A] k=2", k is found in the second [A] while the
      // insertion point stays at x=1.
      inFirstSection =
          !inSection && position.lastLineOfSection < 0 && EqualsIgnoringAsciiCase(name, section);
      inSection = EqualsIgnoringAsciiCase(name, section);
      if (inFirstSection) position.lastLineOfSection = i;
    } else if (inSection && KeyValue(text.lines[i].text, &lineKey, &lineValue)) {
      if (EqualsIgnoringAsciiCase(lineKey, key)) {
        position.keyLine = i;
        position.keyName = lineKey;
        position.value = lineValue;
        return position;
      }
      // Only key lines move the end, so blank and comment lines after the section's last key stay
      // after an added key.
      if (inFirstSection) position.lastLineOfSection = i;
    }
  }
  return position;
}

// Added lines reuse the file's first line ending; a file with none gets "\n".
std::string_view LineEnding(const ProfileText& text) {
  for (const Line& line : text.lines) {
    if (!line.ending.empty()) return line.ending;
  }
  return "\n";
}

std::string Rewrite(const ProfileText& text, std::string_view section, std::string_view key,
                    std::string_view value) {
  const Position position = Find(text, section, key);
  const bool addKey = position.keyLine < 0;
  const bool addSection = position.lastLineOfSection < 0;
  const std::string_view eol = LineEnding(text);
  const std::string keyLine = std::string(key) + "=" + std::string(value);
  std::string out(text.bom);
  const int last = static_cast<int>(text.lines.size()) - 1;
  for (int i = 0; i <= last; ++i) {
    const Line& line = text.lines[i];
    const bool addHere = addKey && i == position.lastLineOfSection;
    if (i == position.keyLine) {
      // Keeps the key's spelling as the file has it, but drops its blanks and those around '='.
      out.append(position.keyName).append("=").append(value);
    } else {
      out.append(line.text);
    }
    // A last line without a line break keeps it so, unless something now follows it.
    bool followed = addHere || (addSection && i == last);
    out.append(line.ending.empty() && followed ? eol : line.ending);
    if (addHere) out.append(keyLine).append(eol);
  }
  // A new section goes after every existing line.
  if (addSection) {
    out.append("[").append(section).append("]").append(eol);
    out.append(keyLine).append(eol);
  }
  return out;
}

}  // namespace

namespace profile_detail {

std::optional<std::string> ReadValue(const std::string& path, std::string_view section,
                                     std::string_view key) {
  std::string content;
  // Any result but kRead, a missing file included, reads as no value.
  if (ReadWholeFile(path, &content) != ReadResult::kRead) return std::nullopt;
  Position position = Find(SplitLines(content), section, key);
  if (position.keyLine < 0) return std::nullopt;
  return std::string(position.value);
}

bool WriteValue(const std::string& path, std::string_view section, std::string_view key,
                std::string_view value) {
  std::string content;
  // Only a failed read stops the write; a missing file is rewritten from empty content, which
  // creates it with just the section and the key.
  if (ReadWholeFile(path, &content) == ReadResult::kFailed) return false;
  size_t slash = path.rfind('/');
  // A path without '/' lies in the current directory; "/name" leaves an empty directory, passed on
  // as "/".
  std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return WriteFileDurably(dir.empty() ? "/" : dir, name,
                          Rewrite(SplitLines(content), section, key, value), nullptr,
                          FileAccess::kOwnerOnly);
}

}  // namespace profile_detail
}  // namespace kelvane
