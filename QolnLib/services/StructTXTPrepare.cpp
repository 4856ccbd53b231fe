/*
 * Turns structured text into the form the parser scans and supplies the scanners for it. Blanking
 * overwrites characters one for one, so positions hold until blanks are removed; OriginalOffset
 * repeats the same blanking to lead a prepared position back to the source text. Either quote mark
 * flips the one flag, so an apostrophe can close what a double quote opened.
 */
#include "QolnLib/services/StructTXTPrepare.h"

#include <cstring>
#include <string>

#include "QolnLib/services/Dfile.h"
#include "QolnLib/services/TextUtils.h"
#include "QolnLib/services/Vformat.h"

using StructTXTScan::IsQuote;

namespace {

int BlankReturnsAndComments(char* text, bool quoteRule) {
  if (!text) return 0;
  bool inQuotes = false;
  size_t i = 0;
  while (text[i]) {
    const char c = text[i];
    // Quotes are looked at before comment starts, so 'a//b' keeps its slashes, while an apostrophe
    // inside a comment is blanked with it and never flips the flag.
    if (quoteRule && IsQuote(c)) {
      inQuotes = !inQuotes;
      ++i;
      continue;
    }
    if (inQuotes) {
      ++i;
      continue;
    }
    if (c == '\r' || c == '\n') {
      text[i] = ' ';
      ++i;
      continue;
    }
    switch (TypeOfCommentBegCharacters(text + i)) {
      case 1:
        // Stops on the line break, which the next round turns into a blank.
        i += size_t(RemoveOneLineComment(text + i));
        break;
      case 2:
        i += size_t(RemoveComplexComment(text + i));
        if (text[i]) ++i;
        break;
      default:
        ++i;
    }
  }
  return int(i);
}

// The text up to its first zero byte with comments and line breaks blanked.
std::string BlankedCopy(const AnsiString& text) {
  std::string work(text.c_str());
  BlankReturnsAndComments(work.data(), true);
  return work;
}

}  // namespace

void PrepareTextForParsing(const AnsiString& text, TMEM* out, AnsiString* outText, bool removeSpaces) {
  AnsiString result(BlankedCopy(text));
  // Blanks go only after comments are blanked: taken out first, "/ /" would become a comment
  // start.
  if (removeSpaces) result = RemoveSpacesSkipingInternal(result);
  if (out) out->Assign(result);
  if (outText) *outText = std::move(result);
}

int RemoveReturnsAndComments2(char* text) { return BlankReturnsAndComments(text, true); }

int RemoveReturnsAndComments(char* text) { return BlankReturnsAndComments(text, false); }

int TypeOfCommentBegCharacters(const char* at) {
  if (!at || at[0] != '/') return 0;
  if (at[1] == '*') return 2;
  if (at[1] == '/') return 1;
  return 0;
}

int TypeOfCommentEndCharacters(const char* at) {
  if (!at) return 0;
  if (at[0] == '*' && at[1] == '/') return 2;
  if (at[0] == '\r' || at[0] == '\n') return 1;
  return 0;
}

int RemoveOneLineComment(char* at) {
  if (!at) return 0;
  int n = 0;
  while (at[n] && at[n] != '\r' && at[n] != '\n') at[n++] = ' ';
  return n;
}

int RemoveComplexComment(char* at) {
  if (!at) return 0;
  const int len = int(std::strlen(at));
  for (int j = 2; j + 1 < len; ++j) {
    if (at[j] == '*' && at[j + 1] == '/') {
      std::memset(at, ' ', size_t(j + 2));
      return j + 1;
    }
  }
  std::memset(at, ' ', size_t(len));
  return len;
}

bool GetRightClose(const char* text, int from, char open, char close, int& pos) {
  if (!text || from < 0) return false;
  const std::string_view view(text);
  if (size_t(from) > view.size()) return false;
  size_t at = 0;
  // pos is written only when a close is found, so on false the caller keeps its earlier value.
  if (!StructTXTScan::RightClose(view, size_t(from), open, close, at)) return false;
  pos = int(at);
  return true;
}

// AnsiString counts characters from 1, so text[1] is the first one; the empty check has to come
// before it.
bool IsString(const AnsiString& text) { return !text.IsEmpty() && IsQuote(text[1]); }

AnsiString GetStringText(const AnsiString& text) {
  if (!IsString(text)) return text;
  return CutAtEnds(text, text[1], true, true);
}

bool IsContain(const AnsiString& text, const AnsiString& part) {
  return text.view().find(part.view()) != std::string_view::npos;
}

namespace StructTXTScan {

size_t FindOutsideQuotes(std::string_view text, std::string_view set) {
  bool inQuotes = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (IsQuote(c))
      inQuotes = !inQuotes;
    else if (!inQuotes && set.find(c) != std::string_view::npos)
      return i;
  }
  return npos;
}

size_t FindUnclosedQuote(std::string_view text) {
  bool inQuotes = false;
  size_t opened = npos;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!IsQuote(text[i])) continue;
    inQuotes = !inQuotes;
    // Only an opening quote is noted, so in "a'b'c'd" the answer is 5, the third mark, not the
    // first.
    if (inQuotes) opened = i;
  }
  return inQuotes ? opened : npos;
}

bool RightClose(std::string_view text, size_t from, char open, char close, size_t& pos) {
  bool inQuotes = false;
  int64_t depth = 0;
  for (size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (IsQuote(c)) {
      inQuotes = !inQuotes;
      continue;
    }
    if (inQuotes) continue;
    // The scan starts outside quotes and after the opening character. In "a{b}c}" from 0, the
    // brace at 3 meets depth 1 and only lowers it; the one at 5 is the answer.
    if (c == close && (open == close || depth == 0)) {
      pos = i;
      return true;
    }
    if (c == open)
      ++depth;
    else if (c == close)
      --depth;
  }
  return false;
}

int32_t OriginalOffset(const AnsiString& text, int32_t preparedPos, bool removeSpaces) {
  if (preparedPos < 0) return -1;
  const std::string work = BlankedCopy(text);
  if (!removeSpaces) return size_t(preparedPos) <= work.size() ? preparedPos : -1;
  bool inQuotes = false;
  int32_t kept = 0;
  for (size_t i = 0; i < work.size(); ++i) {
    const char c = work[i];
    if (IsQuote(c)) inQuotes = !inQuotes;
    // This must skip the same blanks that PrepareTextForParsing removes, or error places drift.
    // For "a b;" prepared position 1 is the "b", which stood at 2.
    if (c == ' ' && !inQuotes) continue;
    if (kept == preparedPos) return int32_t(i);
    ++kept;
  }
  // A position just past the last kept character maps to the end of the text.
  return kept == preparedPos ? int32_t(work.size()) : -1;
}

}  // namespace StructTXTScan
