/*
 * Edits text by replacement tables and by a quote rule in which blanks inside quoted parts are
 * treated apart. ReplaceAll uses ReplaceInternalSpaces twice, to hide those blanks before the
 * pairs run and to bring them back afterwards.
 */
#include "QolnLib/services/Vformat.h"

#include <string>
#include <string_view>

#include "platform/rtl/PlainText.h"

namespace {

bool IsQuote(char c) { return c == '"' || c == '\''; }

}  // namespace

AnsiString ReplaceAll(const AnsiString& text, const AnsiString& table, char pairSeparator, char oldNewSeparator,
                      int protect) {
  if (text.IsEmpty() || table.IsEmpty()) return text;
  AnsiString work = text;
  ReplaceInternalSpaces(work, false, protect, ' ');

  // Lists sized to the table, so a long table or a pair of many pieces is
  // simply applied or skipped instead of failing.
  SStrings pairs(CountBreakPieces(table, pairSeparator, true, false));
  BreakList(table, pairs, pairSeparator, true, false);
  for (int32_t i = 0; i < pairs.count; ++i) {
    const AnsiString& pair = pairs[i];
    // A piece without the inner separator, or with more than two parts, is skipped and the
    // remaining pairs still apply.
    if (CountBreakPieces(pair, oldNewSeparator, true, false) != 2) continue;
    SStrings oldNew(2);
    BreakList(pair, oldNew, oldNewSeparator, true, false);
    work.str() = ::ReplaceAll(work.str(), oldNew[0].view(), oldNew[1].view());
  }

  // This turns every protect character into a blank, not just the hidden ones, so protect must be
  // a character that neither the text nor the table uses.
  ReplaceInternalSpaces(work, true, protect, ' ');
  return work;
}

bool isStringEqualAtPos(const AnsiString& s, int pos, const AnsiString& sub, int len) {
  // The sum is taken in 64 bits, so a pos near the int maximum cannot overflow and pass the test.
  if (len <= 0 || pos < 1 || len > sub.Length() || int64_t(pos) + len - 1 > s.Length()) return false;
  return s.view().substr(size_t(pos - 1), size_t(len)) == sub.view().substr(0, size_t(len));
}

AnsiString RemoveSpacesSkipingInternal(const AnsiString& text) {
  std::string out;
  out.reserve(size_t(text.Length()));
  bool inQuotes = false;
  for (char c : text.view()) {
    // With a "b c" d as the text, only the blanks outside the quotes go, which leaves a"b c"d.
    if (IsQuote(c)) inQuotes = !inQuotes;
    if (c == ' ' && !inQuotes) continue;
    out += c;
  }
  return AnsiString(std::move(out));
}

void ReplaceInternalSpaces(AnsiString& text, bool everywhere, int a, char b) {
  const char hidden = char(a);
  if (everywhere) {
    for (char& c : text.str())
      if (c == hidden) c = b;
    return;
  }
  bool inQuotes = false;
  for (char& c : text.str()) {
    if (IsQuote(c)) inQuotes = !inQuotes;
    else if (inQuotes && c == b) c = hidden;
  }
}

AnsiString& AddWithSeparator(AnsiString& list, const AnsiString& item, const AnsiString& separator) {
  if (!list.IsEmpty()) list += separator;
  list += item;
  return list;
}
