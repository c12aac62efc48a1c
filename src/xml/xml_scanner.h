#pragma once

// The node scanner under XmlDocument: it splits document text into nodes (elements, end tags,
// text, comments, ...) one at a time, and reads the tokens of a start tag. Double-byte
// characters of the code page are always stepped over whole, so a trail byte is never taken
// for markup.

#include <string>
#include <string_view>

namespace kelvane {

// Scanner kinds beside the node kinds of XmlDocument.
constexpr int kScanEndTag = 0;
constexpr int kScanMalformed = -1;
constexpr int kScanEndOfText = -2;

// Flag of a ScannedNode written as an empty-element tag ("<a/>").
constexpr int kEmptyElementFlag = 0x10000;

// Where a scan stands in the text, and the last token it read: [tokenStart, tokenEnd).
struct TokenCursor {
  std::string_view text;
  int tokenStart = 0;
  int tokenEnd = 0;
  int next = 0;  // where the next scan starts

  std::string_view Token() const { return text.substr(tokenStart, tokenEnd - tokenStart); }
};

// Why a node is malformed; the message is only put into words when it is wanted.
enum class Malformation {
  kNone,
  kIncorrectNameCharacter,  // "<" followed by a character that cannot start a name
  kIncorrectBang,           // "<!" followed by none of "--", "[C", D, E, A, N
  kIncorrectComment,        // "<!-" not followed by "-"
  kIncorrectBracket,        // "<![" not followed by C
  kUnterminated,            // the text ends inside the node
  kTooLong,                 // a tag longer than an element record can describe
};

// One node found by ScanNode.
struct ScannedNode {
  int kind = 0;
  int start = 0;
  int length = 0;
  int flags = 0;          // kEmptyElementFlag
  std::string_view name;  // the tag name of a start tag
  Malformation malformation = Malformation::kNone;
  int scannedKind = 0;  // for kUnterminated and kTooLong: the kind being scanned

  // The parse message for a malformed node.
  std::string Message() const;
};

// Scans the node at cursor.next and moves cursor.next past it. Returns its kind: an
// XmlDocument node kind, kScanEndTag (the end tag's name becomes the cursor's token),
// kScanMalformed, or kScanEndOfText.
int ScanNode(TokenCursor& cursor, ScannedNode& node);

// The end of the tag name that starts at `from`: the first space, tab, LF, CR, "/" or ">", or
// the end of the text.
int TagNameEnd(std::string_view text, int from);

// The length of the zero-terminated `name` when "<name>" is read as a start tag with all of
// `name` as its name, else -1.
int ElementNameLength(const char* name);
// The length of the zero-terminated `name` when it is read back as one attribute name (no
// white space, "=", ">", "/", "?" or quote in it), else -1.
int AttributeNameLength(const char* name);

// Tokens of a start tag or processing instruction, read by NextTagToken.
enum class TagToken {
  kName,    // runs to "=", white space, ">", "/" or "?"
  kEquals,  // "="
  kValue,   // after "=": runs to white space or ">"
  kQuoted,  // a quoted string, quotes included
  kEnd,     // "/", ">" or "?" at a token start, or the end of the text
};

// Reads the token at cursor.next after skipping white space; `afterEquals` says the token
// follows "=" and so is a value.
TagToken NextTagToken(TokenCursor& cursor, bool afterEquals);

// What FindAttribute looks for an attribute for.
enum class AttributeLookup {
  // The value is read: a name token matches the wanted name up to a space, "=", "/", "[" or
  // "]" that follows the token, and "/", ">" or "?" at a token start ends the search.
  kForReading,
  // The value is set: a name token matches the whole wanted name, and characters that stand
  // alone in the tag are stepped over, so that what follows them is found and a new
  // attribute goes after them.
  kForWriting,
};

// Where an attribute stands in a tag; offsets into the text.
struct AttributeSpan {
  bool found = false;
  int nameStart = 0;
  int nameEnd = 0;
  bool hasValue = false;  // "=" and a value follow the name
  bool quoted = false;
  int valueStart = 0;  // the value as written, quotes included
  int valueEnd = 0;
  int insertAt = 0;  // after the last name or value: where a new attribute goes
  // Every token read was a name without quotes, "=", or a quoted value after "=": the node
  // scanner reads such a tag the same way, so changing a value or adding an attribute cannot
  // move the tag's end.
  bool regular = true;
};

// Looks for attribute `name` in a tag from `from`, the end of the tag's name; `tag` ends
// where the search must stop.
AttributeSpan FindAttribute(std::string_view tag, int from, std::string_view name,
                            AttributeLookup lookup, bool ignoreCase);

}  // namespace kelvane
