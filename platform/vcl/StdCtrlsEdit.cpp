/*
 * Edits and paints one line of UTF-8 text whose selection is a pair of byte offsets, anchor_ and
 * caret_. Typing, pasting, deleting and SetSelText all go through Insert, which applies the case
 * rule, the length limit and undo before it hands the new text to the base's SetText. The
 * CM_TEXTCHANGED branch of Dispatch then puts both offsets back on character boundaries and fires
 * OnChange. PosToX and XToPos translate between bytes and pixels for the mouse, the scrolling, the
 * system caret and the painting.
 */
#include <algorithm>
#include <string>

#include "platform/rtl/TextCase.h"
#include "platform/rtl/Utf8.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/StdPaint.h"
#include "platform/vcl/StdPublish.h"
#include "platform/vcl/TextEditing.h"
#include "platform/win32/Caret.h"
#include "platform/win32/Clipboard.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Input.h"

namespace {

constexpr int kMargin = 1;  // between the border and the text

std::string KeyToUtf8(TKeyChar key) {
  std::string s;
  AppendUtf8(s, key);
  return s;
}

}  // namespace

VCL_DEFINE_CLASS(TCustomEdit)

void TCustomEdit::RegisterProperties(TPropertyRegistrar<TCustomEdit>& r) {
  // Each SetDefault below repeats the initial value of its field in the class, so the two must be
  // changed together.
  PublishWinControlProperties(r, false);
  r.Boolean("AutoSelect", &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect).SetDefault(true);
  r.Enumeration("BorderStyle", &TCustomEdit::BorderStyle, &TCustomEdit::SetBorderStyle, {"bsNone", "bsSingle"})
      .SetDefault(bsSingle);
  // The names stand in the order of the TEditCharCase values.
  r.Enumeration("CharCase", &TCustomEdit::CharCase, &TCustomEdit::SetCharCase,
                {"ecNormal", "ecUpperCase", "ecLowerCase"})
      .SetDefault(ecNormal);
  r.Boolean("HideSelection", &TCustomEdit::HideSelection, &TCustomEdit::SetHideSelection).SetDefault(true);
  r.Integer("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength).SetDefault(0);
  r.WChar("PasswordChar", &TCustomEdit::PasswordChar, &TCustomEdit::SetPasswordChar).SetDefault(0);
  r.Boolean("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly).SetDefault(false);
  r.String("Text", &TCustomEdit::Text, &TCustomEdit::SetText);
  r.Event("OnChange");
}

VCL_DEFINE_CLASS_NO_PROPERTIES(TEdit)

TCustomEdit::TCustomEdit(TComponent* owner) : TCustomControl(owner) {
  // Without csSetCaption the VCL does not copy the component's Name into the text. csOpaque holds
  // because Paint fills the whole client area.
  controlStyle_ >> csSetCaption;
  controlStyle_ << csOpaque;
  color_ = clWindow;
  SetBounds(0, 0, 121, 21);
  SetTabStop(true);
  SetCursor(crIBeam);
}

// The case rule comes before the comparison: with ecUpperCase, setting "abc" over "ABC" returns at
// once, leaving caret and undo alone and firing nothing. MaxLength is not applied here; it limits
// only Insert.
void TCustomEdit::SetText(const AnsiString& v) {
  const AnsiString text = ApplyCharCase(v);
  if (text == FieldText()) return;
  // New text puts the caret at its start, as an edit window does.
  anchor_ = caret_ = 0;
  scrollX_ = 0;
  ClearUndo();
  inherited::SetText(text);
}

void TCustomEdit::ClearUndo() {
  canUndo_ = false;
  undoText_ = AnsiString();
  typingEnd_ = -1;
}

// Must run before the text, anchor_ or caret_ change, since it saves them as they stand.
void TCustomEdit::RememberForUndo() {
  undoText_ = FieldText();
  undoAnchor_ = anchor_;
  undoCaret_ = caret_;
  canUndo_ = true;
}

void TCustomEdit::Undo() {
  if (!canUndo_ || readOnly_) return;
  // The text and selection of now become the ones a second Undo puts back.
  const AnsiString restored = undoText_;
  const int anchor = undoAnchor_, caret = undoCaret_;
  // The saved state is copied out above because this call overwrites it with the present one; that
  // swap is what makes a second Undo a redo.
  RememberForUndo();
  typingEnd_ = -1;
  anchor_ = anchor;
  caret_ = caret;
  modified_ = true;
  // The base's SetText is called because this class's own would put the caret at 0 and clear the
  // undo state just stored.
  if (restored != FieldText()) inherited::SetText(restored);
  ScrollToCaret();
  UpdateSystemCaret();
  Invalidate();
}

void TCustomEdit::StoreUserText(const AnsiString& field, int caret, bool typed) {
  if (field != FieldText()) {
    // A typed character joins the change before it when nothing is selected and the caret still
    // stands where the last typed one left it. The older undo state then stays, so one Undo
    // removes the whole run.
    if (!(typed && SelLength() == 0 && caret_ == typingEnd_ && canUndo_)) RememberForUndo();
    modified_ = true;
    inherited::SetText(field);
  }
  MoveCaret(caret, false);
  // Set after MoveCaret, which resets typingEnd_ to -1.
  if (typed) typingEnd_ = caret_;
}

void TCustomEdit::SetMaxLength(int v) { maxLength_ = std::max(0, v); }

void TCustomEdit::SetPasswordChar(TKeyChar c) {
  if (passwordChar_ == c) return;
  passwordChar_ = c;
  Invalidate();
}

void TCustomEdit::SetCharCase(TEditCharCase v) {
  if (charCase_ == v) return;
  charCase_ = v;
  if (v != ecNormal) {
    const AnsiString text = ApplyCharCase(FieldText());
    // Going straight to the base keeps the caret, the selection and the undo state, which SetText
    // would reset.
    if (text != FieldText()) inherited::SetText(text);
  }
}

void TCustomEdit::SetBorderStyle(TBorderStyle v) {
  if (borderStyle_ == v) return;
  borderStyle_ = v;
  Invalidate();
}

void TCustomEdit::SetHideSelection(bool v) {
  if (hideSelection_ == v) return;
  hideSelection_ = v;
  Invalidate();
}

AnsiString TCustomEdit::ApplyCharCase(const AnsiString& s) const {
  switch (charCase_) {
    case ecUpperCase: return AnsiString(UpperCaseText(s.str()));
    case ecLowerCase: return AnsiString(FoldCase(s.str()));
    default: return s;
  }
}

int TCustomEdit::SelStart() const { return std::min(anchor_, caret_); }
int TCustomEdit::SelLength() const { return std::abs(caret_ - anchor_); }

// Drops the selection, so a caller that wants a range sets SelStart first and SelLength after it.
void TCustomEdit::SetSelStart(int v) {
  const std::string s = FieldText().str();
  anchor_ = caret_ = SnapToChar(s, v);
  typingEnd_ = -1;
  ScrollToCaret();
  UpdateSystemCaret();
  Invalidate();
}

void TCustomEdit::SetSelLength(int v) {
  const std::string s = FieldText().str();
  const int start = SelStart();
  anchor_ = start;
  caret_ = SnapToChar(s, start + std::max(0, v));
  // An end that falls inside a character takes in the whole character: with a two-byte character
  // at 0, a length of 1 that snaps back to 0 is moved on to 2.
  if (caret_ < start + std::max(0, v) && caret_ < int(s.size())) caret_ = NextCharPos(s, caret_);
  typingEnd_ = -1;
  ScrollToCaret();
  UpdateSystemCaret();
  Invalidate();
}

AnsiString TCustomEdit::SelText() const { return AnsiString(FieldText().str().substr(size_t(SelStart()), size_t(SelLength()))); }

void TCustomEdit::SetSelText(const AnsiString& v) { Insert(v); }

void TCustomEdit::SelectAll() {
  anchor_ = 0;
  caret_ = FieldText().Length();
  typingEnd_ = -1;
  ScrollToCaret();
  UpdateSystemCaret();
  Invalidate();
}

void TCustomEdit::CopyToClipboard() {
  // A password never leaves the edit.
  if (passwordChar_ == 0 && SelLength() > 0) SetClipboardText(SelText().str());
}

void TCustomEdit::CutToClipboard() {
  // A password edit must stop here: CopyToClipboard would copy nothing, and the selection would
  // still be deleted.
  if (readOnly_ || passwordChar_ != 0) return;
  CopyToClipboard();
  ClearSelection();
}

void TCustomEdit::PasteFromClipboard() {
  std::string text;
  if (readOnly_ || !GetClipboardText(&text)) return;
  // One line only: what follows the first line break is left out.
  const size_t end = text.find_first_of("\r\n");
  if (end != std::string::npos) text.resize(end);
  Insert(AnsiString(text));
}

// Replaces the selection with s; an empty s just deletes it.
void TCustomEdit::Insert(const AnsiString& s, bool typed) {
  const std::string old = FieldText().str();
  const int start = SelStart();
  std::string piece = ApplyCharCase(AnsiString(MakeValidUtf8(s.str()))).str();
  if (maxLength_ > 0) {
    // The selected bytes are about to go, so they count as free: with MaxLength 10, 9 bytes of
    // text and 3 of them selected, room is 4. A longer piece is cut at a character boundary. With
    // no room the piece becomes empty, but a selection is still deleted.
    const int room = maxLength_ - (int(old.size()) - SelLength());
    if (room <= 0) piece.clear();
    else if (int(piece.size()) > room) piece.resize(size_t(SnapToChar(piece, room)));
  }
  if (piece.empty() && SelLength() == 0) return;
  std::string text = old.substr(0, size_t(start)) + piece + old.substr(size_t(start + SelLength()));
  if (text != old && !(typed && SelLength() == 0 && caret_ == typingEnd_ && canUndo_)) RememberForUndo();
  // The offsets already fit the new text when SetText runs below, so the CM_TEXTCHANGED branch and
  // an OnChange handler find the caret after the inserted piece.
  anchor_ = caret_ = start + int(piece.size());
  typingEnd_ = typed ? caret_ : -1;
  modified_ = true;
  ScrollToCaret();
  if (text != old) inherited::SetText(AnsiString(std::move(text)));
  // Repeated because the call above still measured the old text.
  ScrollToCaret();
  UpdateSystemCaret();
  Invalidate();
}

// Selects the character and lets Insert delete it. Insert then remembers that made-up selection,
// so it is overwritten: Backspace at 5 in plain ASCII would store 4 to 5, and undo must give back
// a bare caret at 5.
void TCustomEdit::DeleteChar(int from, int to) {
  const int anchor = anchor_, caret = caret_;
  anchor_ = from;
  caret_ = to;
  Insert("");
  // Undo puts the caret back where the key found it.
  undoAnchor_ = anchor;
  undoCaret_ = caret;
}

void TCustomEdit::Change() {
  if (OnChange) OnChange(this);
}

void TCustomEdit::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case CM_TEXTCHANGED: {
      const std::string s = FieldText().str();
      // The new text may be shorter or have its characters elsewhere, and SelText and PosToX count
      // on offsets that lie within it.
      anchor_ = SnapToChar(s, anchor_);
      caret_ = SnapToChar(s, caret_);
      UpdateSystemCaret();
      Invalidate();
      inherited::Dispatch(message);
      Change();
      return;
    }
    case CM_WANTSPECIALKEY:
      // Claims the arrow keys, up and down included, which the form would otherwise use to move
      // the focus.
      if (message.WParam >= VK_LEFT && message.WParam <= VK_DOWN) {
        message.Result = 1;
        return;
      }
      break;
    case WM_SETFOCUS:
      // Windows has one caret per message queue, so it is created on gaining the focus and
      // destroyed on losing it. A new caret is hidden until ShowCaret.
      CreateCaret(Handle(), 0, 1, TFontMeasure(Font()).LineHeight());
      UpdateSystemCaret();
      ShowCaret(Handle());
      Invalidate();
      break;
    case WM_KILLFOCUS:
      DestroyCaret();
      mouseSelecting_ = false;
      Invalidate();
      break;
    case CM_ENABLEDCHANGED:
    case CM_FONTCHANGED:
    case CM_COLORCHANGED:
      Invalidate();
      break;
    default:
      break;
  }
  inherited::Dispatch(message);
}

AnsiString TCustomEdit::DisplayText() const {
  if (passwordChar_ == 0) return FieldText();
  const std::string one = KeyToUtf8(passwordChar_);
  std::string out;
  // One mask for each character, not each byte, so a two-byte letter shows as one.
  for (size_t n = Utf8Length(FieldText().str()); n > 0; --n) out += one;
  return AnsiString(out);
}

// With a single border the inset is 2 + 1 = 3, so a client area of 121 by 21 leaves 115 by 15 for
// text. The max calls keep a tiny control from giving an inverted rectangle.
TRect TCustomEdit::TextArea() const {
  TRect r = ClientRect();
  const int inset = (borderStyle_ == bsSingle ? 2 : 0) + kMargin;
  return TRect(r.Left + inset, r.Top + inset, std::max(r.Left + inset, r.Right - inset),
               std::max(r.Top + inset, r.Bottom - inset));
}

// Gives a client x with the scroll already taken off. It measures the masked prefix when there is
// a password character, so that it agrees with what Paint draws.
int TCustomEdit::PosToX(int pos) {
  const std::string s = FieldText().str();
  pos = std::clamp(pos, 0, int(s.size()));
  std::string prefix = s.substr(0, size_t(pos));
  if (passwordChar_ != 0) {
    const std::string one = KeyToUtf8(passwordChar_);
    std::string masked;
    for (size_t n = Utf8Length(prefix); n > 0; --n) masked += one;
    prefix = masked;
  }
  return TextArea().Left - scrollX_ + TFontMeasure(Font()).TextWidth(prefix);
}

// Tries every character boundary and keeps the nearest; on a tie the earlier one wins. An x
// outside the text gives its start or its end.
int TCustomEdit::XToPos(int x) {
  const std::string s = FieldText().str();
  int best = 0;
  int bestDistance = std::abs(PosToX(0) - x);
  for (int p = NextCharPos(s, 0); p <= int(s.size()); p = NextCharPos(s, p)) {
    const int d = std::abs(PosToX(p) - x);
    if (d < bestDistance) {
      best = p;
      bestDistance = d;
    }
    if (p == int(s.size())) break;
  }
  return best;
}

void TCustomEdit::ScrollToCaret() {
  const TRect area = TextArea();
  const int width = std::max(1, area.Width());
  // Adding scrollX_ back gives the caret's x within the text, whatever the present scroll.
  const int x = PosToX(caret_) + scrollX_ - area.Left;
  // One pixel is kept for the caret: with width 115 and x 200, the scroll becomes 86 and the caret
  // stands at the last pixel, 114. Going left of the view leaves a third of the width before the
  // caret: x 50 gives 50 - 38 = 12.
  if (x - scrollX_ > width - 1) scrollX_ = x - width + 1;
  else if (x < scrollX_) scrollX_ = std::max(0, x - width / 3);
  // Never more scroll than the text needs: a text that got shorter starts at
  // the left edge or ends at the right one, with no empty room after it.
  const int whole = PosToX(FieldText().Length()) + scrollX_ - area.Left;
  scrollX_ = std::clamp(scrollX_, 0, std::max(0, whole - width + 1));
}

void TCustomEdit::UpdateSystemCaret() {
  // The caret belongs to whichever window has the focus, so an unfocused edit must not move it.
  if (!HandleAllocated() || !Focused()) return;
  SetCaretPos(PosToX(caret_), TextArea().Top);
}

void TCustomEdit::MoveCaret(int pos, bool extend) {
  // Any caret move ends the typing run, so the next typed character starts a new undo step.
  typingEnd_ = -1;
  caret_ = SnapToChar(FieldText().str(), pos);
  if (!extend) anchor_ = caret_;
  ScrollToCaret();
  UpdateSystemCaret();
  Invalidate();
}

void TCustomEdit::KeyDown(WORD& key, TShiftState shift) {
  // The inherited call comes first so that an OnKeyDown handler can set key to 0, which no case
  // below handles.
  inherited::KeyDown(key, shift);
  if (RunEditCommand(*this, EditCommandOfKey(key, shift))) return;
  const std::string s = FieldText().str();
  const bool extend = shift.Contains(ssShift);
  const bool ctrl = shift.Contains(ssCtrl);
  switch (key) {
    case VK_LEFT:
      // Without Shift or Ctrl, an arrow only collapses a selection to its own side: for 2 to 5,
      // Left goes to 2 and Right to 5.
      if (ctrl) MoveCaret(PrevWordPos(s, caret_), extend);
      else if (!extend && SelLength() > 0) MoveCaret(SelStart(), false);
      else MoveCaret(PrevCharPos(s, caret_), extend);
      break;
    case VK_RIGHT:
      if (ctrl) MoveCaret(NextWordPos(s, caret_), extend);
      else if (!extend && SelLength() > 0) MoveCaret(SelStart() + SelLength(), false);
      else MoveCaret(NextCharPos(s, caret_), extend);
      break;
    case VK_HOME: MoveCaret(0, extend); break;
    case VK_END: MoveCaret(int(s.size()), extend); break;
    case VK_DELETE:
      if (readOnly_) break;
      if (SelLength() > 0) Insert("");
      else if (caret_ < int(s.size())) DeleteChar(caret_, NextCharPos(s, caret_));
      break;
    default: return;
  }
}

void TCustomEdit::KeyPress(TKeyChar& key) {
  inherited::KeyPress(key);
  if (key == 0 || RunEditCommand(*this, EditCommandOfChar(key))) return;
  const std::string s = FieldText().str();
  switch (key) {
    case 0x1A:  // Ctrl+Z
      Undo();
      break;
    case 0x08:  // Backspace
      if (readOnly_) break;
      if (SelLength() > 0) Insert("");
      else if (caret_ > 0) DeleteChar(PrevCharPos(s, caret_), caret_);
      break;
    default:
      // Control characters and DEL are not text.
      if (key < 0x20 || key == 0x7F || readOnly_) break;
      Insert(AnsiString(KeyToUtf8(key)), true);
      break;
  }
}

void TCustomEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft && shift.Contains(ssDouble)) {
    // A double click selects the word under the pointer.
    const auto [start, end] = WordAround(FieldText().view(), XToPos(x));
    // The anchor is set directly, and MoveCaret with extend then leaves it there.
    anchor_ = start;
    MoveCaret(end, true);
    mouseSelecting_ = false;
  } else if (button == mbLeft) {
    // Taking the focus can run DoEnter and its SelectAll, so the caret is placed afterwards.
    if (!Focused() && CanFocus()) SetFocus();
    MoveCaret(XToPos(x), shift.Contains(ssShift));
    mouseSelecting_ = true;
  }
  inherited::MouseDown(button, shift, x, y);
}

void TCustomEdit::MouseMove(TShiftState shift, int x, int y) {
  if (mouseSelecting_) {
    // The drag flag is not cleared on release; the first move without the left button clears it.
    if (shift.Contains(ssLeft)) MoveCaret(XToPos(x), true);
    else mouseSelecting_ = false;
  }
  inherited::MouseMove(shift, x, y);
}

void TCustomEdit::DoEnter() {
  // Tabbing in selects everything; a click places the caret instead.
  if (autoSelect_ && !controlState_.Contains(csLButtonDown) && !mouseSelecting_) SelectAll();
  inherited::DoEnter();
}

void TCustomEdit::Paint() {
  TCanvas* canvas = Canvas();
  canvas->SetFont(Font());
  TRect inner = ClientRect();
  if (borderStyle_ == bsSingle) inner = PaintEdge(canvas, inner, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  PaintSolid(canvas, inner, Enabled() ? Color() : clBtnFace);
  const TRect area = TextArea();
  const AnsiString shown = DisplayText();
  const int originX = area.Left - scrollX_;
  const int lineHeight = TFontMeasure(Font()).LineHeight();
  // The rectangle is far wider than the view so that long text is not limited by it; the clip
  // region below does the cutting.
  const TRect textRect(originX, area.Top, std::max(area.Right, originX + 32767), area.Top + lineHeight);

  HDC dc = canvas->RequiredState(TCanvas::kFontValid);
  if (!dc) return;
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, area.Left, area.Top, area.Right, area.Bottom);
  canvas->Font()->SetColor(Enabled() ? Font()->Color() : clGrayText);
  PaintControlText(canvas, shown, textRect, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP, true);

  // The selection is painted over the text already drawn, from x positions that PosToX gives, so
  // both must use the same font and mask.
  const bool showSelection = SelLength() > 0 && (Focused() || !hideSelection_);
  if (showSelection) {
    const int x1 = PosToX(SelStart()), x2 = PosToX(SelStart() + SelLength());
    std::string selected = SelText().str();
    if (passwordChar_ != 0) {
      const std::string one = KeyToUtf8(passwordChar_);
      selected.clear();
      for (size_t n = Utf8Length(SelText().str()); n > 0; --n) selected += one;
    }
    PaintSelectedText(canvas, AnsiString(selected), TRect(x1, area.Top, x2, area.Top + lineHeight),
                      DT_SINGLELINE | DT_NOPREFIX);
  }
  // RestoreDC removes the clip region and also brings back the objects selected at SaveDC; Refresh
  // then keeps the canvas from relying on what it selected since.
  dc = canvas->RequiredState(0);
  RestoreDC(dc, saved);
  canvas->Refresh();
}
