/*
 * Implements bevelled panels, radio groups and splitters on top of the base controls. A panel's
 * border and bevel widths drive both its painting and the area left for its children. A radio
 * group keeps one button per item: a change of the list reaches ItemsChanged, and clicks come back
 * through ButtonClicked, with updating_ holding off those that the group's own changes cause. A
 * splitter remembers its neighbour, the position and the size at the mouse press, and each move
 * computes the new size from those until the release.
 */
#include "platform/vcl/ExtCtrls.h"

#include <algorithm>

#include "platform/vcl/StdPaint.h"
#include "platform/vcl/StdPublish.h"
#include "platform/win32/Gdi.h"

// ---- TCustomPanel ----

VCL_DEFINE_CLASS(TCustomPanel)

void TCustomPanel::RegisterProperties(TPropertyRegistrar<TCustomPanel>& r) {
  PublishWinControlProperties(r, true);
  static const std::initializer_list<const char*> bevels{"bvNone", "bvLowered", "bvRaised", "bvSpace"};
  r.Enumeration("Alignment", &TCustomPanel::Alignment, &TCustomPanel::SetAlignment,
                {"taLeftJustify", "taRightJustify", "taCenter"})
      .SetDefault(taCenter);
  r.Enumeration("BevelInner", &TCustomPanel::BevelInner, &TCustomPanel::SetBevelInner, bevels).SetDefault(bvNone);
  r.Enumeration("BevelOuter", &TCustomPanel::BevelOuter, &TCustomPanel::SetBevelOuter, bevels)
      .SetDefault(bvRaised);
  r.Integer("BevelWidth", &TCustomPanel::BevelWidth, &TCustomPanel::SetBevelWidth).SetDefault(1);
  r.Integer("BorderWidth", &TCustomPanel::BorderWidth, &TCustomPanel::SetBorderWidth).SetDefault(0);
  r.Enumeration("BorderStyle", &TCustomPanel::BorderStyle, &TCustomPanel::SetBorderStyle, {"bsNone", "bsSingle"})
      .SetDefault(bsNone);
  r.Boolean("FullRepaint", &TCustomPanel::FullRepaint, &TCustomPanel::SetFullRepaint).SetDefault(true);
}

VCL_DEFINE_CLASS_NO_PROPERTIES(TPanel)

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner) {
  controlStyle_ << csAcceptsControls;
  controlStyle_ << csOpaque;
  color_ = clBtnFace;
  SetBounds(0, 0, 185, 41);
}

// For changes that move the inner edges: the children are laid out again in the new area, then the
// panel is repainted. SetAlignment moves just the caption, so it skips the layout.
void TCustomPanel::BordersChanged() {
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelInner(TPanelBevel v) {
  if (bevelInner_ == v) return;
  bevelInner_ = v;
  BordersChanged();
}

void TCustomPanel::SetBevelOuter(TPanelBevel v) {
  if (bevelOuter_ == v) return;
  bevelOuter_ = v;
  BordersChanged();
}

void TCustomPanel::SetBevelWidth(int v) {
  v = std::clamp(v, 1, kMaxBevelWidth);
  if (bevelWidth_ == v) return;
  bevelWidth_ = v;
  BordersChanged();
}

void TCustomPanel::SetBorderWidth(int v) {
  v = std::max(0, v);
  if (borderWidth_ == v) return;
  borderWidth_ = v;
  BordersChanged();
}

void TCustomPanel::SetBorderStyle(TBorderStyle v) {
  if (v != bsNone) v = bsSingle;
  if (borderStyle_ == v) return;
  borderStyle_ = v;
  // The edge is a window style that CreateParams sets, so an existing window has to be made anew
  // to show it.
  if (HandleAllocated()) RecreateWnd();
  BordersChanged();
}

void TCustomPanel::SetAlignment(TAlignment v) {
  if (alignment_ == v) return;
  alignment_ = v;
  Invalidate();
}

void TCustomPanel::CreateParams(TCreateParams& params) {
  inherited::CreateParams(params);
  if (borderStyle_ == bsSingle) params.ExStyle |= WS_EX_CLIENTEDGE;
}

TRect TCustomPanel::InnerRect() const {
  TRect r = ClientRect();
  int inset = borderWidth_;
  if (bevelOuter_ != bvNone) inset += bevelWidth_;
  if (bevelInner_ != bvNone) inset += bevelWidth_;
  r = TRect(r.Left + inset, r.Top + inset, r.Right - inset, r.Bottom - inset);
  if (r.Right < r.Left) r.Right = r.Left;
  if (r.Bottom < r.Top) r.Bottom = r.Top;
  return r;
}

// Keeps aligned children off the frame. With a border of 3, a bevel width of 2 and just the outer
// bevel, the inset is 5, so 0, 0, 185, 41 becomes 5, 5, 180, 36. On a panel too small for its
// insets the right and bottom edges stop at the left and top ones, which leaves an empty rectangle
// instead of an inverted one.
void TCustomPanel::AdjustClientRect(TRect& rect) const {
  int inset = borderWidth_;
  if (bevelOuter_ != bvNone) inset += bevelWidth_;
  if (bevelInner_ != bvNone) inset += bevelWidth_;
  rect = TRect(rect.Left + inset, rect.Top + inset, std::max(rect.Left + inset, rect.Right - inset),
               std::max(rect.Top + inset, rect.Bottom - inset));
}

void TCustomPanel::Dispatch(TMessage& message) {
  if (message.Msg == CM_TEXTCHANGED || message.Msg == CM_ENABLEDCHANGED || message.Msg == CM_FONTCHANGED ||
      message.Msg == CM_COLORCHANGED)
    Invalidate();
  inherited::Dispatch(message);
}

namespace {

// One bevel of the given width: raised is light above and left, lowered the reverse.
TRect PaintBevel(TCanvas* canvas, TRect r, TBevelCut cut, int width) {
  // A missing bevel takes no room, whereas bvSpace draws nothing but still shrinks the rectangle
  // by width.
  if (cut == bvNone) return r;
  for (int i = 0; i < width; ++i) {
    if (cut == bvRaised) PaintEdge(canvas, r, BDR_RAISEDINNER, BF_RECT);
    else if (cut == bvLowered) PaintEdge(canvas, r, BDR_SUNKENOUTER, BF_RECT);
    r = TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
  }
  return r;
}

}  // namespace

// Works from the outside in: outer bevel, border, inner bevel, then the caption in what remains.
// These steps must take the same widths as AdjustClientRect, or children would overlap the frame.
void TCustomPanel::Paint() {
  TCanvas* canvas = Canvas();
  TRect r = ClientRect();
  PaintSolid(canvas, r, Color());
  r = PaintBevel(canvas, r, bevelOuter_, bevelWidth_);
  r = TRect(r.Left + borderWidth_, r.Top + borderWidth_, r.Right - borderWidth_, r.Bottom - borderWidth_);
  r = PaintBevel(canvas, r, bevelInner_, bevelWidth_);
  if (Caption().IsEmpty()) return;
  canvas->SetFont(Font());
  const TRect text(r.Left + 1, r.Top, r.Right - 1, r.Bottom);
  PaintControlText(canvas, Caption(), text,
                   DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS | AlignmentToDrawText(alignment_), Enabled());
}

// ---- TCustomRadioGroup ----

void TRadioGroupStrings::Changed() {
  TStringList::Changed();
  group_->ItemsChanged();
}

VCL_DEFINE_CLASS(TCustomRadioGroup)

void TCustomRadioGroup::RegisterProperties(TPropertyRegistrar<TCustomRadioGroup>& r) {
  r.Integer("Columns", &TCustomRadioGroup::Columns, &TCustomRadioGroup::SetColumns).SetDefault(1);
  r.Integer("ItemIndex", &TCustomRadioGroup::ItemIndex, &TCustomRadioGroup::SetItemIndex).SetDefault(-1);
}

VCL_DEFINE_CLASS_NO_PROPERTIES(TRadioGroup)

TCustomRadioGroup::TCustomRadioGroup(TComponent* owner)
    : TCustomGroupBox(owner), items_(std::make_unique<TRadioGroupStrings>(this)) {
  // Its buttons are its own; nothing else is dropped on it.
  controlStyle_ >> csAcceptsControls;
}

// The buttons were made without an owner, so the group frees them. updating_ is set first so that
// a click or an item change during this is ignored.
TCustomRadioGroup::~TCustomRadioGroup() {
  updating_ = true;
  for (TRadioButton* b : buttons_) delete b;
  buttons_.clear();
}

void TCustomRadioGroup::SetItems(TStrings* items) {
  if (items) items_->Assign(*items);
  else items_->Clear();
}

TRadioButton* TCustomRadioGroup::Buttons(int index) const {
  return index >= 0 && index < int(buttons_.size()) ? buttons_[size_t(index)] : nullptr;
}

// Matches buttons to items by position, adding or deleting at the end and then setting every
// caption, so existing buttons are reused. The selection is a position too and does not follow its
// text.
void TCustomRadioGroup::ItemsChanged() {
  if (updating_) return;
  updating_ = true;
  while (int(buttons_.size()) > items_->Count()) {
    delete buttons_.back();
    buttons_.pop_back();
  }
  while (int(buttons_.size()) < items_->Count()) {
    auto* button = new TRadioButton(nullptr);
    button->SetParent(this);
    button->OnClick = [this, button](TObject*) { ButtonClicked(button); };
    buttons_.push_back(button);
  }
  for (size_t i = 0; i < buttons_.size(); ++i) {
    buttons_[i]->SetCaption((*items_)[int(i)]);
    buttons_[i]->SetEnabled(Enabled());
  }
  // With index 2 selected out of three items, removing one leaves two buttons, so 2 is out of
  // range and nothing stays selected.
  if (itemIndex_ >= int(buttons_.size())) itemIndex_ = -1;
  for (size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->SetChecked(int(i) == itemIndex_);
  updating_ = false;
  ArrangeButtons();
}

// Clicks end here both from the user and from SetItemIndex. The index is set before Click, so a
// handler reads the new selection.
void TCustomRadioGroup::ButtonClicked(TRadioButton* button) {
  if (updating_) return;
  auto it = std::find(buttons_.begin(), buttons_.end(), button);
  if (it == buttons_.end()) return;
  itemIndex_ = int(it - buttons_.begin());
  Click();
}

void TCustomRadioGroup::SetItemIndex(int v) {
  if (v < -1 || v >= int(buttons_.size())) v = -1;
  if (v == itemIndex_) return;
  if (v < 0) {
    updating_ = true;
    if (TRadioButton* b = Buttons(itemIndex_)) b->SetChecked(false);
    itemIndex_ = -1;
    updating_ = false;
    return;
  }
  // Checking the button clicks it, which sets the index and fires OnClick.
  buttons_[size_t(v)]->SetChecked(true);
}

void TCustomRadioGroup::SetColumns(int v) {
  // ArrangeButtons divides by columns_, so it must not be 0.
  v = std::clamp(v, 1, 16);
  if (columns_ == v) return;
  columns_ = v;
  ArrangeButtons();
  Invalidate();
}

void TCustomRadioGroup::ArrangeButtons() {
  if (buttons_.empty()) return;
  TRect area = ClientRect();
  AdjustClientRect(area);
  area = TRect(area.Left + 6, area.Top, area.Right - 2, area.Bottom - 2);
  const int count = int(buttons_.size());
  // Rounds up, and the columns fill one after the other: 5 items in 2 columns give (5 + 2 - 1) / 2
  // = 3 rows, so items 0 to 2 stand in the first column and items 3 and 4 in the second.
  const int rows = (count + columns_ - 1) / columns_;
  const int columnWidth = std::max(1, area.Width() / columns_);
  const int rowHeight = std::max(1, area.Height() / std::max(1, rows));
  // The text line plus 4, at least 17, but no more than the row. For a row of 30 and a line of 13
  // that is 17, placed (30 - 17) / 2 = 6 below the top of the row.
  const int buttonHeight = std::min(rowHeight, std::max(17, TFontMeasure(Font()).LineHeight() + 4));
  for (int i = 0; i < count; ++i) {
    const int column = i / rows, row = i % rows;
    const int top = area.Top + row * rowHeight + (rowHeight - buttonHeight) / 2;
    buttons_[size_t(i)]->SetBounds(area.Left + column * columnWidth, top, columnWidth - 2, buttonHeight);
  }
}

void TCustomRadioGroup::BoundsChanged() {
  inherited::BoundsChanged();
  ArrangeButtons();
}

void TCustomRadioGroup::Dispatch(TMessage& message) {
  inherited::Dispatch(message);
  switch (message.Msg) {
    case CM_ENABLEDCHANGED:
      for (TRadioButton* b : buttons_) b->SetEnabled(Enabled());
      break;
    case CM_FONTCHANGED:
      ArrangeButtons();
      break;
    default:
      break;
  }
}

// ---- TSplitter ----

VCL_DEFINE_CLASS(TSplitter)

void TSplitter::RegisterProperties(TPropertyRegistrar<TSplitter>& r) {
  PublishControlProperties(r, false);
  r.Boolean("Beveled", &TSplitter::Beveled, &TSplitter::SetBeveled).SetDefault(false);
  r.Integer("MinSize", &TSplitter::MinSize, &TSplitter::SetMinSize).SetDefault(30);
  r.Enumeration("ResizeStyle", &TSplitter::ResizeStyle, &TSplitter::SetResizeStyle,
                {"rsNone", "rsLine", "rsUpdate", "rsPattern"})
      .SetDefault(rsPattern);
  r.Event("OnCanResize");
  r.Event("OnMoved");
}

TSplitter::TSplitter(TComponent* owner) : TGraphicControl(owner) {
  SetBounds(0, 0, 3, 100);
  SetAlign(alLeft);
  SetCursor(crHSplit);
  SetParentColor(true);
}

void TSplitter::SetBeveled(bool v) {
  if (beveled_ == v) return;
  beveled_ = v;
  Invalidate();
}

void TSplitter::Dispatch(TMessage& message) {
  // The pointer shape follows the direction the bar moves in.
  if (message.Msg != CM_MOUSEENTER) return inherited::Dispatch(message);
  inherited::Dispatch(message);
  const TCursor wanted = Horizontal() ? crVSplit : crHSplit;
  // A cursor other than the two splitter shapes was set from outside and is left alone.
  if ((Cursor() == crHSplit || Cursor() == crVSplit) && Cursor() != wanted) SetCursor(wanted);
}

TControl* TSplitter::FindResizeControl() const {
  TWinControl* parent = Parent();
  if (!parent || Align() == alNone || Align() == alClient) return nullptr;
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    if (c == this || !c->Visible() || c->Align() != Align()) continue;
    // The neighbour has to touch the bar exactly: under alLeft a control at 0 with width 100
    // matches a splitter at 100, not one at 101.
    const bool adjoins = (Align() == alLeft && c->Left() + c->Width() == Left()) ||
                         (Align() == alRight && c->Left() == Left() + Width()) ||
                         (Align() == alTop && c->Top() + c->Height() == Top()) ||
                         (Align() == alBottom && c->Top() == Top() + Height());
    if (adjoins) return c;
  }
  return nullptr;
}

void TSplitter::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  inherited::MouseDown(button, shift, x, y);
  if (button != mbLeft) return;
  control_ = FindResizeControl();
  // Kept in the parent's coordinates, because the bar itself moves during the drag and its own
  // coordinates move with it.
  downPos_ = TPoint(Left() + x, Top() + y);
  if (control_) startSize_ = Horizontal() ? control_->Height() : control_->Width();
}

void TSplitter::MouseMove(TShiftState shift, int x, int y) {
  inherited::MouseMove(shift, x, y);
  if (!control_ || !shift.Contains(ssLeft) || resizeStyle_ == rsNone) return;
  TWinControl* parent = Parent();
  if (!parent) return;
  const TPoint at(Left() + x, Top() + y);
  int delta = Horizontal() ? at.y - downPos_.y : at.x - downPos_.x;
  // On these sides the control grows as the bar moves away from its edge: 20 pixels to the left
  // under alRight give a delta of -20, turned into 20 more width.
  if (Align() == alRight || Align() == alBottom) delta = -delta;
  int size = startSize_ + delta;
  // The parent's space left for the other controls keeps MinSize too.
  const TRect client = parent->ClientRect();
  int others = 0;
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    if (c == control_ || !c->Visible()) continue;
    if (Horizontal() && (c->Align() == alTop || c->Align() == alBottom)) others += c->Height();
    if (!Horizontal() && (c->Align() == alLeft || c->Align() == alRight)) others += c->Width();
  }
  // others includes the splitter itself. With a client width of 400, a splitter of 3 and MinSize
  // 30, room is 367, and a drag to 380 stops there.
  const int room = (Horizontal() ? client.Height() : client.Width()) - others - minSize_;
  size = std::min(size, room);
  // Applied last, so the minimum wins when room is smaller than it.
  size = std::max(size, minSize_);
  bool accept = true;
  if (OnCanResize) OnCanResize(this, size, accept);
  if (!accept) return;
  const int current = Horizontal() ? control_->Height() : control_->Width();
  if (size == current) return;
  if (Horizontal()) control_->SetHeight(size);
  else control_->SetWidth(size);
  // Moves the splitter and the other aligned controls to fit the new size; Update then repaints
  // without waiting.
  parent->Realign();
  parent->Update();
}

void TSplitter::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  inherited::MouseUp(button, shift, x, y);
  if (button != mbLeft || !control_) return;
  // Ends the drag before OnMoved runs, so later moves find no control to resize.
  control_ = nullptr;
  if (OnMoved) OnMoved(this);
}

void TSplitter::Paint() {
  TCanvas* canvas = Canvas();
  const TRect r = ClientRect();
  PaintSolid(canvas, r, Color());
  if (beveled_) PaintEdge(canvas, r, BDR_RAISEDINNER, BF_RECT);
}
