/*
 * Splits document text into nodes one at a time and reads the tokens inside a start tag. ScanNode
 * clears the per-node fields and runs a NodeScan, which branches on the bytes after "<" to the
 * text, start-tag, end-tag, "<!" and doctype scans. Every scan that finds a node ends in Complete,
 * which records kind and length and moves the cursor past the node. A malformed node keeps only a
 * Malformation and the kind being scanned; Message turns these into words later. NextTagToken
 * reads one token of a tag, and FindAttribute walks those tokens to find a named attribute, where
 * a new one could go, and whether the tag is regular.
 */
#include "xml/xml_scanner.h"

#include <cstring>

#include "xml/element_table.h"
#include "xml/xml_document.h"
#include "xml/xml_text.h"

namespace kelvane {
namespace {

// Marks the kind of a node whose kind the scanner had not settled when the text ended.
constexpr int kUnknownKind = -1;

// Bytes that may follow "<" in an element tag: a letter, ":", "_", or any byte outside
// 0x00-0x40 and 0x5B-0x60.
bool StartsName(unsigned char c) {
  // Examples: "A" (0x41) and "a" (0x61) pass, "[" (0x5B) and "`" (0x60) fail, digits fail because
  // they are at most 0x40, and every byte above 0x7F passes.
  return c == ':' || c == '_' || (c > 0x40 && (c < 0x5B || c > 0x60));
}

bool IsQuote(char c) { return c == '"' || c == '\''; }

// Where the scans stop.
constexpr ByteStops kLessThan("<");
constexpr ByteStops kGreaterThan(">");
constexpr ByteStops kTagBounds("<>");
constexpr ByteStops kDeclarationStops(">\"'");
constexpr ByteStops kTagNameEnds(" \t\n\r/>");
// The explicit length keeps the terminating NUL as a stop; built from the literal alone, the view
// would end before it and hold six bytes.
constexpr ByteStops kTagNameEndsInString(std::string_view(" \t\n\r/>\0", 7));
// "?" is a stop so that a name inside a processing instruction ends before its closing "?>".
constexpr ByteStops kAttributeNameEnds(" \t\n\r=>/?");
constexpr ByteStops kValueEnds(" \t\n\r>");

bool HasQuote(std::string_view text) {
  for (const char c : text) {
    if (IsQuote(c)) return true;
  }
  return false;
}

// The scan of one node; every search steps over double-byte characters whole.
class NodeScan {
 public:
  NodeScan(TokenCursor& at, ScannedNode& scanned)
      : cursor(at), node(scanned), text(at.text), size(static_cast<int>(text.size())) {}

  int Run();

 private:
  int Step(int pos) const { return NextCharacter(text, pos); }
  // The offset of `what` at or after `from`, or -1.
  int Find(int from, std::string_view what) const;
  // The offset of the first byte of `stops` at or after `from`, or -1.
  int Find(int from, const ByteStops& stops) const;

  int Complete(int kind, int end);
  int Unterminated(int scannedKind);
  int Incorrect(Malformation why, int from);
  int CheckedTag(int kind, int end, int limit);

  int Text();
  int StartTag();
  int EndTag();
  int Bang();
  int Doctype();

  TokenCursor& cursor;
  ScannedNode& node;
  std::string_view text;
  int size;
};

// Only positions holding the first byte of `what` are compared in full, so `what` must not be
// empty; a match that would run past the end of the text fails the compare.
int NodeScan::Find(int from, std::string_view what) const {
  for (int pos = FindByte(text, from, what[0]); pos < size;
       pos = FindByte(text, pos + 1, what[0])) {
    if (text.compare(pos, what.size(), what) == 0) return pos;
  }
  return -1;
}

// A stop search that finds nothing returns an offset at or past the end of the text, and this
// becomes -1.
int NodeScan::Find(int from, const ByteStops& stops) const {
  const int pos = stops.Find(text, from);
  return pos < size ? pos : -1;
}

// Every finished node passes through here, so the next ScanNode always starts right after this
// one.
int NodeScan::Complete(int kind, int end) {
  node.kind = kind;
  node.length = end - node.start;
  cursor.next = end;
  return kind;
}

// The node takes in the rest of the text, so the following scan reports kScanEndOfText.
int NodeScan::Unterminated(int scannedKind) {
  node.malformation = Malformation::kUnterminated;
  node.scannedKind = scannedKind;
  return Complete(kScanMalformed, size);
}

// Malformed markup takes everything up to the next ">", or stops before a "<".
int NodeScan::Incorrect(Malformation why, int from) {
  node.malformation = why;
  const int pos = kTagBounds.Find(text, from);
  // When the stop is "<", the node ends before it and the next scan begins at that "<". For
  // example, in "<1 x>", the node runs through the ">".
  return Complete(kScanMalformed, pos < size && text[pos] == '>' ? pos + 1 : pos);
}

// A tag that is too long still covers its whole span, so scanning goes on after it; scannedKind
// picks the noun used in the message.
int NodeScan::CheckedTag(int kind, int end, int limit) {
  if (end - node.start <= limit) return Complete(kind, end);
  node.malformation = Malformation::kTooLong;
  node.scannedKind = kind;
  return Complete(kScanMalformed, end);
}

int NodeScan::Run() {
  const int pos = node.start;
  if (pos >= size) {
    node.kind = kScanEndOfText;
    node.length = 0;
    return kScanEndOfText;
  }
  if (text[pos] != '<') return Text();
  // A "<" as the last byte has no kind yet, so its message uses the generic word "tag".
  if (pos + 1 >= size) return Unterminated(kUnknownKind);
  const char next = text[pos + 1];
  if (next == '/') return EndTag();
  if (next == '?') {
    const int end = Find(pos + 2, "?>");
    return end < 0 ? Unterminated(XmlDocument::kProcessingInstruction)
                   : Complete(XmlDocument::kProcessingInstruction, end + 2);
  }
  if (next == '!') return Bang();
  if (StartsName(next)) return StartTag();
  return Incorrect(Malformation::kIncorrectNameCharacter, pos + 1);
}

// A run of white space up to "<" or the end of the text is kWhiteSpace; the first other byte makes
// it kText, which then runs on to the next "<". For example, "  a<" gives kText of length 3, and "
// <" gives kWhiteSpace of length 2.
int NodeScan::Text() {
  int pos = node.start;
  int kind = XmlDocument::kWhiteSpace;
  for (; pos < size && text[pos] != '<'; ++pos) {
    if (!IsXmlSpace(text[pos])) {
      kind = XmlDocument::kText;
      break;
    }
  }
  if (kind == XmlDocument::kText) pos = kLessThan.Find(text, pos);
  return Complete(kind, pos);
}

int NodeScan::StartTag() {
  const int nameEnd = TagNameEnd(text, node.start + 1);
  int pos = nameEnd;
  node.name = text.substr(node.start + 1, nameEnd - node.start - 1);
  // A quote opens a value only after "="; "/" right before ">" makes an empty-element tag
  // when it follows the name, white space or a closing quote.
  bool afterEquals = false;
  int lastChar = -1;
  int charBefore = -1;
  // A quoted value is skipped as one step, so a ">" inside it does not end the tag; lastChar then
  // holds the closing quote's offset.
  for (;;) {
    if (pos >= size) return Unterminated(XmlDocument::kElement);
    const char c = text[pos];
    if (c == '>') break;
    int after = Step(pos);
    int at = pos;
    if (c == '=') {
      afterEquals = true;
    } else if (afterEquals && IsQuote(c)) {
      at = FindByte(text, pos + 1, c);
      if (at >= size) return Unterminated(XmlDocument::kElement);
      after = at + 1;
      afterEquals = false;
    } else if (!IsXmlSpace(c)) {
      afterEquals = false;
    }
    charBefore = lastChar;
    lastChar = at;
    pos = after;
  }
  // Traces: in "<a/>", "/" sits at nameEnd; in "<a x='1'/>", the character before "/" is a quote;
  // both are empty-element tags. In "<a b/>", the "/" follows "b", so the tag is not empty.
  if (lastChar >= 0 && text[lastChar] == '/' &&
      (lastChar == nameEnd ||
       (charBefore >= 0 && (IsXmlSpace(text[charBefore]) || IsQuote(text[charBefore]))))) {
    node.flags |= kEmptyElementFlag;
  }
  // pos is at the closing ">", so the tag ends one byte later.
  return CheckedTag(XmlDocument::kElement, pos + 1, kMaxStartTagLength);
}

int NodeScan::EndTag() {
  const int nameStart = node.start + 2;
  const int pos = TagNameEnd(text, nameStart);
  // The caller reads the end tag's name from this token; anything between the name and ">" is
  // accepted and left unchecked.
  cursor.tokenStart = nameStart;
  cursor.tokenEnd = pos;
  const int close = Find(pos, kGreaterThan);
  if (close < 0) return Unterminated(kScanEndTag);
  return CheckedTag(kScanEndTag, close + 1, kMaxEndTagLength);
}

int NodeScan::Bang() {
  const int pos = node.start;
  // Each case checks that the byte exists before reading it, so a text that ends after "<!" or
  // "<!-" gives an unterminated node of unknown kind.
  if (pos + 2 >= size) return Unterminated(kUnknownKind);
  switch (text[pos + 2]) {
    case '-': {
      if (pos + 3 >= size) return Unterminated(kUnknownKind);
      if (text[pos + 3] != '-') return Incorrect(Malformation::kIncorrectComment, pos + 3);
      const int end = Find(pos + 4, "-->");
      return end < 0 ? Unterminated(XmlDocument::kComment)
                     : Complete(XmlDocument::kComment, end + 3);
    }
    case '[': {
      if (pos + 3 >= size) return Unterminated(kUnknownKind);
      // Only the "C" after "<![" is checked; the section then runs to the first "]]>".
      if (text[pos + 3] != 'C') return Incorrect(Malformation::kIncorrectBracket, pos + 3);
      const int end = Find(pos + 4, "]]>");
      return end < 0 ? Unterminated(XmlDocument::kCData) : Complete(XmlDocument::kCData, end + 3);
    }
    case 'D':
      return Doctype();
    case 'E':
    case 'A':
    case 'N': {
      // These declarations end at the first ">", even one inside quotes.
      const int end = Find(pos + 3, kGreaterThan);
      return end < 0 ? Unterminated(XmlDocument::kDeclaration)
                     : Complete(XmlDocument::kDeclaration, end + 1);
    }
    default:
      return Incorrect(Malformation::kIncorrectBang, pos + 2);
  }
}

// A document type declaration ends at the first ">" at its own level; inner declarations,
// comments and processing instructions are stepped over whole, quoted strings inside the
// declarations with them.
int NodeScan::Doctype() {
  // Scanning begins after "<!D".
  int pos = node.start + 3;
  for (;;) {
    pos = kTagBounds.Find(text, pos);
    if (pos >= size) return Unterminated(XmlDocument::kDeclaration);
    if (text[pos] == '>') return Complete(XmlDocument::kDeclaration, pos + 1);
    if (text.compare(pos, 4, "<!--") == 0) {
      const int end = Find(pos + 4, "-->");
      if (end < 0) return Unterminated(XmlDocument::kDeclaration);
      pos = end + 3;
    } else if (text.compare(pos, 2, "<?") == 0) {
      const int end = Find(pos + 2, "?>");
      if (end < 0) return Unterminated(XmlDocument::kDeclaration);
      pos = end + 2;
    } else {
      // Inside an inner declaration, each quote jumps to its matching quote. For example, in
      // "<!ENTITY x 'a>b'>", the ">" inside the quotes is passed over, and the declaration ends at
      // the last ">".
      for (pos = kDeclarationStops.Find(text, pos + 1); pos < size && text[pos] != '>';
           pos = kDeclarationStops.Find(text, pos)) {
        const int close = FindByte(text, pos + 1, text[pos]);
        if (close >= size) return Unterminated(XmlDocument::kDeclaration);
        pos = close + 1;
      }
      if (pos >= size) return Unterminated(XmlDocument::kDeclaration);
      ++pos;
    }
  }
}

// Unknown kinds, kUnknownKind among them, get the generic word "tag".
const char* KindWord(int kind) {
  switch (kind) {
    case XmlDocument::kDeclaration:
      return "Doctype";
    case kScanEndTag:
      return "Element end tag";
    case XmlDocument::kElement:
      return "Element tag";
    case XmlDocument::kCData:
      return "CDATA Section";
    case XmlDocument::kProcessingInstruction:
      return "Processing instruction";
    case XmlDocument::kComment:
      return "Comment";
    default:
      return "tag";
  }
}

}  // namespace

std::string ScannedNode::Message() const {
  switch (malformation) {
    case Malformation::kNone:
      return std::string();
    case Malformation::kIncorrectNameCharacter:
      return FormatText("Incorrect %s at offset %d", "tag name character", start);
    case Malformation::kIncorrectBang:
      return FormatText("Incorrect %s at offset %d", "! tag", start);
    case Malformation::kIncorrectComment:
      return FormatText("Incorrect %s at offset %d", "comment tag", start);
    case Malformation::kIncorrectBracket:
      return FormatText("Incorrect %s at offset %d", "tag", start);
    case Malformation::kUnterminated:
      return FormatText("%s at offset %d unterminated", KindWord(scannedKind), start);
    case Malformation::kTooLong:
      return FormatText("%s at offset %d too long", KindWord(scannedKind), start);
  }
  return std::string();
}

int TagNameEnd(std::string_view text, int from) { return kTagNameEnds.Find(text, from); }

int ElementNameLength(const char* name) {
  // An empty name fails here, because its first byte, NUL, is below 0x41.
  if (!StartsName(static_cast<unsigned char>(name[0]))) return -1;
  // The NUL is among the stops, so a name is accepted only when the first stop is its terminator;
  // for example, "a b" stops at the space and gives -1.
  const int end = kTagNameEndsInString.FindInString(name, 0);
  return name[end] == '\0' ? end : -1;
}

int AttributeNameLength(const char* name) {
  // Without any of these bytes it is a name, whatever its double-byte characters.
  const size_t plain = std::strcspn(name, " \t\n\r=>/?\"'");
  // An empty name gives -1.
  if (name[plain] == '\0') return plain > 0 ? static_cast<int>(plain) : -1;
  // One of them may be a trail byte, which no scan stops at; a quote is refused wherever it is.
  const std::string_view view(name);
  return kAttributeNameEnds.Find(view, 0) == static_cast<int>(view.size()) && !HasQuote(view)
             ? static_cast<int>(view.size())
             : -1;
}

int ScanNode(TokenCursor& cursor, ScannedNode& node) {
  // kind, length and scannedKind are not cleared. Every path through Run sets kind and length, and
  // scannedKind is read only for kUnterminated and kTooLong, which set it.
  node.start = cursor.next;
  node.flags = 0;
  node.name = std::string_view();
  node.malformation = Malformation::kNone;
  return NodeScan(cursor, node).Run();
}

TagToken NextTagToken(TokenCursor& cursor, bool afterEquals) {
  const std::string_view text = cursor.text;
  const int size = static_cast<int>(text.size());
  int pos = cursor.next;
  while (pos < size && IsXmlSpace(text[pos])) ++pos;
  cursor.tokenStart = pos;
  auto finish = [&cursor](int end, TagToken token) {
    cursor.tokenEnd = end;
    cursor.next = end;
    return token;
  };
  if (pos >= size) return finish(size, TagToken::kEnd);
  const char c = text[pos];
  if (IsQuote(c)) {
    const int close = FindByte(text, pos + 1, c);
    // An unclosed quote ends the tokens and moves the cursor to the end of the text.
    return close < size ? finish(close + 1, TagToken::kQuoted) : finish(size, TagToken::kEnd);
  }
  if (afterEquals) return finish(kValueEnds.Find(text, pos), TagToken::kValue);
  // This kEnd token is zero-length and leaves the cursor where it was, so a caller that wants to
  // go on must step past it itself.
  if (c == '/' || c == '>' || c == '?') return finish(pos, TagToken::kEnd);
  if (c == '=') return finish(pos + 1, TagToken::kEquals);
  return finish(kAttributeNameEnds.Find(text, pos), TagToken::kName);
}

namespace {

bool Matches(std::string_view token, std::string_view wanted, AttributeLookup lookup,
             bool ignoreCase) {
  if (lookup == AttributeLookup::kForWriting) return NamesEqual(token, wanted, ignoreCase);
  // In reading mode, the token may be a prefix of the wanted name ending at one of the listed
  // characters. For example, the token "href" matches the wanted "href[0]" and "href x", but not
  // "hrefs".
  if (token.size() > wanted.size() ||
      !NamesEqual(token, wanted.substr(0, token.size()), ignoreCase)) {
    return false;
  }
  if (token.size() == wanted.size()) return true;
  const char after = wanted[token.size()];
  return after == ' ' || after == '=' || after == '/' || after == '[' || after == ']';
}

}  // namespace

AttributeSpan FindAttribute(std::string_view tag, int from, std::string_view name,
                            AttributeLookup lookup, bool ignoreCase) {
  AttributeSpan span;
  TokenCursor cursor{tag};
  cursor.next = from;
  span.insertAt = from;
  bool afterEquals = false;
  for (;;) {
    const TagToken token = NextTagToken(cursor, afterEquals);
    if (token == TagToken::kEnd) {
      // In reading mode, and at the end of the tag in either mode, the span is returned as it
      // stands; if a name was found, it has no value.
      if (lookup == AttributeLookup::kForReading ||
          cursor.tokenStart >= static_cast<int>(tag.size())) {
        return span;
      }
      // A "/", "?" or unclosed quote inside the tag. Right after a wanted attribute without a
      // value it would follow the quote of the value given to it, which can change what it
      // means; elsewhere it is stepped over.
      span.regular = false;
      if (span.found) return span;
      cursor.next = NextCharacter(tag, cursor.tokenStart);
      span.insertAt = cursor.next;
      afterEquals = false;
      continue;
    }
    if (afterEquals) {
      afterEquals = false;
      // An unquoted value makes the tag irregular, but the search goes on; insertAt moves past the
      // value.
      if (token != TagToken::kQuoted) span.regular = false;
      span.insertAt = cursor.tokenEnd;
      if (span.found) {
        span.hasValue = true;
        span.quoted = token == TagToken::kQuoted;
        span.valueStart = cursor.tokenStart;
        span.valueEnd = cursor.tokenEnd;
        return span;
      }
      continue;
    }
    if (token == TagToken::kEquals) {
      afterEquals = true;
      continue;
    }
    // The next token after the wanted name is not "=", so the name stands without a value, and
    // hasValue stays false.
    if (span.found) return span;  // the wanted attribute stands without a value
    // Here the token is a name or a quoted string standing without "="; a lone string, or a name
    // holding a quote, makes the tag irregular.
    if (token != TagToken::kName || HasQuote(cursor.Token())) {
      span.regular = false;
    }
    span.insertAt = cursor.tokenEnd;
    if (token == TagToken::kName && Matches(cursor.Token(), name, lookup, ignoreCase)) {
      span.found = true;
      span.nameStart = cursor.tokenStart;
      span.nameEnd = cursor.tokenEnd;
    }
  }
}

}  // namespace kelvane
