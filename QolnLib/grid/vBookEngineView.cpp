// The book's size, painting and the properties it gives its current sheet.
#include <algorithm>

#include "QolnLib/grid/vBookEngine.h"
#include "QolnLib/services/vVariableValueSourcer.h"

// Puts the book's shared display driver into the selected sheet. The sheet's own canvas is deleted
// before the pointer is replaced, and ownership is cleared so that destroying the sheet leaves the
// driver to the book.
void vBookEngine::ApplyProperty(bool checkFirstCell) {
  vCellEngine* sheet = SelectedSheet;
  if (!sheet) return;
  sheet->DeleteCanvas();
  sheet->DisplayDriver = DisplayDriver.get();
  DisplayDriver->OwnerEngine = sheet;
  sheet->OwnsDisplayDriver = false;
  sheet->SetVisualSize(VisualWidth, VisualHeight);
  if (!DisplayDriver->CheckWinHandle() || !checkFirstCell) return;
  sheet->LeftCol = std::max(sheet->LeftCol, sheet->FixedCols);
  sheet->TopRow = std::max(sheet->TopRow, sheet->FixedRows);
  sheet->DetectNotHiddenY(sheet->TopRow, false);
  sheet->DetectNotHiddenX(sheet->LeftCol, false);
  // The fixed-line clamp above can pass the end of a small sheet: with 3 rows and 5 fixed ones
  // TopRow becomes 5, then 2 here. An empty sheet gets 0.
  if (sheet->TopRow >= sheet->RowCount) sheet->TopRow = std::max(sheet->RowCount - 1, 0);
  if (sheet->LeftCol >= sheet->ColCount) sheet->LeftCol = std::max(sheet->ColCount - 1, 0);
  // The numerators follow size changes by being made anew.
  sheet->SetLeftNumerate(sheet->LeftNumerate, 0);
  sheet->SetTopNumerate(sheet->TopNumerate, 0);
}

void vBookEngine::SizeChanged(int width, int height) {
  VisualWidth = width;
  VisualHeight = height;
  for (int i = 0; i < Sheets.count; ++i) Sheets.GetItem(i)->SetVisualSize(width, height);
}

void vBookEngine::Paint() {
  vCellEngine* sheet = SelectedSheet;
  if (!sheet || !InformedObject) return;
  // Zeroed first, so a host that does not answer yields handle 0, not a value left by an earlier
  // event.
  InformedObject->IntArg1 = 0;
  InformedObject->SendCommandArg(ceGetWindowHandle, nullptr);
  vPainter<vEngineDisplayDriver> painter(sheet->DisplayDriver, HWND(InformedObject->IntArg1));
  sheet->InformedObject = InformedObject;
  sheet->PaintCells(false, false, false);
  sheet->AfterPaintCells();
}
