/*
 * Implements labels, push buttons, check boxes, radio buttons and group boxes, which measure and
 * paint their own captions. TButtonControl runs the press shared by the button kinds: mouse or
 * space sets pressed_, hot_ and keyPressed_, and a completed press calls Activate. Caption letters
 * arrive as CM_DIALOGCHAR and keys such as Enter as CM_DIALOGKEY; a Result of 1 marks them as
 * taken. The setters for the checked state ignore an unchanged value, so Click follows real
 * changes.
 */
#include "platform/vcl/StdCtrls.h"

#include <algorithm>

#include "platform/vcl/Forms.h"
#include "platform/vcl/StdPaint.h"
#include "platform/vcl/StdPublish.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Input.h"

unsigned AlignmentToDrawText(TAlignment alignment) {
  switch (alignment) {
    case taRightJustify: return DT_RIGHT;
    case taCenter: return DT_CENTER;
    default: return DT_LEFT;
  }
}

namespace {

// DrawFocusRect inverts pixels, so drawing the same frame twice in one paint would erase it.
void FocusRectAround(TCanvas* canvas, TRect r) {
  HDC dc = canvas->RequiredState(0);
  if (!dc) return;
  const RECT rr{r.Left, r.Top, r.Right, r.Bottom};
  DrawFocusRect(dc, &rr);
}

bool IsControlMessageForRepaint(UINT msg) {
  return msg == CM_TEXTCHANGED || msg == CM_ENABLEDCHANGED || msg == CM_FONTCHANGED || msg == CM_COLORCHANGED;
}

}  // namespace

// ---- TCustomLabel ----

VCL_DEFINE_CLASS(TCustomLabel)

void TCustomLabel::RegisterProperties(TPropertyRegistrar<TCustomLabel>& r) {
  PublishControlProperties(r, true);
  r.Enumeration("Alignment", &TCustomLabel::Alignment, &TCustomLabel::SetAlignment,
                {"taLeftJustify", "taRightJustify", "taCenter"})
      .SetDefault(taLeftJustify);
  r.Enumeration("Layout", &TCustomLabel::Layout, &TCustomLabel::SetLayout, {"tlTop", "tlCenter", "tlBottom"})
      .SetDefault(tlTop);
  r.Boolean("WordWrap", &TCustomLabel::WordWrap, &TCustomLabel::SetWordWrap).SetDefault(false);
  r.Boolean("Transparent", &TCustomLabel::Transparent, &TCustomLabel::SetTransparent).SetDefault(false);
  r.Boolean("ShowAccelChar", &TCustomLabel::ShowAccelChar, &TCustomLabel::SetShowAccelChar).SetDefault(true);
  r.Object("FocusControl", &TCustomLabel::FocusControl, &TCustomLabel::SetFocusControl);
}

VCL_DEFINE_CLASS_NO_PROPERTIES(TLabel)

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner) {
  controlStyle_ << csOpaque;
  SetBounds(0, 0, 65, 17);
  SetParentColor(true);
  SetAutoSize(true);
}

void TCustomLabel::SetAlignment(TAlignment v) {
  if (alignment_ == v) return;
  alignment_ = v;
  Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout v) {
  if (layout_ == v) return;
  layout_ = v;
  Invalidate();
}

void TCustomLabel::SetWordWrap(bool v) {
  if (wordWrap_ == v) return;
  wordWrap_ = v;
  AdjustSize();
  Invalidate();
}

void TCustomLabel::SetTransparent(bool v) {
  if (transparent_ == v) return;
  transparent_ = v;
  // csOpaque must mirror transparent_, since Paint leaves the background of a transparent label
  // unfilled.
  if (v) controlStyle_ >> csOpaque; else controlStyle_ << csOpaque;
  Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool v) {
  if (showAccelChar_ == v) return;
  showAccelChar_ = v;
  AdjustSize();
  Invalidate();
}

void TCustomLabel::SetFocusControl(TWinControl* control) {
  if (focusControl_ == control) return;
  // The label registers with its target so that Notification can clear the pointer when the target
  // is destroyed; the old target is released first.
  if (focusControl_) focusControl_->RemoveFreeNotification(this);
  focusControl_ = control;
  if (control) control->FreeNotification(this);
}

void TCustomLabel::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation == opRemove && component == focusControl_) focusControl_ = nullptr;
}

void TCustomLabel::SetAutoSize(bool v) {
  inherited::SetAutoSize(v);
  if (v) AdjustSize();
}

// Measuring and painting share these flags, so an automatic size matches the text drawn.
unsigned TCustomLabel::DrawTextFlags() const {
  unsigned flags = DT_EXPANDTABS | AlignmentToDrawText(alignment_);
  flags |= wordWrap_ ? DT_WORDBREAK : DT_SINGLELINE;
  if (!showAccelChar_) flags |= DT_NOPREFIX;
  return flags;
}

void TCustomLabel::AdjustSize() {
  // While loading, the caption, font and wrapping may not have arrived yet, so nothing is
  // measured.
  if (!AutoSize() || ComponentState().Contains(csLoading)) return;
  const TFontMeasure measure(Font());
  // A space replaces an empty caption, which keeps the label one line high.
  const AnsiString text = Caption().IsEmpty() ? AnsiString(" ") : Caption();
  TSize size = measure.TextSize(text.str(), DrawTextFlags() & ~unsigned(DT_CENTER | DT_RIGHT),
                                wordWrap_ ? Width() : 0);
  // With wrapping the width is fixed and just the height follows the text. Otherwise a
  // right-aligned label at 100, 65 wide, that shrinks to 40 moves to 125 and still ends at 165; a
  // centred one moves by 25 / 2 = 12.
  int left = Left();
  const int width = wordWrap_ ? Width() : size.cx;
  // A right-aligned label keeps its right edge, a centred one its middle.
  if (alignment_ == taRightJustify) left += Width() - width;
  else if (alignment_ == taCenter) left += (Width() - width) / 2;
  if (width != Width() || size.cy != Height() || left != Left()) SetBounds(left, Top(), width, size.cy);
}

void TCustomLabel::Dispatch(TMessage& message) {
  // The letter the caption underlines gives the focus to the control it names.
  if (message.Msg == CM_DIALOGCHAR && focusControl_ && showAccelChar_ && Enabled() && IsControlVisible() &&
      IsAccel(TKeyChar(message.WParam), Caption()) && focusControl_->CanFocus()) {
    focusControl_->SetFocus();
    message.Result = 1;
    return;
  }
  if (message.Msg == CM_TEXTCHANGED || message.Msg == CM_FONTCHANGED) AdjustSize();
  if (IsControlMessageForRepaint(message.Msg)) Invalidate();
  inherited::Dispatch(message);
}

void TCustomLabel::Paint() {
  TCanvas* canvas = Canvas();
  const TRect area = ClientRect();
  if (!transparent_) PaintSolid(canvas, area, Color());
  canvas->SetFont(Font());
  const unsigned flags = DrawTextFlags();
  TRect r = area;
  if (layout_ != tlTop) {
    const TSize size = MeasureControlText(canvas, Caption(), area.Width(), flags & ~unsigned(DT_CENTER | DT_RIGHT));
    // In an area 30 high with text 13 high, 17 is free: tlCenter starts the text 8 down, tlBottom
    // 17 down.
    const int free = area.Height() - size.cy;
    r.Top += layout_ == tlCenter ? free / 2 : free;
  }
  PaintControlText(canvas, Caption(), r, flags, Enabled());
}

// ---- TButtonControl ----

VCL_DEFINE_CLASS_NO_PROPERTIES(TButtonControl)

TButtonControl::TButtonControl(TComponent* owner) : TCustomControl(owner) {
  // Clicks come from Activate once a press completes, not from the base's mouse-up.
  controlStyle_ >> csClickEvents;
  controlStyle_ >> csDoubleClicks;
  color_ = clBtnFace;
  SetTabStop(true);
}

void TButtonControl::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case CM_DIALOGCHAR:
      // The letter the caption underlines presses the button; a check box or
      // radio button takes the focus with it.
      if (IsAccel(TKeyChar(message.WParam), Caption()) && CanFocus()) {
        // A push button acts on its letter without taking the focus from the control that has it.
        if (!IsA<TButton>(this)) SetFocus();
        Activate();
        message.Result = 1;
        return;
      }
      break;
    case WM_KILLFOCUS:
      // The key-up that would finish a space press now goes elsewhere, so the press is dropped. A
      // mouse press is left as it is.
      if (keyPressed_) {
        keyPressed_ = pressed_ = false;
      }
      Invalidate();
      break;
    case WM_SETFOCUS:
      Invalidate();
      break;
    case CM_ENABLEDCHANGED:
      // A control disabled in mid-press must not fire on release.
      if (!Enabled()) pressed_ = keyPressed_ = hot_ = false;
      break;
    default:
      break;
  }
  if (IsControlMessageForRepaint(message.Msg)) Invalidate();
  inherited::Dispatch(message);
}

void TButtonControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft && Enabled()) {
    if (!Focused() && CanFocus()) SetFocus();
    pressed_ = hot_ = true;
    // The mouse takes over from a space press, so letting the key go later does not activate a
    // second time.
    keyPressed_ = false;
    Invalidate();
  }
  inherited::MouseDown(button, shift, x, y);
}

void TButtonControl::MouseMove(TShiftState shift, int x, int y) {
  if (pressed_ && !keyPressed_) {
    const bool inside = ClientRect().Contains(TPoint(x, y));
    if (inside != hot_) {
      hot_ = inside;
      Invalidate();
    }
  }
  inherited::MouseMove(shift, x, y);
}

void TButtonControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  bool activate = false;
  if (button == mbLeft && pressed_ && !keyPressed_) {
    // Decided before the inherited call but acted on after it, so mouse-up handling comes first
    // and Activate finds the press state cleared. A release outside the client area cancels the
    // press. Enabled is tested last because a handler may have disabled the control meanwhile.
    activate = ClientRect().Contains(TPoint(x, y));
    pressed_ = hot_ = false;
    Invalidate();
  }
  inherited::MouseUp(button, shift, x, y);
  if (activate && Enabled()) Activate();
}

void TButtonControl::KeyDown(WORD& key, TShiftState shift) {
  inherited::KeyDown(key, shift);
  // Holding space repeats the key-down; testing pressed_ lets the first one through and also
  // ignores space during a mouse press.
  if (key == VK_SPACE && !pressed_) {
    pressed_ = keyPressed_ = true;
    Invalidate();
  }
}

// Space and control characters such as Enter are not above ' ' and pass by; space belongs to
// KeyDown and KeyUp. A letter that DialogChar reports as taken is cleared to 0.
void TButtonControl::KeyPress(TKeyChar& key) {
  inherited::KeyPress(key);
  // A button takes no text: a letter typed on it is one a caption may underline.
  if (key > ' ' && DialogChar(this, key, 0)) key = 0;
}

void TButtonControl::KeyUp(WORD& key, TShiftState shift) {
  inherited::KeyUp(key, shift);
  // keyPressed_ is false if the focus left or the mouse took over, and then the release does
  // nothing. The flags are cleared before Activate, so code it runs sees a finished press.
  if (key == VK_SPACE && keyPressed_) {
    pressed_ = keyPressed_ = false;
    Invalidate();
    if (Enabled()) Activate();
  }
}

// Places the caption itself instead of leaving it to the drawing flags, so that the focus frame
// can fit the text. A caption of 30 by 13 centred in 75 by 25 starts at 22, 6. The alignment bits
// are stripped before drawing because the rectangle already holds the position.
TRect TButtonControl::PaintCaption(const TRect& area, unsigned format, bool focusFrame) {
  TCanvas* canvas = Canvas();
  canvas->SetFont(Font());
  const TSize size = MeasureControlText(canvas, Caption(), area.Width(), format & ~unsigned(DT_CENTER | DT_RIGHT));
  int left = area.Left;
  if (format & DT_CENTER) left = area.Left + (area.Width() - size.cx) / 2;
  else if (format & DT_RIGHT) left = area.Right - size.cx;
  const int top = area.Top + (area.Height() - size.cy) / 2;
  const TRect text(left, top, left + size.cx, top + size.cy);
  PaintControlText(canvas, Caption(), text, (format & ~unsigned(DT_CENTER | DT_RIGHT | DT_VCENTER)) | DT_NOCLIP,
                   Enabled());
  if (focusFrame && Focused() && !Caption().IsEmpty())
    FocusRectAround(canvas, TRect(text.Left - 1, text.Top, text.Right + 1, text.Bottom));
  return text;
}

void TButtonControl::PaintGlyphFocus(TPoint glyphAt, int size) {
  // The caption carries the focus frame; without one the frame goes round the glyph.
  if (Focused() && Caption().IsEmpty())
    FocusRectAround(Canvas(), TRect(glyphAt.x - 1, glyphAt.y - 1, glyphAt.x + size + 1, glyphAt.y + size + 1));
}

// ---- TButton ----

VCL_DEFINE_CLASS(TButton)

void TButton::RegisterProperties(TPropertyRegistrar<TButton>& r) {
  PublishWinControlProperties(r, true);
  r.Boolean("Cancel", &TButton::Cancel, &TButton::SetCancel).SetDefault(false);
  r.Boolean("Default", &TButton::Default, &TButton::SetDefault).SetDefault(false);
  r.Integer("ModalResult", &TButton::ModalResult, &TButton::SetModalResult).SetDefault(mrNone);
}

TButton::TButton(TComponent* owner) : TButtonControl(owner) { SetBounds(0, 0, 75, 25); }

void TButton::SetDefault(bool v) {
  if (default_ == v) return;
  default_ = v;
  Invalidate();
}

void TButton::Click() {
  // The form's result is set before inherited::Click, so a click handler finds it in place and can
  // replace it.
  if (modalResult_ != mrNone)
    if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(modalResult_);
  inherited::Click();
}

void TButton::Dispatch(TMessage& message) {
  if (message.Msg == CM_DIALOGKEY && Enabled() && IsControlVisible()) {
    const WORD key = WORD(message.WParam);
    TWinControl* focused = FindControl(GetFocus());
    // Enter belongs to the focused push button. The default button answers when the focus is
    // elsewhere, such as in an edit, but not while another TButton has it; a cancel button answers
    // Escape wherever the focus is.
    const bool otherButtonFocused = focused && focused != this && IsA<TButton>(focused);
    if ((key == VK_RETURN && (Focused() || (default_ && !otherButtonFocused))) || (key == VK_ESCAPE && cancel_)) {
      Activate();
      message.Result = 1;
      return;
    }
  }
  inherited::Dispatch(message);
}

void TButton::Paint() {
  TCanvas* canvas = Canvas();
  const bool pressed = Pressed();
  TRect face = PaintButtonFace(canvas, ClientRect(), pressed, default_ || Focused());
  TRect textArea = face;
  if (pressed) textArea = TRect(face.Left + 1, face.Top + 1, face.Right + 1, face.Bottom + 1);
  PaintCaption(textArea, DT_CENTER | DT_SINGLELINE, false);
  if (Focused()) FocusRectAround(canvas, TRect(face.Left + 2, face.Top + 2, face.Right - 2, face.Bottom - 2));
}

// ---- TCustomCheckBox ----

VCL_DEFINE_CLASS(TCustomCheckBox)

void TCustomCheckBox::RegisterProperties(TPropertyRegistrar<TCustomCheckBox>& r) {
  PublishWinControlProperties(r, true);
  r.Enumeration("Alignment", &TCustomCheckBox::Alignment, &TCustomCheckBox::SetAlignment,
                {"taLeftJustify", "taRightJustify"})
      .SetDefault(lrRight);
  r.Boolean("AllowGrayed", &TCustomCheckBox::AllowGrayed, &TCustomCheckBox::SetAllowGrayed).SetDefault(false);
  r.Boolean("Checked", &TCustomCheckBox::Checked, &TCustomCheckBox::SetChecked).SetDefault(false);
  r.Enumeration("State", &TCustomCheckBox::State, &TCustomCheckBox::SetState,
                {"cbUnchecked", "cbChecked", "cbGrayed"})
      .SetDefault(cbUnchecked);
}

VCL_DEFINE_CLASS_NO_PROPERTIES(TCheckBox)

TCustomCheckBox::TCustomCheckBox(TComponent* owner) : TButtonControl(owner) {
  SetBounds(0, 0, 97, 17);
  SetParentColor(true);
}

void TCustomCheckBox::SetState(TCheckBoxState v) {
  if (state_ == v) return;
  state_ = v;
  Invalidate();
  // Click follows a change made from code as well as one by the user, and comes after state_ is
  // stored so that handlers read the new value.
  Click();
}

void TCustomCheckBox::SetAlignment(TLeftRight v) {
  if (alignment_ == v) return;
  alignment_ = v;
  Invalidate();
}

void TCustomCheckBox::Toggle() {
  switch (state_) {
    case cbUnchecked: SetState(cbChecked); break;
    // The cycle is unchecked, checked, grayed, unchecked, with grayed skipped unless AllowGrayed
    // is set. A box grayed from code still leaves that state on the next toggle.
    case cbChecked: SetState(allowGrayed_ ? cbGrayed : cbUnchecked); break;
    case cbGrayed: SetState(cbUnchecked); break;
  }
}

// Calls no Click of its own: SetState does that, and a second call would notify twice.
void TCustomCheckBox::Activate() { Toggle(); }

void TCustomCheckBox::Paint() {
  TCanvas* canvas = Canvas();
  const TRect area = ClientRect();
  const int top = area.Top + (area.Height() - kGlyphSize) / 2;
  const bool left = alignment_ == lrRight;
  const int glyphX = left ? area.Left : area.Right - kGlyphSize;
  PaintCheckGlyph(canvas, TPoint(glyphX, top), state_ == cbChecked, state_ == cbGrayed, Enabled(), Pressed());
  const TRect textArea = left ? TRect(area.Left + kGlyphSize + 4, area.Top, area.Right, area.Bottom)
                              : TRect(area.Left + 1, area.Top, area.Right - kGlyphSize - 4, area.Bottom);
  PaintCaption(textArea, DT_SINGLELINE, true);
  PaintGlyphFocus(TPoint(glyphX, top), kGlyphSize);
}

// ---- TRadioButton ----

VCL_DEFINE_CLASS(TRadioButton)

void TRadioButton::RegisterProperties(TPropertyRegistrar<TRadioButton>& r) {
  PublishWinControlProperties(r, true);
  r.Enumeration("Alignment", &TRadioButton::Alignment, &TRadioButton::SetAlignment,
                {"taLeftJustify", "taRightJustify"})
      .SetDefault(lrRight);
  r.Boolean("Checked", &TRadioButton::Checked, &TRadioButton::SetChecked).SetDefault(false);
}

TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner) {
  SetBounds(0, 0, 113, 17);
  SetParentColor(true);
  SetTabStop(false);
}

// Checking one button clears the other radio buttons of the same parent. The nested calls pass
// false and return before the loop, so they neither recurse further nor call Click; the newly
// checked button clicks last, when the group is consistent.
void TRadioButton::SetChecked(bool v) {
  if (checked_ == v) return;
  checked_ = v;
  // Only the checked button of a group is a tab stop, as in Windows.
  SetTabStop(v);
  Invalidate();
  if (!v) return;
  if (TWinControl* parent = Parent()) {
    for (int i = 0; i < parent->ControlCount(); ++i) {
      TControl* sibling = parent->Controls(i);
      if (sibling != this && IsA<TRadioButton>(sibling)) static_cast<TRadioButton*>(sibling)->SetChecked(false);
    }
  }
  Click();
}

void TRadioButton::SetAlignment(TLeftRight v) {
  if (alignment_ == v) return;
  alignment_ = v;
  Invalidate();
}

void TRadioButton::Dispatch(TMessage& message) {
  // Arrows move within the group here, not through the form's navigation.
  if (message.Msg == CM_WANTSPECIALKEY && message.WParam >= VK_LEFT && message.WParam <= VK_DOWN) {
    message.Result = 1;
    return;
  }
  inherited::Dispatch(message);
}

void TRadioButton::KeyDown(WORD& key, TShiftState shift) {
  inherited::KeyDown(key, shift);
  const bool next = key == VK_DOWN || key == VK_RIGHT;
  const bool prev = key == VK_UP || key == VK_LEFT;
  TWinControl* parent = Parent();
  if ((!next && !prev) || !parent) return;
  // Arrows move along the group and check the button they reach.
  std::vector<TRadioButton*> group;
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    // This button is taken in even if hidden or disabled, so the find below succeeds; others must
    // be both enabled and visible.
    if (IsA<TRadioButton>(c) && (c == this || (c->Enabled() && c->Visible())))
      group.push_back(static_cast<TRadioButton*>(c));
  }
  if (group.size() < 2) return;
  auto it = std::find(group.begin(), group.end(), this);
  const size_t index = size_t(it - group.begin());
  // Wraps at both ends: in a group of 3, next from index 2 gives 0 and previous from 0 gives (0 +
  // 3 - 1) % 3 = 2. The size is added first because index is unsigned and 0 - 1 would become a
  // huge number.
  const size_t target = next ? (index + 1) % group.size() : (index + group.size() - 1) % group.size();
  TRadioButton* to = group[target];
  if (to->CanFocus()) to->SetFocus();
  to->SetChecked(true);
  key = 0;
}

void TRadioButton::Paint() {
  TCanvas* canvas = Canvas();
  const TRect area = ClientRect();
  const int top = area.Top + (area.Height() - 12) / 2;
  const bool left = alignment_ == lrRight;
  const int glyphX = left ? area.Left : area.Right - 12;
  PaintRadioGlyph(canvas, TPoint(glyphX, top), checked_, Enabled(), Pressed());
  // The glyph is 12 wide, yet the caption is placed by kGlyphSize, so it lines up with those of
  // check boxes.
  const TRect textArea = left ? TRect(area.Left + kGlyphSize + 4, area.Top, area.Right, area.Bottom)
                              : TRect(area.Left + 1, area.Top, area.Right - kGlyphSize - 4, area.Bottom);
  PaintCaption(textArea, DT_SINGLELINE, true);
  PaintGlyphFocus(TPoint(glyphX, top), 12);
}

// ---- TCustomGroupBox ----

VCL_DEFINE_CLASS(TCustomGroupBox)

void TCustomGroupBox::RegisterProperties(TPropertyRegistrar<TCustomGroupBox>& r) {
  PublishWinControlProperties(r, true);
}
VCL_DEFINE_CLASS_NO_PROPERTIES(TGroupBox)

TCustomGroupBox::TCustomGroupBox(TComponent* owner) : TCustomControl(owner) {
  controlStyle_ << csAcceptsControls;
  color_ = clBtnFace;
  SetParentColor(true);
  SetBounds(0, 0, 185, 105);
}

void TCustomGroupBox::AdjustClientRect(TRect& rect) const {
  const TFontMeasure measure(Font());
  const int textHeight = measure.LineHeight();
  // Children get the area below the caption line and inside the frame: 185 by 105 with a line of
  // 13 leaves 2, 13 to 183, 103. The tests below keep a tiny box from giving a negative size.
  rect = TRect(rect.Left + 2, rect.Top + textHeight, rect.Right - 2, rect.Bottom - 2);
  if (rect.Right < rect.Left) rect.Right = rect.Left;
  if (rect.Bottom < rect.Top) rect.Bottom = rect.Top;
}

void TCustomGroupBox::Dispatch(TMessage& message) {
  if (IsControlMessageForRepaint(message.Msg)) Invalidate();
  inherited::Dispatch(message);
  // The height of the caption line sets the top of the child area, so a new font means aligning
  // the children again.
  if (message.Msg == CM_FONTCHANGED) Realign();
}

void TCustomGroupBox::Paint() {
  TCanvas* canvas = Canvas();
  canvas->SetFont(Font());
  const TRect area = ClientRect();
  // Measured from a fixed text, so the frame sits at the same height with an empty caption too.
  const int textHeight = MeasureControlText(canvas, "Yg", 0, DT_SINGLELINE).cy;
  TRect frame(area.Left, area.Top + textHeight / 2, area.Right, area.Bottom);
  PaintEdge(canvas, frame, EDGE_ETCHED, BF_RECT);
  if (Caption().IsEmpty()) return;
  const TSize size = MeasureControlText(canvas, Caption(), 0, DT_SINGLELINE);
  const TRect text(area.Left + 8, area.Top, std::min<int>(area.Left + 8 + size.cx + 2, area.Right - 2),
                   area.Top + textHeight);
  // Filling behind the caption breaks the frame line, which runs through the middle of the text. A
  // caption 50 wide fills from 8 to 60, one pixel more on each side.
  PaintSolid(canvas, text, Color());
  PaintControlText(canvas, Caption(), TRect(text.Left + 1, text.Top, text.Right, text.Bottom), DT_SINGLELINE,
                   Enabled());
}
