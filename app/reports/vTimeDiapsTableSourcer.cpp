/*
 * Sums a series interval by interval and serves the sums as table rows. SetSeries does all the
 * adding and finds the first and last interval with values; GetRowText then only formats, using
 * row numbers as interval indexes.
 */
#include "app/reports/RepUtils.h"
#include "app/reports/vTableSourcer.h"

void vTimeDiapsTableSourcer::Reset() {
  vCustomTableSourcer::Reset();
  totals.Reset();
}

void vTimeDiapsTableSourcer::SetSeries(vIntervalSeries* bound, int period) {
  vCustomTableSourcer::SetSeries(bound, period);
  if (collection && period >= 0 && period < 5) nameTitle = collection->periodNames[period];
  intervalTotals.clear();
  totals.Reset();
  // First beyond last marks an empty table, which is how IsEmpty and GetRowText recognise one.
  firstInterval = 1;
  lastInterval = 0;
  if (!collection || !series) return;

  const int count = series->itemPtrs.count;
  intervalTotals.resize(size_t(count));
  bool seen = false;
  for (int i = 0; i < count; ++i) {
    vTableTotals& sums = intervalTotals[size_t(i)];
    if (vCustomCollection* c = series->itemPtrs.data[i]->CollectionOfKind(collection->kind)) {
      const int rows = c->GetCount();
      for (int r = 0; r < rows; ++r) sums.AddRow(c, r);
    }
    if (!sums.IsZero()) {
      // With interval sums 0, 5, 0, 3, 0 the range becomes 1 to 3: row 0 gives "#", row 2 shows
      // its zeros, and row 4 ends the table.
      if (!seen) firstInterval = i;
      seen = true;
      lastInterval = i;
    }
    totals.Add(sums);
  }
}

AnsiString vTimeDiapsTableSourcer::GetRowText(int row) {
  if (!collection || row > lastInterval || lastInterval < firstInterval) return AnsiString();
  if (row != -1 && row < firstInterval) return AnsiString("#");
  const vTableTotals& values = row == -1 ? totals : intervalTotals[size_t(row)];

  AnsiString line;
  for (const VTABCOLS code : columns) {
    if (code == tcKey)
      AppendCell(line, row == -1 ? RenderStatText("Total") : GetIntervalLabel(series->itemPtrs.data[row]));
    else
      AppendValueCell(line, code, row, values, totals, true, collection->summaryDivisor);
  }
  return line;
}
