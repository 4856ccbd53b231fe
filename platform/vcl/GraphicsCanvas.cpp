/*
 * Wraps a GDI device context with a pen, a brush and a font that are selected when a drawing
 * operation first needs them. Drawing methods call RequiredState with the tools they use, get the
 * context or 0, and put the GDI call between Changing and Changed. The bits in valid_ tell which
 * tools are selected now, and the old handles remember what to put back. Changing a tool or
 * replacing the context undoes the selection, and the next operation selects again.
 */
#include "platform/vcl/Graphics.h"

#include "platform/vcl/Pictures.h"
#include "platform/win32/DeviceContext.h"
#include "platform/win32/Drawing.h"
#include "platform/win32/Regions.h"
#include "platform/win32/TextDraw.h"

namespace {

RECT ToRECT(const TRect& r) { return RECT{r.Left, r.Top, r.Right, r.Bottom}; }

std::vector<POINT> ToPOINTs(const std::vector<TPoint>& points) {
  std::vector<POINT> out;
  out.reserve(points.size());
  for (const TPoint& p : points) out.push_back(POINT{p.x, p.y});
  return out;
}

}  // namespace

VCL_DEFINE_CLASS(TCanvas)

void TCanvas::RegisterProperties(TPropertyRegistrar<TCanvas>& r) {
  r.Object("Brush", &TCanvas::Brush, &TCanvas::SetBrush);
  r.Integer("CopyMode", &TCanvas::CopyMode, &TCanvas::SetCopyMode).SetDefault(cmSrcCopy);
  r.Object("Font", &TCanvas::Font, &TCanvas::SetFont);
  r.Object("Pen", &TCanvas::Pen, &TCanvas::SetPen);
}

TCanvas::TCanvas() : font_(std::make_unique<TFont>()), pen_(std::make_unique<TPen>()), brush_(std::make_unique<TBrush>()) {
  // A changed tool leaves the context at once, so its old handle is never
  // deleted while selected and the new one is selected by the next operation.
  auto deselect = [this](HGDIOBJ& old, unsigned flag) {
    // A tool that is not selected now has nothing to undo, so changing it several times between
    // two operations costs no GDI call.
    if (!(valid_ & flag)) return;
    if (handle_ && old) SelectObject(handle_, old);
    old = 0;
    valid_ &= ~flag;
  };
  pen_->OnChange = [this, deselect](TObject*) { deselect(oldPen_, kPenValid); };
  brush_->OnChange = [this, deselect](TObject*) { deselect(oldBrush_, kBrushValid); };
  font_->OnChange = [this, deselect](TObject*) { deselect(oldFont_, kFontValid); };
}

TCanvas::~TCanvas() { DeselectHandles(); }

HDC TCanvas::Handle() {
  if (!handle_) CreateHandle();
  return handle_;
}

// The tools leave the old context before it is replaced, because the saved old handles belong to
// that context. Passing the current one again changes nothing and keeps the tools selected.
void TCanvas::SetHandle(HDC dc) {
  if (handle_ == dc) return;
  DeselectHandles();
  handle_ = dc;
}

// Clears the valid bits, so the next operation selects the tools and sets the colours again. This
// is needed after other code has changed the context directly.
void TCanvas::Refresh() { DeselectHandles(); }

void TCanvas::DeselectHandles() {
  if (handle_) {
    if (oldPen_) SelectObject(handle_, oldPen_);
    if (oldBrush_) SelectObject(handle_, oldBrush_);
    if (oldFont_) SelectObject(handle_, oldFont_);
  }
  oldPen_ = oldBrush_ = oldFont_ = 0;
  valid_ = 0;
}

// Makes the context on demand and selects the requested tools that are not yet valid. It returns 0
// when there is no context, and callers then skip the drawing. Flags of 0 ask for the context
// alone.
HDC TCanvas::RequiredState(unsigned flags) {
  if (!handle_) CreateHandle();
  if (!handle_) return 0;
  if ((flags & kPenValid) && !(valid_ & kPenValid)) {
    const HGDIOBJ previous = SelectObject(handle_, pen_->Handle());
    // A failed selection leaves the bit clear, so the next operation tries again and no wrong
    // handle is stored for restoring.
    if (previous) {
      oldPen_ = previous;
      valid_ |= kPenValid;
    }
    // The drawing mode belongs to the context, not to the pen handle, so it is set together with
    // the pen.
    SetROP2(handle_, pen_->Rop2());
  }
  if ((flags & kBrushValid) && !(valid_ & kBrushValid)) {
    const HGDIOBJ previous = SelectObject(handle_, brush_->Handle());
    if (previous) {
      oldBrush_ = previous;
      valid_ |= kBrushValid;
    }
    // Text and hatch gaps get the brush colour behind them only with a solid brush.
    const COLORREF color = ColorToColorRef(brush_->Color());
    if (brush_->Style() == bsSolid) {
      SetBkColor(handle_, color);
      SetBkMode(handle_, OPAQUE);
    } else {
      // The background becomes the inverse of the brush colour: 0x00FFFFFF gives 0. The mask keeps
      // the top byte zero, as a COLORREF needs.
      SetBkColor(handle_, ~color & 0x00FFFFFFu);
      SetBkMode(handle_, TRANSPARENT);
    }
  }
  if ((flags & kFontValid) && !(valid_ & kFontValid)) {
    const HGDIOBJ previous = SelectObject(handle_, font_->Handle());
    if (previous) {
      oldFont_ = previous;
      valid_ |= kFontValid;
    }
    // GDI keeps the text colour in the context and not in the font, so it goes with the font
    // selection.
    SetTextColor(handle_, ColorToColorRef(font_->Color()));
  }
  return handle_;
}

void TCanvas::Changing() {
  if (OnChanging) OnChanging(this);
}

void TCanvas::Changed() {
  if (OnChange) OnChange(this);
}

TPoint TCanvas::PenPos() {
  POINT p{0, 0};
  if (HDC dc = RequiredState(0)) GetCurrentPositionEx(dc, &p);
  return TPoint(p.x, p.y);
}

void TCanvas::MoveTo(int x, int y) {
  if (HDC dc = RequiredState(0)) MoveToEx(dc, x, y, nullptr);
}

void TCanvas::LineTo(int x, int y) {
  // A line needs the brush state too: the gaps of a dashed pen take the background colour and mode
  // that are set with the brush.
  HDC dc = RequiredState(kPenValid | kBrushValid);
  if (!dc) return;
  Changing();
  ::LineTo(dc, x, y);
  Changed();
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
  HDC dc = RequiredState(kPenValid | kBrushValid);
  // An empty list returns before Changing, so no handler hears of a drawing that does not happen.
  if (!dc || points.empty()) return;
  Changing();
  const std::vector<POINT> p = ToPOINTs(points);
  ::Polyline(dc, p.data(), int(p.size()));
  Changed();
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
  HDC dc = RequiredState(kPenValid | kBrushValid);
  if (!dc || points.empty()) return;
  Changing();
  const std::vector<POINT> p = ToPOINTs(points);
  ::Polygon(dc, p.data(), int(p.size()));
  Changed();
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  // The pen draws the outline and the brush fills the inside, so both must be valid. The other
  // closed shapes work the same way.
  HDC dc = RequiredState(kPenValid | kBrushValid);
  if (!dc) return;
  Changing();
  ::Rectangle(dc, x1, y1, x2, y2);
  Changed();
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) {
  HDC dc = RequiredState(kPenValid | kBrushValid);
  if (!dc) return;
  Changing();
  ::RoundRect(dc, x1, y1, x2, y2, x3, y3);
  Changed();
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  HDC dc = RequiredState(kPenValid | kBrushValid);
  if (!dc) return;
  Changing();
  ::Ellipse(dc, x1, y1, x2, y2);
  Changed();
}

void TCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  HDC dc = RequiredState(kPenValid | kBrushValid);
  if (!dc) return;
  Changing();
  ::Arc(dc, x1, y1, x2, y2, x3, y3, x4, y4);
  Changed();
}

void TCanvas::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  HDC dc = RequiredState(kPenValid | kBrushValid);
  if (!dc) return;
  Changing();
  ::Pie(dc, x1, y1, x2, y2, x3, y3, x4, y4);
  Changed();
}

void TCanvas::Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  HDC dc = RequiredState(kPenValid | kBrushValid);
  if (!dc) return;
  Changing();
  ::Chord(dc, x1, y1, x2, y2, x3, y3, x4, y4);
  Changed();
}

void TCanvas::FillRect(const TRect& r) {
  HDC dc = RequiredState(kBrushValid);
  if (!dc) return;
  Changing();
  const RECT rc = ToRECT(r);
  ::FillRect(dc, &rc, brush_->Handle());
  Changed();
}

void TCanvas::FrameRect(const TRect& r) {
  HDC dc = RequiredState(kBrushValid);
  if (!dc) return;
  Changing();
  const RECT rc = ToRECT(r);
  ::FrameRect(dc, &rc, brush_->Handle());
  Changed();
}

void TCanvas::DrawFocusRect(const TRect& r) {
  HDC dc = RequiredState(kBrushValid);
  if (!dc) return;
  Changing();
  const RECT rc = ToRECT(r);
  ::DrawFocusRect(dc, &rc);
  Changed();
}

TColor TCanvas::Pixels(int x, int y) {
  HDC dc = RequiredState(0);
  if (!dc) return TColor(-1);
  // GetPixel gives CLR_INVALID for a point outside the clipping region, and the caller sees -1, as
  // it does without a context.
  const COLORREF c = GetPixel(dc, x, y);
  return c == CLR_INVALID ? TColor(-1) : TColor(c);
}

void TCanvas::SetPixels(int x, int y, TColor color) {
  HDC dc = RequiredState(kPenValid);
  if (!dc) return;
  Changing();
  SetPixelV(dc, x, y, ColorToColorRef(color));
  Changed();
}

void TCanvas::TextOut(int x, int y, const AnsiString& text) {
  HDC dc = RequiredState(kFontValid | kBrushValid);
  if (!dc) return;
  Changing();
  ExtTextOutA(dc, x, y, 0, nullptr, text.c_str(), UINT(text.Length()), nullptr);
  SIZE size{0, 0};
  GetTextExtentPoint32A(dc, text.c_str(), text.Length(), &size);
  // Leaves the pen position at the end of the text: text 40 pixels wide written at x 10 moves it
  // to 50, with y unchanged.
  MoveToEx(dc, x + size.cx, y, nullptr);
  Changed();
}

void TCanvas::TextRect(const TRect& r, int x, int y, const AnsiString& text) {
  HDC dc = RequiredState(kFontValid | kBrushValid);
  if (!dc) return;
  Changing();
  UINT options = ETO_CLIPPED;
  // ETO_OPAQUE fills the rectangle with the background colour before the text is drawn. A clear
  // brush leaves out that step, so what was there stays visible around the letters.
  if (brush_->Style() != bsClear) options |= ETO_OPAQUE;
  const RECT rc = ToRECT(r);
  ExtTextOutA(dc, x, y, options, &rc, text.c_str(), UINT(text.Length()), nullptr);
  Changed();
}

TSize TCanvas::TextExtent(const AnsiString& text) {
  SIZE size{0, 0};
  if (HDC dc = RequiredState(kFontValid)) GetTextExtentPoint32A(dc, text.c_str(), text.Length(), &size);
  return TSize(size.cx, size.cy);
}

void TCanvas::Draw(int x, int y, TGraphic* graphic) {
  if (!graphic || graphic->Empty()) return;
  // Just checks that there is a context. Changing and Changed are left to the graphic, as
  // TBitmap::Draw does, so they are not raised twice.
  if (!RequiredState(0)) return;
  graphic->Draw(this, Rect(x, y, x + graphic->Width(), y + graphic->Height()));
}

void TCanvas::StretchDraw(const TRect& r, TGraphic* graphic) {
  if (!graphic || graphic->Empty()) return;
  if (!RequiredState(0)) return;
  graphic->Draw(this, r);
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* source, const TRect& sourceRect) {
  if (!source) return;
  // When StretchBlt converts between monochrome and colour it uses the text and background
  // colours, which RequiredState sets together with the font and the brush. That is why both
  // contexts need state beyond the copy itself.
  HDC dc = RequiredState(kFontValid | kBrushValid);
  HDC src = source->RequiredState(kBrushValid);
  if (!dc || !src) return;
  Changing();
  StretchBlt(dc, dest.Left, dest.Top, dest.Width(), dest.Height(), src, sourceRect.Left, sourceRect.Top,
             sourceRect.Width(), sourceRect.Height(), copyMode_);
  Changed();
}

TRect TCanvas::ClipRect() {
  // Without a context the result is an empty rectangle.
  RECT rc{0, 0, 0, 0};
  if (HDC dc = RequiredState(0)) GetClipBox(dc, &rc);
  return TRect(rc.left, rc.top, rc.right, rc.bottom);
}
