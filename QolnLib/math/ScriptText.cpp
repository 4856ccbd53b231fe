/*
 * Cuts script text into statements, blocks, words and expressions by plain scanning. The functions
 * on character pointers return places inside the caller's text, or lengths, and copy nothing;
 * those on AnsiString count positions from 1 and return new strings.
 */
#include "QolnLib/math/ScriptText.h"

#include <cstring>

namespace {

// Both quote characters flip the same state in the scanners below, so they are not told apart.
bool IsQuote(char c) { return c == '"' || c == '\''; }

}  // namespace

const char* FindStatementEnd(const char* text) {
  if (!text) return nullptr;
  bool quoted = false;
  const char* p = text;
  for (; *p; ++p) {
    if (IsQuote(*p)) quoted = !quoted;
    else if (*p == ';' && !quoted) break;
  }
  // Without a ";" this is the terminating zero, so a caller must test the character before
  // stepping past it.
  return p;
}

const char* FindBlockEnd(const char* text, char open, char close) {
  if (!text) return nullptr;
  bool quoted = false;
  // Starts at 1 because text begins after the opening bracket: in "a{b}c}d" the second "}" is the
  // match.
  int depth = 1;
  for (const char* p = text; *p; ++p) {
    if (IsQuote(*p)) {
      quoted = !quoted;
    } else if (!quoted) {
      if (*p == open) ++depth;
      else if (*p == close && --depth == 0) return p;
    }
  }
  return nullptr;
}

const char* FindBlock(const char* text, char open, char close, int& length) {
  length = 0;
  const char* opener = text ? std::strchr(text, open) : nullptr;
  // strchr finds the terminating zero when asked for it, and opener + 1 would then lie beyond the
  // text.
  if (!opener || open == '\0') return nullptr;
  const char* closer = FindBlockEnd(opener + 1, open, close);
  if (!closer) return nullptr;
  // For "f(a(b))c" with parentheses the result points at "a(b)" and length is 4.
  length = int(closer - opener - 1);
  return opener + 1;
}

AnsiString ExtractEquExpression(const AnsiString& text, int start) {
  const std::string_view s = text.view();
  size_t from = start > 1 ? size_t(start - 1) : 0;
  while (from < s.size() && (s[from] == ';' || s[from] == ' ')) ++from;
  if (from >= s.size()) return AnsiString();
  const size_t end = s.find(';', from);
  return AnsiString(s.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from));
}

bool IsWordDelimiter(char c) {
  switch (c) {
    case '\t': case '\n': case '\r': case ' ': case '(': case ')': case ',': case ';':
      return true;
    default:
      return false;
  }
}

// Leaves position just after the word, so repeated calls walk the text: "ab, cd" from 1 gives "ab"
// and position 3, then "cd" and 7. With no word left the result is empty.
AnsiString GetWordFromPos(const AnsiString& text, int& position) {
  const int length = text.Length();
  if (position < 1) position = 1;
  while (position <= length && IsWordDelimiter(text[position])) ++position;
  const int start = position;
  while (position <= length && !IsWordDelimiter(text[position])) ++position;
  return text.SubString(start, position - start);
}

// Takes position by value, so the caller's own position does not move.
AnsiString ExtractVarName(const AnsiString& text, int position) { return GetWordFromPos(text, position); }

AnsiString TrimComment(const AnsiString& text) {
  // Everything after the first "//" goes, later lines included.
  const size_t at = text.view().find("//");
  return at == std::string_view::npos ? text : AnsiString(text.view().substr(0, at));
}

int SkipBlockOfStr(const char* text, const char* set) {
  if (!text) return 0;
  if (!set) set = "";
  const size_t lead = std::strspn(text, set);
  // The offset where the first run of characters outside set ends: "  ab c" with a blank as set
  // gives 4.
  return int(lead + std::strcspn(text + lead, set));
}
