/*
 * Decides whether a coloured stretch starts at one position of a line and gives it as start up to,
 * but not including, end. The rules look at that line alone. Use start and end only when the
 * result is true, as the word rule also fills them before returning false.
 */
#include "QolnLib/display/vColoringInfoHolder.h"

namespace {

bool Contains(const zvar& set, char c) { return c != 0 && set.View().find(c) != std::string_view::npos; }

}  // namespace

bool vCustomColoringInfoHolder::IsNeedHighLightAt(int32_t, zvar&, int32_t&, int32_t&) { return false; }

bool vWordsColoringInfoHolder::IsNeedHighLightAt(int32_t position, zvar& line, int32_t& start, int32_t& end) {
  const std::string_view text = line.View();
  if (position < 0 || position >= int32_t(text.size())) return false;
  for (int32_t i = 0; i < words.count; ++i) {
    const std::string_view word = words.GetOrderedItem(i)->View();
    // The first character rules most words out without a comparison.
    if (!word.empty() && word[0] != text[size_t(position)]) continue;
    if (text.compare(size_t(position), word.size(), word) != 0) continue;
    start = position;
    end = position + int32_t(word.size());
    const bool opens = position == 0 || Contains(delimiters, text[size_t(position - 1)]);
    const bool closes = end >= int32_t(text.size()) || Contains(delimiters, text[size_t(end)]);
    // The first word matching the text decides, even when the delimiters then fail it, so word
    // order matters. In "int x" at 0, "int" gives 0 to 3 and needs the space among the delimiters.
    return opens && closes;
  }
  return false;
}

bool vSymbolColoringInfoHolder::IsNeedHighLightAt(int32_t position, zvar& line, int32_t& start, int32_t& end) {
  if (position < 0 || position >= line.Length() || !Contains(symbols, line[position])) return false;
  start = position;
  end = position + 1;
  return true;
}

bool vELCommentColoringInfoHolder::IsNeedHighLightAt(int32_t position, zvar& line, int32_t& start, int32_t& end) {
  const int32_t n = line.Length();
  // Stopping at n - 1 keeps the read of position + 1 inside the line.
  if (position < 0 || position >= n - 1 || line[position] != '/' || line[position + 1] != '/') return false;
  start = position;
  end = n;
  return true;
}

bool vSBrColoringInfoHolder::IsNeedHighLightAt(int32_t position, zvar& line, int32_t& start, int32_t& end) {
  const int32_t n = line.Length();
  if (position < 0 || position >= n - 1) return false;
  const char c = line[position];
  if (c == 0 || (c != firstQuote && c != secondQuote)) return false;
  start = position;
  end = n;
  for (int32_t i = position + 1; i < n; ++i)
    if (line[i] == '"' || line[i] == '\'') {
      end = i;
      break;
    }
  // Takes in the closing quote: in a="b"; the quote at 2 closes at 4, so end is 5. Without one,
  // end stays at the line's length.
  if (end < n) ++end;
  return true;
}
