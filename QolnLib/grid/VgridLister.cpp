// The link to a second grid that lists this grid's sheets.
#include "QolnLib/grid/Vgrid.h"

bool TVGrid::IsSheetListerNowLoading() const {
  return sheetLister_ && sheetLister_->ComponentState().Contains(csLoading);
}

void TVGrid::SetSheetLister(TVGrid* lister) {
  if (!lister) {
    if (!sheetLister_) return;
    if (BookEngine) {
      BookEngine->SheetLister = nullptr;
      BookEngine->CheckBookProp(IsSheetListerNowLoading());
    }
    sheetLister_->ListedGrid = nullptr;
    sheetLister_ = nullptr;
    return;
  }
  // Two grids never list each other, and a lister needs a sheet to show names on.
  if (lister == this || lister->sheetLister_ == this || !lister->Sheet()) return;
  sheetLister_ = lister;
  if (BookEngine) BookEngine->SheetLister = lister->BookEngine;
  lister->BookEngine->ListedBook = BookEngine;
  if (BookEngine) BookEngine->CheckBookProp(IsSheetListerNowLoading());
  lister->Invalidate();
  lister->ListedGrid = this;
  lister->FreeNotification(this);
}
