// Colour names of Vformat.
#include <cmath>
#include <cstdint>
#include <string_view>

#include "QolnLib/services/Vformat.h"

namespace {

struct NamedColor {
  std::string_view name;
  TColor value;
};

// The first sixteen are the basic colours, whose names GetNameOfColor answers.
constexpr NamedColor kBasic[] = {
    {"clBlack", clBlack}, {"clMaroon", clMaroon}, {"clGreen", clGreen},     {"clOlive", clOlive},
    {"clNavy", clNavy},   {"clPurple", clPurple}, {"clTeal", clTeal},       {"clGray", clGray},
    {"clSilver", clSilver}, {"clRed", clRed},     {"clLime", clLime},       {"clYellow", clYellow},
    {"clBlue", clBlue},   {"clFuchsia", clFuchsia}, {"clAqua", clAqua},     {"clWhite", clWhite},
};

// Names that stand for a fixed basic colour. The system names give the
// classic scheme's colour, not the user's current one, so a template or chart
// that names a system colour looks the same everywhere.
constexpr NamedColor kAliases[] = {
    {"clLtGray", clSilver},
    {"clDkGray", clGray},
    {"clActiveCaption", clBlack},
    {"clWindowText", clBlack},
    {"clActiveBorder", clSilver},
    {"clMenuText", clBlack},
    {"clAppWorkSpace", clGray},
    {"clInactiveBorder", clSilver},
    {"clHighlight", clNavy},
    {"clBtnShadow", clGray},
    {"clWindowFrame", clGray},
    {"clBtnFace", clSilver},
    {"clHighlightText", clWhite},
    // This misspelling has always read as red; files that use it keep their look.
    {"clHightlightText", clRed},
    {"clBtnText", clBlack},
    {"clInactiveCaption", clGray},
    {"clWindow", clWhite},
    {"clBackground", clTeal},
    {"clGrayText", clGray},
    {"clCaptionText", clSilver},
    {"clMenu", clGray},
};

}  // namespace

TColor GetNamedColor(const AnsiString& name) {
  const std::string_view n = name.view();
  for (const NamedColor& c : kBasic)
    if (c.name == n) return c.value;
  for (const NamedColor& c : kAliases)
    if (c.name == n) return c.value;
  const long double v = atoN(name);
  // Truncated like a C cast, but a value no colour can hold gives black.
  if (!std::isfinite(v) || v <= -4294967296.0L || v >= 4294967296.0L) return 0;
  return TColor(uint32_t(int64_t(v)));
}

AnsiString GetNameOfColor(unsigned int colour) {
  for (const NamedColor& c : kBasic)
    if (uint32_t(c.value) == colour) return AnsiString(std::string(c.name));
  return AnsiString(std::to_string(colour));
}
