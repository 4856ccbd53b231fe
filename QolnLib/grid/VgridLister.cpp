// The link to a second grid that lists this grid's sheets: the lister's
// current sheet becomes a strip of names, one column per sheet after its two
// fixed columns, and each book points at the other so that CheckBookProp
// keeps them in step.
#include "QolnLib/grid/Vgrid.h"

bool TVGrid::IsSheetListerNowLoading() const {
  return sheetLister_ && sheetLister_->ComponentState().Contains(csLoading);
}

namespace {

// The lister's current sheet as a one-row strip of names.
void MakeNamesStrip(vCellEngine& strip) {
  strip.SetGridSize(2, 1);
  if (2 <= strip.ColCount) strip.FixedCols = 2;
  strip.CheckFirstCell(true);
  strip.FixedRows = 0;
  strip.CheckFirstCell(true);
  strip.XPos = 3;
  strip.YPos = 0;
  strip.Selections.SetSize(0);
  strip.Selections.Add(vRect<int>(3, 0, 3, 0));
  strip.AllowFixedLProect = strip.AllowFixedTProect = false;
  strip.AllowFixedCLProect = strip.AllowFixedCTProect = false;
  strip.AllowColSizing = strip.AllowRowSizing = false;
  strip.CursorType = kCursorNormal;
  strip.Objects.DeleteAll();
  // The two fixed columns hold the buttons that move along the names.
  strip.CreateSheetMovementButtons(0, 0);
}

}  // namespace

void TVGrid::ForgetSheetLister() {
  TVGrid* lister = sheetLister_;
  if (!lister) return;
  if (BookEngine) BookEngine->SheetLister = nullptr;
  if (lister->ListedGrid == this) {
    lister->ListedGrid = nullptr;
    if (lister->BookEngine && lister->BookEngine->ListedBook == BookEngine) lister->BookEngine->ListedBook = nullptr;
  }
  sheetLister_ = nullptr;
  RemoveFreeNotification(lister);
}

void TVGrid::SetSheetLister(TVGrid* lister) {
  if (!lister) {
    if (!sheetLister_) return;
    ForgetSheetLister();
    if (BookEngine) BookEngine->CheckBookProp(IsSheetListerNowLoading());
    return;
  }
  // Two grids never list each other, and a lister needs a sheet to show names on.
  if (lister == this || lister->sheetLister_ == this || !lister->Sheet() || !BookEngine) return;
  // A lister that is replaced forgets this grid, so it never reaches it
  // again once this grid is gone.
  if (sheetLister_ && sheetLister_ != lister) ForgetSheetLister();
  sheetLister_ = lister;
  BookEngine->SheetLister = lister->BookEngine;
  MakeNamesStrip(*lister->Sheet());
  lister->BookEngine->ListedBook = BookEngine;
  BookEngine->CheckBookProp(IsSheetListerNowLoading());
  lister->Invalidate();
  lister->ListedGrid = this;
  lister->FreeNotification(this);
}
