/*
 * Builds TAB-separated table lines out of single cells and adds up the values behind them. Binding
 * a collection copies its column list, and those column codes then decide which titles and values
 * are put in a line. For a time table the series must be bound after the collection, because that
 * step edits the columns just loaded. The derived sourcers choose the rows and sums, and the cell
 * helpers here format them.
 */
#include "app/reports/vTableSourcer.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "app/reports/RepUtils.h"

void vTableTotals::AddRow(vCustomCollection* collection, int row) {
  firstCount += collection->GetItemCount(row);
  secondCount += collection->GetItemCount2(row);
  outBytes += collection->GetItemOutBytes(row);
  inBytes += collection->GetItemInBytes(row);
}

void vTableTotals::Add(const vTableTotals& other) {
  firstCount += other.firstCount;
  secondCount += other.secondCount;
  outBytes += other.outBytes;
  inBytes += other.inBytes;
}

// The default columns last only until the first binding; a null collection leaves no columns at
// all.
void vCustomTableSourcer::SetCollection(vCustomCollection* bound) {
  collection = bound;
  columns.clear();
  if (bound)
    for (int32_t i = 0; i < bound->columns.count; ++i) columns.push_back(bound->columns.data[i]);
  // Reset is virtual, so the derived sourcer's own version runs here, with the new collection and
  // columns already in place.
  Reset();
}

void vCustomTableSourcer::SetSeries(vIntervalSeries* bound, int period) {
  series = bound;
  periodIndex = period;
  // Only a leading row-number column is dropped, and only from this sourcer's copy; the next
  // SetCollection loads it again.
  if (!columns.empty() && columns.front() == tcRowNumber) columns.erase(columns.begin());
}

AnsiString vCustomTableSourcer::GetHeaderText() {
  if (!collection) return AnsiString();
  // A ready header line is returned as it is, so neither the columns nor nameTitle affect it.
  if (!collection->headerLine.IsEmpty()) return collection->headerLine;
  AnsiString line;
  for (const VTABCOLS code : columns) {
    AnsiString title;
    switch (code) {
      case tcKey: title = UpperFirstChar(nameTitle.IsEmpty() ? collection->title : nameTitle); break;
      case tcFirstCount: title = collection->firstCountTitle; break;
      case tcSecondCount: title = collection->secondCountTitle; break;
      case tcOutBytes: title = collection->outBytesTitle; break;
      case tcInBytes: title = collection->inBytesTitle; break;
      case tcFirstCountShare: title = collection->firstCountPercentTitle; break;
      case tcSecondCountShare: title = collection->secondCountPercentTitle; break;
      case tcOutBytesShare: title = collection->outBytesPercentTitle; break;
      case tcInBytesShare: title = collection->inBytesPercentTitle; break;
      case tcInfo: title = collection->infoTitle; break;
      case tcRowNumber: title = "N"; break;
      // A code without a title adds neither a cell nor a TAB.
      default: continue;
    }
    AppendCell(line, title);
  }
  return line;
}

// Gives the share in percent: 1 of 3 becomes "33.33%", and a zero whole gives "0.00%" rather than
// a division by zero. Only row -1 stays blank, so row -2 still gets a share.
AnsiString vCustomTableSourcer::ShareCell(int row, long double part, long double whole) {
  if (row == -1) return AnsiString();
  const double share = whole != 0 ? static_cast<double>(part * 100 / whole) : 0.0;
  // What "%2.2f%%" prints (to_chars rounds the exact value as printf does),
  // without printf's arbitrary-precision arithmetic on every row.
  char text[64];
  // One byte of the buffer is held back, so the percent sign fits behind the longest number
  // accepted.
  const std::to_chars_result end = std::to_chars(text, text + sizeof text - 1, share, std::chars_format::fixed, 2);
  if (end.ec != std::errc()) {
    std::snprintf(text, sizeof text, "%2.2f%%", share);
    return AnsiString(text);
  }
  *end.ptr = '%';
  return AnsiString(std::string_view(text, size_t(end.ptr + 1 - text)));
}

void vCustomTableSourcer::AppendCell(AnsiString& line, const AnsiString& cell) {
  // An empty cell still takes its place: its TAB goes in all the same.
  if (!line.IsEmpty()) line += '\t';
  line += cell;
}

void vCustomTableSourcer::AppendTextCell(AnsiString& line, const AnsiString& text) {
  const std::string_view t = text.view();
  if (t.find_first_of("\t\r\n") == std::string_view::npos) {
    AppendCell(line, text);
    return;
  }
  // Characters are replaced one for one: a CR LF pair becomes two blanks.
  std::string cell(t);
  for (char& c : cell)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  AppendCell(line, AnsiString(std::move(cell)));
}

// Values and denominators come in separately, so rows and total lines share this code. False means
// that the code is not one of these eight and the line is unchanged.
bool vCustomTableSourcer::AppendValueCell(AnsiString& line, VTABCOLS code, int row, const vTableTotals& v,
                                          const vTableTotals& w, bool byDisplayUnit, int32_t unit) {
  // With a unit of 1024, 1536 bytes give 1 by display unit, which cuts off the fraction, and 2
  // otherwise, which rounds halves up. A unit of zero or less shows the plain byte count and
  // avoids the division.
  const auto bytes = [&](int64_t value) {
    const uint64_t u = static_cast<uint64_t>(value);
    if (unit <= 0) return AnsiString(static_cast<int64_t>(u));
    if (byDisplayUnit) return AnsiString(static_cast<int64_t>(u / uint64_t(unit)));
    return AnsiString(static_cast<int64_t>(static_cast<long double>(u) / unit + 0.5L));
  };
  // Byte sums are read as unsigned, as in the byte cells, so one with its top bit set counts as
  // large, not negative.
  const auto whole = [](int64_t value) { return static_cast<long double>(static_cast<uint64_t>(value)); };
  switch (code) {
    case tcFirstCount: AppendCell(line, AnsiString(int(v.firstCount))); return true;
    case tcSecondCount: AppendCell(line, AnsiString(int(v.secondCount))); return true;
    case tcOutBytes: AppendCell(line, bytes(v.outBytes)); return true;
    case tcInBytes: AppendCell(line, bytes(v.inBytes)); return true;
    case tcFirstCountShare: AppendCell(line, ShareCell(row, v.firstCount, w.firstCount)); return true;
    case tcSecondCountShare: AppendCell(line, ShareCell(row, v.secondCount, w.secondCount)); return true;
    case tcOutBytesShare: AppendCell(line, ShareCell(row, whole(v.outBytes), whole(w.outBytes))); return true;
    case tcInBytesShare: AppendCell(line, ShareCell(row, whole(v.inBytes), whole(w.inBytes))); return true;
    default: return false;
  }
}

// The sourcer returned belongs to this creator and is bound anew by the next call of the same
// sort, so its table should be read before then.
vCustomTableSourcer* vTableCreator::SelectSourcer(vCustomCollection* collection, vIntervalSeries* series,
                                                  int period) {
  if (!series) {
    popSourcer.SetCollection(collection);
    current = &popSourcer;
  } else {
    timeSourcer.SetCollection(collection);
    timeSourcer.SetSeries(series, period);
    current = &timeSourcer;
  }
  return current;
}
