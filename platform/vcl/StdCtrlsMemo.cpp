#include <algorithm>
#include <string>
#include <vector>

#include "platform/rtl/Utf8.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/StdPaint.h"
#include "platform/vcl/StdPublish.h"
#include "platform/win32/Caret.h"
#include "platform/win32/Clipboard.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Input.h"
#include "platform/win32/Scrolling.h"

namespace {

constexpr int kMargin = 2;

int PrevChar(const std::string& s, int pos) {
  if (pos <= 0) return 0;
  int p = pos - 1;
  while (p > 0 && pos - p < 4 && (static_cast<unsigned char>(s[size_t(p)]) & 0xC0) == 0x80) --p;
  return p + DecodeUtf8At(s, size_t(p)).len == pos ? p : pos - 1;
}

int NextChar(const std::string& s, int pos) {
  if (pos >= int(s.size())) return int(s.size());
  return pos + DecodeUtf8At(s, size_t(pos)).len;
}

int SnapChar(const std::string& s, int pos) {
  pos = std::clamp(pos, 0, int(s.size()));
  int p = 0;
  while (p < pos) {
    const int next = NextChar(s, p);
    if (next > pos) return p;
    p = next;
  }
  return p;
}

}  // namespace

void TMemoStrings::Changed() {
  TStringList::Changed();
  memo_->LinesChanged();
}

void TMemoStrings::InsertObject(int index, const AnsiString& s, TObject* object) {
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
  controlStyle_ << csOpaque;
  color_ = clWindow;
  SetBounds(0, 0, 185, 89);
  SetTabStop(true);
  SetCursor(crIBeam);
}

TCustomMemo::~TCustomMemo() { ++updating_; }

void TCustomMemo::SetLines(TStrings* lines) {
  if (lines) lines_->Assign(*lines);
  else lines_->Clear();
}

AnsiString TCustomMemo::Text() const {
  std::string out;
  for (int i = 0; i < lines_->Count(); ++i) {
    if (i > 0) out += "\r\n";
    out += (*lines_)[i].str();
  }
  return AnsiString(std::move(out));
}

void TCustomMemo::SetText(const AnsiString& v) {
  if (v == Text()) return;
  caretLine_ = caretCol_ = 0;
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
  RowsChanged();
  ClampCaret();
  ScrollToCaret();
  Invalidate();
}

const std::vector<TCustomMemo::Row>& TCustomMemo::Rows() {
  if (rowsValid_) return rows_;
  rows_.clear();
  const int width = TextArea().Width();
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
      int end = NextChar(s, start), lastBreak = -1;
      for (int p = end; p < int(s.size()); p = NextChar(s, p)) {
        if (measure.TextWidth(std::string_view(s).substr(size_t(start), size_t(NextChar(s, p) - start))) > width)
          break;
        end = NextChar(s, p);
        if (s[size_t(p)] == ' ') lastBreak = end;
      }
      if (end < int(s.size()) && lastBreak > start) end = lastBreak;
      rows_.push_back({i, start, end});
      start = end;
    }
  }
  rowsValid_ = true;
  return rows_;
}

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

int TCustomMemo::ColumnAt(const Row& row, int x, bool lastOfLine) {
  const std::string& s = (*lines_)[row.line].str();
  const TFontMeasure measure(Font());
  const int left = TextArea().Left - scrollX_;
  int best = row.start, bestDistance = 1 << 30;
  for (int p = row.start;; p = NextChar(s, p)) {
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

void TCustomMemo::MoveToRow(int target) {
  const auto& rows = Rows();
  if (rows.empty()) return;
  const int from = CaretRow();
  const Row& current = rows[size_t(from)];
  const std::string& s = (*lines_)[current.line].str();
  const int x = TextArea().Left - scrollX_ +
                TFontMeasure(Font()).TextWidth(std::string_view(s).substr(size_t(current.start), size_t(caretCol_ - current.start)));
  target = std::clamp(target, 0, int(rows.size()) - 1);
  const Row& row = rows[size_t(target)];
  const bool last = target + 1 == int(rows.size()) || rows[size_t(target + 1)].line != row.line;
  caretLine_ = row.line;
  caretCol_ = ColumnAt(row, x, last);
}

TRect TCustomMemo::TextArea() const {
  const TRect r = ClientRect();
  return TRect(r.Left + kMargin, r.Top + 1, std::max(r.Left + kMargin, r.Right - kMargin), r.Bottom);
}

int TCustomMemo::VisibleLineCount() { return std::max(1, TextArea().Height() / std::max(1, LineHeight())); }

void TCustomMemo::SetTopLine(int line) {
  const int last = std::max(0, RowCount() - VisibleLineCount());
  line = std::clamp(line, 0, last);
  if (line == topLine_) return;
  topLine_ = line;
  UpdateScrollBars();
  Invalidate();
}

void TCustomMemo::SetCaretPos(TPoint p) {
  caretLine_ = p.y;
  caretCol_ = p.x;
  ClampCaret();
  ScrollToCaret();
  Invalidate();
}

void TCustomMemo::ClampCaret() {
  const int count = lines_->Count();
  caretLine_ = std::clamp(caretLine_, 0, std::max(0, count - 1));
  caretCol_ = count == 0 ? 0 : SnapChar((*lines_)[caretLine_].str(), caretCol_);
  topLine_ = std::clamp(topLine_, 0, std::max(0, RowCount() - 1));
}

void TCustomMemo::ScrollToCaret() {
  const int visible = VisibleLineCount();
  const int caretRow = CaretRow();
  if (caretRow < topLine_) topLine_ = caretRow;
  else if (caretRow >= topLine_ + visible) topLine_ = caretRow - visible + 1;
  const TRect area = TextArea();
  const int rowStart = Rows().empty() ? 0 : Rows()[size_t(caretRow)].start;
  const std::string line = lines_->Count() ? (*lines_)[caretLine_].str().substr(size_t(rowStart), size_t(caretCol_ - rowStart)) : std::string();
  const int x = TFontMeasure(Font()).TextWidth(line);
  const int width = std::max(1, area.Width());
  if (x - scrollX_ > width - 1) scrollX_ = x - width + 1;
  else if (x < scrollX_) scrollX_ = std::max(0, x - width / 3);
  UpdateScrollBars();
  if (HandleAllocated() && Focused()) ::SetCaretPos(area.Left - scrollX_ + x, area.Top + (caretRow - topLine_) * LineHeight());
}

void TCustomMemo::UpdateScrollBars() {
  if (!HandleAllocated() || scrollBars_ == ssNone) return;
  if (scrollBars_ == ssVertical || scrollBars_ == ssBoth) {
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, RowCount() - 1),
                  UINT(VisibleLineCount()), topLine_, 0};
    SetScrollInfo(Handle(), SB_VERT, &si, TRUE);
  }
  if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) {
    const TFontMeasure measure(Font());
    int widest = 0;
    for (int i = 0; i < lines_->Count(); ++i) widest = std::max(widest, measure.TextWidth((*lines_)[i].str()));
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, widest,
                  UINT(std::max(1, TextArea().Width())), scrollX_, 0};
    SetScrollInfo(Handle(), SB_HORZ, &si, TRUE);
  }
}

void TCustomMemo::LinesChanged() {
  RowsChanged();
  if (updating_) return;
  ClampCaret();
  UpdateScrollBars();
  Invalidate();
  Change();
}

void TCustomMemo::LineInserted(int index) {
  // The memo's own edits place the caret themselves.
  if (updating_) return;
  caretLine_ = index;
  caretCol_ = (*lines_)[index].Length();
  ScrollToCaret();
  Invalidate();
}

void TCustomMemo::Change() {
  if (OnChange) OnChange(this);
}

void TCustomMemo::EditLines(const std::function<void()>& edit) {
  ++updating_;
  lines_->BeginUpdate();
  edit();
  lines_->EndUpdate();
  --updating_;
  modified_ = true;
  RowsChanged();
  ClampCaret();
  ScrollToCaret();
  LinesChanged();
}

void TCustomMemo::HandleScroll(int bar, int code, int trackPos) {
  if (bar == SB_VERT) {
    const int page = VisibleLineCount();
    switch (code) {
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
      if ((key >= VK_LEFT && key <= VK_DOWN) || (key == VK_RETURN && wantReturns_) || (key == VK_TAB && wantTabs_)) {
        message.Result = 1;
        return;
      }
      break;
    }
    case WM_SETFOCUS:
      CreateCaret(Handle(), 0, 1, LineHeight());
      ScrollToCaret();
      ShowCaret(Handle());
      Invalidate();
      break;
    case WM_KILLFOCUS:
      DestroyCaret();
      Invalidate();
      break;
    case CM_ENABLEDCHANGED:
    case CM_COLORCHANGED:
      Invalidate();
      break;
    case CM_FONTCHANGED:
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

void TCustomMemo::KeyDown(WORD& key, TShiftState shift) {
  inherited::KeyDown(key, shift);
  const int count = lines_->Count();
  auto line = [&]() -> std::string { return count ? (*lines_)[caretLine_].str() : std::string(); };
  switch (key) {
    case VK_LEFT:
      if (caretCol_ > 0) caretCol_ = PrevChar(line(), caretCol_);
      else if (caretLine_ > 0) { --caretLine_; caretCol_ = (*lines_)[caretLine_].Length(); }
      break;
    case VK_RIGHT:
      if (caretCol_ < int(line().size())) caretCol_ = NextChar(line(), caretCol_);
      else if (caretLine_ + 1 < count) { ++caretLine_; caretCol_ = 0; }
      break;
    case VK_UP: MoveToRow(CaretRow() - 1); break;
    case VK_DOWN: MoveToRow(CaretRow() + 1); break;
    case VK_PRIOR: MoveToRow(CaretRow() - VisibleLineCount()); break;
    case VK_NEXT: MoveToRow(CaretRow() + VisibleLineCount()); break;
    case VK_HOME:
      if (shift.Contains(ssCtrl)) caretLine_ = caretCol_ = 0;
      else if (count) caretCol_ = Rows()[size_t(CaretRow())].start;
      break;
    case VK_END:
      if (shift.Contains(ssCtrl)) {
        caretLine_ = std::max(0, count - 1);
        caretCol_ = count ? (*lines_)[caretLine_].Length() : 0;
      } else if (count) {
        const int r = CaretRow();
        const Row& row = Rows()[size_t(r)];
        const bool last = r + 1 == RowCount() || Rows()[size_t(r + 1)].line != row.line;
        // Before the blank a wrapped row ends with, so the caret stays on this row.
        caretCol_ = last ? row.end : PrevChar((*lines_)[row.line].str(), row.end);
      }
      break;
    case VK_DELETE: {
      if (readOnly_ || count == 0) break;
      EditLines([&] {
        std::string s = (*lines_)[caretLine_].str();
        if (caretCol_ < int(s.size())) {
          s.erase(size_t(caretCol_), size_t(NextChar(s, caretCol_) - caretCol_));
          lines_->Put(caretLine_, AnsiString(s));
        } else if (caretLine_ + 1 < count) {
          lines_->Put(caretLine_, AnsiString(s + (*lines_)[caretLine_ + 1].str()));
          lines_->Delete(caretLine_ + 1);
        }
      });
      return;
    }
    default:
      return;
  }
  ClampCaret();
  ScrollToCaret();
  Invalidate();
}

void TCustomMemo::KeyPress(TKeyChar& key) {
  inherited::KeyPress(key);
  if (key == 0 || readOnly_) return;
  std::string typed;
  if (key == 0x08) {
    if (caretCol_ == 0 && caretLine_ == 0) return;
    EditLines([&] {
      std::string s = (*lines_)[caretLine_].str();
      if (caretCol_ > 0) {
        const int p = PrevChar(s, caretCol_);
        s.erase(size_t(p), size_t(caretCol_ - p));
        lines_->Put(caretLine_, AnsiString(s));
        caretCol_ = p;
      } else {
        const std::string above = (*lines_)[caretLine_ - 1].str();
        lines_->Put(caretLine_ - 1, AnsiString(above + s));
        lines_->Delete(caretLine_);
        --caretLine_;
        caretCol_ = int(above.size());
      }
    });
    return;
  }
  if (key == 0x16) {  // Ctrl+V
    PasteFromClipboard();
    return;
  }
  if (key == 0x0D) {
    if (!wantReturns_) return;
    EditLines([&] {
      if (lines_->Count() == 0) lines_->Add("");
      const std::string s = (*lines_)[caretLine_].str();
      lines_->Put(caretLine_, AnsiString(s.substr(0, size_t(caretCol_))));
      lines_->Insert(caretLine_ + 1, AnsiString(s.substr(size_t(caretCol_))));
      ++caretLine_;
      caretCol_ = 0;
    });
    return;
  }
  if (key == 0x09 && wantTabs_) typed = "\t";
  else if (key >= 0x20 && key != 0x7F) AppendUtf8(typed, key);
  if (typed.empty()) return;
  if (maxLength_ > 0 && Text().Length() + int(typed.size()) > maxLength_) return;
  EditLines([&] {
    if (lines_->Count() == 0) lines_->Add("");
    std::string s = (*lines_)[caretLine_].str();
    s.insert(size_t(caretCol_), typed);
    lines_->Put(caretLine_, AnsiString(s));
    caretCol_ += int(typed.size());
  });
}

void TCustomMemo::PasteFromClipboard() {
  std::string text;
  if (readOnly_ || !GetClipboardText(&text) || text.empty()) return;
  text = MakeValidUtf8(text);
  if (maxLength_ > 0 && Text().Length() + int(text.size()) > maxLength_) return;
  // Its lines go in at the caret, whichever line breaks the text came with.
  std::vector<std::string> pieces(1);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      pieces.emplace_back();
    } else {
      pieces.back() += text[i];
    }
  }
  EditLines([&] {
    if (lines_->Count() == 0) lines_->Add("");
    const std::string s = (*lines_)[caretLine_].str();
    const std::string rest = s.substr(size_t(caretCol_));
    lines_->Put(caretLine_, AnsiString(s.substr(0, size_t(caretCol_)) + pieces.front()));
    for (size_t i = 1; i < pieces.size(); ++i) lines_->Insert(caretLine_ + int(i), AnsiString(pieces[i]));
    caretLine_ += int(pieces.size()) - 1;
    caretCol_ = int((*lines_)[caretLine_].Length());
    lines_->Put(caretLine_, AnsiString((*lines_)[caretLine_].str() + rest));
  });
}

void TCustomMemo::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft) {
    if (!Focused() && CanFocus()) SetFocus();
    const TRect area = TextArea();
    const auto& rows = Rows();
    if (!rows.empty()) {
      const int r = std::clamp(topLine_ + std::max(0, (y - area.Top) / std::max(1, LineHeight())), 0,
                               int(rows.size()) - 1);
      const Row& row = rows[size_t(r)];
      const bool last = r + 1 == int(rows.size()) || rows[size_t(r + 1)].line != row.line;
      caretLine_ = row.line;
      caretCol_ = ColumnAt(row, x, last);
    }
    ScrollToCaret();
    Invalidate();
  }
  inherited::MouseDown(button, shift, x, y);
}

bool TCustomMemo::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
  if (inherited::DoMouseWheel(shift, wheelDelta, mousePos)) return true;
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
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, area.Left, area.Top, area.Right, area.Bottom);
  canvas->Font()->SetColor(Enabled() ? Font()->Color() : clGrayText);
  const unsigned flags = DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP | DT_EXPANDTABS | AlignmentToDrawText(alignment_);
  const auto& rows = Rows();
  for (int i = topLine_, y = area.Top; i < int(rows.size()) && y < area.Bottom; ++i, y += lineHeight) {
    const Row& row = rows[size_t(i)];
    const TRect r(area.Left - scrollX_, y, area.Right, y + lineHeight);
    PaintControlText(canvas, AnsiString((*lines_)[row.line].str().substr(size_t(row.start), size_t(row.end - row.start))),
                     r, flags, true);
  }
  dc = canvas->RequiredState(0);
  RestoreDC(dc, saved);
  canvas->Refresh();
}
