/*
 * Splits the rules into items and asks Decide about each in turn; the first verdict, yes or no, is
 * final. Order therefore matters: "1~10,~5" accepts 5 through its range, while "~5,1~10" refuses
 * it.
 */
#include "QolnLib/services/IsVarValid.h"

#include <cctype>
#include <optional>
#include <string_view>

#include "QolnLib/core/FOBJLIST.h"
#include "QolnLib/services/Vformat.h"
#include "platform/rtl/PlainText.h"

namespace {

bool IsHexDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (HexDigitValue(c) < 0) return false;
  return true;
}

// Whether atoN reads the whole text as a number, so that comparing it as one
// means something: otherwise every word would read as 0 and match every other.
bool IsNumberText(std::string_view s) {
  if (s.size() >= 3 && s[0] == '$') return IsHexDigits(s.substr(1));
  if (s.size() >= 3 && s.substr(0, 2) == "0x") return IsHexDigits(s.substr(2));
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  // Digits on both sides of the point are counted together, so "5." and ".5" are numbers and "."
  // is not.
  size_t digits = 0;
  for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) ++digits;
  if (i < s.size() && s[i] == '.')
    for (++i; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) ++digits;
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t expDigits = 0;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) ++expDigits;
    if (expDigits == 0) return false;
  }
  // Anything left over, as in "5kg", makes the text a word.
  return i == s.size();
}

zvar Unquoted(const zvar& text) { return text.ExtractBetween(quotesSymbols, true, true); }

// true or false when the item decides, nothing when it does not.
std::optional<bool> Decide(const zvar& item, const zvar& value) {
  // The number of pieces around "~" picks the form of the rule: one for x, two for ~x or lo~hi,
  // three for ~lo~hi.
  FOBJLIST<zvar> pieces;
  item.SplitByText(pieces, "~", true, true);
  const int n = pieces.count;
  if (n == 1) {
    const zvar x = Unquoted(*pieces.GetItem(0));
    const zvar v = Unquoted(value);
    // Looks at value itself, since v has lost its quotes. A quoted 5 is compared as text and
    // differs from 5.0; a bare 5 equals it.
    const char first = value[0];
    const bool asText = first == '\'' || first == '"' || !IsNumberText(v.View()) || !IsNumberText(x.View());
    const bool equal = asText ? v.View() == x.View() : atoN(v.c_str()) == atoN(x.c_str());
    if (equal) return true;
    return std::nullopt;
  }
  // A range says nothing about a value that is not a number.
  const bool numeric = IsNumberText(value.View());
  if (n == 2) {
    const zvar& lo = *pieces.GetItem(0);
    const zvar& hi = *pieces.GetItem(1);
    if (lo.IsEmpty()) {
      // Compared as text, so "~5" stops 5 but leaves 5.0 to the next item.
      if (value.View() == hi.View()) return false;
      return std::nullopt;
    }
    if (numeric) {
      const long double v = atoN(value.c_str());
      if (atoN(lo.c_str()) <= v && v <= atoN(hi.c_str())) return true;
    }
    return std::nullopt;
  }
  if (n == 3 && pieces.GetItem(0)->IsEmpty() && numeric) {
    const long double v = atoN(value.c_str());
    if (atoN(pieces.GetItem(1)->c_str()) <= v && v <= atoN(pieces.GetItem(2)->c_str())) return false;
  }
  return std::nullopt;
}

}  // namespace

bool IsVarValid(const zvar& rules, const zvar& value) {
  if (rules.IsEmpty()) return true;
  FOBJLIST<zvar> items;
  rules.SplitByCharQuoted(items, ',', false);
  for (int i = 0; i < items.count; ++i) {
    const zvar& item = *items.GetItem(i);
    if (item.IsEmpty()) continue;
    // Tests whether there is a verdict, not what it says: a verdict of false also enters here and
    // ends the search.
    if (std::optional<bool> verdict = Decide(item, value)) return *verdict;
  }
  // A list that only forbids ends here for the other values too: "~5" alone also refuses 7.
  return false;
}
