// The edit engine's clipboard: plain UTF-8 text, lines separated by CR LF,
// no appearance. Pasted text is coloured anew by the colouring rules.
#include <algorithm>
#include <string>
#include <vector>

#include "QolnLib/display/vEditColumns.h"
#include "QolnLib/display/vEditEngine.h"
#include "platform/rtl/PlainText.h"
#include "platform/rtl/Utf8.h"
#include "platform/win32/Clipboard.h"

namespace {

// A position held to its line and to a character boundary.
vPoint<int> OnLine(const vPoint<int>& p, std::string_view text) {
  return vPoint<int>(CharStartColumn(text, std::clamp(p.x, 0, int32_t(text.size()))), p.y);
}

}  // namespace

bool vEditEngine::CopyRangeToClipboard(const vPoint<int>& a, const vPoint<int>& b, bool del, bool copy) {
  vPoint<int> e = a, s = b;
  NormalizeSelection(e, s);
  vEditLine* first = Lines.GetItem(s.y);
  vEditLine* last = Lines.GetItem(e.y);
  // An unset selection (or one outside the text) is an empty range.
  if (!first || !last || s.x == kUnsetColumn || e.x == kUnsetColumn) return !copy;
  s = OnLine(s, first->View());
  e = OnLine(e, last->View());
  if (s == e) return !copy;

  std::string text;
  for (int32_t i = s.y; i <= e.y; ++i) {
    const std::string_view line = Lines.GetItem(i)->View();
    if (i > s.y) text += "\r\n";
    const int32_t from = i == s.y ? s.x : 0;
    const int32_t to = i == e.y ? e.x : int32_t(line.size());
    text.append(line.substr(size_t(from), size_t(std::max(to - from, 0))));
  }
  // A cut deletes nothing unless its text is safe on the clipboard.
  if (copy && !SetClipboardText(text)) return false;
  if (!del) return true;

  ForgetPadding();
  const std::string tail(last->View().substr(size_t(e.x)));
  first->SetLength(s.x);
  *first += tail.c_str();
  if (e.y > s.y) {
    if (InView(s.y + 1) || InView(e.y)) FullRepaintNeeded = true;
    Lines.DeleteRange(s.y + 1, e.y);
  }
  Recolour(s.y);
  if (!FixedLayout()) {
    NormalizeSelection(SelectionEnd, SelectionStart);
    RemoveSpanFromSelection(s, e);
  }
  // What was selected is gone: the selection closes where the text was cut.
  SelectionStart = SelectionEnd;
  if (!FullRepaintNeeded) RecordChange(s.y);
  XPos = s.x;
  YPos = s.y;
  CorrectCursorPos();
  Selecting = false;
  return true;
}

bool vEditEngine::PasteRangeFromClipboard(int32_t column, int32_t line, bool select) {
  std::string clip;
  if (!GetClipboardText(&clip)) return false;
  clip = MakeValidUtf8(clip);
  std::vector<zvar> pieces;
  for (std::string_view piece : SplitCrLfLines(clip)) {
    pieces.emplace_back(piece);
    // A single-line editor keeps the first line.
    if (InputMode == vepLINE) break;
  }
  if (Lines.count == 0 && line == 0) Lines.Add(new vEditLine(zvar("")));
  vEditLine* target = Lines.GetItem(line);
  if (!target) return false;
  ForgetPadding();
  for (zvar& piece : pieces) ExpandTabs(piece, 8);

  column = CharStartColumn(target->View(), std::clamp(column, 0, target->Length()));
  const zvar tail = target->SubStr(column, target->Length() - column);
  target->SetLength(column);
  if (select) SelectionStart = vPoint<int>(target->Length(), line);
  *target += pieces[0];
  Recolour(line);
  int32_t k = line;
  for (size_t i = 1; i < pieces.size(); ++i) {
    Lines.InsertAt(++k, new vEditLine(pieces[i]));
    Recolour(k);
  }
  vEditLine* lastLine = Lines.GetItem(k);
  const int32_t c = lastLine->Length();
  *lastLine += tail;
  if (select) SelectionEnd = vPoint<int>(c, k);
  CalcSizes(line, k);
  XPos = c;
  YPos = k;
  CorrectCursorPos();
  Selecting = false;
  Recolour(k);
  // Scroll so that the end of the pasted text is two lines above the bottom.
  if (k > FirstVisibleLine + GetVisibleRowCount(true))
    FirstVisibleLine = std::max(k - GetVisibleRowCount(false) + 2, 0);
  if (k != line) FullRepaintNeeded = true;
  return true;
}
