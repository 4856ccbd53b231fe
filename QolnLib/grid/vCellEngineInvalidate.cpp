// What an input event repaints. The event remembers the cursor, the first
// visible cell and the selections as it starts; as it ends, a moved first
// cell invalidates the whole area, and anything else is drawn at once as the
// difference between then and now. The host then turns what is pending into
// the window's invalid area.
#include "QolnLib/grid/vCellEngine.h"
#include "platform/win32/Paint.h"

namespace {

bool SameRects(const ObjArray<vRect<int>>& a, const ObjArray<vRect<int>>& b) {
  if (a.count != b.count) return false;
  for (int32_t i = 0; i < a.count; ++i)
    if (!(a.data[i] == b.data[i])) return false;
  return true;
}

}  // namespace

bool vCellEngine::RememberInvalidateObjects() {
  // Cells drawn directly are not yet repainted by the window: input waits.
  if (UpdateMatrix.size > 0 && !KeepMatrix) return false;
  RememberedXPos = XPos;
  RememberedYPos = YPos;
  RememberedLeftCol = LeftCol;
  RememberedTopRow = TopRow;
  RememberedSelections = Selections;
  return true;
}

void vCellEngine::CheckInvalidating(bool all, bool recreateEdit) {
  if (recreateEdit && EditOnPress && (!InplaceEdit || XPos != RememberedXPos || YPos != RememberedYPos))
    ReCreateEdit(XPos, YPos);
  if (InplaceConfigurator)
    InplaceConfigurator->PosChanged(InplaceEdit, this, XPos, YPos, RememberedXPos, RememberedYPos);
  const bool firstCellMoved = LeftCol != RememberedLeftCol || TopRow != RememberedTopRow;
  if (firstCellMoved || all) {
    if (firstCellMoved) EdgeCache.Empty();
    InvalidRects.SetSize(0);
    InvalidRects.Add(vRect<int>(0, 0, VisualWidth, VisualHeight));
    InvalidateAll = true;
    return;
  }
  InvalidateAll = false;
  FillInvalidateRects();
  if (InplaceConfigurator) InplaceConfigurator->ReloadEdit(this, EditCol, EditRow);
}

void vCellEngine::FillInvalidateRects() {
  ObjArray<ObjArray<vRect<int>>*>& lists = Detect.RegionLists;
  if (!SameRects(RememberedSelections, Selections) || ForcedRepaintRects.count > 0) {
    lists.Add(&RememberedSelections);
    lists.Add(&Selections);
  }
  FillSelectionsDifferences(false, false, true);
  lists.SetSize(0);
}

void vCellEngine::NotifyInvalidateRegions() {
  const HWND window = DisplayDriver ? DisplayDriver->CheckWinHandle() : 0;
  RECT pending{0, 0, 0, 0};
  const bool somethingPending = window && GetUpdateRect(window, &pending, FALSE);
  if (somethingPending || InvalidateAll) {
    // The window repaints anyway: one full paint draws everything.
    ReleaseUpdateMatrix();
    const RECT all{XOffset, YOffset, XOffset + VisualWidth, YOffset + VisualHeight};
    if (window) InvalidateRect(window, &all, FALSE);
    InvalidateAll = false;
  } else if (window) {
    for (int32_t i = 0; i < InvalidRects.count; ++i) {
      const vRect<int>& r = InvalidRects.data[i];
      const RECT each{r.left, r.top, r.right, r.bottom};
      InvalidateRect(window, &each, FALSE);
    }
  }
  InvalidRects.SetSize(0);
}
