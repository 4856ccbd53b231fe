// vOneFilter: the include and exclude items of one filter kind. Texts carry
// their pattern flag (1: holds "*" or "?") in zvar::searchPos; value kinds
// keep one compiled integer per text in posVal / negVal.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "QolnLib/core/vArray.h"
#include "QolnLib/core/vDualList.h"
#include "QolnLib/core/zvar.h"
#include "platform/rtl/AnsiString.h"

class vParseHelper;

// Filter kinds: the index in vLogFilter::filters and the bit in the masks.
enum vFilterKind : int {
  kFilterReferrer = 1,
  kFilterRequest = 2,
  kFilterStatus = 3,
  kFilterMethod = 4,
  kFilterUserName = 5,
  kFilterClientIp = 6,
  kFilterOS = 7,
  kFilterBrowser = 8,
  kFilterCountry = 9,
  kFilterBot = 10,
  kFilterLineText = 11,
};
constexpr int kFilterItemCount = 12;

// Kinds whose items are compared as texts (the others compare values).
constexpr bool IsTextFilterKind(int kind) {
  return kind == kFilterReferrer || kind == kFilterRequest || kind == kFilterUserName || kind == kFilterLineText;
}
// Text kinds whose items and record values are compared case-blind.
constexpr bool IsFoldedFilterKind(int kind) {
  return kind == kFilterReferrer || kind == kFilterRequest || kind == kFilterLineText;
}

// The English name of a kind (1..11); empty for any other value.
const char* FilterKindName(int kind);

class vOneFilter {
public:
  vDualList<zvar> pos;
  vDualList<zvar> neg;
  vArray<int> posVal;
  vArray<int> negVal;
  bool caseSens = false;

  vOneFilter() = default;
  vOneFilter(const vOneFilter&) = delete;
  vOneFilter& operator=(const vOneFilter&) = delete;
  ~vOneFilter();

  // Empties the four lists and clears caseSens.
  void Reset();
  // "+ a,b; - c", each side cut to 32 characters and "..."; empty without texts.
  AnsiString GetSummary() const;
  // A null helper means the registered global parse helper.
  void Compile(int kind, vParseHelper* helper = nullptr);

  bool MatchesIncludeText(std::string_view value) const { return MatchesAny(pos, value); }
  bool MatchesExcludeText(std::string_view value) const { return MatchesAny(neg, value); }
  bool HasIncludeValue(int value) const { return HasValue(posVal, value); }
  bool HasExcludeValue(int value) const { return HasValue(negVal, value); }

  // Replaces the include or exclude texts (as the filter page does); the
  // caller compiles afterwards.
  void SetIncludeTexts(std::initializer_list<std::string_view> texts) { SetTexts(pos, texts); }
  void SetExcludeTexts(std::initializer_list<std::string_view> texts) { SetTexts(neg, texts); }

  static bool MatchesAny(const vDualList<zvar>& texts, std::string_view value);
  static bool HasValue(const vArray<int>& values, int value);
  static void SetTexts(vDualList<zvar>& list, std::initializer_list<std::string_view> texts);
};

// Turns texts into pattern flags (text kinds, lower-cased first for kinds 1,
// 2 and 11) or values (value kinds); values gets one entry per text, and a
// country name that several countries share adds theirs after those. A name
// or country that is not known gives 0 and a status line.
void CompileFilterKind(vDualList<zvar>& texts, vArray<int>& values, int kind, vParseHelper* helper = nullptr);
// The country values of texts, as compiling gives them, without a status
// line; values are left as they are when there are no texts.
void SettleCountryValues(const vDualList<zvar>& texts, vArray<int>& values);
// Only the text part of compiling: folds the texts of kinds 1, 2 and 11 and
// sets every text's pattern flag; values stay as they are.
void SettleFilterTexts(vDualList<zvar>& texts, int kind);

// "POST" -1, "HEAD" 0, any other text 1, whatever the letter case.
int MethodSignFromName(std::string_view text);
// The address key a*2^24+b*2^16+c*2^8+d of "a.b.c.d" (each number modulo 256,
// missing numbers 0); 0 when the text does not start with a digit.
int AddressKeyFromText(std::string_view text);
