// Panels and window shapes: vAlignedPanelHider shows and hides controls
// aligned one after another to one side of their parent (panels and the
// splitters between them); the transparent-form calls cut a window down to
// its visible children or to a list of rectangles; RefreshWindow repaints a
// window with all its descendants.
#pragma once

#include <cstdint>

#include "QolnLib/controls/Vclutil.h"
#include "QolnLib/core/FOBJLIST.h"
#include "QolnLib/core/vArray.h"
#include "QolnLib/core/vRect.h"
#include "platform/win32/Win32Types.h"

class TControl;
class TWinControl;

class vAlignedPanelHider {
public:
  // The alignment the managed controls share: 1 top, 2 bottom, 3 left, 4 right.
  uint8_t side = 3;
  // Set: splitters are hidden with the panels they separate and come back with them.
  uint8_t hideSplitters = 1;
  // In the order they stand: left to right, top to bottom. Towards the side
  // is before on the left and top sides, after on the right and bottom.
  FOBJLIST<vControlLink> controls;

  void Add(TControl* control) { controls.Add(new vControlLink(control)); }
  // Shows or hides a managed control; a shown one goes back to its place
  // among the visible ones. noSplitterPass leaves the splitters alone.
  void Show(TControl* control, bool show, bool noSplitterPass);
  // Whether the splitter at index separates no two visible controls (the
  // opposite with invert); a true answer hides it. Any other side: true,
  // nothing changed.
  bool CheckSplitterHide(int index, int alignSide, bool invert);

private:
  TControl* At(int index) { return controls.GetItem(index)->control; }
  int IndexOf(const TControl* control);
  // The nearest visible managed control from index going by step; -1 when none.
  int NearestVisible(int index, int step);
  bool IsSplitter(int index);
  void SplitterPass(bool forward, bool showing);
};

// Shapes the control's window to the union of its visible direct children's
// bounds (a TImager with a border gets round corners of that size); no
// visible child removes the shape.
void MakeTransparentFormExcludeControls(TWinControl* control, bool redraw);
// The same with the union of rectangles; an empty array removes the shape.
void MakeTransparentFormExcludeRects(TWinControl* control, vArray<vRect<int>>& rects, bool redraw);
// Invalidates the window and every window inside it, backgrounds erased.
void RefreshWindow(HWND window);
