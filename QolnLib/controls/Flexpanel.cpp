/*
 * Scrolls the surrounding container by dragging and paints wallpaper, selection outlines, a focus
 * outline and a caption. MouseDown records the cursor and both scroll positions, MouseMove derives
 * new positions from that record, and MouseUp ends the drag by setting dragStartX_ back to -1.
 * Changes to the wallpaper or focus rectangle merely invalidate areas; the drawing happens later
 * in Paint, from the stored state. ScrollingParent is looked up at each use, so the panel also
 * works under a parent that does not scroll, just without scrolling.
 */
#include "QolnLib/controls/Flexpanel.h"

#include <vector>

#include "QolnLib/controls/Imager.h"
#include "QolnLib/controls/Vclutil.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Palette.h"
#include "platform/win32/Input.h"
#include "platform/win32/Paint.h"
#include "platform/win32/TextDraw.h"

VCL_DEFINE_CLASS(TFlexPanel)

void TFlexPanel::RegisterProperties(TPropertyRegistrar<TFlexPanel>& r) {
  using F = TFlexPanel;
  r.Object("SelectionPen", &F::SelectionPen, &F::SetSelectionPen);
  r.Object("FocusedPen", &F::FocusedPen, &F::SetFocusedPen);
  r.Event("OnMouseLeave");
  r.Object("WallPaper", &F::WallPaper, &F::SetWallPaper);
}

namespace Flexpanel {
void Register() { RegisterComponents("Qoln", {TFlexPanel::StaticClass()}); }
}  // namespace Flexpanel

TFlexPanel::TFlexPanel(TComponent* owner)
    : TCustomPanel(owner), selectionPen_(std::make_unique<TPen>()), focusedPen_(std::make_unique<TPen>()) {
  // An owner that is a windowed control also becomes the parent at once.
  if (auto* parent = dynamic_cast<TWinControl*>(owner)) SetParent(parent);
}

TFlexPanel::~TFlexPanel() {
  // Without this the image would later notify a panel that no longer exists.
  if (wallPaper_) wallPaper_->RemoveFreeNotification(this);
}

void TFlexPanel::SetWallPaper(TImage* image) {
  if (image == wallPaper_) return;
  // The free notification follows the pointer, so Notification can clear wallPaper_ before it
  // dangles.
  RelinkFreeNotification(this, wallPaper_, image, false);
  wallPaper_ = image;
  Invalidate();
}

void TFlexPanel::Notification(TComponent* component, TOperation operation) {
  if (operation == opRemove && component == wallPaper_) {
    wallPaper_ = nullptr;
    Invalidate();
  }
  TCustomPanel::Notification(component, operation);
}

TScrollingWinControl* TFlexPanel::ScrollingParent() const { return dynamic_cast<TScrollingWinControl*>(Parent()); }

void TFlexPanel::InvalidateArea(const vRect<int>& rect, bool erase) {
  // Asking for Handle would create the window, and a panel without one has nothing on screen to
  // refresh.
  if (!HandleAllocated()) return;
  const RECT r{rect.left, rect.top, rect.right, rect.bottom};
  InvalidateRect(Handle(), &r, erase ? TRUE : FALSE);
}

void TFlexPanel::InvalidateSelections() {
  for (int i = 0; i < selections.count; ++i) InvalidateArea(selections.data[i], true);
}

void TFlexPanel::SetNewFocusRect(const vRect<int>& rect) {
  // The old area is invalidated before the field is overwritten, so the previous outline
  // disappears; the second call brings up the new one.
  if (focusRect_.left != kNoFocusRect) InvalidateArea(focusRect_, true);
  focusRect_ = rect;
  if (focusRect_.left != kNoFocusRect) InvalidateArea(focusRect_, true);
}

// ---- messages ----

void TFlexPanel::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_ERASEBKGND:
      // A result of 1 tells Windows the background is dealt with, which avoids a flash before
      // Paint covers it.
      message.Result = 1;
      return;
    case WM_MOUSEWHEEL:
      return WMMouseWheel(message);
    case WM_RELOADIMAGES:
      Invalidate();
      return;
    case CM_MOUSELEAVE:
      return RaiseMouseLeave(OnMouseLeave, this, message);
    default:
      TCustomPanel::Dispatch(message);
  }
}

void TFlexPanel::WMMouseWheel(TMessage& message) {
  if (TScrollingWinControl* parent = ScrollingParent()) {
    TControlScrollBar* bar = parent->VertScrollBar();
    // The SHORT cast restores the sign of the high word: a turn of -120 arrives as 65416.
    bar->SetPosition(bar->Position() + SHORT(HIWORD(message.WParam)));
  }
}


// ---- dragging ----

void TFlexPanel::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  mouseDownX_ = x;
  mouseDownY_ = y;
  TCustomPanel::MouseDown(button, shift, x, y);
  if (!shift.Contains(ssLeft)) return;
  // Screen coordinates are used because the panel itself moves under the mouse while the container
  // scrolls, which would shift client coordinates in mid-drag.
  POINT cursor{};
  GetCursorPos(&cursor);
  dragStartX_ = cursor.x;
  dragStartY_ = cursor.y;
  if (TScrollingWinControl* parent = ScrollingParent()) {
    dragStartHorz_ = parent->HorzScrollBar()->Position();
    dragStartVert_ = parent->VertScrollBar()->Position();
  }
}

void TFlexPanel::MouseMove(TShiftState shift, int x, int y) {
  TCustomPanel::MouseMove(shift, x, y);
  TScrollingWinControl* parent = ScrollingParent();
  if (!shift.Contains(ssLeft) || dragStartX_ == -1 || !parent) return;
  POINT cursor{};
  GetCursorPos(&cursor);
  // Pressed at screen x 500 with the bar at 40, a move to 470 gives 500 + 40 - 470 = 70: the bar
  // advances by 30 and the contents go 30 pixels left with the mouse.
  parent->HorzScrollBar()->SetPosition(dragStartX_ + dragStartHorz_ - cursor.x);
  parent->VertScrollBar()->SetPosition(dragStartY_ + dragStartVert_ - cursor.y);
  Sleep(0);
}

void TFlexPanel::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomPanel::MouseUp(button, shift, x, y);
  dragStartX_ = -1;
}

// ---- painting ----

void TFlexPanel::PaintWallPaper() {
  // Paint calls this only for a graphic with positive width and height; the divisions below depend
  // on that.
  TGraphic* picture = wallPaper_->Picture()->Graphic();
  const int w = picture->Width(), h = picture->Height();
  // Only what the container shows is tiled. Under a parent that does not
  // scroll, the whole panel is.
  int hp = 0, vp = 0, width = Width(), height = Height();
  if (TScrollingWinControl* parent = ScrollingParent()) {
    hp = parent->HorzScrollBar()->Position();
    vp = parent->VertScrollBar()->Position();
    width = parent->Width();
    height = parent->Height();
  }
  TCanvas* canvas = Canvas();
  // Tiles are counted from the panel's own origin, so the pattern scrolls with it. With w 100, hp
  // 250 and width 300, columns 2 to 5 are drawn, covering 200 to 600.
  for (int c = hp / w; c <= (hp + width) / w; ++c)
    for (int r = vp / h; r <= (vp + height) / h; ++r) canvas->Draw(c * w, r * h, picture);
}

void TFlexPanel::Outline(const vRect<int>& rect) {
  // Right and bottom are exclusive, so a rectangle from 0 to 10 is outlined at 0 and 9. The first
  // point is repeated to close the line.
  Canvas()->Polyline({TPoint(rect.left, rect.top), TPoint(rect.right - 1, rect.top),
                      TPoint(rect.right - 1, rect.bottom - 1), TPoint(rect.left, rect.bottom - 1),
                      TPoint(rect.left, rect.top)});
}

void TFlexPanel::Paint() {
  TGraphic* picture = wallPaper_ ? wallPaper_->Picture()->Graphic() : nullptr;
  if (picture && picture->Width() > 0 && picture->Height() > 0)
    PaintWallPaper();
  else
    TCustomPanel::Paint();
  TCanvas* canvas = Canvas();
  // The clear brush keeps the caption's text from painting a background box over the wallpaper.
  canvas->Brush()->SetStyle(bsClear);
  canvas->SetPen(selectionPen_.get());
  for (int i = 0; i < selections.count; ++i) Outline(*selections.GetOrderedItem(i));
  if (focusRect_.left != kNoFocusRect) {
    canvas->SetPen(focusedPen_.get());
    Outline(focusRect_);
  }
  if (Caption().IsEmpty()) return;
  canvas->SetFont(Font());
  const UINT align = Alignment() == taLeftJustify ? DT_LEFT : Alignment() == taRightJustify ? DT_RIGHT : DT_CENTER;
  RECT box{0, 20, 320, 340};
  const AnsiString caption = Caption();
  // DrawText bypasses the canvas, so RequiredState first makes sure the font and brush are
  // selected into the device context.
  DrawText(canvas->RequiredState(TCanvas::kFontValid | TCanvas::kBrushValid), caption.c_str(), caption.Length(), &box,
           DT_EXPANDTABS | DT_VCENTER | align);
}
