/*
 * Shows and hides panels aligned to one side of a parent together with the splitters between them,
 * and cuts windows to the shape of their controls or of given rectangles. The hider works on an
 * ordered list of controls: the order tells which neighbour a panel is placed after and which
 * splitters still separate something. Show changes one control, then SplitterPass asks
 * CheckSplitterHide about each splitter and calls Show again for those to be placed. The shape
 * functions join one region per part and give the result to the window.
 */
#include "QolnLib/controls/VclutilPanels.h"

#include "QolnLib/controls/Imager.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/win32/GdiObjects.h"
#include "platform/win32/Paint.h"
#include "platform/win32/Regions.h"
#include "platform/win32/Window.h"

// ---- vAlignedPanelHider ----

int vAlignedPanelHider::IndexOf(const TControl* control) {
  for (int i = 0; i < controls.count; ++i)
    if (At(i) == control) return i;
  return -1;
}

int vAlignedPanelHider::NearestVisible(int index, int step) {
  // The search starts beside index, never at it, and passes over empty slots and hidden controls.
  for (int i = index + step; i >= 0 && i < controls.count; i += step)
    if (At(i) && At(i)->Visible()) return i;
  return -1;
}

bool vAlignedPanelHider::IsSplitter(int index) {
  return At(index) && At(index)->InheritsFrom(TSplitter::StaticClass());
}

void vAlignedPanelHider::SplitterPass(bool forward, bool showing) {
  const int n = controls.count;
  for (int k = 0; k < n; ++k) {
    // The pass starts at the aligned side, so each splitter is judged after those nearer that side
    // have been settled.
    const int i = forward ? k : n - 1 - k;
    if (!IsSplitter(i)) continue;
    // Showing, a splitter that belongs between two visible controls is
    // hidden here and placed back by Show.
    if (CheckSplitterHide(i, side, showing) && showing) Show(At(i), true, true);
  }
}

// Puts a control back in its place among its neighbours, or hides it. Nothing happens, even when
// hiding, unless side is one of the four edges. SplitterPass sets noSplitterPass, which keeps the
// two methods from calling each other without end.
void vAlignedPanelHider::Show(TControl* control, bool show, bool noSplitterPass) {
  if (!control) return;
  const int i = IndexOf(control);
  const TAlign align = control->Align();
  const bool leading = side == alTop || side == alLeft;
  const bool horizontal = side == alLeft || side == alRight;
  if (side != alTop && side != alLeft && side != alBottom && side != alRight) return;
  const bool splitters = !noSplitterPass && hideSplitters;
  if (!show) {
    control->SetVisible(false);
    if (splitters) SplitterPass(leading, false);
    return;
  }
  // The visible neighbour towards the side: the control's near edge goes 4
  // pixels inside that neighbour's far edge, so the alignment places it right
  // after it. On the right and bottom sides p is where the control's right or
  // bottom edge goes.
  const int j = i < 0 ? -1 : NearestVisible(i, leading ? -1 : 1);
  // A control missing from the list, or with no visible neighbour, goes to the edge itself: 0 on
  // the left or top.
  int p = 0;
  if (j >= 0) {
    const TControl* n = At(j);
    if (leading)
      p = horizontal ? n->Left() + n->Width() - 4 : n->Top() + n->Height() - 4;
    else
      p = (horizontal ? n->Left() : n->Top()) + 4;
  } else if (!leading) {
    const TWinControl* parent = control->Parent();
    p = parent ? (horizontal ? parent->Width() : parent->Height()) : 0;
  }
  // On the right, a neighbour at 300 gives p = 304; a control 50 wide then gets Left 254.
  if (!leading) p -= horizontal ? control->Width() : control->Height();
  // Alignment is off while the position is set, so the parent cannot move the control before its
  // new place is known.
  control->SetAlign(alNone);
  if (horizontal)
    control->SetLeft(p);
  else
    control->SetTop(p);
  control->SetAlign(align);
  control->SetVisible(true);
  if (splitters) SplitterPass(leading, true);
}

bool vAlignedPanelHider::CheckSplitterHide(int index, int alignSide, bool invert) {
  if (index < 0 || index >= controls.count) return false;
  if (alignSide != alTop && alignSide != alLeft && alignSide != alBottom && alignSide != alRight) return true;
  const int inwards = alignSide == alTop || alignSide == alLeft ? 1 : -1;
  const int outer = NearestVisible(index, -inwards);
  // A splitter stays only between a panel on the outer side and some panel further in. In A, S1,
  // B, S2, C, hiding B leaves S1 between A and C, while S2 finds S1 as its outer neighbour and is
  // hidden.
  bool hide = outer < 0 || IsSplitter(outer);
  if (!hide) {
    bool panelBeyond = false;
    for (int k = NearestVisible(index, inwards); k >= 0 && !panelBeyond; k = NearestVisible(k, inwards))
      panelBeyond = !IsSplitter(k);
    hide = !panelBeyond;
  }
  // Inverted, the splitters that do belong are hidden and reported, so that SplitterPass can place
  // them anew.
  if (invert) hide = !hide;
  if (hide && At(index)) At(index)->SetVisible(false);
  return hide;
}

// ---- window shapes ----

namespace {

// Takes over part: the first becomes the shape itself, later ones are merged into it and deleted.
void AddToShape(HRGN& shape, HRGN part) {
  if (!shape) {
    shape = part;
    return;
  }
  CombineRgn(shape, shape, part, RGN_OR);
  DeleteObject(part);
}

}  // namespace

// Only the visible direct children remain of the window; the area between them is cut away. An
// imager with a border gets round corners of that width.
void MakeTransparentFormExcludeControls(TWinControl* control, bool redraw) {
  if (!control) return;
  HRGN shape = 0;
  for (int i = 0; i < control->ControlCount(); ++i) {
    const TControl* child = control->Controls(i);
    if (!child->Visible()) continue;
    const TRect r = child->BoundsRect();
    const auto* imager = dynamic_cast<const TImager*>(child);
    const int corner = imager ? imager->BorderWidth() : 0;
    AddToShape(shape, corner ? CreateRoundRectRgn(r.Left, r.Top, r.Right, r.Bottom, corner, corner)
                             : CreateRectRgn(r.Left, r.Top, r.Right, r.Bottom));
  }
  // No part at all leaves shape 0, which removes the window's shape.
  SetWindowRgn(control->Handle(), shape, redraw ? TRUE : FALSE);
}

void MakeTransparentFormExcludeRects(TWinControl* control, vArray<vRect<int>>& rects, bool redraw) {
  if (!control) return;
  HRGN shape = 0;
  for (int i = 0; i < rects.count; ++i) {
    const vRect<int>& r = rects.data[i];
    AddToShape(shape, CreateRectRgn(r.left, r.top, r.right, r.bottom));
  }
  // Once set, the region belongs to the system and must not be deleted here. An empty array passes
  // 0 and removes the shape.
  SetWindowRgn(control->Handle(), shape, redraw ? TRUE : FALSE);
}

namespace {

BOOL InvalidateWithBackground(HWND window, LPARAM) {
  InvalidateRect(window, nullptr, TRUE);
  // Returning TRUE keeps the enumeration going; FALSE would end it at the first child.
  return TRUE;
}

}  // namespace

void RefreshWindow(HWND window) {
  // Win32 takes a null handle here as every window, so window must be a real one. EnumChildWindows
  // also reaches children of children.
  InvalidateRect(window, nullptr, TRUE);
  EnumChildWindows(window, InvalidateWithBackground, 0);
}
