/*
 * Paints the parts that standard controls share and measures their text. PaintSolid and PaintEdge
 * are the base: each asks the canvas for its device context and draws nothing when there is none.
 * The check glyph and button face build on them and leave the canvas pen and brush alone, while
 * the radio and arrow glyphs draw with those tools and so hold a ToolsGuard. TFontMeasure works
 * without a canvas, in a memory context of its own.
 */
#include "platform/vcl/StdPaint.h"

#include <algorithm>
#include <string>

#include "platform/win32/Gdi.h"
#include "platform/win32/SysColors.h"

namespace {

// Drawing tools borrowed from the canvas come back as they were, so a
// control's own pen and brush settings survive the glyph helpers.
class ToolsGuard {
public:
  // The canvas must outlive the guard, because the destructor writes the saved settings back to
  // it.
  explicit ToolsGuard(TCanvas* canvas) : canvas_(canvas) {
    pen_.Assign(canvas->Pen());
    brush_.Assign(canvas->Brush());
  }
  ~ToolsGuard() {
    canvas_->Pen()->Assign(&pen_);
    canvas_->Brush()->Assign(&brush_);
  }
  ToolsGuard(const ToolsGuard&) = delete;
  ToolsGuard& operator=(const ToolsGuard&) = delete;

private:
  TCanvas* canvas_;
  TPen pen_;
  TBrush brush_;
};

// Sets style, mode and width as well as colour, because the canvas may arrive with a dashed, wide
// or clear tool that would spoil a glyph.
void Tools(TCanvas* canvas, TColor pen, TColor brush) {
  canvas->Pen()->SetStyle(psSolid);
  canvas->Pen()->SetMode(pmCopy);
  canvas->Pen()->SetWidth(1);
  canvas->Pen()->SetColor(pen);
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(brush);
}

}  // namespace

void PaintSolid(TCanvas* canvas, const TRect& r, TColor color) {
  if (r.IsEmpty()) return;
  HDC dc = canvas->RequiredState(0);
  if (!dc) return;
  // ColorToColorRef turns a system colour into the plain value CreateSolidBrush needs. The brush
  // serves this one call and must be deleted, or each fill would leak a GDI object.
  HBRUSH brush = CreateSolidBrush(ColorToColorRef(color));
  const RECT rr{r.Left, r.Top, r.Right, r.Bottom};
  FillRect(dc, &rr, brush);
  DeleteObject(brush);
}

TRect PaintEdge(TCanvas* canvas, TRect r, unsigned edge, unsigned flags) {
  HDC dc = canvas->RequiredState(0);
  if (!dc) return r;
  RECT rr{r.Left, r.Top, r.Right, r.Bottom};
  DrawEdge(dc, &rr, edge, flags);
  return {rr.left, rr.top, rr.right, rr.bottom};
}

void PaintCheckGlyph(TCanvas* canvas, TPoint at, bool checked, bool grayed, bool enabled, bool pressed) {
  const TRect box(at.x, at.y, at.x + kGlyphSize, at.y + kGlyphSize);
  const TRect inner = PaintEdge(canvas, box, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  PaintSolid(canvas, inner, (pressed || grayed || !enabled) ? clBtnFace : clWindow);
  // A grayed box shows its mark even when checked is false.
  if (!checked && !grayed) return;
  const TColor mark = (enabled && !grayed) ? clWindowText : clGrayText;
  // The classic 7x7 tick: each column three pixels tall, lowest in column 2.
  static constexpr int kTop[7] = {2, 3, 4, 3, 2, 1, 0};
  // The sunken edge takes two pixels a side, so a box at 0 leaves 2 to 11 inside and the tick
  // starts at 3. Column 2 then fills x 5, y 7 to 9, and column 6 fills x 9, y 3 to 5.
  const int ox = inner.Left + 1, oy = inner.Top + 1;
  for (int c = 0; c < 7; ++c) PaintSolid(canvas, TRect(ox + c, oy + kTop[c], ox + c + 1, oy + kTop[c] + 3), mark);
}

void PaintRadioGlyph(TCanvas* canvas, TPoint at, bool checked, bool enabled, bool pressed) {
  ToolsGuard guard(canvas);
  const int l = at.x, t = at.y;
  // Draws one ring in two colours. GDI arcs run anticlockwise by default, so going from the top
  // right corner to the bottom left gives the upper left half, and swapped end points give the
  // other.
  auto halves = [&](int inset, TColor upperLeft, TColor lowerRight) {
    const int a = l + inset, b = t + inset, c = l + 12 - inset, d = t + 12 - inset;
    Tools(canvas, upperLeft, clWindow);
    canvas->Arc(a, b, c, d, c, b, a, d);
    Tools(canvas, lowerRight, clWindow);
    canvas->Arc(a, b, c, d, a, d, c, b);
  };
  const TColor face = (pressed || !enabled) ? clBtnFace : clWindow;
  Tools(canvas, face, face);
  // The disc comes first because the rings drawn next cover its rim.
  canvas->Ellipse(l + 1, t + 1, l + 11, t + 11);
  halves(0, clBtnShadow, clBtnHighlight);
  halves(1, cl3DDkShadow, cl3DLight);
  if (checked) {
    const TColor dot = enabled ? clWindowText : clGrayText;
    Tools(canvas, dot, dot);
    canvas->Ellipse(l + 4, t + 4, l + 8, t + 8);
  }
}

void PaintArrowGlyph(TCanvas* canvas, const TRect& r, TArrowDirection direction, bool enabled) {
  ToolsGuard guard(canvas);
  // Half the base and the full depth of the triangle. In a 16x16 square n is 4 and the centre is
  // 8,8, so Down gives 4,6 then 12,6 then 8,10; the n / 2 shift keeps it centred.
  const int n = std::max(2, std::min(r.Width(), r.Height()) / 4);
  const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
  auto triangle = [&](int dx, int dy, TColor color) {
    std::vector<TPoint> p;
    switch (direction) {
      case TArrowDirection::Up: p = {{cx - n, cy + n / 2}, {cx + n, cy + n / 2}, {cx, cy - n + n / 2}}; break;
      case TArrowDirection::Down: p = {{cx - n, cy - n / 2}, {cx + n, cy - n / 2}, {cx, cy + n - n / 2}}; break;
      case TArrowDirection::Left: p = {{cx + n / 2, cy - n}, {cx + n / 2, cy + n}, {cx - n + n / 2, cy}}; break;
      case TArrowDirection::Right: p = {{cx - n / 2, cy - n}, {cx - n / 2, cy + n}, {cx + n - n / 2, cy}}; break;
    }
    for (auto& q : p) q = TPoint(q.x + dx, q.y + dy);
    Tools(canvas, color, color);
    canvas->Polygon(p);
  };
  if (enabled) {
    triangle(0, 0, clBtnText);
  } else {
    // The highlight copy must go first, so that the shadow copy covers all but its lower right
    // rim.
    triangle(1, 1, clBtnHighlight);
    triangle(0, 0, clBtnShadow);
  }
}

// Each frame takes one pixel a side and the raised edge two. From 75x25 a plain or a pressed
// button leaves 71x21, and a default one that is not pressed leaves 69x19.
TRect PaintButtonFace(TCanvas* canvas, const TRect& r, bool pressed, bool isDefault) {
  TRect face = r;
  HDC dc = canvas->RequiredState(0);
  if (!dc) return face;
  if (isDefault || pressed) {
    HBRUSH frame = CreateSolidBrush(ColorToColorRef(cl3DDkShadow));
    const RECT fr{face.Left, face.Top, face.Right, face.Bottom};
    FrameRect(dc, &fr, frame);
    DeleteObject(frame);
    face = TRect(face.Left + 1, face.Top + 1, face.Right - 1, face.Bottom - 1);
  }
  if (pressed) {
    HBRUSH shadow = CreateSolidBrush(ColorToColorRef(clBtnShadow));
    const RECT sr{face.Left, face.Top, face.Right, face.Bottom};
    FrameRect(dc, &sr, shadow);
    DeleteObject(shadow);
    face = TRect(face.Left + 1, face.Top + 1, face.Right - 1, face.Bottom - 1);
    PaintSolid(canvas, face, clBtnFace);
    return face;
  }
  return PaintEdge(canvas, face, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
}

int PaintControlText(TCanvas* canvas, const AnsiString& text, TRect r, unsigned format, bool enabled) {
  HDC dc = canvas->RequiredState(TCanvas::kFontValid);
  if (!dc) return 0;
  const std::string s(text.c_str(), text.Length());
  // Mode and colour belong to the canvas's own context, so both are saved here and put back at the
  // end.
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColor = GetTextColor(dc);
  int height = 0;
  if (enabled) {
    SetTextColor(dc, ColorToColorRef(canvas->Font()->Color()));
    RECT rr{r.Left, r.Top, r.Right, r.Bottom};
    height = DrawTextA(dc, s.c_str(), int(s.size()), &rr, format);
  } else {
    SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    RECT lower{r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1};
    DrawTextA(dc, s.c_str(), int(s.size()), &lower, format);
    SetTextColor(dc, GetSysColor(COLOR_BTNSHADOW));
    RECT rr{r.Left, r.Top, r.Right, r.Bottom};
    height = DrawTextA(dc, s.c_str(), int(s.size()), &rr, format);
  }
  SetTextColor(dc, oldColor);
  SetBkMode(dc, oldMode);
  return height;
}

TSize MeasureControlText(TCanvas* canvas, const AnsiString& text, int maxWidth, unsigned format) {
  HDC dc = canvas->RequiredState(TCanvas::kFontValid);
  if (!dc) return {};
  const std::string s(text.c_str(), text.Length());
  // With DT_WORDBREAK the width limits each line and the height grows; text on a single line
  // widens the rectangle past maxWidth instead.
  RECT rr{0, 0, maxWidth, 0};
  DrawTextA(dc, s.c_str(), int(s.size()), &rr, format | DT_CALCRECT);
  return {rr.right - rr.left, rr.bottom - rr.top};
}

TFontMeasure::TFontMeasure(TFont* font) {
  dc_ = CreateCompatibleDC(0);
  if (dc_ && font) old_ = SelectObject(dc_, font->Handle());
}

TFontMeasure::~TFontMeasure() {
  if (!dc_) return;
  if (old_) SelectObject(dc_, old_);
  DeleteDC(dc_);
}

int TFontMeasure::TextWidth(std::string_view text) const {
  SIZE size{0, 0};
  if (dc_ && !text.empty()) GetTextExtentPoint32A(dc_, text.data(), int(text.size()), &size);
  return size.cx;
}

int TFontMeasure::LineHeight() const {
  TEXTMETRICA tm{};
  // Without a context or metrics, 13 stands in so that a layout still has a line height to work
  // with.
  if (!dc_ || !GetTextMetricsA(dc_, &tm)) return 13;
  return tm.tmHeight;
}

TSize TFontMeasure::TextSize(std::string_view text, unsigned format, int maxWidth) const {
  if (!dc_) return {};
  const std::string s(text);
  RECT rr{0, 0, maxWidth, 0};
  DrawTextA(dc_, s.c_str(), int(s.size()), &rr, format | DT_CALCRECT);
  return {rr.right - rr.left, rr.bottom - rr.top};
}
