// TTransparentArrow: the window's shape, painting, the end-point colour fade
// and the activity meter.
#include <algorithm>
#include <cmath>
#include <vector>

#include "QolnLib/controls/Transparentarrow.h"
#include "QolnLib/controls/TknobStrip.h"
#include "QolnLib/controls/Vclutil.h"
#include "platform/win32/Gdi.h"

namespace {

// The last index of a Ramp. The fade counters start here and index the ramp directly, so this
// value has to stay one below the array size.
constexpr int kRampTop = 15;

}  // namespace

// Zeroing both handles lets UpdateTransparency and other callers run this repeatedly without
// freeing a region twice.
void TTransparentArrow::DeleteRgnObject() {
  if (endsRgn_) DeleteObject(endsRgn_);
  if (bodyClipRgn_) DeleteObject(bodyClipRgn_);
  endsRgn_ = bodyClipRgn_ = 0;
}

// Rebuilds three things from the current points and body: the window's shape, a region of the end
// squares plus centre image, and the clip for the body. It has to run again after a point, the
// body or the centre image changes, since painting relies on the stored results.
void TTransparentArrow::UpdateTransparency(bool redraw) {
  DeleteRgnObject();
  const TRect s0 = PointSquare(0), s1 = PointSquare(1);
  HRGN shape = CreateRectRgn(s0.Left, s0.Top, s0.Right, s0.Bottom);
  HRGN square = CreateRectRgn(s1.Left, s1.Top, s1.Right, s1.Bottom);
  CombineRgn(shape, shape, square, RGN_OR);
  DeleteObject(square);
  if (CenterShown()) {
    const EndPoint &a = points_[0], &b = points_[1];
    // The added 7 is twice the 3-pixel drawing shift plus 1, so an odd sum rounds up. With X at 10
    // and 50 this gives (60 + 7) / 2 = 33, the midpoint 30 moved by 3.
    const int cx = (a.X + b.X + 2 * 4 - 1) / 2, cy = (a.Y + b.Y + 2 * 4 - 1) / 2;
    const int w = currentCenter_->Picture()->Width(), h = currentCenter_->Picture()->Height();
    // The right and bottom edges are counted from the left and top ones so an odd size loses no
    // pixel: cx 33 and width 17 give 25 to 42.
    centerRect_ = TRect(cx - w / 2, cy - h / 2, cx - w / 2 + w, cy - h / 2 + h);
    HRGN centre = CreateRectRgn(centerRect_.Left, centerRect_.Top, centerRect_.Right, centerRect_.Bottom);
    CombineRgn(shape, shape, centre, RGN_OR);
    DeleteObject(centre);
  }
  // CombineRgn needs an existing destination region, hence the empty one. The copy has to be taken
  // before the body is merged into the shape below.
  endsRgn_ = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(endsRgn_, shape, 0, RGN_COPY);
  std::vector<POINT> outline;
  for (const TPoint& p : body_) outline.push_back(POINT{p.x + kShift, p.y + kShift});
  HRGN body = CreatePolygonRgn(outline.data(), int(outline.size()), WINDING);
  CombineRgn(shape, shape, body, RGN_OR);
  bodyClipRgn_ = CreateRectRgn(0, 0, 0, 0);
  // Body without the end squares and centre image, so Paint can fill the arrow without drawing
  // over them.
  CombineRgn(bodyClipRgn_, body, endsRgn_, RGN_DIFF);
  DeleteObject(body);
  if (HandleAllocated()) {
    // The window owns the shape from here.
    SetWindowRgn(Handle(), shape, redraw ? TRUE : FALSE);
    regionCurrent_ = true;
  } else {
    // Without a window nothing takes over the shape, so it is freed here. The flag is left alone,
    // and Paint builds the region later if it is still false.
    DeleteObject(shape);
  }
}

void TTransparentArrow::Paint() {
  if (!regionCurrent_) UpdateTransparency(true);
  TCanvas* canvas = Canvas();
  canvas->SetBrush(brush_.get());
  canvas->SetPen(pen_.get());
  // The clear pen makes the polygon a plain fill with no border; the style goes back to solid for
  // the centre line, whose width shows whether the arrow is hot.
  canvas->Pen()->SetStyle(psClear);
  canvas->Pen()->SetWidth(hot_ ? internalLineFocusedWidth_ : internalLineWidth_);
  HDC dc = canvas->Handle();
  // The clip the paint came with is put back afterwards.
  HRGN previous = CreateRectRgn(0, 0, 0, 0);
  const bool hadClip = GetClipRgn(dc, previous) == 1;
  if (bodyClipRgn_) SelectClipRgn(dc, bodyClipRgn_);
  std::vector<TPoint> outline;
  for (const TPoint& p : body_) outline.push_back(TPoint(p.x + kShift, p.y + kShift));
  canvas->Polygon(outline);
  canvas->Pen()->SetStyle(psSolid);
  const EndPoint &a = points_[0], &b = points_[1];
  canvas->MoveTo(a.X + a.HalfSize - 1, a.Y + a.HalfSize - 1);
  canvas->LineTo(b.X + b.HalfSize - 1, b.Y + b.HalfSize - 1);
  // Selecting a null region removes clipping altogether, which is the right state when the paint
  // came with none. It has to precede the centre and end painting, because the body clip excludes
  // exactly those areas.
  SelectClipRgn(dc, hadClip ? previous : 0);
  DeleteObject(previous);
  PaintCenterPoint();
  PaintEnds();
}

void TTransparentArrow::PaintCenterPoint() {
  if (!CenterShown() || !HandleAllocated()) return;
  DrawImageAt(Canvas(), centerRect_.Left, centerRect_.Top, currentCenter_);
  if (activityLevel_ > 0) UpdateActivity();
}

// Draws the meter as a vertical bar over the centre image, passive above y and active below it.
// For a rectangle from 20 to 52, t is 24 and b is 51: level 1 puts y at 24, so only the active
// part is drawn, and level 0 puts it at 51, so only the passive part is.
void TTransparentArrow::UpdateActivity() {
  if (!CenterShown() || !HandleAllocated()) return;
  TCanvas* canvas = Canvas();
  const TRect& r = centerRect_;
  const int w = penPassivity_->Width();
  const int x = int(std::floor((r.Left + r.Right - w) / 2.0)) + 1;
  const int t = r.Top + 4, b = r.Bottom - 1;
  const int y = TruncClamp(t + (1 - double(activityLevel_)) * (b - t), INT16_MIN, INT16_MAX);
  auto line = [&](TPen* pen, int fromY, int toY) {
    canvas->SetPen(pen);
    canvas->MoveTo(x, fromY);
    canvas->LineTo(x, toY);
  };
  if (y > t) line(penPassivity_.get(), t, y);
  if (y + 1 < b) line(penActivity_.get(), y + 1, b);
  // The peak mark is a separate dash above the bar, which starts at r.Top + 4, so the level never
  // covers it.
  if (peak_) line(penActivity_.get(), r.Top + 1, r.Top + 2);
}

void TTransparentArrow::PaintPoint(int index) {
  if (!HandleAllocated()) return;
  TCanvas* canvas = Canvas();
  const EndPoint& p = points_[size_t(index)];
  if (pointImages_) {
    const bool hilighted = index == 0 ? StartPointHilighted : EndPointHilighted;
    // The image is a strip of 8-pixel cells: plain at 0, hilighted at 8, focused at 16, both at
    // 24.
    const int left = (hilighted ? 8 : 0) + (focusedPoint_ == index ? 16 : 0);
    const int x = p.X - 4 + kShift, y = p.Y - 4 + kShift;
    DrawImagePart(canvas, TRect(x, y, x + 8, y + 8), pointImages_, TRect(left, 0, left + 8, 8));
    return;
  }
  canvas->SetBrush(index == 0 ? brush1_.get() : brush2_.get());
  canvas->SetPen(focusedPoint_ == index ? penFocus_.get() : index == 0 ? pen1_.get() : pen2_.get());
  canvas->Rectangle(PointSquare(index));
}

void TTransparentArrow::PaintStartPoint() { PaintPoint(0); }
void TTransparentArrow::PaintEndPoint() { PaintPoint(1); }

void TTransparentArrow::PaintEnds() {
  PaintStartPoint();
  PaintEndPoint();
}

// ---- the colour fade ----

void TTransparentArrow::BuildColorRamp(Ramp& ramp, TColor colour, int step) {
  ramp[0] = colour;
  for (size_t i = 1; i < ramp.size(); ++i) {
    const uint32_t before = uint32_t(ramp[i - 1]);
    uint32_t next = before & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
      const int channel = int((before >> shift) & 0xFF);
      const int moved = channel + step;
      // A channel that would reach or pass its limit keeps its value instead of wrapping into its
      // neighbour. With step -12, 30 goes to 18, then 6, and stays at 6.
      const bool take = step < 0 ? moved > 0 : moved < 255;
      next |= uint32_t(take ? moved : channel) << shift;
    }
    ramp[i] = TColor(next);
  }
}

void TTransparentArrow::StyleChanged(TObject*) {
  // SetRampBrush raises this guard while it recolours a brush, so a change notice from that does
  // not make a faded colour the new base of the ramp.
  if (rampGuard_) return;
  const TColor start = TColor(SysColorToRGB(brush1_->Color()));
  if (start != startRamp_[0]) BuildColorRamp(startRamp_, start, -12);
  const TColor end = TColor(SysColorToRGB(brush2_->Color()));
  if (end != endRamp_[0]) BuildColorRamp(endRamp_, end, -12);
  Invalidate();
}

void TTransparentArrow::SetRampBrush(TBrush* brush, TColor colour) {
  if (brush->Color() == colour) return;
  rampGuard_ = true;
  brush->SetColor(colour);
  rampGuard_ = false;
}

// Jumps the chosen points to the far end of their ramps without painting. Passing animate as false
// leaves a running fade running.
void TTransparentArrow::PrepareTargetColors(bool start, bool end, bool animate) {
  if (start) {
    startCounter_ = kRampTop;
    SetRampBrush(brush1_.get(), startRamp_[kRampTop]);
  }
  if (end) {
    endCounter_ = kRampTop;
    SetRampBrush(brush2_.get(), endRamp_[kRampTop]);
  }
  if (animate) animated_ = true;
}

void TTransparentArrow::DoColorTargeting() {
  if (startCounter_ > 0) --startCounter_;
  if (endCounter_ > 0) --endCounter_;
  if (startCounter_ == 0 && endCounter_ == 0) animated_ = false;
  // The counters have already dropped, so a fade from 15 takes fifteen calls and ends on entry 0,
  // the base colour.
  SetRampBrush(brush1_.get(), startRamp_[size_t(startCounter_)]);
  SetRampBrush(brush2_.get(), endRamp_[size_t(endCounter_)]);
}

void TTransparentArrow::DoTick() {
  if (animated_) {
    // A point whose colour moved this tick is repainted, the last step included.
    const bool startMoving = startCounter_ > 0, endMoving = endCounter_ > 0;
    DoColorTargeting();
    if (startMoving) PaintStartPoint();
    if (endMoving) PaintEndPoint();
  }
  if (activityLevel_ > 0) {
    activityLevel_ -= 0.2f;
    // The clamp stops the last step from going below zero: 0.5 falls to about 0.3, 0.1, then 0.
    // The meter is still redrawn on that tick, which shows it empty.
    if (activityLevel_ < 0) activityLevel_ = 0;
    UpdateActivity();
  }
}
