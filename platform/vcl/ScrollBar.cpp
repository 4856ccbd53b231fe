/*
 * Turns mouse, key and property input into a position within a range and draws the bar from it.
 * Clicks, drags and keys pass through Request, which limits the wanted position, lets OnScroll
 * alter it and hands it to SetPosition; SetParams then stores it and fires OnChange if it moved.
 * Rectangles are worked out afresh from the client size, so painting and hit testing agree.
 * pressed_ and dragOffset_ carry a press from MouseDown through MouseMove to MouseUp.
 */
#include "platform/vcl/ScrollBar.h"

#include <algorithm>

#include "platform/vcl/StdPaint.h"
#include "platform/vcl/StdPublish.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Input.h"

VCL_DEFINE_CLASS(TScrollBar)

void TScrollBar::RegisterProperties(TPropertyRegistrar<TScrollBar>& r) {
  PublishWinControlProperties(r, false);
  r.Enumeration("Kind", &TScrollBar::Kind, &TScrollBar::SetKind, {"sbHorizontal", "sbVertical"})
      .SetDefault(sbHorizontal);
  r.Integer("LargeChange", &TScrollBar::LargeChange, &TScrollBar::SetLargeChange).SetDefault(1);
  r.Integer("Max", &TScrollBar::Max, &TScrollBar::SetMax).SetDefault(100);
  r.Integer("Min", &TScrollBar::Min, &TScrollBar::SetMin).SetDefault(0);
  r.Integer("PageSize", &TScrollBar::PageSize, &TScrollBar::SetPageSize).SetDefault(0);
  r.Integer("Position", &TScrollBar::Position, &TScrollBar::SetPosition).SetDefault(0);
  r.Integer("SmallChange", &TScrollBar::SmallChange, &TScrollBar::SetSmallChange).SetDefault(1);
  r.Event("OnChange");
  r.Event("OnScroll");
}

TScrollBar::TScrollBar(TComponent* owner) : TCustomControl(owner) {
  controlStyle_ >> csClickEvents;
  controlStyle_ >> csDoubleClicks;
  controlStyle_ << csOpaque;
  color_ = clBtnFace;
  SetBounds(0, 0, 121, 16);
  SetTabStop(true);
}

// A bar of 121 by 16 becomes 16 by 121 at the same corner. While loading, the sides are left
// alone, or a stored size would be turned round.
void TScrollBar::SetKind(TScrollBarKind v) {
  if (kind_ == v) return;
  kind_ = v;
  // A new direction swaps the sides, as the VCL does outside loading.
  if (!ComponentState().Contains(csLoading)) SetBounds(Left(), Top(), Height(), Width());
  Invalidate();
}

void TScrollBar::SetPageSize(int v) {
  if (pageSize_ == v) return;
  if (v < 0 || v > max_ - min_ + 1) throw EInvalidOperation("Scroll bar property out of range");
  pageSize_ = v;
  // pageSize_ is stored first because MaxPosition reads it. With 0..100 and a page of 10 the last
  // position is 100 - 10 + 1 = 91, so a position of 95 moves to 91 and fires OnChange.
  if (position_ > MaxPosition()) SetPosition(MaxPosition());
  Invalidate();
}

void TScrollBar::SetParams(int position, int min, int max) {
  if (max < min || max < pageSize_) throw EInvalidOperation("Scroll bar property out of range");
  const bool rangeChanged = min != min_ || max != max_;
  min_ = min;
  max_ = max;
  // The new range is stored before this, since MaxPosition works from max_. The inner std::max
  // keeps the upper limit from falling below min_, which std::clamp does not allow.
  position = std::clamp(position, min_, std::max(min_, MaxPosition()));
  if (rangeChanged) Invalidate();
  if (position != position_) {
    // Stored before Change, so a handler reading Position sees the new value.
    position_ = position;
    Invalidate();
    Change();
  }
}

int TScrollBar::MaxPosition() const { return pageSize_ > 0 ? max_ - pageSize_ + 1 : max_; }

void TScrollBar::Change() {
  if (OnChange) OnChange(this);
}

void TScrollBar::Scroll(TScrollCode code, int& pos) {
  if (OnScroll) OnScroll(this, code, pos);
}

// The first clamp gives the handler a position within range; SetPosition clamps again because the
// handler may have put anything into pos. Setting pos back to Position cancels the move. OnScroll
// is called even when the bar is already at its end.
void TScrollBar::Request(TScrollCode code, int pos) {
  pos = std::clamp(pos, min_, std::max(min_, MaxPosition()));
  Scroll(code, pos);
  SetPosition(pos);
}

int TScrollBar::Thickness() const {
  const TRect c = ClientRect();
  return Vertical() ? c.Width() : c.Height();
}

// Half the length is the limit, so the arrows cannot overlap on a short bar: 121 by 16 gives
// arrows of 16 and a track of 89, 20 by 16 gives arrows of 10 and no track.
int TScrollBar::ArrowLength() const {
  const TRect c = ClientRect();
  const int length = Vertical() ? c.Height() : c.Width();
  return std::min(Thickness(), length / 2);
}

void TScrollBar::Track(int& start, int& length) const {
  const TRect c = ClientRect();
  const int total = Vertical() ? c.Height() : c.Width();
  start = ArrowLength();
  length = std::max(0, total - 2 * ArrowLength());
}

int TScrollBar::ThumbLength() const {
  int start = 0, length = 0;
  Track(start, length);
  const int range = max_ - min_ + 1;
  // The product is taken in 64 bits so that a large page cannot overflow it. A page of 25 in
  // 0..100 on a track of 89 gives 89 * 25 / 101 = 22.
  int thumb = pageSize_ > 0 ? int(int64_t(length) * pageSize_ / std::max(1, range)) : Thickness();
  thumb = std::max(thumb, 8);
  return thumb > length ? 0 : thumb;
}

TRect TScrollBar::FirstArrowRect() const {
  const TRect c = ClientRect();
  const int a = ArrowLength();
  return Vertical() ? TRect(c.Left, c.Top, c.Right, c.Top + a) : TRect(c.Left, c.Top, c.Left + a, c.Bottom);
}

TRect TScrollBar::SecondArrowRect() const {
  const TRect c = ClientRect();
  const int a = ArrowLength();
  return Vertical() ? TRect(c.Left, c.Bottom - a, c.Right, c.Bottom) : TRect(c.Right - a, c.Top, c.Right, c.Bottom);
}

TRect TScrollBar::ThumbRect() const {
  int start = 0, length = 0;
  Track(start, length);
  const int thumb = ThumbLength();
  // An empty rectangle stands for no thumb, and callers must test for it before using its edges.
  if (thumb == 0 || max_ <= min_ || !Enabled()) return TRect();
  const int span = MaxPosition() - min_;
  // On a bar of 121 by 16 at position 50 of 0..100, the thumb of 16 has 73 to move in: 73 * 50 /
  // 100 = 36, so it starts at 16 + 36 = 52. A page covering the whole range makes span 0, which
  // must not be divided by.
  const int offset = span > 0 ? int(int64_t(length - thumb) * (position_ - min_) / span) : 0;
  const TRect c = ClientRect();
  const int a = start + offset;
  return Vertical() ? TRect(c.Left, c.Top + a, c.Right, c.Top + a + thumb)
                    : TRect(c.Left + a, c.Top, c.Left + a + thumb, c.Bottom);
}

void TScrollBar::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case CM_WANTSPECIALKEY:
      // The codes for left, up, right and down are consecutive. Answering 1 claims them for the
      // bar.
      if (message.WParam >= VK_LEFT && message.WParam <= VK_DOWN) {
        message.Result = 1;
        return;
      }
      break;
    case CM_ENABLEDCHANGED:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      Invalidate();
      break;
    default:
      break;
  }
  inherited::Dispatch(message);
}

void TScrollBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  inherited::MouseDown(button, shift, x, y);
  if (button != mbLeft || !Enabled()) return;
  const TPoint p(x, y);
  const TRect thumb = ThumbRect();
  const int along = Vertical() ? y : x;
  const int thumbStart = Vertical() ? thumb.Top : thumb.Left;
  if (FirstArrowRect().Contains(p)) {
    pressed_ = Part::FirstArrow;
    Request(scLineUp, position_ - smallChange_);
  } else if (SecondArrowRect().Contains(p)) {
    pressed_ = Part::SecondArrow;
    Request(scLineDown, position_ + smallChange_);
  } else if (!thumb.IsEmpty() && thumb.Contains(p)) {
    pressed_ = Part::Thumb;
    // Pressing at 57 on a thumb that starts at 52 stores 5, so the thumb does not jump to the
    // pointer when dragged.
    dragOffset_ = along - thumbStart;
  } else if (!thumb.IsEmpty() && along < thumbStart) {
    pressed_ = Part::PageBefore;
    Request(scPageUp, position_ - largeChange_);
  } else if (!thumb.IsEmpty()) {
    pressed_ = Part::PageAfter;
    Request(scPageDown, position_ + largeChange_);
  }
  Invalidate();
}

void TScrollBar::MouseMove(TShiftState shift, int x, int y) {
  inherited::MouseMove(shift, x, y);
  if (pressed_ != Part::Thumb) return;
  int start = 0, length = 0;
  Track(start, length);
  const int room = length - ThumbLength();
  if (room <= 0) return;
  const int along = (Vertical() ? y : x) - dragOffset_ - start;
  const int span = MaxPosition() - min_;
  // The reverse of ThumbRect, rounded to the nearest position by adding half of room: with 73 to
  // move in and a span of 100, a thumb 37 along gives (3700 + 36) / 73 = 51.
  const int pos = min_ + int((int64_t(std::clamp(along, 0, room)) * span + room / 2) / room);
  if (pos != position_) Request(scTrack, pos);
}

void TScrollBar::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  inherited::MouseUp(button, shift, x, y);
  if (button != mbLeft || pressed_ == Part::None) return;
  // A drag ends with scPosition, then scEndScroll; the other parts send just scEndScroll. There
  // pos is a copy, so what a handler writes to it is dropped.
  if (pressed_ == Part::Thumb) Request(scPosition, position_);
  pressed_ = Part::None;
  int pos = position_;
  Scroll(scEndScroll, pos);
  Invalidate();
}

void TScrollBar::KeyDown(WORD& key, TShiftState shift) {
  inherited::KeyDown(key, shift);
  // Read after the inherited call, so a key cleared there does not scroll.
  switch (key) {
    case VK_LEFT:
    case VK_UP: Request(scLineUp, position_ - smallChange_); break;
    case VK_RIGHT:
    case VK_DOWN: Request(scLineDown, position_ + smallChange_); break;
    case VK_PRIOR: Request(scPageUp, position_ - largeChange_); break;
    case VK_NEXT: Request(scPageDown, position_ + largeChange_); break;
    case VK_HOME: Request(scTop, min_); break;
    case VK_END: Request(scBottom, MaxPosition()); break;
    default: return;
  }
  int pos = position_;
  Scroll(scEndScroll, pos);
}

void TScrollBar::Paint() {
  TCanvas* canvas = Canvas();
  const TRect c = ClientRect();
  // The classic track: a checker of highlight and face, darker on the pressed side.
  PaintSolid(canvas, c, clBtnFace);
  if (HDC dc = canvas->RequiredState(0)) {
    const COLORREF light = ColorToColorRef(clBtnHighlight);
    for (int y = c.Top; y < c.Bottom; ++y)
      for (int x = c.Left + ((y - c.Top) & 1); x < c.Right; x += 2) SetPixelV(dc, x, y, light);
  }
  const TRect thumb = ThumbRect();
  if (pressed_ == Part::PageBefore || pressed_ == Part::PageAfter) {
    const TRect first = FirstArrowRect(), second = SecondArrowRect();
    TRect part = Vertical()
                     ? (pressed_ == Part::PageBefore ? TRect(c.Left, first.Bottom, c.Right, thumb.Top)
                                                    : TRect(c.Left, thumb.Bottom, c.Right, second.Top))
                     : (pressed_ == Part::PageBefore ? TRect(first.Right, c.Top, thumb.Left, c.Bottom)
                                                    : TRect(thumb.Right, c.Top, second.Left, c.Bottom));
    PaintSolid(canvas, part, cl3DDkShadow);
  }
  const bool enabled = Enabled() && max_ > min_;
  const TRect arrows[2] = {FirstArrowRect(), SecondArrowRect()};
  const TArrowDirection dirs[2] = {Vertical() ? TArrowDirection::Up : TArrowDirection::Left,
                                   Vertical() ? TArrowDirection::Down : TArrowDirection::Right};
  for (int i = 0; i < 2; ++i) {
    const bool down = (i == 0 && pressed_ == Part::FirstArrow) || (i == 1 && pressed_ == Part::SecondArrow);
    TRect face = PaintButtonFace(canvas, arrows[i], down, false);
    if (down) face = TRect(face.Left + 1, face.Top + 1, face.Right + 1, face.Bottom + 1);
    PaintArrowGlyph(canvas, face, dirs[i], enabled);
  }
  if (!thumb.IsEmpty()) PaintButtonFace(canvas, thumb, false, false);
  if (Focused() && !thumb.IsEmpty()) {
    if (HDC dc = canvas->RequiredState(0)) {
      // DrawFocusRect inverts pixels, so it has to follow the fresh painting of the thumb.
      const RECT r{thumb.Left + 2, thumb.Top + 2, thumb.Right - 2, thumb.Bottom - 2};
      DrawFocusRect(dc, &r);
    }
  }
}
