// Readers of numbers and dates in free text.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "QolnLib/math/ScriptText.h"
#include "QolnLib/services/CodePages.h"
#include "QolnLib/services/Vformat.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

size_t FirstDigit(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i)
    if (IsDigit(s[i])) return i;
  return s.size();
}

// Characters (not bytes) of UTF-8 text before byte offset end.
int CharsBefore(std::string_view s, size_t end) {
  int n = 0;
  // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted: in "дд.ММ" the
  // month token is at byte 5 but has 3 characters before it.
  for (size_t i = 0; i < end && i < s.size(); ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) ++n;
  return n;
}

// The C reading of a number, toward zero, held to the range of int.
int TruncatedField(const char* at) {
  // The rest of the text is converted, not just the token's width: "05.03.2020" reads as 5.03, and
  // the cut leaves day 5.
  const long double v = std::trunc(StrToLDouble(AnsiString(at)));
  if (v >= 2147483647.0L) return 2147483647;
  if (v <= -2147483648.0L) return -2147483647 - 1;
  return int(v);
}

struct DateTokens {
  const char* day;
  const char* month;
  const char* year4;
  const char* year2;
  const char* hour;
  const char* minute;
  const char* second;
};

// The fields must come in the order day, month, year, hour, minute, second, to match order below.
// With "dd.MM.yyyy" and "on 05.03.2020" the first digit is at 3, the fields are read at 3, 6 and
// 9, and the result is 13.
int ReadAbsTime(const DateTokens& tokens, const char* pattern, const char* text, int* const fields[6]) {
  if (!pattern || !text) return 0;
  const std::string_view p(pattern);
  const std::string_view t(text);
  const size_t offset = FirstDigit(t);
  // The long token is looked for first, since "yy" is also found inside "yyyy" and would put the
  // end two characters short.
  const bool longYear = p.find(tokens.year4) != std::string_view::npos;
  const char* const order[6] = {tokens.day,  tokens.month,  longYear ? tokens.year4 : tokens.year2,
                                tokens.hour, tokens.minute, tokens.second};
  int furthest = 0;
  for (int i = 0; i < 6; ++i) {
    const size_t at = p.find(order[i]);
    if (at == std::string_view::npos) continue;
    // The pattern stands for the text character for character: its letters
    // may take two bytes each, the text's digits take one.
    const size_t textPos = offset + size_t(CharsBefore(p, at));
    // A text without digits has its size as offset, so this test fails for each token and no field
    // is written.
    if (textPos < t.size()) *fields[i] = TruncatedField(text + textPos);
    const int tokenChars = CharsBefore(order[i], std::strlen(order[i]));
    furthest = std::max(furthest, int(textPos) + tokenChars);
  }
  return furthest;
}

}  // namespace

long double GetNumberFromStr(const char* text, int& position, bool commaToDot) {
  std::string copy(text ? text : "");
  if (commaToDot) ReplaceDotOnComma(copy.data(), false);
  const size_t digit = FirstDigit(copy);
  position = int(digit);
  if (digit >= copy.size()) return 0;
  // The value passes through double, so the long double result has no more than double precision.
  const double value = static_cast<double>(StrToLDouble(AnsiString(std::string_view(copy).substr(digit))));
  // The scan is separate from the conversion and does not cover an exponent: "x1.5e3" gives 1500
  // with position 4, on the "e".
  size_t end = digit;
  while (end < copy.size() && (IsDigit(copy[end]) || copy[end] == '.')) ++end;
  position = int(end);
  return value;
}

int ReadAbsTimeLat(const char* pattern, const char* text, int& day, int& month, int& year, int& hour, int& minute,
                   int& second) {
  static constexpr DateTokens kLatin{"dd", "MM", "yyyy", "yy", "hh", "mm", "ss"};
  int* const fields[6] = {&day, &month, &year, &hour, &minute, &second};
  return ReadAbsTime(kLatin, pattern, text, fields);
}

int ReadAbsTimeRus(const char* pattern, const char* text, int& day, int& month, int& year, int& hour, int& minute,
                   int& second) {
  static constexpr DateTokens kRussian{"дд", "ММ", "гггг", "гг", "чч", "мм", "сс"};
  int* const fields[6] = {&day, &month, &year, &hour, &minute, &second};
  return ReadAbsTime(kRussian, pattern, text, fields);
}
