// The sheet lister: a second grid whose current sheet shows this book's
// sheet names in row 0, one column per sheet after its fixed columns, with
// its cursor on the current sheet's name. Each book points at the other.
#include <algorithm>

#include "QolnLib/grid/vBookEngine.h"

void vBookEngine::CheckBookProp(bool listerLoading) {
  if (vCellEngine* sheet = SelectedSheet) {
    sheet->SetInformedObject(InformedObject);
    sheet->Book = this;
    if (ListedBook) {
      // This is a lister's book: the name under its cursor picks the listed
      // book's current sheet.
      sheet->XPos = std::max(sheet->XPos, sheet->FixedCols);
      sheet->YPos = std::max(sheet->YPos, sheet->FixedRows);
      const zvar* cell = sheet->CellAt(sheet->XPos, sheet->YPos);
      const AnsiString text = cell ? cell->AsAnsiString() : AnsiString();
      vBookEngine* listed = ListedBook;
      if (!(zvar(text) == listed->SelectedName) && listed->FindSheet(text) &&
          AllowsPageChange(listed->SelectedSheet)) {
        listed->Select(text);
        if (listed->SheetLister) listed->ForceSelectedInSheetLister(text);
        AnnouncePage(listed->SelectedSheet);
        if (vCellEngine* now = listed->SelectedSheet) now->DoAutocorrectCellsSize();
        listed->CheckBookProp(false);
        if (vCellEngine* now = listed->SelectedSheet) now->Invalidate();
      }
    }
  }
  if (!SheetLister) return;
  if (!SheetLister->SelectedSheet) SheetLister->CreateSheet("SheetList1", false, false, false, true);
  vCellEngine* lister = SheetLister->SelectedSheet;
  if (!lister) return;
  bool changed = false;
  const int n = Sheets.count;
  if (lister->ColCount - lister->FixedCols != n) {
    lister->SetGridSize(lister->FixedCols + n, lister->RowCount);
    lister->ForceSheetSelLine();
    changed = true;
  }
  const AnsiString current = SelectedName.AsAnsiString();
  for (int i = 0; i < n; ++i) {
    const int c = lister->FixedCols + i;
    const AnsiString& name = Sheets.GetItem(i)->Name;
    if (!(lister->GetValue(c, 0).AsAnsiString() == name)) {
      if (c >= 0 && c < lister->ColCount && lister->RowCount > 0) lister->SetCellText(c, 0, zvar(name));
      changed = true;
    }
    if (name == current && (lister->XPos != c || lister->YPos != 0)) {
      lister->XPos = c;
      lister->YPos = 0;
      changed = true;
    }
  }
  if (changed && !listerLoading) {
    lister->DoAutocorrectCellsSize();
    lister->Invalidate();
  }
}

void vBookEngine::ForceSelectedInSheetLister(const AnsiString& name) {
  if (!SheetLister) return;
  vCellEngine* lister = SheetLister->SelectedSheet;
  if (!lister) return;
  bool moved = false;
  for (int i = 0; i < Sheets.count; ++i) {
    const int c = lister->FixedCols + i;
    if (lister->GetValue(c, 0).AsAnsiString() == name && (lister->XPos != c || lister->YPos != 0)) {
      lister->XPos = c;
      lister->YPos = 0;
      moved = true;
    }
  }
  if (moved) {
    lister->DoAutocorrectCellsSize();
    lister->Invalidate();
  }
}
