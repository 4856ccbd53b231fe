/*
 * Implements a multi-line text control that edits logical lines held in a string list and shows
 * them as display rows. Rows() cuts the lines into rows on demand and keeps the result while
 * rowsValid_ holds. Caret and anchor are pairs of line and byte column, and the text between them
 * is the selection. Keys, mouse and clipboard end up either in MoveCaret or in ReplaceSelection,
 * which runs its edit inside EditLines so that the change is reported once, when lines and caret
 * agree again. Scrolling counts rows vertically and pixels horizontally.
 */
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/PlainText.h"
#include "platform/rtl/Utf8.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/StdPaint.h"
#include "platform/vcl/StdPublish.h"
#include "platform/vcl/TextEditing.h"
#include "platform/win32/Caret.h"
#include "platform/win32/Clipboard.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Input.h"
#include "platform/win32/Scrolling.h"

namespace {

constexpr int kMargin = 2;

// Orders two points as the text is read: y is the line and x the column within it. Equal points
// give false.
bool Before(TPoint a, TPoint b) { return a.y < b.y || (a.y == b.y && a.x < b.x); }

}  // namespace

void TMemoStrings::Changed() {
  // LinesChanged runs even inside the memo's own edits; it checks updating_ itself and then does
  // no more than drop the rows.
  TStringList::Changed();
  memo_->LinesChanged();
}

void TMemoStrings::InsertObject(int index, const AnsiString& s, TObject* object) {
  // The line has to be in the list first, because LineInserted reads its length to place the
  // caret.
  TStringList::InsertObject(index, s, object);
  memo_->LineInserted(index);
}

VCL_DEFINE_CLASS(TCustomMemo)

void TCustomMemo::RegisterProperties(TPropertyRegistrar<TCustomMemo>& r) {
  PublishWinControlProperties(r, false);
  r.Enumeration("Alignment", &TCustomMemo::Alignment, &TCustomMemo::SetAlignment,
                {"taLeftJustify", "taRightJustify", "taCenter"})
      .SetDefault(taLeftJustify);
  r.Integer("MaxLength", &TCustomMemo::MaxLength, &TCustomMemo::SetMaxLength).SetDefault(0);
  r.Boolean("ReadOnly", &TCustomMemo::ReadOnly, &TCustomMemo::SetReadOnly).SetDefault(false);
  r.Enumeration("ScrollBars", &TCustomMemo::ScrollBars, &TCustomMemo::SetScrollBars,
                {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"})
      .SetDefault(ssNone);
  r.Boolean("WantReturns", &TCustomMemo::WantReturns, &TCustomMemo::SetWantReturns).SetDefault(true);
  r.Boolean("WantTabs", &TCustomMemo::WantTabs, &TCustomMemo::SetWantTabs).SetDefault(false);
  r.Boolean("WordWrap", &TCustomMemo::WordWrap, &TCustomMemo::SetWordWrap).SetDefault(true);
  r.String("Text", &TCustomMemo::Text, &TCustomMemo::SetText);
  r.Event("OnChange");
}

VCL_DEFINE_CLASS_NO_PROPERTIES(TMemo)

TCustomMemo::TCustomMemo(TComponent* owner)
    : TCustomControl(owner), lines_(std::make_unique<TMemoStrings>(this)) {
  controlStyle_ >> csSetCaption;
  // Paint fills the whole client rectangle, so nothing behind the control has to be drawn first.
  controlStyle_ << csOpaque;
  color_ = clWindow;
  SetBounds(0, 0, 185, 89);
  SetTabStop(true);
  SetCursor(crIBeam);
}

// With updating_ raised, a change reported while the members are torn down stops early in
// LinesChanged and LineInserted and reaches neither the window nor OnChange.
TCustomMemo::~TCustomMemo() { ++updating_; }

void TCustomMemo::SetLines(TStrings* lines) {
  // The memo keeps its own list and takes over the contents; a null pointer empties it.
  if (lines) lines_->Assign(*lines);
  else lines_->Clear();
}

// Joins the lines with CR LF and puts none after the last, so "a" and "b" give four bytes.
// OffsetOf and PointOfOffset count in the same way and must change together with this.
AnsiString TCustomMemo::Text() const {
  std::string out;
  for (int i = 0; i < lines_->Count(); ++i) {
    if (i > 0) out += "\r\n";
    out += (*lines_)[i].str();
  }
  return AnsiString(std::move(out));
}

void TCustomMemo::SetText(const AnsiString& v) {
  // Setting the same text again keeps caret, selection and scroll position and raises no OnChange.
  if (v == Text()) return;
  // The old positions may lie beyond the new text, so they go back to the start before the lines
  // change.
  caretLine_ = caretCol_ = anchorLine_ = anchorCol_ = 0;
  topLine_ = 0;
  scrollX_ = 0;
  // One change for the whole text, however many lines it has.
  ++updating_;
  lines_->SetText(v);
  --updating_;
  LinesChanged();
}

void TCustomMemo::SetScrollBars(TScrollStyle v) {
  if (scrollBars_ == v) return;
  scrollBars_ = v;
  // Without a window there is nothing to show yet; CreateParams reads scrollBars_ when the window
  // is made.
  if (HandleAllocated()) {
    ShowScrollBar(Handle(), SB_HORZ, v == ssHorizontal || v == ssBoth);
    ShowScrollBar(Handle(), SB_VERT, v == ssVertical || v == ssBoth);
    UpdateScrollBars();
  }
  Invalidate();
}

void TCustomMemo::SetAlignment(TAlignment v) {
  if (alignment_ == v) return;
  alignment_ = v;
  // Alignment shifts rows sideways through RowLeft but does not move their breaks, so the cached
  // rows stay valid.
  Invalidate();
}

void TCustomMemo::CreateParams(TCreateParams& params) {
  inherited::CreateParams(params);
  params.ExStyle |= WS_EX_CLIENTEDGE;
  if (scrollBars_ == ssVertical || scrollBars_ == ssBoth) params.Style |= WS_VSCROLL;
  if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) params.Style |= WS_HSCROLL;
}

int TCustomMemo::LineHeight() { return TFontMeasure(Font()).LineHeight(); }

void TCustomMemo::SetWordWrap(bool v) {
  if (wordWrap_ == v) return;
  wordWrap_ = v;
  scrollX_ = 0;
  // The rows must be dropped before the next two calls, which look up the caret's row and the row
  // count under the new setting.
  RowsChanged();
  ClampCaret();
  ScrollToCaret();
  Invalidate();
}

// A row is a line index with a half-open byte range in that line. An empty line still gives one
// row, 0 to 0, so each line has at least one; an empty list gives no rows, and callers have to
// check for that. The returned reference is to the cache, which the next rebuild overwrites.
const std::vector<TCustomMemo::Row>& TCustomMemo::Rows() {
  if (rowsValid_) return rows_;
  rows_.clear();
  const int width = TextArea().Width();
  // A text area without width would break after each character, so lines stay whole until there is
  // some room.
  const bool wrap = wordWrap_ && width > 0;
  const TFontMeasure measure(Font());
  for (int i = 0; i < lines_->Count(); ++i) {
    const std::string& s = (*lines_)[i].str();
    if (!wrap || s.empty() || measure.TextWidth(s) <= width) {
      rows_.push_back({i, 0, int(s.size())});
      continue;
    }
    // The longest piece that fits, broken after its last blank when it has one.
    int start = 0;
    while (start < int(s.size())) {
      // The row starts out with one character whether it fits or not; otherwise a very narrow area
      // would give empty rows and the loop would not advance.
      int end = NextCharPos(s, start), lastBreak = -1;
      for (int p = end; p < int(s.size()); p = NextCharPos(s, p)) {
        if (measure.TextWidth(std::string_view(s).substr(size_t(start), size_t(NextCharPos(s, p) - start))) > width)
          break;
        end = NextCharPos(s, p);
        if (s[size_t(p)] == ' ') lastBreak = end;
      }
      // With room for five equally wide characters, "ab cd ef" first reaches end 5 and lastBreak
      // 3, so the row is 0 to 3 and the next one 3 to 8. That second row reaches the end of the
      // line, so it is not cut back to its blank.
      if (end < int(s.size()) && lastBreak > start) end = lastBreak;
      rows_.push_back({i, start, end});
      start = end;
    }
  }
  rowsValid_ = true;
  return rows_;
}

// A column on the border of two wrapped rows belongs to the start of the lower one; just the last
// row of a line owns its end. With rows 0 to 3 and 3 to 8, column 3 is on the second row, and so
// is column 8. Without rows the answer is 0.
int TCustomMemo::CaretRow() {
  const auto& rows = Rows();
  for (int r = 0; r < int(rows.size()); ++r) {
    const Row& row = rows[size_t(r)];
    if (row.line != caretLine_) continue;
    const bool last = r + 1 == int(rows.size()) || rows[size_t(r + 1)].line != row.line;
    if (caretCol_ < row.end || last) return r;
  }
  return 0;
}

// Walks the character borders of the row and takes the one nearest to x; on a tie the left one
// stays. The end of a wrapped row is left out unless lastOfLine is set, since CaretRow would place
// that column on the next row.
int TCustomMemo::ColumnAt(const Row& row, int x, bool lastOfLine) {
  const std::string& s = (*lines_)[row.line].str();
  const TFontMeasure measure(Font());
  const int left = RowLeft(row);
  int best = row.start, bestDistance = 1 << 30;
  for (int p = row.start;; p = NextCharPos(s, p)) {
    if (p == row.end && !lastOfLine && p > row.start) break;
    const int d = std::abs(left + measure.TextWidth(std::string_view(s).substr(size_t(row.start), size_t(p - row.start))) - x);
    if (d < bestDistance) {
      best = p;
      bestDistance = d;
    }
    if (p >= row.end) break;
  }
  return best;
}

// Moves the caret to another row at about the same x position. It sets the caret alone; KeyDown
// hands the result to MoveCaret, which deals with the anchor and the scrolling.
void TCustomMemo::MoveToRow(int target) {
  const auto& rows = Rows();
  if (rows.empty()) return;
  const int from = CaretRow();
  const Row& current = rows[size_t(from)];
  const std::string& s = (*lines_)[current.line].str();
  const int x = RowLeft(current) +
                TFontMeasure(Font()).TextWidth(std::string_view(s).substr(size_t(current.start), size_t(caretCol_ - current.start)));
  // Page steps may overshoot; they end on the first or last row.
  target = std::clamp(target, 0, int(rows.size()) - 1);
  const Row& row = rows[size_t(target)];
  const bool last = target + 1 == int(rows.size()) || rows[size_t(target + 1)].line != row.line;
  caretLine_ = row.line;
  caretCol_ = ColumnAt(row, x, last);
}

TRect TCustomMemo::TextArea() const {
  const TRect r = ClientRect();
  // The right edge is held at or beyond the left one, so a very narrow control gives width 0 and
  // not a negative width.
  return TRect(r.Left + kMargin, r.Top + 1, std::max(r.Left + kMargin, r.Right - kMargin), r.Bottom);
}

// The inner limit avoids a division by zero, the outer one keeps a page at one row or more in a
// low control.
int TCustomMemo::VisibleLineCount() { return std::max(1, TextArea().Height() / std::max(1, LineHeight())); }

void TCustomMemo::SetTopLine(int line) {
  // topLine_ counts display rows, not lines. With 20 rows and 6 visible the last top row is 14,
  // which keeps the final page full.
  const int last = std::max(0, RowCount() - VisibleLineCount());
  line = std::clamp(line, 0, last);
  if (line == topLine_) return;
  topLine_ = line;
  UpdateScrollBars();
  Invalidate();
}

void TCustomMemo::SetCaretPos(TPoint p) { MoveCaret(p, false); }

// Points carry the column in x and the line in y. With extend the anchor stays where it is, so the
// selection grows or shrinks with the caret; without it both ends meet and the selection is gone.
void TCustomMemo::MoveCaret(TPoint to, bool extend) {
  caretLine_ = to.y;
  caretCol_ = to.x;
  if (!extend) {
    anchorLine_ = caretLine_;
    anchorCol_ = caretCol_;
  }
  // Clamping comes first, because ScrollToCaret indexes the lines with the caret and cuts a
  // substring at its column.
  ClampCaret();
  ScrollToCaret();
  Invalidate();
}

void TCustomMemo::ClampCaret() {
  const int count = lines_->Count();
  auto clamp = [&](int& line, int& col) {
    line = std::clamp(line, 0, std::max(0, count - 1));
    col = count == 0 ? 0 : SnapToChar((*lines_)[line].str(), col);
  };
  clamp(caretLine_, caretCol_);
  clamp(anchorLine_, anchorCol_);
  topLine_ = std::clamp(topLine_, 0, std::max(0, RowCount() - 1));
}

void TCustomMemo::ScrollToCaret(bool followX) {
  const int visible = VisibleLineCount();
  const int caretRow = CaretRow();
  // Scrolls as little as needed: with 5 visible rows from row 0, a caret on row 7 makes row 3 the
  // top one.
  if (caretRow < topLine_) topLine_ = caretRow;
  else if (caretRow >= topLine_ + visible) topLine_ = caretRow - visible + 1;
  const TRect area = TextArea();
  const int rowStart = Rows().empty() ? 0 : Rows()[size_t(caretRow)].start;
  const std::string line = lines_->Count() ? (*lines_)[caretLine_].str().substr(size_t(rowStart), size_t(caretCol_ - rowStart)) : std::string();
  const int x = TFontMeasure(Font()).TextWidth(line);
  const int width = std::max(1, area.Width());
  // With a width of 100, a caret at x 250 scrolls to 151 and stands on the last pixel. Moving back
  // to x 100 then scrolls to 67, which leaves a third of the width in view before the caret.
  if (!followX) scrollX_ = 0;
  else if (x - scrollX_ > width - 1) scrollX_ = x - width + 1;
  else if (x < scrollX_) scrollX_ = std::max(0, x - width / 3);
  UpdateScrollBars();
  // The system caret belongs to the focused window, so it is moved just while the memo has the
  // focus. The global function needs its qualifier, since a method here has the same name.
  if (HandleAllocated() && Focused()) {
    const int left = Rows().empty() ? area.Left - scrollX_ : RowLeft(Rows()[size_t(caretRow)]);
    ::SetCaretPos(left + x, area.Top + (caretRow - topLine_) * LineHeight());
  }
}

void TCustomMemo::UpdateScrollBars() {
  if (!HandleAllocated() || scrollBars_ == ssNone) return;
  if (scrollBars_ == ssVertical || scrollBars_ == ssBoth) {
    // With the page size given, Windows stops the thumb at maximum minus page plus one. For 20
    // rows and a page of 6 that is 19 - 6 + 1 = 14, the same limit SetTopLine uses.
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, RowCount() - 1),
                  UINT(VisibleLineCount()), topLine_, 0};
    SetScrollInfo(Handle(), SB_VERT, &si, TRUE);
  }
  if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) {
    const TFontMeasure measure(Font());
    int widest = 0;
    // The range comes from whole lines, not from rows. Its last position, widest minus width plus
    // one, is where ScrollToCaret goes for a caret at the end of the widest line.
    for (int i = 0; i < lines_->Count(); ++i) widest = std::max(widest, measure.TextWidth((*lines_)[i].str()));
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, widest,
                  UINT(std::max(1, TextArea().Width())), scrollX_, 0};
    SetScrollInfo(Handle(), SB_HORZ, &si, TRUE);
  }
}

void TCustomMemo::LinesChanged() {
  // The rows are dropped even during an update, so code inside an edit cannot read rows cut from
  // the old lines. The rest waits for the call made after updating_ is back at zero.
  RowsChanged();
  if (updating_) return;
  ClampCaret();
  UpdateScrollBars();
  Invalidate();
  Change();
}

// Lines inserted by the program pull the caret to the end of the new line and the view down to it,
// with the horizontal scroll back at 0 so that line starts stay visible.
void TCustomMemo::LineInserted(int index) {
  // The memo's own edits place the caret themselves.
  if (updating_) return;
  anchorLine_ = caretLine_ = index;
  anchorCol_ = caretCol_ = (*lines_)[index].Length();
  ScrollToCaret(false);
  Invalidate();
}

void TCustomMemo::Change() {
  if (OnChange) OnChange(this);
}

// Runs one edit of the lines as a single change. The edit has to leave the caret and anchor where
// they belong in the new text.
void TCustomMemo::EditLines(const std::function<void()>& edit) {
  ++updating_;
  lines_->BeginUpdate();
  edit();
  // This must come before updating_ is lowered: a change that EndUpdate reports is then swallowed,
  // and the LinesChanged below raises OnChange once.
  lines_->EndUpdate();
  --updating_;
  modified_ = true;
  RowsChanged();
  ClampCaret();
  // Scrolling is done before LinesChanged, so an OnChange handler already finds caret and view in
  // their final place.
  ScrollToCaret();
  LinesChanged();
}

void TCustomMemo::HandleScroll(int bar, int code, int trackPos) {
  if (bar == SB_VERT) {
    const int page = VisibleLineCount();
    switch (code) {
      // SetTopLine limits its argument, so steps past either end, and RowCount() for the bottom,
      // are fine here.
      case SB_LINEUP: SetTopLine(topLine_ - 1); break;
      case SB_LINEDOWN: SetTopLine(topLine_ + 1); break;
      case SB_PAGEUP: SetTopLine(topLine_ - page); break;
      case SB_PAGEDOWN: SetTopLine(topLine_ + page); break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION: SetTopLine(trackPos); break;
      case SB_TOP: SetTopLine(0); break;
      case SB_BOTTOM: SetTopLine(RowCount()); break;
      default: break;
    }
  } else {
    const int step = std::max(1, TFontMeasure(Font()).TextWidth("x"));
    int x = scrollX_;
    switch (code) {
      case SB_LINELEFT: x -= step; break;
      case SB_LINERIGHT: x += step; break;
      case SB_PAGELEFT: x -= TextArea().Width(); break;
      case SB_PAGERIGHT: x += TextArea().Width(); break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION: x = trackPos; break;
      default: break;
    }
    scrollX_ = std::max(0, x);
    UpdateScrollBars();
    Invalidate();
  }
}

void TCustomMemo::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_VSCROLL:
    case WM_HSCROLL:
      HandleScroll(message.Msg == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(message.WParam),
                   int(SHORT(HIWORD(message.WParam))));
      message.Result = 0;
      return;
    case CM_WANTSPECIALKEY: {
      const WPARAM key = message.WParam;
      // A result of 1 claims the key for the memo before the form uses it to move between
      // controls. Enter and Tab are claimed just when WantReturns and WantTabs ask for them; the
      // four arrow codes are consecutive.
      if ((key >= VK_LEFT && key <= VK_DOWN) || (key == VK_RETURN && wantReturns_) || (key == VK_TAB && wantTabs_)) {
        message.Result = 1;
        return;
      }
      break;
    }
    case WM_SETFOCUS:
      // The caret must exist before ScrollToCaret can position it, and a new caret is hidden until
      // ShowCaret. The repaint brings up the selection, which Paint draws with the focus alone.
      CreateCaret(Handle(), 0, 1, LineHeight());
      ScrollToCaret();
      ShowCaret(Handle());
      Invalidate();
      break;
    case WM_KILLFOCUS:
      DestroyCaret();
      // A drag does not go on once the focus has left.
      mouseSelecting_ = false;
      Invalidate();
      break;
    case CM_ENABLEDCHANGED:
    case CM_COLORCHANGED:
      Invalidate();
      break;
    case CM_FONTCHANGED:
      // Rows depend on text widths, so a new font needs new breaks, just as a new size does below.
      RowsChanged();
      Invalidate();
      break;
    case WM_SIZE:
      RowsChanged();
      UpdateScrollBars();
      break;
    default:
      break;
  }
  inherited::Dispatch(message);
}

bool TCustomMemo::IsLastRowOfLine(int r) {
  const auto& rows = Rows();
  // The first test also protects the index: a row number at or past the end counts as last.
  return r + 1 >= int(rows.size()) || rows[size_t(r + 1)].line != rows[size_t(r)].line;
}

int TCustomMemo::RowLeft(const Row& row) {
  const TRect area = TextArea();
  const int left = area.Left - scrollX_;
  if (alignment_ == taLeftJustify) return left;
  const std::string_view s = (*lines_)[row.line].view();
  const int width = TFontMeasure(Font()).TextWidth(s.substr(size_t(row.start), size_t(row.end - row.start)));
  // For a text area from 2 to 102, a row 40 wide and no horizontal scroll, right alignment starts
  // at 62 and centring at 2 + (100 - 40) / 2 = 32.
  return alignment_ == taRightJustify ? area.Right - width : left + (area.Right - left - width) / 2;
}

TPoint TCustomMemo::PointAt(int x, int y) {
  const auto& rows = Rows();
  if (rows.empty()) return TPoint(0, 0);
  const int height = std::max(1, LineHeight());
  // Above or below the text area the neighbouring rows count, so a drag scrolls.
  const int offset = y - TextArea().Top;
  // Above the area the division has to round away from zero: with rows 16 high, offsets -1 to -16
  // give -1 and -17 gives -2. Plain division would take -1 for the top row itself.
  const int r = std::clamp(topLine_ + (offset < 0 ? (offset - height + 1) / height : offset / height), 0,
                           int(rows.size()) - 1);
  const Row& row = rows[size_t(r)];
  return TPoint(ColumnAt(row, x, IsLastRowOfLine(r)), row.line);
}

std::pair<TPoint, TPoint> TCustomMemo::SelectionEnds() const {
  const TPoint caret(caretCol_, caretLine_), anchor(anchorCol_, anchorLine_);
  // The caret may stand before or after the anchor, depending on the direction of the selection;
  // callers get the two in text order.
  return Before(caret, anchor) ? std::pair{caret, anchor} : std::pair{anchor, caret};
}

int TCustomMemo::OffsetOf(TPoint p) const {
  int offset = 0;
  for (int i = 0; i < p.y && i < lines_->Count(); ++i) offset += (*lines_)[i].Length() + 2;
  return offset + p.x;
}

TPoint TCustomMemo::PointOfOffset(int offset) const {
  const int count = lines_->Count();
  int line = 0;
  offset = std::max(0, offset);
  // An offset inside a line break stands at the end of its line.
  while (line + 1 < count && offset > (*lines_)[line].Length() + 1) offset -= (*lines_)[line++].Length() + 2;
  if (count == 0) return TPoint(0, 0);
  const std::string_view s = (*lines_)[line].view();
  return TPoint(SnapToChar(s, std::min(offset, int(s.size()))), line);
}

int TCustomMemo::SelStart() const { return OffsetOf(SelectionEnds().first); }

int TCustomMemo::SelLength() const {
  const auto [start, end] = SelectionEnds();
  return OffsetOf(end) - OffsetOf(start);
}

void TCustomMemo::SetSelStart(int v) { MoveCaret(PointOfOffset(v), false); }

void TCustomMemo::SetSelLength(int v) {
  const int start = SelStart();
  // The selection first collapses to its start, so the anchor is there when the caret moves on to
  // the new end.
  MoveCaret(PointOfOffset(start), false);
  TPoint end = PointOfOffset(start + std::max(0, v));
  // A length that ends inside a character takes the whole character.
  if (OffsetOf(end) < start + v && end.y < lines_->Count())
    end.x = NextCharPos((*lines_)[end.y].view(), end.x);
  MoveCaret(end, true);
}

AnsiString TCustomMemo::SelText() const {
  const auto [start, end] = SelectionEnds();
  if (lines_->Count() == 0) return AnsiString();
  std::string out;
  for (int i = start.y; i <= end.y; ++i) {
    const std::string& s = (*lines_)[i].str();
    const int from = i == start.y ? start.x : 0;
    const int to = i == end.y ? end.x : int(s.size());
    if (i > start.y) out += "\r\n";
    out.append(s, size_t(from), size_t(std::max(0, to - from)));
  }
  return AnsiString(std::move(out));
}

// Takes the same way as typed text, so ReadOnly and MaxLength hold here too.
void TCustomMemo::SetSelText(const AnsiString& v) { ReplaceSelection(v.str()); }

void TCustomMemo::SelectAll() {
  const int count = lines_->Count();
  // The anchor goes to the start and the caret to the end, so the view scrolls to the end of the
  // text.
  anchorLine_ = anchorCol_ = 0;
  MoveCaret(TPoint(count ? (*lines_)[count - 1].Length() : 0, std::max(0, count - 1)), true);
}

void TCustomMemo::CopyToClipboard() {
  // Without a selection the clipboard keeps what it has.
  if (HasSelection()) SetClipboardText(SelText().str());
}

void TCustomMemo::CutToClipboard() {
  if (readOnly_ || !HasSelection()) return;
  CopyToClipboard();
  ReplaceSelection("");
}

void TCustomMemo::PasteFromClipboard() {
  std::string text;
  if (readOnly_ || !GetClipboardText(&text) || text.empty()) return;
  ReplaceSelection(text);
}

// User edits of the text end here: the selection, possibly empty, gives way to raw. An empty raw
// deletes the selection, which is how Delete and Backspace work.
void TCustomMemo::ReplaceSelection(const std::string& raw) {
  if (readOnly_) return;
  // The clipboard's or a typed text, cut into lines at CR LF, CR or LF.
  const std::string text = MakeValidUtf8(raw);
  // The pieces are views into text, so text has to live until the edit is done.
  const std::vector<std::string_view> pieces = SplitLines(text);
  // Nothing to insert and nothing to remove: returning here avoids an OnChange for an unchanged
  // text.
  if (pieces.size() == 1 && pieces.front().empty() && !HasSelection()) return;
  if (maxLength_ > 0) {
    int added = 2 * (int(pieces.size()) - 1);
    for (const std::string_view piece : pieces) added += int(piece.size());
    // The limit counts bytes, with two for each line break, and a text that does not fit is
    // refused whole, not cut. With 10 bytes, 3 of them selected, "ab" and "cd" on two lines add 6
    // and make 13, too many for a limit of 12.
    if (Text().Length() - SelLength() + added > maxLength_) return;
  }
  const auto [start, end] = SelectionEnds();
  EditLines([&, start = start, end = end] {
    if (lines_->Count() == 0) lines_->Add("");
    const std::string head = (*lines_)[start.y].str().substr(0, size_t(start.x));
    const std::string tail = (*lines_)[end.y].str().substr(size_t(end.x));
    // Deleting from the bottom up keeps the remaining indexes right.
    for (int i = end.y; i > start.y; --i) lines_->Delete(i);
    lines_->Put(start.y, AnsiString(head + std::string(pieces.front())));
    for (size_t i = 1; i < pieces.size(); ++i) lines_->Insert(start.y + int(i), AnsiString(pieces[i]));
    anchorLine_ = caretLine_ = start.y + int(pieces.size()) - 1;
    // The caret is placed before the tail is joined on, so it stands right after the inserted
    // text.
    anchorCol_ = caretCol_ = (*lines_)[caretLine_].Length();
    lines_->Put(caretLine_, AnsiString((*lines_)[caretLine_].str() + tail));
  });
}

void TCustomMemo::KeyDown(WORD& key, TShiftState shift) {
  inherited::KeyDown(key, shift);
  if (RunEditCommand(*this, EditCommandOfKey(key, shift))) return;
  const int count = lines_->Count();
  const bool extend = shift.Contains(ssShift);
  const bool ctrl = shift.Contains(ssCtrl);
  const auto [selStart, selEnd] = SelectionEnds();
  // An empty list reads as one empty line, so the cursor keys need no case of their own for it.
  auto line = [&](int i) -> std::string_view { return count ? (*lines_)[i].view() : std::string_view(); };
  TPoint to(caretCol_, caretLine_);
  switch (key) {
    case VK_LEFT:
      // Without Shift, an arrow key first drops the selection and goes to its end on that side
      // instead of moving on.
      if (!extend && HasSelection()) to = selStart;
      else if (to.x == 0 && to.y > 0) to = TPoint(int(line(to.y - 1).size()), to.y - 1);
      else to.x = ctrl ? PrevWordPos(line(to.y), to.x) : PrevCharPos(line(to.y), to.x);
      break;
    case VK_RIGHT:
      if (!extend && HasSelection()) to = selEnd;
      else if (to.x >= int(line(to.y).size()) && to.y + 1 < count) to = TPoint(0, to.y + 1);
      else to.x = ctrl ? NextWordPos(line(to.y), to.x) : NextCharPos(line(to.y), to.x);
      break;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
      const int page = VisibleLineCount();
      const int step = key == VK_UP ? -1 : key == VK_DOWN ? 1 : key == VK_PRIOR ? -page : page;
      MoveToRow(CaretRow() + step);
      to = TPoint(caretCol_, caretLine_);
      break;
    }
    case VK_HOME:
      if (ctrl) to = TPoint(0, 0);
      else if (count) to.x = Rows()[size_t(CaretRow())].start;
      break;
    case VK_END:
      if (ctrl) {
        to.y = std::max(0, count - 1);
        to.x = int(line(to.y).size());
      } else if (count) {
        const int r = CaretRow();
        const Row& row = Rows()[size_t(r)];
        // Before the blank a wrapped row ends with, so the caret stays on this row.
        to.x = IsLastRowOfLine(r) ? row.end : PrevCharPos(line(row.line), row.end);
      }
      break;
    case VK_DELETE:
      if (readOnly_ || count == 0) return;
      if (!HasSelection()) {
        // With no selection the caret alone moves over the next character or line break, which
        // selects it for ReplaceSelection. At the end of the text it stays, and nothing is
        // deleted.
        if (caretCol_ < int(line(caretLine_).size())) caretCol_ = NextCharPos(line(caretLine_), caretCol_);
        else if (caretLine_ + 1 < count) {
          ++caretLine_;
          caretCol_ = 0;
        }
      }
      ReplaceSelection("");
      return;
    default:
      return;
  }
  MoveCaret(to, extend);
}

void TCustomMemo::KeyPress(TKeyChar& key) {
  inherited::KeyPress(key);
  if (key == 0 || RunEditCommand(*this, EditCommandOfChar(key)) || readOnly_) return;
  if (key == 0x08) {
    if (!HasSelection()) {
      if (caretCol_ == 0 && caretLine_ == 0) return;
      // Backspace selects the character before the caret, or the line break before the line, and
      // lets ReplaceSelection remove it.
      if (caretCol_ > 0) caretCol_ = PrevCharPos((*lines_)[caretLine_].view(), caretCol_);
      else caretCol_ = (*lines_)[--caretLine_].Length();
    }
    ReplaceSelection("");
    return;
  }
  std::string typed;
  if (key == 0x0D && wantReturns_) typed = "\n";
  else if (key == 0x09 && wantTabs_) typed = "\t";
  else if (key >= 0x20 && key != 0x7F) AppendUtf8(typed, key);
  if (!typed.empty()) ReplaceSelection(typed);
}

void TCustomMemo::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft) {
    // The focus comes first, because ScrollToCaret leaves the system caret alone in an unfocused
    // memo.
    if (!Focused() && CanFocus()) SetFocus();
    const TPoint at = PointAt(x, y);
    if (shift.Contains(ssDouble) && lines_->Count()) {
      // A double click selects the word under the pointer.
      const auto [start, end] = WordAround((*lines_)[at.y].view(), at.x);
      anchorLine_ = at.y;
      anchorCol_ = start;
      MoveCaret(TPoint(end, at.y), true);
      // The small moves after a double click must not turn the word selection into a drag.
      mouseSelecting_ = false;
    } else {
      MoveCaret(at, shift.Contains(ssShift));
      mouseSelecting_ = true;
    }
  }
  inherited::MouseDown(button, shift, x, y);
}

void TCustomMemo::MouseMove(TShiftState shift, int x, int y) {
  if (mouseSelecting_) {
    // A release is noticed here: the first move without the left button ends the drag.
    if (shift.Contains(ssLeft)) MoveCaret(PointAt(x, y), true);
    else mouseSelecting_ = false;
  }
  inherited::MouseMove(shift, x, y);
}

bool TCustomMemo::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
  if (inherited::DoMouseWheel(shift, wheelDelta, mousePos)) return true;
  // Three rows a notch, and a positive delta goes up: 240 moves the view up by six rows.
  SetTopLine(topLine_ - wheelDelta / WHEEL_DELTA * 3);
  return true;
}

void TCustomMemo::Paint() {
  TCanvas* canvas = Canvas();
  canvas->SetFont(Font());
  const TRect client = ClientRect();
  PaintSolid(canvas, client, Enabled() ? Color() : clBtnFace);
  const TRect area = TextArea();
  const int lineHeight = std::max(1, LineHeight());
  HDC dc = canvas->RequiredState(TCanvas::kFontValid);
  if (!dc) return;
  // Saved so that the clip to the text area can be taken off again at the end.
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, area.Left, area.Top, area.Right, area.Bottom);
  canvas->Font()->SetColor(Enabled() ? Font()->Color() : clGrayText);
  const unsigned flags = DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP | DT_EXPANDTABS | DT_LEFT;
  const auto [selStart, selEnd] = SelectionEnds();
  const bool showSelection = HasSelection() && Focused();
  const TFontMeasure measure(Font());
  const int breakWidth = measure.TextWidth(" ");
  const auto& rows = Rows();
  // A row is drawn when its top is above the lower edge, so one that is cut off at the bottom
  // still shows.
  for (int i = topLine_, y = area.Top; i < int(rows.size()) && y < area.Bottom; ++i, y += lineHeight) {
    const Row& row = rows[size_t(i)];
    const std::string_view line = (*lines_)[row.line].view();
    const int left = RowLeft(row);
    const TRect r(left, y, area.Right, y + lineHeight);
    PaintControlText(canvas, AnsiString(line.substr(size_t(row.start), size_t(row.end - row.start))), r, flags, true);
    if (!showSelection || row.line < selStart.y || row.line > selEnd.y) continue;
    // The part of the row inside the selection; a selected line break shows as a blank's width.
    const int from = std::max(row.line == selStart.y ? selStart.x : 0, row.start);
    const int to = std::min(row.line == selEnd.y ? selEnd.x : int(line.size()), row.end);
    const int stub = row.line < selEnd.y && IsLastRowOfLine(i) ? breakWidth : 0;
    // A wrapped row outside the selection gives from > to: a row from 3 to 8 with the selection
    // ending at 2 has from 3 and to 2. A selected empty line has from equal to to, but its line
    // break still needs drawing.
    if (from > to || (from == to && stub == 0)) continue;
    // Both edges are measured from the start of the row, so the highlighted text lies on the plain
    // text drawn before.
    const int x1 = left + measure.TextWidth(line.substr(size_t(row.start), size_t(from - row.start)));
    const int x2 = left + measure.TextWidth(line.substr(size_t(row.start), size_t(to - row.start)));
    PaintSelectedText(canvas, AnsiString(line.substr(size_t(from), size_t(to - from))),
                      TRect(x1, y, x2 + stub, y + lineHeight), flags);
  }
  dc = canvas->RequiredState(0);
  RestoreDC(dc, saved);
  canvas->Refresh();
}
