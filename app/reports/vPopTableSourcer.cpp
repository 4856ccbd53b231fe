/*
 * Serves a collection's rows as lines of cells, last row first. Binding a collection sums its rows
 * once into the shown and grand totals, which GetRowText later reads for rows -1 and -2.
 */
#include "app/reports/vTableSourcer.h"

void vPopTableSourcer::Reset() {
  vCustomTableSourcer::Reset();
  shownTotals.Reset();
  grandTotals.Reset();
}

void vPopTableSourcer::SetCollection(vCustomCollection* bound) {
  vCustomTableSourcer::SetCollection(bound);
  if (!collection) return;
  // Collections sort ascending, so the table walks them from the last row.
  const int count = collection->GetCount();
  // With 25 rows and maxTableRows 10, shownTotals takes rows 24 down to 15.
  for (int r = count - 1, shown = 1; r >= 0; --r, ++shown) {
    grandTotals.AddRow(collection, r);
    if (shown <= collection->maxTableRows) shownTotals.AddRow(collection, r);
  }
}

AnsiString vPopTableSourcer::GetRowText(int row) {
  if (!collection) return AnsiString();
  const int count = collection->GetCount();
  vTableTotals values;
  int r = -1;
  if (row >= 0) {
    // With 25 rows, row 0 reads item 24, while row 25 gives -1 and so the empty text that ends a
    // listing.
    r = count - 1 - row;
    if (r < 0 || r >= count) return AnsiString();
    values.AddRow(collection, r);
  } else if (row == -1) {
    values = shownTotals;
  } else if (row == -2) {
    // When the limit cut nothing off both sums match, and "#" replaces a repeated total.
    if (shownTotals.SameAs(grandTotals)) return AnsiString("#");
    values = grandTotals;
  } else {
    return AnsiString();
  }

  AnsiString line;
  for (const VTABCOLS code : columns) {
    switch (code) {
      case tcKey:
        if (row == -1) AppendCell(line, RenderStatText("Total"));
        else if (row == -2) AppendCell(line, RenderStatText("Grand Total (") + AnsiString(count) + ")");
        else AppendTextCell(line, collection->GetItemText(r));
        break;
      case tcInfo: AppendTextCell(line, row < 0 ? AnsiString(" ") : collection->GetItemInfo(r)); break;
      case tcRowNumber: AppendCell(line, row < 0 ? AnsiString(" ") : AnsiString(row)); break;
      default: AppendValueCell(line, code, row, values, grandTotals, false, collection->byteUnit); break;
    }
  }
  return line;
}
