// Simple formulas: characters drawn one after another, with codes that raise
// or lower what follows and switch between the size of the surrounding text
// and a script size 2 points smaller.
//   |/  script size, lowered by half the line height
//   |\  script size, raised by a quarter
//   |d |u  script size, where the text already is
//   |h  raised by a quarter     |l  lowered by half
//   |r  back to the surrounding size and line
//   _c  the character c in the Symbol face (Greek letters, signs)
// Sizes are points throughout: the driver's GetFontSize gives a font height,
// so the surrounding size is read from that height, and the surrounding font
// itself, not a size recomputed from it, is what "|r" and the end bring back.
#include "QolnLib/display/vDisplayDriver.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "platform/rtl/Utf8.h"
#include "platform/vcl/Graphics.h"

namespace {

// The point size nearest to a LOGFONT height at ppi pixels per inch; 0 for none.
int32_t PointsFromFontHeight(int32_t height, int32_t ppi) {
  if (height == 0 || ppi <= 0) return 0;
  const int64_t pixels = std::llabs(int64_t(height));
  return int32_t((pixels * 72 + ppi / 2) / ppi);
}

}  // namespace

template <class TCanvasType>
std::pair<int32_t, int32_t> vDisplayDriver<TCanvasType>::DrawSimpleFormula(int32_t x, int32_t y, const zvar& formula,
                                                                         bool measureOnly) {
  const zvar faceName = GetFontName();
  vFont surrounding;
  CopyFontTo(surrounding);
  const int32_t basePoints = PointsFromFontHeight(GetFontSize(), surrounding.pixelsPerInch);
  const int32_t scriptPoints = std::max(1, basePoints - 2);
  int32_t ignored = 0, lineHeight = 0;
  TextExtent(formula, ignored, lineHeight, -1);
  const int32_t quarter = lineHeight / 4, half = lineHeight / 2;

  int32_t offset = 0;
  int64_t cursor = x;  // wide: a long formula far right must not overflow it
  int64_t top = 65535, bottom = -65535;
  auto scriptSize = [&] {
    if (basePoints > 0) ChangeFontSize(scriptPoints);
  };
  auto drawChar = [&](std::string_view c, bool symbol) {
    ChangeFont(symbol ? zvar("Symbol") : faceName);
    const zvar one(c);
    int32_t w = 0, h = 0;
    TextExtent(one, w, h, -1);
    if (!measureOnly) {
      RECT clip = symbol ? RECT{0, 0, 10000, 10000} : RECT{0, 0, 100000, 100000};
      TextRect(clip, int32_t(std::clamp<int64_t>(cursor, INT32_MIN, INT32_MAX)), y + offset, one, true);
    }
    cursor += w;
    top = std::min<int64_t>(top, int64_t(y) + offset);
    bottom = std::max<int64_t>(bottom, int64_t(y) + offset + h);
  };

  const std::string_view text = formula.View();
  size_t i = 0;
  // The whole UTF-8 character at i (a byte that starts none stands alone).
  auto character = [&]() { return text.substr(i, DecodeUtf8At(text, i).len); };
  while (i < text.size()) {
    const char c = text[i];
    if (c == '|' || c == '_') {
      ++i;
      if (i >= text.size()) break;  // a lone code at the end
      const std::string_view next = character();
      i += next.size();
      if (c == '_') {
        drawChar(next, true);
        continue;
      }
      switch (next[0]) {
        case '/': scriptSize(); offset = half; break;
        case '\\': scriptSize(); offset = -quarter; break;
        case 'd':
        case 'u': scriptSize(); break;
        case 'h': offset = -quarter; break;
        case 'l': offset = half; break;
        case 'r': RestoreFont(surrounding); offset = 0; break;
        default: break;
      }
      continue;
    }
    const std::string_view one = character();
    i += one.size();
    drawChar(one, false);
  }

  RestoreFont(surrounding);
  auto held = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  return {held(cursor - x), held(bottom - top)};
}

template std::pair<int32_t, int32_t> vDisplayDriver<TCanvas>::DrawSimpleFormula(int32_t, int32_t, const zvar&, bool);
