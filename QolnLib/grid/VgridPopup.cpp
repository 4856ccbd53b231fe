// The popup menu's ready commands, chosen by the items' tags, and the
// control's removal notices.
#include "QolnLib/grid/Vgrid.h"
#include "QolnLib/grid/vCellEngine.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/ScrollBar.h"

// Null keeps the present menu. Only the menu's top-level items are looked at, not those in
// submenus. An item with a known tag loses its earlier OnClick; one with another tag keeps it.
void TVGrid::SetPopupedMenu(TPopupMenu* menu) {
  if (!menu) return;
  SetPopupMenu(menu);
  struct Binding {
    int32_t tag;
    void (TVGrid::*handler)(TObject*);
  };
  static constexpr Binding kBindings[] = {
      {kGridCopyTag, &TVGrid::hDataCopyClick},
      {kGridCutTag, &TVGrid::hDataCutClick},
      {kGridPasteTag, &TVGrid::hDataPasteClick},
      {kGridMultiPasteTag, &TVGrid::hDataMultiPasteClick},
      {kGridClearTag, &TVGrid::hDataClearClick},
      {kGridCreatePageTag, &TVGrid::hCreatePage},
      {kGridDeletePageTag, &TVGrid::hDeletePage},
      {kGridCopyFormulasTag, &TVGrid::hDataCopyFClick},
      {kGridCreatePageCopyTag, &TVGrid::hCreatePageCopyClick},
      {kGridCopyAllTag, &TVGrid::hDataCopyAllClick},
  };
  TMenuItem* items = menu->Items();
  for (int i = 0; i < items->Count(); ++i) {
    TMenuItem* item = items->Items(i);
    // The closure holds this grid, so a menu given to several grids runs its ready commands on the
    // grid that bound it last.
    for (const Binding& b : kBindings)
      if (item->Tag == b.tag) item->OnClick = [this, h = b.handler](TObject* s) { (this->*h)(s); };
  }
}

// Copying only reads the sheet, so the read lock is enough; cutting also empties cells and needs
// the write lock.
void TVGrid::hDataCopyClick(TObject*) {
  if (Sheet()) UnderReadLock([&] { Sheet()->CopyDataToClipboard(false, false); });
}

void TVGrid::hDataCutClick(TObject*) {
  if (Sheet()) UnderWriteLock([&] { Sheet()->CopyDataToClipboard(true, false); });
}

void TVGrid::hDataPasteClick(TObject*) {
  if (!Sheet()) return;
  UnderWriteLock([&] { Sheet()->PasteDataFromClipboard(); });
  // Refresh repaints at once, so it waits until the write lock has been released.
  Refresh();
}

void TVGrid::hDataMultiPasteClick(TObject*) {
  if (!Sheet()) return;
  UnderWriteLock([&] {
    vCellEngine& s = *Sheet();
    // The cursor cell is passed as the table's starting point.
    s.PasteMultiSelectionText(s.XPos, s.YPos);
  });
  Refresh();
}

void TVGrid::hDataClearClick(TObject*) {
  if (!Sheet()) return;
  UnderWriteLock([&] { Sheet()->ClearAtSelection(zvar("")); });
  Refresh();
}

void TVGrid::hDataCopyFClick(TObject*) {
  if (!Sheet()) return;
  UnderReadLock([&] {
    vCellEngine& s = *Sheet();
    // The flag is on for this one copy, which otherwise equals hDataCopyClick.
    s.RawValues = true;
    s.CopyDataToClipboard(false, false);
    s.RawValues = false;
  });
}

void TVGrid::hDataCopyAllClick(TObject*) {
  if (Sheet()) UnderReadLock([&] { Sheet()->CopyDataToClipboard(false, true); });
}

// Page commands act on the book of the grid listed here, not on this grid's own: the menu belongs
// to the strip of names, the pages to the other grid. A grid that lists none does nothing.
template <class F>
void TVGrid::OnListedBook(F&& work) {
  UnderWriteLock([&] {
    if (ListedGrid && ListedGrid->BookEngine) work(*ListedGrid->BookEngine);
  });
}

void TVGrid::hCreatePage(TObject*) {
  OnListedBook([](vBookEngine& listed) {
    // The name is drawn and used within one locked call, from the same book that gets the new
    // sheet.
    const zvar name = listed.GetUniqueSheetName();
    listed.CreateSheet(name.AsAnsiString(), true, false, true, false);
  });
}

void TVGrid::hDeletePage(TObject*) {
  OnListedBook([](vBookEngine& listed) { listed.DeleteSheet(zvar("")); });
}

void TVGrid::hCreatePageCopyClick(TObject*) {
  OnListedBook([](vBookEngine& listed) {
    const zvar name = listed.GetUniqueSheetName();
    listed.CreateSheetCopy(name.AsAnsiString(), true, false, true, false);
  });
}

void TVGrid::Notification(TComponent* component, TOperation operation) {
  TCustomPanel::Notification(component, operation);
  // Only removals matter. Each stored pointer is then compared with the leaving component and
  // cleared, so no later call reaches a deleted object.
  if (operation != opRemove) return;
  if (component == PopupMenu()) SetPopupMenu(nullptr);
  if (component == scrollBarHorz_) scrollBarHorz_ = nullptr;
  if (component == scrollBarVert_) scrollBarVert_ = nullptr;
  // The lister is half taken apart by now: only this grid's side of the link is undone.
  if (component && component == sheetLister_) {
    sheetLister_ = nullptr;
    if (BookEngine) {
      // Cleared before CheckBookProp runs, so that the check no longer finds the leaving lister's
      // book.
      BookEngine->SheetLister = nullptr;
      // False is what IsSheetListerNowLoading would give now that no lister is set.
      BookEngine->CheckBookProp(false);
    }
  }
  // A listed grid that goes takes its book along: the lister forgets both.
  if (component && component == ListedGrid) {
    ListedGrid = nullptr;
    if (BookEngine) BookEngine->ListedBook = nullptr;
  }
}
