// Text tables: a sheet's cells written as lines of TAB-separated texts, each
// line ended by CR LF, and read back from a given cell on; the clipboard
// carries them as plain text. Also clearing the selected cells and deleting
// the selected rows or columns.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "QolnLib/grid/vCellEngine.h"
#include "QolnLib/services/vVariableValueSourcer.h"
#include "platform/win32/Clipboard.h"
#include "platform/win32/GlobalMemory.h"

namespace {

constexpr std::string_view kNumberChars = "0123456789.,+-";

void WriteBytes(xFile& file, std::string_view bytes) {
  if (!bytes.empty()) file.Write(bytes.data(), 1, unsigned(bytes.size()));
}

// The whole file as one text.
zvar ReadAll(xFile& file) {
  file.Rewind();
  const int64_t size = file.GetSize();
  if (size <= 0) return zvar();
  std::string bytes(size_t(size), '\0');
  if (file.Read(bytes.data(), 1, unsigned(size)) == 0) return zvar();
  return zvar(bytes);
}

// The longest prefix of digits, points, commas and signs.
std::string_view NumericPrefix(std::string_view text) {
  size_t n = 0;
  while (n < text.size() && kNumberChars.find(text[n]) != std::string_view::npos) ++n;
  return text.substr(0, n);
}

}  // namespace

void vCellEngine::GetDataAsTextTable(xFile& file, const vRect<int>& rect, bool cut, const zvar& text,
                                     int numbersOnly, bool includeHidden) {
  vRect<int> r;
  rect.GetNormalized(r);
  if (r.bottom < 0 || r.right < 0) return;
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  for (int row = r.top; row <= r.bottom; ++row) {
    if (!includeHidden && IsRowHidden(row)) continue;
    bool first = true;
    for (int col = r.left; col <= r.right; ++col) {
      if (!includeHidden && IsColHidden(col)) continue;
      // A TAB goes between written cells only: one after the last would
      // empty an extra cell when the table is pasted back.
      if (!first) WriteBytes(file, "\t");
      first = false;
      const zvar value = GetValue(col, row);
      WriteBytes(file, numbersOnly ? NumericPrefix(value.View()) : value.View());
      if (cut && col < ColCount && row < RowCount) SetCellText(col, row, text);
    }
    WriteBytes(file, "\r\n");
  }
}

void vCellEngine::GetAllAsText(xFile& file, bool cut, const zvar& text, int numbersOnly, bool includeHidden) {
  GetDataAsTextTable(file, vRect<int>(0, 0, ColCount - 1, RowCount - 1), cut, text, numbersOnly, includeHidden);
}

zvar vCellEngine::RememberMultiSelectionText(bool cut, const zvar& text, int numbersOnly, bool includeHidden) {
  ClipboardRecords.SetSize(0);
  for (int32_t i = 0; i < Selections.count; ++i) {
    vRect<int> r;
    Selections.data[i].GetNormalized(r);
    ONEFILECLIPBOARDRECORD record;
    record.Left = r.left;
    record.Top = r.top;
    record.Table = std::make_shared<mFile>();
    GetDataAsTextTable(*record.Table, r, cut, text, numbersOnly, includeHidden);
    ClipboardRecords.Add(record);
  }
  if (ClipboardRecords.count == 0) return zvar();
  return ReadAll(*ClipboardRecords.data[ClipboardRecords.count - 1].Table);
}

bool vCellEngine::CopyDataToClipboard(bool cut, bool whole) {
  if (!AllowKeybClipboard) return true;
  // The text is built without cutting: the cells are emptied only once the
  // clipboard holds it, so a busy clipboard loses nothing.
  zvar text;
  if (whole) {
    mFile table;
    GetAllAsText(table, false, zvar(), 0, false);
    text = ReadAll(table);
  } else {
    text = RememberMultiSelectionText(false, zvar(), 0, false);
  }
  if (!OpenClipboard(0)) return false;
  EmptyClipboard();
  const size_t size = size_t(text.Length()) + 1;
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size);
  if (!block) {
    CloseClipboard();
    return false;
  }
  std::memcpy(GlobalLock(block), text.c_str(), size);
  GlobalUnlock(block);
  const bool handedOver = SetClipboardData(CF_TEXT, block) != 0;
  if (!handedOver) GlobalFree(block);
  CloseClipboard();
  if (!handedOver) return false;

  if (cut) {
    mFile scratch;
    if (whole) {
      GetAllAsText(scratch, true, zvar(), 0, false);
    } else {
      for (int32_t i = 0; i < Selections.count; ++i)
        GetDataAsTextTable(scratch, Selections.data[i], true, zvar(), 0, false);
    }
  }
  if (!whole) CopiedRects = Selections;
  CheckInvalidating(true, false);
  return true;
}

bool vCellEngine::PasteDataFromClipboard() {
  if (!AllowKeybClipboard) return true;
  // The host is asked before the clipboard is opened, so that it may read
  // the clipboard itself.
  if (InformedObject) {
    InformedObject->IntArg1 = XPos;
    InformedObject->IntArg2 = YPos;
    if (!InformedObject->SendCommandArg(ceApplyClpText, this)) return false;
  }
  if (!OpenClipboard(DisplayDriver ? DisplayDriver->GetWinHandle() : 0)) return false;
  if (!IsClipboardFormatAvailable(CF_TEXT)) {
    CloseClipboard();
    return false;
  }
  const HANDLE data = GetClipboardData(CF_TEXT);
  if (const char* chars = data ? static_cast<const char*>(GlobalLock(data)) : nullptr) {
    // The block's size bounds the text, whether or not it ends in a zero.
    const zvar text(std::string_view(chars, strnlen(chars, GlobalSize(data))));
    PutTextTableToData(XPos, YPos, &text, nullptr, false, false);
    GlobalUnlock(data);
  }
  CopiedRects.SetSize(0);
  CloseClipboard();
  CheckInvalidating(true, false);
  if (InformedObject) Inform(ceChange);
  return true;
}

void vCellEngine::PutTextTableToData(int col, int row, const zvar* text, const char* chars, bool skipEmpty,
                                     bool includeHidden) {
  if (!text && !chars) return;
  const std::string_view source = text ? text->View() : std::string_view(chars);
  auto store = [&](int c, int r, std::string& t, bool offer) {
    if (t.empty() && skipEmpty) return;
    zvar value{std::string_view(t)};
    if (offer && NotifyClpPasteCell && InformedObject) {
      InformedObject->IntArg1 = c;
      InformedObject->IntArg2 = r;
      InformedObject->TextArg = value.AsAnsiString();
      if (!InformedObject->SendCommandArg(ceApplyEditText, this)) return;
      value = zvar(InformedObject->TextArg);
    }
    if (c >= 0 && c < ColCount && r >= 0 && r < RowCount) SetCellText(c, r, value);
  };

  // A TAB ends a cell; CR and LF each count half a line end, so CR LF ends a
  // cell and a line, and a lone CR or LF joins what follows to the cell.
  int c = col, r = row, tc = col, tr = row, k = 0;
  std::string pending;
  for (const char ch : source) {
    switch (ch) {
      case '\t':
        if (k == 0) tc = c, tr = r;
        do ++c;
        while (!includeHidden && c < ColCount && IsColHidden(c));
        k = 2;
        break;
      case '\r':
        if (k == 0) tc = c, tr = r;
        c = col;
        ++k;
        break;
      case '\n':
        if (k == 0) tc = c, tr = r;
        do ++r;
        while (!includeHidden && r < RowCount && IsRowHidden(r));
        ++k;
        break;
      default:
        pending += ch;
        break;
    }
    if (k == 2) {
      store(tc, tr, pending, true);
      pending.clear();
      k = 0;
    }
  }
  if (!pending.empty()) store(c, r, pending, false);
}

void vCellEngine::PasteMultiSelectionText(int col, int row) {
  if (ClipboardRecords.count == 0) return;
  int minLeft = ColCount, minTop = RowCount;
  for (int32_t i = 0; i < ClipboardRecords.count; ++i) {
    minLeft = std::min(minLeft, ClipboardRecords.data[i].Left);
    minTop = std::min(minTop, ClipboardRecords.data[i].Top);
  }
  for (int32_t i = 0; i < ClipboardRecords.count; ++i) {
    const ONEFILECLIPBOARDRECORD& record = ClipboardRecords.data[i];
    if (!record.Table) continue;
    const zvar table = ReadAll(*record.Table);
    PutTextTableToData(col + record.Left - minLeft, row + record.Top - minTop, &table, nullptr, false, false);
  }
}

void vCellEngine::ClearAtSelection(const zvar& text) {
  for (int32_t i = 0; i < Selections.count; ++i) {
    vRect<int> r;
    Selections.data[i].GetNormalized(r);
    const int last = std::min(r.right, Values.rows.count - 1);
    for (int c = std::max(r.left, 0); c <= last; ++c)
      for (int row = std::max(r.top, 0); row <= r.bottom; ++row)
        if (!SetCellText(c, row, text)) break;  // past the column's stored rows
  }
}

void vCellEngine::DelSelection(bool rows) {
  auto longestColumn = [this] {
    int longest = 0;
    for (int32_t c = 0; c < Values.rows.count; ++c) longest = std::max(longest, int(Values.rows.data[c].count));
    return longest;
  };
  RowCount = longestColumn();
  // The rectangles ordered by their first row (column), equal ones kept in
  // order, as a sort of cell objects does it.
  FOBJLIST<vCellObject> holders;
  for (int32_t i = 0; i < Selections.count; ++i) {
    auto holder = std::make_unique<vCellObject>();
    Selections.data[i].GetNormalized(holder->rect);
    holder->sortStyle = rows ? 1 : 2;
    holders.Add(holder.release());
  }
  SortCellObjects(holders);
  RowCount = longestColumn();

  // Overlapping ranges are merged first: deleting them one by one would also
  // delete the lines that slid into the overlap.
  std::vector<std::pair<int, int>> ranges;
  for (FLISTOBJECT<vCellObject>* n = holders.first; n; n = n->next) {
    const vRect<int>& r = n->item->rect;
    const int from = rows ? r.top : r.left, to = rows ? r.bottom : r.right;
    if (!ranges.empty() && from <= ranges.back().second)
      ranges.back().second = std::max(ranges.back().second, to);
    else
      ranges.emplace_back(from, to);
  }
  for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
    if (rows)
      DeleteRows(it->first, it->second - it->first + 1);
    else
      DeleteCols(it->first, it->second - it->first + 1);
  }
}
