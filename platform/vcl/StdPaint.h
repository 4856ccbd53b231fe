// Pieces of the classic 3-D look that the standard controls share: the
// check box and radio glyphs, scroll arrows, and captions that turn
// embossed grey when their control is disabled. All draw through a canvas
// in the system colours.
#pragma once

#include <string_view>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Graphics.h"

// The side length of the check box and radio glyphs.
constexpr int kGlyphSize = 13;

enum class TArrowDirection { Left, Up, Right, Down };

// A sunken 13x13 box; grayed draws the mark in grey on a face-coloured box.
void PaintCheckGlyph(TCanvas* canvas, TPoint topLeft, bool checked, bool grayed, bool enabled, bool pressed);
// A sunken 12x12 circle with a dot when checked.
void PaintRadioGlyph(TCanvas* canvas, TPoint topLeft, bool checked, bool enabled, bool pressed);
// A small solid triangle centred in r.
void PaintArrowGlyph(TCanvas* canvas, const TRect& r, TArrowDirection direction, bool enabled);
// A raised (or, pressed, flat sunken) push-button face filling r; the inner rectangle comes back.
TRect PaintButtonFace(TCanvas* canvas, const TRect& r, bool pressed, bool isDefault);
// DrawEdge on the canvas; with BF_ADJUST the shrunk rectangle comes back.
TRect PaintEdge(TCanvas* canvas, TRect r, unsigned edge, unsigned flags);
// Text through DrawText in the canvas font's colour, or, disabled, embossed:
// highlight one pixel down and right under the shadow colour. The background
// is left alone. Returns the height DrawText reports.
int PaintControlText(TCanvas* canvas, const AnsiString& text, TRect r, unsigned format, bool enabled);
// DrawText with DT_CALCRECT: the size the text needs.
TSize MeasureControlText(TCanvas* canvas, const AnsiString& text, int maxWidth, unsigned format);
// Fills r with a colour (system colours allowed) without touching the canvas brush.
void PaintSolid(TCanvas* canvas, const TRect& r, TColor color);

// Measuring with a font alone, for controls that have no context at hand
// (a label sizing itself before its parent has a window).
class TFontMeasure {
public:
  explicit TFontMeasure(TFont* font);
  ~TFontMeasure();
  TFontMeasure(const TFontMeasure&) = delete;
  TFontMeasure& operator=(const TFontMeasure&) = delete;

  int TextWidth(std::string_view text) const;
  int LineHeight() const;
  // DrawText with DT_CALCRECT (maxWidth bounds word wrapping).
  TSize TextSize(std::string_view text, unsigned format, int maxWidth = 0) const;

private:
  HDC dc_ = 0;
  HGDIOBJ old_ = 0;
};
