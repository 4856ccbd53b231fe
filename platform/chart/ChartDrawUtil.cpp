/*
 * Wraps the canvas calls for text, filled shapes and the faces of a 3-D box so that painters need
 * not set up pen and brush each time. The shape helpers take clNone to mean that a fill or frame
 * is left out. State is shared through the canvas: the helpers overwrite its pen, brush and font,
 * and several put back a solid style afterwards, but colours stay changed. Text is measured and
 * drawn in the canvas's current font, so UseFont has to come before TextSize, FitText and the text
 * drawing.
 */
#include "platform/chart/ChartDrawUtil.h"

#include <algorithm>

#include "platform/chart/ChartTypes.h"
#include "platform/vcl/Pictures.h"

namespace chartdraw {

void UseFont(TCanvas* c, TFont* font) {
  // Works on a copy so that replacing clTeeColor by black does not alter the caller's font.
  TFont copy;
  copy.Assign(font);
  if (copy.Color() == clTeeColor) copy.SetColor(clBlack);
  c->SetFont(&copy);
}

TSize TextSize(TCanvas* c, const AnsiString& text) {
  // An empty text has width 0 but the height of "Wg", so layouts can ask for the line height
  // without a text.
  TSize s = c->TextExtent(text.Length() ? text : AnsiString("Wg"));
  if (!text.Length()) s.cx = 0;
  return s;
}

void Text(TCanvas* c, int x, int y, const AnsiString& text) {
  c->Brush()->SetStyle(bsClear);
  c->TextOut(x, y, text);
  c->Brush()->SetStyle(bsSolid);
}

void TextUp(TCanvas* c, int x, int y, const AnsiString& text, const TRect& clip) {
  TSize s = TextSize(c, text);
  if (s.cx <= 0 || s.cy <= 0) return;
  // Drawn flat on a key colour the text never has, then copied turned.
  constexpr TColor key = 0x00FE01FE;
  TBitmap flat;
  flat.SetSize(s.cx, s.cy);
  TCanvas* fc = flat.Canvas();
  fc->SetFont(c->Font());
  fc->Brush()->SetColor(key);
  fc->FillRect(TRect(0, 0, s.cx, s.cy));
  Text(fc, 0, 0, text);
  for (int ty = 0; ty < s.cy; ++ty) {
    for (int tx = 0; tx < s.cx; ++tx) {
      TColor px = fc->Pixels(tx, ty);
      if (px == key) continue;
      // The quarter turn maps columns to rows from the bottom up: in a text 30 wide, column 0
      // lands on row y + 29 and column 29 on row y.
      int dx = x + ty;
      int dy = y + (s.cx - 1 - tx);
      if (dx >= clip.Left && dx < clip.Right && dy >= clip.Top && dy < clip.Bottom) c->SetPixels(dx, dy, px);
    }
  }
}

AnsiString FitText(TCanvas* c, const AnsiString& text, int width) {
  if (TextSize(c, text).cx <= width) return text;
  std::string s = text.c_str();
  while (!s.empty()) {
    // Whole UTF-8 characters only, so a cut never leaves half a letter.
    while (!s.empty() && (uint8_t(s.back()) & 0xC0) == 0x80) s.pop_back();
    // Removes the character's first byte after its continuation bytes: for C3 A9 the loop above
    // drops A9 and this drops C3. The last try is ".." alone; if even that is too wide, the result
    // is empty.
    if (!s.empty()) s.pop_back();
    if (TextSize(c, AnsiString(s + "..")).cx <= width) return AnsiString(s + "..");
  }
  return AnsiString();
}

void Box(TCanvas* c, const TRect& r, TColor fill, TColor frame) {
  if (fill != clNone) {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(fill);
    c->FillRect(r);
  }
  if (frame != clNone) {
    // FrameRect paints its border with the brush, not the pen.
    c->Brush()->SetColor(frame);
    c->FrameRect(r);
  }
}

void Poly(TCanvas* c, const std::vector<TPoint>& pts, TColor fill, TColor frame) {
  c->Pen()->SetStyle(frame == clNone ? psClear : psSolid);
  c->Pen()->SetWidth(1);
  c->Pen()->SetColor(frame == clNone ? clBlack : frame);
  c->Brush()->SetStyle(fill == clNone ? bsClear : bsSolid);
  if (fill != clNone) c->Brush()->SetColor(fill);
  c->Polygon(pts);
  c->Brush()->SetStyle(bsSolid);
  c->Pen()->SetStyle(psSolid);
}

void Line(TCanvas* c, int x1, int y1, int x2, int y2, TColor color, int width, int style) {
  c->Pen()->SetColor(color);
  c->Pen()->SetWidth(width);
  c->Pen()->SetStyle(TPenStyle(style));
  c->MoveTo(x1, y1);
  // GDI's LineTo leaves out the end pixel, so callers that need it pass one pixel more.
  c->LineTo(x2, y2);
  c->Pen()->SetStyle(psSolid);
  c->Pen()->SetWidth(1);
}

void Cube(TCanvas* c, const TRect& f, int d, TColor color, TColor frame, bool gradient) {
  if (f.Right <= f.Left || f.Bottom <= f.Top) return;
  if (d > 0) {
    Poly(c, {{f.Left, f.Top}, {f.Left + d, f.Top - d}, {f.Right + d, f.Top - d}, {f.Right, f.Top}},
         chartcolor::Shade(color, 130), frame);
    Poly(c, {{f.Right, f.Top}, {f.Right + d, f.Top - d}, {f.Right + d, f.Bottom - d}, {f.Right, f.Bottom}},
         chartcolor::Shade(color, 70), frame);
  }
  if (gradient) {
    // A few solid bands from a light shade down to the colour.
    constexpr int bands = 6;
    int h = f.Bottom - f.Top;
    int w = f.Right - f.Left;
    bool across = w > h;
    int len = across ? w : h;
    for (int i = 0; i < bands; ++i) {
      // Each band starts where the last one ended, so rounding leaves no gaps: a length of 20
      // splits at 3, 6, 10, 13 and 16. Below 6 pixels some bands are empty and are skipped.
      int a = len * i / bands, b = len * (i + 1) / bands;
      if (b <= a) continue;
      TColor shade = chartcolor::Shade(color, across ? 100 + 10 * i : 160 - 10 * i);
      TRect band = across ? TRect(f.Left + a, f.Top, f.Left + b, f.Bottom) : TRect(f.Left, f.Top + a, f.Right, f.Top + b);
      Box(c, band, shade, clNone);
    }
    Box(c, TRect(f.Left, f.Top, f.Right + 1, f.Bottom + 1), clNone, frame);
  } else {
    c->Pen()->SetColor(frame == clNone ? color : frame);
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetWidth(1);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(color);
    c->Rectangle(f.Left, f.Top, f.Right + 1, f.Bottom + 1);
  }
}

}  // namespace chartdraw
