// TTransparentArrow: construction, properties, the outline and the window's
// place, and the mouse: hot tracking, dragging an end point, the drop.
#include "QolnLib/controls/Transparentarrow.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "QolnLib/controls/Vclutil.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Palette.h"
#include "platform/vcl/Screen.h"
#include "platform/win32/Input.h"

VCL_DEFINE_CLASS(TTransparentArrow)

void TTransparentArrow::RegisterProperties(TPropertyRegistrar<TTransparentArrow>& r) {
  using A = TTransparentArrow;
  r.Integer("InternalLineWidth", &A::InternalLineWidth, &A::SetInternalLineWidth).SetDefault(2);
  r.Integer("InternalLineFocusedWidth", &A::InternalLineFocusedWidth, &A::SetInternalLineFocusedWidth)
      .SetDefault(4);
  r.Event("OnSetFocus");
  r.Integer("arrowWidth", &A::arrowWidth, &A::SetarrowWidth).SetDefault(8);
  r.Integer("arrowLineWidth", &A::arrowLineWidth, &A::SetarrowLineWidth).SetDefault(2);
  // The end points are given in the parent's coordinates; SetPoint turns them into the control's
  // own.
  r.Integer("x1", &A::x1, &A::Setx1);
  r.Integer("y1", &A::y1, &A::Sety1);
  r.Integer("x2", &A::x2, &A::Setx2);
  r.Integer("y2", &A::y2, &A::Sety2);
  r.Integer("FocusedPoint", &A::FocusedPoint, &A::SetFocusedPoint).SetDefault(-1);
  r.Object("PointImages", &A::PointImages, &A::SetPointImages);
  r.Object("CenterImage", &A::CenterImage, &A::SetCenterImage);
  r.Object("CenterImageMuted", &A::CenterImageMuted, &A::SetCenterImageMuted);
  r.Float("ActivityLevel", &A::ActivityLevel, &A::SetActivityLevel);
  r.Object("PopupMenu1", &A::PopupMenu1, &A::SetPopupMenu1);
  r.Object("PopupMenu2", &A::PopupMenu2, &A::SetPopupMenu2);
  r.Object("PopupMenu", &A::PopupMenu, &A::SetPopupMenu);
  r.Boolean("Animated", &A::Animated, &A::SetAnimated).SetDefault(false);
  r.Boolean("NeedCenter", &A::NeedCenter, &A::SetNeedCenter).SetDefault(true);
  r.Boolean("Muted", &A::Muted, &A::SetMuted).SetDefault(false);
  r.Object("Pen", &A::Pen, &A::SetPen);
  r.Object("Brush", &A::Brush, &A::SetBrush);
  r.Object("Pen1", &A::Pen1, &A::SetPen1);
  r.Object("Brush1", &A::Brush1, &A::SetBrush1);
  r.Object("Pen2", &A::Pen2, &A::SetPen2);
  r.Object("PenFocus", &A::PenFocus, &A::SetPenFocus);
  r.Object("PenActivity", &A::PenActivity, &A::SetPenActivity);
  r.Object("PenPassivity", &A::PenPassivity, &A::SetPenPassivity);
  r.Object("Brush2", &A::Brush2, &A::SetBrush2);
}

namespace Transparentarrow {
void Register() { RegisterComponents("Qoln", {TTransparentArrow::StaticClass()}); }
}  // namespace Transparentarrow

namespace {

std::unique_ptr<TPen> MakePen(TColor colour) {
  auto pen = std::make_unique<TPen>();
  pen->SetColor(colour);
  return pen;
}

std::unique_ptr<TBrush> MakeBrush(TColor colour) {
  auto brush = std::make_unique<TBrush>();
  brush->SetColor(colour);
  return brush;
}

}  // namespace

TTransparentArrow::TTransparentArrow(TComponent* owner)
    : TCustomPanel(owner),
      pen_(MakePen(clBlack)),
      brush_(MakeBrush(clSilver)),
      pen1_(MakePen(clBlack)),
      penFocus_(MakePen(clWhite)),
      penActivity_(MakePen(clYellow)),
      penPassivity_(MakePen(clBlack)),
      brush1_(MakeBrush(clLime)),
      pen2_(MakePen(clBlack)),
      brush2_(MakeBrush(clRed)) {
  controlStyle_ << csOpaque;
  points_[0] = EndPoint{5, 5, 4};
  points_[1] = EndPoint{25, 25, 4};
  // Entry 0 no brush can have, so the first StyleChanged builds both ramps.
  startRamp_.fill(clNone);
  endRamp_.fill(clNone);
  // Hooked after the starting colours are set, so building the pens and brushes raises no change.
  // From then on a change to one of them reaches StyleChanged, which is called once by hand below
  // for the first state.
  for (TGraphicsObject* style : std::initializer_list<TGraphicsObject*>{
           pen_.get(), brush_.get(), pen1_.get(), penFocus_.get(), penActivity_.get(), penPassivity_.get(),
           brush1_.get(), pen2_.get(), brush2_.get()})
    style->OnChange = [this](TObject* sender) { StyleChanged(sender); };
  StyleChanged(this);
}

TTransparentArrow::~TTransparentArrow() {
  DeleteRgnObject();
  // The handlers hold this object's pointer, so they are taken off before the pens and brushes are
  // destroyed with the other members.
  for (TGraphicsObject* style : std::initializer_list<TGraphicsObject*>{
           pen_.get(), brush_.get(), pen1_.get(), penFocus_.get(), penActivity_.get(), penPassivity_.get(),
           brush1_.get(), pen2_.get(), brush2_.get()})
    style->OnChange = nullptr;
}

// ---- references ----

bool TTransparentArrow::References(const TComponent* c) const {
  if (!c) return false;
  auto isMenu = [c](TPopupMenu* menu) { return menu && static_cast<TComponent*>(menu) == c; };
  return c == pointImages_ || c == centerImage_ || c == centerImageMuted_ || isMenu(popupMenu1_) ||
         isMenu(popupMenu2_) || isMenu(PopupMenu());
}

void TTransparentArrow::LinkRef(TComponent* old, TComponent* now) {
  // Callers store the new reference first. References(old) then tells whether another field still
  // uses the old component, as when one image serves as both centre pictures, and its notification
  // has to stay.
  RelinkFreeNotification(this, old, now, References(old));
}

void TTransparentArrow::SetPopupMenu(TPopupMenu* menu) {
  TPopupMenu* old = PopupMenu();
  TCustomPanel::SetPopupMenu(menu);
  // The base lets go of the old menu, which an end point may still show.
  if (old && References(old)) static_cast<TComponent*>(old)->FreeNotification(this);
}

void TTransparentArrow::Notification(TComponent* component, TOperation operation) {
  TCustomPanel::Notification(component, operation);
  if (operation != opRemove || !component) return;
  if (component == pointImages_) {
    pointImages_ = nullptr;
    // Without point pictures the arrow goes back to its animated look, as SetPointImages does when
    // given null.
    animated_ = true;
    Invalidate();
  }
  if (component == centerImage_ || component == centerImageMuted_) {
    if (component == centerImage_) centerImage_ = nullptr;
    if (component == centerImageMuted_) centerImageMuted_ = nullptr;
    // currentCenter_ may still point at the image being removed, so it is chosen again once the
    // fields are cleared.
    ChooseCenterImage();
    regionCurrent_ = false;
    Invalidate();
  }
  if (popupMenu1_ && static_cast<TComponent*>(popupMenu1_) == component) popupMenu1_ = nullptr;
  if (popupMenu2_ && static_cast<TComponent*>(popupMenu2_) == component) popupMenu2_ = nullptr;
}

// ---- properties ----

void TTransparentArrow::AssignStyle(TPersistent* own, TPersistent* given) {
  // The given object is copied into the arrow's own and stays with the caller. Null changes
  // nothing in the style but still asks for a redraw.
  if (given) own->Assign(given);
  Invalidate();
}

void TTransparentArrow::SetInternalLineWidth(int32_t v) {
  v = std::max(0, v);
  if (v == internalLineWidth_) return;
  internalLineWidth_ = v;
  Invalidate();
}

void TTransparentArrow::SetInternalLineFocusedWidth(int32_t v) {
  v = std::max(0, v);
  if (v == internalLineFocusedWidth_) return;
  internalLineFocusedWidth_ = v;
  Invalidate();
}

void TTransparentArrow::SetarrowWidth(int32_t v) {
  if (v == arrowWidth_) return;
  arrowWidth_ = v;
  // This width is part of the outline, so the window has to be placed again. The inner line widths
  // above need just a redraw.
  RefreshAndRedraw();
}

void TTransparentArrow::SetarrowLineWidth(int32_t v) {
  v = std::max(0, v);
  if (v == arrowLineWidth_) return;
  arrowLineWidth_ = v;
  RefreshAndRedraw();
}

void TTransparentArrow::SetPoint(int index, int parentCoord, bool isX) {
  EndPoint& p = points_[size_t(index)];
  int32_t& coord = isX ? p.X : p.Y;
  // With Left at 100, a parent coordinate of 130 is stored as 30. Left and Top are read afresh on
  // each call because setting one coordinate can move the window before the next one is set.
  const int stored = parentCoord - (isX ? Left() : Top());
  if (stored == coord) return;
  coord = stored;
  RefreshAndRedraw();
}

void TTransparentArrow::Setx1(int v) { SetPoint(0, v, true); }
void TTransparentArrow::Sety1(int v) { SetPoint(0, v, false); }
void TTransparentArrow::Setx2(int v) { SetPoint(1, v, true); }
void TTransparentArrow::Sety2(int v) { SetPoint(1, v, false); }

void TTransparentArrow::SetFocusedPoint(int32_t v) {
  if (v == focusedPoint_) return;
  const int32_t old = focusedPoint_;
  // The old point is painted while no point is focused, and the new one after it has been stored,
  // so each PaintPoint call runs with the field already in the state to be shown.
  focusedPoint_ = -1;
  if (old == 0 || old == 1) PaintPoint(old);
  focusedPoint_ = v;
  if (v == 0 || v == 1) PaintPoint(v);
}

void TTransparentArrow::SetPointImages(TImage* v) {
  if (v == pointImages_) return;
  TImage* old = pointImages_;
  pointImages_ = v;
  LinkRef(old, v);
  animated_ = v == nullptr;
  Invalidate();
}

// There is no fallback between the two: a muted arrow without a muted picture has no centre
// picture. Call this after each change to muted_ or to either image.
void TTransparentArrow::ChooseCenterImage() { currentCenter_ = muted_ ? centerImageMuted_ : centerImage_; }

void TTransparentArrow::SetCenterImage(TImage* v) {
  if (v == centerImage_) return;
  TImage* old = centerImage_;
  centerImage_ = v;
  LinkRef(old, v);
  ChooseCenterImage();
  // The centre picture is part of the window's extent, so the region built for the old one no
  // longer fits.
  regionCurrent_ = false;
  Invalidate();
}

void TTransparentArrow::SetCenterImageMuted(TImage* v) {
  if (v == centerImageMuted_) return;
  TImage* old = centerImageMuted_;
  centerImageMuted_ = v;
  LinkRef(old, v);
  ChooseCenterImage();
  regionCurrent_ = false;
  Invalidate();
}

void TTransparentArrow::SetMuted(bool v) {
  if (v == muted_) return;
  muted_ = v;
  ChooseCenterImage();
  regionCurrent_ = false;
  Invalidate();
}

void TTransparentArrow::SetNeedCenter(bool v) {
  if (v == needCenter_) return;
  needCenter_ = v;
  regionCurrent_ = false;
  Invalidate();
}

void TTransparentArrow::SetActivityLevel(float v) {
  if (v == activityLevel_) return;
  activityLevel_ = v;
  // Setting the level raises this mark above 1 but does not lower it again when the level falls.
  if (v > 1) peak_ = true;
}

void TTransparentArrow::SetPopupMenu1(TPopupMenu* v) {
  TPopupMenu* old = popupMenu1_;
  popupMenu1_ = v;
  LinkRef(old, v);
}

void TTransparentArrow::SetPopupMenu2(TPopupMenu* v) {
  TPopupMenu* old = popupMenu2_;
  popupMenu2_ = v;
  LinkRef(old, v);
}

void TTransparentArrow::SetHotFocused(bool value) {
  if (value == hot_) return;
  hot_ = value;
  // The handler runs after hot_ is updated and just on a real change, so repeated mouse moves do
  // not raise it again.
  if (OnSetFocus) OnSetFocus(this, value);
  Invalidate();
}

void TTransparentArrow::Loaded() {
  TCustomPanel::Loaded();
  SetAutoSize(false);
  SetColor(clNone);
  StyleChanged(this);
}

void TTransparentArrow::SetParent(TWinControl* parent) {
  TCustomPanel::SetParent(parent);
  // An arrow created in code is not read from a form, so getting a parent applies the same
  // settings to it.
  if (parent) Loaded();
}

// ---- the outline and the window ----

void TTransparentArrow::CreateArrow(int length) {
  int h = arrowLineWidth_;
  // A line width of 0 takes a quarter of the arrow width, at least 1: an arrowWidth_ of 8 gives 2
  // on each side of the axis.
  if (h == 0) h = std::max(1, arrowWidth_ / 4);
  const int a = arrowWidth_, L = length;
  // The shape lies along the x axis, mirrored about y = 0. A head widens to the arrow width at x 6
  // and narrows by 14, a second does so from L - 15 to L - 7, so both point toward the second end.
  // The last point repeats the first to close the outline.
  template_ = {TPoint(0, h),       TPoint(6, h),       TPoint(6, a),       TPoint(14, h),      TPoint(L - 15, h),
               TPoint(L - 15, a),  TPoint(L - 7, h),   TPoint(L - 1, h),   TPoint(L - 1, -h),  TPoint(L - 7, -h),
               TPoint(L - 15, -a), TPoint(L - 15, -h), TPoint(14, -h),     TPoint(6, -a),      TPoint(6, -h),
               TPoint(0, -h),      TPoint(0, h)};
  for (int i = 0; i < kOutlinePoints; ++i)
    widened_[size_t(i)] = TPoint(template_[size_t(i)].x, template_[size_t(i)].y + (i <= 7 ? 1 : -1));
}

void TTransparentArrow::PlaceArrow(int x1, int y1, int x2, int y2) {
  const double dx = double(x2) - x1, dy = double(y2) - y1;
  const double length = std::sqrt(dx * dx + dy * dy);
  // Ends on the same spot give no direction, so the previous shape and window stay and the
  // divisions below never see 0.
  if (length == 0) return;
  origin_ = TPoint(x1, y1);
  CreateArrow(int(length));
  // The cosine and sine of the arrow's angle, taken without trigonometry. For ends 30 across and
  // 40 down the length is 50, c is 0.6 and s is 0.8, so the template point (10, 0) turns to (6,
  // 8).
  const double c = dx / length, s = dy / length;
  for (int i = 0; i < kOutlinePoints; ++i) {
    const double x = widened_[size_t(i)].x, y = widened_[size_t(i)].y;
    body_[size_t(i)] = TPoint(int(x * c - y * s + 0.5), int(x * s + y * c + 0.5));
  }
  ApplyBoundRect(true, true);
}

void TTransparentArrow::ApplyBoundRect(bool polygon, bool points) {
  // Everything is first brought into the parent's coordinates, the one system that stays put while
  // the window moves. The outline is relative to the first end point, the end points to the
  // window's present corner.
  if (polygon)
    for (TPoint& p : body_) p = TPoint(p.x + origin_.x, p.y + origin_.y);
  if (points)
    for (EndPoint& p : points_) {
      p.X += Left();
      p.Y += Top();
    }
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  auto take = [&](int l, int t, int r, int b) {
    left = std::min(left, l);
    top = std::min(top, t);
    right = std::max(right, r);
    bottom = std::max(bottom, b);
  };
  for (const TPoint& p : body_) take(p.x, p.y, p.x, p.y);
  for (const EndPoint& p : points_) take(p.X - p.HalfSize, p.Y - p.HalfSize, p.X + p.HalfSize, p.Y + p.HalfSize);
  if (CenterShown())
    take(centerRect_.Left + Left(), centerRect_.Top + Top(), centerRect_.Right + Left(), centerRect_.Bottom + Top());
  // Back to coordinates relative to the new corner. An end at 5 in a window at Left 100 is at 105;
  // if it is the leftmost part with a half size of 4, the corner becomes 101 and the end is stored
  // as 4.
  for (TPoint& p : body_) p = TPoint(p.x - left, p.y - top);
  for (EndPoint& p : points_) {
    p.X -= left;
    p.Y -= top;
  }
  const int width = right - left + kShift, height = bottom - top + kShift;
  constexpr UINT flags = SWP_NOZORDER | SWP_NOCOPYBITS;
  if (DeferHandle && HandleAllocated())
    DeferHandle = DeferWindowPos(DeferHandle, Handle(), 0, left, top, width, height, flags);
  else if (HandleAllocated())
    SetWindowPos(Handle(), 0, left, top, width, height, flags);
  else
    SetBounds(left, top, width, height);
  regionCurrent_ = false;
}

bool TTransparentArrow::InsideParent(int parentX, int parentY) const {
  // Without a parent no position counts as inside, so such an arrow neither becomes hot nor
  // follows a drag.
  if (!Parent()) return false;
  return parentX >= 0 && parentX <= Parent()->Width() && parentY >= 0 && parentY <= Parent()->Height();
}

void TTransparentArrow::SetPos(int x1, int y1, int x2, int y2) {
  const int xs[2] = {x1, x2}, ys[2] = {y1, y2};
  for (int i = 0; i < 2; ++i) {
    int px = xs[i], py = ys[i];
    if (Parent()) {
      // The inner max keeps the upper limit from falling below the lower one, which std::clamp
      // requires.
      px = std::clamp(px, 0, std::max(0, Parent()->Width()));
      py = std::clamp(py, 0, std::max(0, Parent()->Height()));
    }
    points_[size_t(i)].X = px - Left();
    points_[size_t(i)].Y = py - Top();
  }
  // The outline follows the points as stored, so shape and hit squares agree.
  PlaceArrow(this->x1(), this->y1(), this->x2(), this->y2());
}

void TTransparentArrow::RefreshAndRedraw() {
  PlaceArrow(x1(), y1(), x2(), y2());
  if (HandleAllocated()) Repaint();
}

// ---- the mouse ----

TRect TTransparentArrow::PointSquare(int index) const {
  const EndPoint& p = points_[size_t(index)];
  // What is on the window lies kShift further right and down than the stored coordinates, so the
  // hit square is moved by the same amount.
  return TRect(p.X - p.HalfSize + kShift, p.Y - p.HalfSize + kShift, p.X + p.HalfSize + kShift,
               p.Y + p.HalfSize + kShift);
}

void TTransparentArrow::WMMouseMove(TMessage& m) {
  const int x = m.XPos(), y = m.YPos();
  if (dragging_) {
    const int cx = x - kShift, cy = y - kShift;
    EndPoint& p = points_[size_t(draggedPoint_)];
    // A pointer outside the parent leaves the end at its last position inside, and a move to the
    // same spot causes no work.
    if (!InsideParent(cx + Left(), cy + Top()) || (cx == p.X && cy == p.Y)) return;
    p.X = cx;
    p.Y = cy;
    // Must run before the redraw: cx and cy are relative to the present Left and Top, which
    // RefreshAndRedraw may change.
    DoCheckThrowPoint(cx + Left(), cy + Top());
    RefreshAndRedraw();
    return;
  }
  SetHotFocused(InsideParent(x + Left(), y + Top()) && regionCurrent_);
  auto inside = [&](int index) {
    const TRect s = PointSquare(index);
    return x >= s.Left && x <= s.Right && y >= s.Top && y <= s.Bottom;
  };
  // Where the squares overlap, the first point wins.
  SetFocusedPoint(inside(0) ? 0 : inside(1) ? 1 : -1);
}

void TTransparentArrow::WMMouseDown(TMessage& m) {
  const int x = m.XPos(), y = m.YPos();
  const WPARAM keys = m.Keys();
  // The part is 0 for the first end, 2 for the second, 1 for the centre picture and 3 for the rest
  // of the arrow. It is set before OnMouseDown so the handler can read it.
  if (focusedPoint_ == 0)
    PressedPart = 0;
  else if (focusedPoint_ == 1)
    PressedPart = 2;
  else
    PressedPart = CenterShown() && centerRect_.Contains(TPoint(x, y)) ? 1 : 3;
  if (OnMouseDown) {
    TMouseButton button = mbLeft;
    TShiftState shift;
    vMouseKeysToVCL(keys, button, shift);
    OnMouseDown(this, button, shift, x, y);
  }
  if (keys & MK_RBUTTON) {
    // Ends a drag still going on from the left button before the menu opens.
    WMMouseUp(m);
    TPopupMenu* menu = nullptr;
    if (popupMenu1_ && focusedPoint_ == 0)
      menu = popupMenu1_;
    else if (popupMenu2_ && focusedPoint_ == 1)
      menu = popupMenu2_;
    else
      menu = PopupMenu();
    if (menu) {
      POINT at{0, 0};
      GetCursorPos(&at);
      menu->PopupComponent = this;
      menu->Popup(at.x, at.y);
    }
    return;
  }
  if ((keys & MK_LBUTTON) && focusedPoint_ != -1) {
    // The window that held the capture is remembered so that WMMouseUp can hand it back.
    savedCapture_ = GetCapture();
    SetCapture(Handle());
    dragging_ = true;
    draggedPoint_ = focusedPoint_;
  }
}

void TTransparentArrow::WMMouseUp(TMessage& m) {
  if (HandleAllocated() && GetCapture() == Handle()) {
    // The earlier owner may have been destroyed during the drag, so its handle is tested before
    // use.
    if (savedCapture_ && IsWindow(savedCapture_))
      SetCapture(savedCapture_);
    else
      ReleaseCapture();
  }
  savedCapture_ = 0;
  // The drop needs dragging_ still set, hence the flag falls afterwards. The position is turned
  // into the parent's coordinates, and -1 stands for the point being dragged.
  if (ThrowPointTarget && dragging_) DoPlaceEnd(m.XPos() + Left() - kShift, m.YPos() + Top() - kShift, -1);
  dragging_ = false;
}

void TTransparentArrow::WMMouseLeave() {
  SetFocusedPoint(-1);
  SetHotFocused(false);
}

void TTransparentArrow::WMSize() {
  // At design time, resizing the control stretches the arrow between opposite corners. PlaceArrow
  // resizes the window in turn, and the flag stops that from starting over.
  if (!ComponentState().Contains(csDesigning) || resizing_) return;
  resizing_ = true;
  points_[0].X = points_[0].Y = 4;
  points_[1].X = Width() - 4;
  points_[1].Y = Height() - 4;
  PlaceArrow(x1(), y1(), x2(), y2());
  resizing_ = false;
}

void TTransparentArrow::DoCheckThrowPoint(int x, int y) {
  if (!ThrowPointTarget) return;
  int px = x, py = y;
  // True marks a question asked during the drag, where just the answer is used, for the cursor.
  // The drop in DoPlaceEnd passes false and also takes over the position returned.
  const bool ok = ThrowPointTarget->CheckThrowPoint(this, x, y, px, py, true);
  if (Screen) Screen->SetCursor(ok ? crDrag : Cursor());
}

void TTransparentArrow::DoPlaceEnd(int x, int y, int index) {
  if (Screen) Screen->SetCursor(Cursor());
  if (!ThrowPointTarget) return;
  const int32_t dragged = draggedPoint_;
  // An explicit index stands in for the dragged point while this method runs; the former value is
  // put back at the end.
  if (index != -1) draggedPoint_ = index;
  const int which = draggedPoint_;
  int px = x, py = y;
  TBrush* brush = which == 0 ? brush1_.get() : brush2_.get();
  if (ThrowPointTarget->CheckThrowPoint(this, x, y, px, py, false)) {
    // The target may have changed the position, for example to settle the end on a connection
    // point, so px and py are stored rather than the drop position. When it refuses, the end stays
    // where the drag left it and its brush turns red.
    points_[size_t(which)].X = px - Left();
    points_[size_t(which)].Y = py - Top();
    brush->SetColor(clLime);
  } else {
    brush->SetColor(clRed);
  }
  PrepareTargetColors(which == 0, which == 1, true);
  RefreshAndRedraw();
  draggedPoint_ = dragged;
}

void TTransparentArrow::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_SIZE:
      WMSize();
      // The control layer keeps its bounds in step with the window here.
      return TCustomPanel::Dispatch(m);
    case WM_ERASEBKGND:
      // The base class is not called, so no background is filled in behind the arrow.
      m.Result = 0;
      return;
    case WM_MOUSEMOVE:
      return WMMouseMove(m);
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      return WMMouseDown(m);
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      return WMMouseUp(m);
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
      // Swallowed, so the second press of a double click starts no drag and opens no menu.
      return;
    case CM_MOUSELEAVE:
      return WMMouseLeave();
    default:
      return TCustomPanel::Dispatch(m);
  }
}
