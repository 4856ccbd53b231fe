/*
 * Runs a list box, a combo box and the popup list the combo drops down. Both controls keep their
 * items in a string list that calls back on changes, upon which they drop indexes that no longer
 * fit. User input to the list box goes through UserSelect, while the combo uses UserChoose for
 * items and UserEdit for typed text; these raise the events, and the index setters do not.
 * SetDroppedDown creates and frees the popup, which borrows the combo's items, font and canvas and
 * hands a clicked row back to it.
 */
#include "platform/vcl/StdLists.h"

#include <algorithm>

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Utf8.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/WindowSystem.h"
#include "platform/vcl/StdPaint.h"

namespace {

constexpr int kBorder = 2;  // the sunken client edge

// The plain look of a list item: highlight when selected, the text, a focus frame.
void PaintListItem(TCanvas* canvas, const AnsiString& text, const TRect& rect, TOwnerDrawState state,
                   bool enabled) {
  const bool selected = state.Contains(odSelected);
  PaintSolid(canvas, rect, selected ? clHighlight : clWindow);
  canvas->Font()->SetColor(selected ? clHighlightText : clWindowText);
  TRect textRect(rect.Left + 2, rect.Top, rect.Right - 2, rect.Bottom);
  PaintControlText(canvas, text, textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT, enabled);
  if (state.Contains(odFocused)) canvas->DrawFocusRect(rect);
}

void AppendChar(AnsiString& text, char32_t code) {
  std::string s = text.c_str();
  AppendUtf8(s, code);
  text = AnsiString(s);
}

// Removes the last character, however many bytes it has. For "é", C3 A9, the byte A9 is a
// continuation byte, so the loop goes on, takes C3 as well and stops. An empty text stays empty.
void DropLastUtf8(AnsiString& text) {
  std::string s = text.c_str();
  while (!s.empty()) {
    const unsigned char c = (unsigned char)s.back();
    s.pop_back();
    if ((c & 0xC0) != 0x80) break;  // stop after the lead byte
  }
  text = AnsiString(s);
}

// Compares without regard to case. The length test comes first, so a prefix longer than the item
// never matches; an empty prefix matches any item.
bool StartsWithText(const AnsiString& item, const AnsiString& prefix) {
  if (prefix.Length() > item.Length()) return false;
  return SameText(AnsiString(std::string(item.view().substr(0, prefix.Length()))), prefix);
}

}  // namespace

uint32_t TListControlItems::ItemData(int index) const {
  if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
  return items_[size_t(index)].data;
}

void TListControlItems::SetItemData(int index, uint32_t data) {
  if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
  // The number is not shown anywhere in the list, so no change is reported and nothing repaints.
  items_[size_t(index)].data = data;
}

void TListControlItems::Changed() {
  // The base class goes first; the callback may be empty.
  TStringList::Changed();
  if (changed_) changed_();
}

// ---------------------------------------------------------------- TCustomListBox

VCL_DEFINE_CLASS(TCustomListBox)
void TCustomListBox::RegisterProperties(TPropertyRegistrar<TCustomListBox>& r) {
  r.Integer("Columns", &TCustomListBox::Columns, &TCustomListBox::Columns).SetDefault(0);
  // The same field serves for reading and writing, so setting it runs no code; UserSelect looks at
  // it on the next selection.
  r.Boolean("ExtendedSelect", &TCustomListBox::ExtendedSelect, &TCustomListBox::ExtendedSelect).SetDefault(true);
  r.Boolean("IntegralHeight", &TCustomListBox::IntegralHeight, &TCustomListBox::IntegralHeight).SetDefault(false);
  r.Integer("ItemHeight", &TCustomListBox::ItemHeight, &TCustomListBox::SetItemHeight).SetDefault(16);
  r.Boolean("MultiSelect", &TCustomListBox::MultiSelect, &TCustomListBox::SetMultiSelect).SetDefault(false);
  r.Boolean("Sorted", &TCustomListBox::Sorted, &TCustomListBox::SetSorted).SetDefault(false);
  r.Enumeration("Style", &TCustomListBox::Style, &TCustomListBox::SetStyle,
                {"lbStandard", "lbOwnerDrawFixed", "lbOwnerDrawVariable", "lbVirtual", "lbVirtualOwnerDraw"})
      .SetDefault(lbStandard);
  r.Integer("TabWidth", &TCustomListBox::TabWidth, &TCustomListBox::TabWidth).SetDefault(0);
  r.Event("OnDrawItem");
}
VCL_DEFINE_CLASS_NO_PROPERTIES(TListBox)

TCustomListBox::TCustomListBox(TComponent* owner)
    : TCustomControl(owner), items_(std::make_unique<TListControlItems>([this] { ItemsChanged(); })) {
  SetBounds(0, 0, 121, 97);
  SetColor(clWindow);
  SetTabStop(true);
  // OnClick comes from selection changes, not from every button release.
  controlStyle_ >> csClickEvents;
  controlStyle_ << csOpaque;
}

TCustomListBox::~TCustomListBox() = default;

void TCustomListBox::ItemsChanged() {
  const int count = items_->Count();
  // selected_ runs parallel to the items and is indexed without a check in Paint and elsewhere, so
  // its length must follow the count at once. Added places start unselected.
  selected_.resize(size_t(count), false);
  if (itemIndex_ >= count) itemIndex_ = -1;
  if (anchor_ >= count) anchor_ = -1;
  // The limit here is the last item, looser than the full last page that SetTopIndex keeps.
  topIndex_ = std::clamp(topIndex_, 0, std::max(0, count - 1));
  Invalidate();
}

void TCustomListBox::SetItemIndex(int index) {
  // An index out of range means no current item and raises no error.
  if (index < 0 || index >= items_->Count()) index = -1;
  // A single-select list mirrors the current item in selected_, and this is done before the early
  // return so that the flags are right even when the index stays the same. In a multi-select list
  // the flags are left alone.
  if (!multiSelect_) {
    std::fill(selected_.begin(), selected_.end(), false);
    if (index >= 0) selected_[size_t(index)] = true;
  }
  if (itemIndex_ == index) return;
  itemIndex_ = index;
  anchor_ = index;
  MakeVisible(index);
  Invalidate();
}

void TCustomListBox::SetMultiSelect(bool v) {
  if (multiSelect_ == v) return;
  multiSelect_ = v;
  // Switching modes keeps at most the current item selected, so a single-select list does not
  // start with several.
  std::fill(selected_.begin(), selected_.end(), false);
  if (itemIndex_ >= 0) selected_[size_t(itemIndex_)] = true;
  Invalidate();
}

bool TCustomListBox::Selected(int index) const {
  if (index < 0 || index >= items_->Count()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
  return selected_[size_t(index)];
}

void TCustomListBox::SetSelected(int index, bool selected) {
  if (index < 0 || index >= items_->Count()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
  if (!multiSelect_) {
    // A single-select list has its selection in ItemIndex.
    if (selected) SetItemIndex(index);
    else if (itemIndex_ == index) SetItemIndex(-1);
    return;
  }
  selected_[size_t(index)] = selected;
  // The first item selected becomes the current one when there is none, which gives the focus
  // frame and the keys a place to start.
  if (selected && itemIndex_ < 0) itemIndex_ = index;
  Invalidate();
}

int TCustomListBox::SelCount() const {
  if (!multiSelect_) return -1;  // as the VCL answers for single-select lists
  return int(std::count(selected_.begin(), selected_.end(), true));
}

void TCustomListBox::ClearSelection() {
  std::fill(selected_.begin(), selected_.end(), false);
  // A multi-select list keeps its current item, since focus and selection are separate there.
  if (!multiSelect_) itemIndex_ = -1;
  Invalidate();
}

void TCustomListBox::SelectAll() {
  if (!multiSelect_) return;
  std::fill(selected_.begin(), selected_.end(), true);
  Invalidate();
}

void TCustomListBox::SetStyle(TListBoxStyle style) {
  style_ = style;
  Invalidate();
}

void TCustomListBox::SetItemHeight(int height) {
  // The height is a divisor in VisibleItemCount and ItemAtPos, so it must not reach 0.
  if (height < 1) height = 1;
  itemHeight_ = height;
  Invalidate();
}

TRect TCustomListBox::InnerRect() const {
  return TRect(kBorder, kBorder, std::max(kBorder, Width() - kBorder), std::max(kBorder, Height() - kBorder));
}

// Counts the rows that fit whole: a control 97 high has 93 inside, which gives 5 rows of 16. Paint
// still draws the part of a sixth.
int TCustomListBox::VisibleItemCount() const { return std::max(1, InnerRect().Height() / itemHeight_); }

void TCustomListBox::SetTopIndex(int index) {
  // With 20 items and 5 visible the top index ends at 15, so the last page stays full.
  const int last = std::max(0, items_->Count() - VisibleItemCount());
  index = std::clamp(index, 0, last);
  if (index == topIndex_) return;
  topIndex_ = index;
  Invalidate();
}

// Scrolls just far enough: with items 0 to 4 in view, item 7 makes 3 the top index. An index of -1
// is ignored.
void TCustomListBox::MakeVisible(int index) {
  if (index < 0) return;
  if (index < topIndex_) SetTopIndex(index);
  else if (index >= topIndex_ + VisibleItemCount()) SetTopIndex(index - VisibleItemCount() + 1);
}

// The rectangle is reckoned from topIndex_ and not clipped, so an item scrolled out of view gets
// one above or below the list.
TRect TCustomListBox::ItemRect(int index) const {
  const TRect inner = InnerRect();
  const int top = inner.Top + (index - topIndex_) * itemHeight_;
  return TRect(inner.Left, top, inner.Right, top + itemHeight_);
}

int TCustomListBox::ItemAtPos(TPoint pos, bool existing) const {
  const TRect inner = InnerRect();
  // A point above the list counts as the item before the top one, so dragging upward scrolls.
  // Below the list the division runs on into later items and scrolls down the same way. With top
  // index 3 and rows of 16, y 40 gives 3 + 38 / 16 = 5.
  int index = pos.y < inner.Top ? topIndex_ - 1 : topIndex_ + (pos.y - inner.Top) / itemHeight_;
  if (index < 0) index = 0;
  // Past the last item, callers get -1 when they want an existing one and otherwise the count, the
  // place after the end.
  if (index >= items_->Count()) return existing ? -1 : items_->Count();
  return index;
}

void TCustomListBox::DrawItem(int index, TRect rect, TOwnerDrawState state) {
  // Owner drawing needs both the style and a handler; without a handler the items get the plain
  // look.
  if ((style_ == lbOwnerDrawFixed || style_ == lbOwnerDrawVariable || style_ == lbVirtualOwnerDraw) && OnDrawItem) {
    // The owner starts from the selection colours, as the VCL prepares them.
    Canvas()->Brush()->SetColor(state.Contains(odSelected) ? clHighlight : Color());
    Canvas()->Font()->SetColor(state.Contains(odSelected) ? clHighlightText : Font()->Color());
    Canvas()->FillRect(rect);
    OnDrawItem(this, index, rect, state);
    if (state.Contains(odFocused)) Canvas()->DrawFocusRect(rect);
    return;
  }
  PaintListItem(Canvas(), (*items_)[index], rect, state, Enabled());
}

void TCustomListBox::Paint() {
  TCanvas* canvas = Canvas();
  canvas->SetFont(Font());
  const TRect all(0, 0, Width(), Height());
  PaintSolid(canvas, all, Color());
  PaintEdge(canvas, all, EDGE_SUNKEN, BF_RECT);
  const TRect inner = InnerRect();
  const bool focused = Focused();
  for (int i = topIndex_; i < items_->Count(); ++i) {
    TRect r = ItemRect(i);
    // Rows go downward, so the first one that starts below the inside ends the loop.
    if (r.Top >= inner.Bottom) break;
    TOwnerDrawState state;
    if (selected_[size_t(i)]) state << odSelected;
    if (focused && i == itemIndex_) state << odFocused;
    if (!Enabled()) state << odDisabled;
    DrawItem(i, r, state);
  }
  // With no current item (an empty list too) the focus still shows, on the
  // first row; an owner who draws the items draws their focus too.
  const bool ownerDrawn = style_ == lbOwnerDrawFixed || style_ == lbOwnerDrawVariable || style_ == lbVirtualOwnerDraw;
  if (focused && !ownerDrawn && (itemIndex_ < 0 || itemIndex_ >= items_->Count())) {
    const TRect first = ItemRect(topIndex_);
    canvas->DrawFocusRect(TRect(first.Left, first.Top, first.Right, std::min(first.Bottom, inner.Bottom)));
  }
}

// Applies a click or key to the selection and raises Click if something changed. Shift in an
// extended list selects from anchor_ to index and leaves anchor_ in place, so the range can be
// stretched again; the other cases move the anchor to index.
void TCustomListBox::UserSelect(int index, TShiftState shift, bool fromMouse) {
  if (index < 0 || index >= items_->Count()) return;
  // Kept for the comparison at the end, so that choosing the selected item again raises no Click.
  const std::vector<bool> before = selected_;
  const int beforeIndex = itemIndex_;
  if (!multiSelect_) {
    std::fill(selected_.begin(), selected_.end(), false);
    selected_[size_t(index)] = true;
    anchor_ = index;
  } else if (ExtendedSelect && shift.Contains(ssShift) && anchor_ >= 0) {
    // With anchor 2, Shift on item 5 selects 2 to 5, and Shift on item 1 afterwards leaves just 1
    // and 2. With Ctrl held as well, the earlier selection is kept and the range added.
    if (!shift.Contains(ssCtrl)) std::fill(selected_.begin(), selected_.end(), false);
    for (int i = std::min(anchor_, index); i <= std::max(anchor_, index); ++i) selected_[size_t(i)] = true;
  } else if (!ExtendedSelect || shift.Contains(ssCtrl)) {
    // A plain multi-select list toggles on every click; an extended one with Ctrl.
    if (fromMouse || shift.Contains(ssCtrl) || !ExtendedSelect) selected_[size_t(index)] = !selected_[size_t(index)];
    anchor_ = index;
  } else {
    std::fill(selected_.begin(), selected_.end(), false);
    selected_[size_t(index)] = true;
    anchor_ = index;
  }
  itemIndex_ = index;
  MakeVisible(index);
  Invalidate();
  // Click comes last, so its handler finds selection, current item and scroll position already
  // settled.
  if (selected_ != before || itemIndex_ != beforeIndex) Click();
}

void TCustomListBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (CanFocus() && !Focused()) SetFocus();
  TCustomControl::MouseDown(button, shift, x, y);
  // The first press of a double click has already selected the item.
  if (button != mbLeft || shift.Contains(ssDouble)) return;
  // Empty space gives -1, which UserSelect ignores, so the selection stays.
  const int index = ItemAtPos(TPoint(x, y), true);
  tracking_ = true;
  UserSelect(index, shift, true);
}

void TCustomListBox::MouseMove(TShiftState shift, int x, int y) {
  TCustomControl::MouseMove(shift, x, y);
  // Dragging through a single-select list moves the selection along.
  if (!tracking_ || multiSelect_ || !shift.Contains(ssLeft)) return;
  const int index = ItemAtPos(TPoint(x, y), true);
  // The test against itemIndex_ keeps moves within one row from selecting it again.
  if (index >= 0 && index != itemIndex_) UserSelect(index, TShiftState(), true);
}

void TCustomListBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  tracking_ = false;
  TCustomControl::MouseUp(button, shift, x, y);
}

void TCustomListBox::KeyDown(WORD& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  const int count = items_->Count();
  if (key == 0 || count == 0) return;
  // A page step is one row short of the view, so one row stays visible as context: 5 visible rows
  // move by 4.
  const int page = std::max(1, VisibleItemCount() - 1);
  // With no current item, from is -1, so Down and Up both go to item 0.
  const int from = itemIndex_ < 0 ? -1 : itemIndex_;
  int to = -2;
  switch (key) {
    case VK_UP: to = from <= 0 ? 0 : from - 1; break;
    case VK_DOWN: to = std::min(count - 1, from + 1); break;
    case VK_HOME: to = 0; break;
    case VK_END: to = count - 1; break;
    case VK_PRIOR: to = std::max(0, from - page); break;
    case VK_NEXT: to = std::min(count - 1, std::max(0, from) + page); break;
    case VK_SPACE:
      // Space toggles the current item as a Ctrl click would, which completes moving with Ctrl
      // below. A single-select list ignores it.
      if (multiSelect_ && itemIndex_ >= 0) UserSelect(itemIndex_, TShiftState{ssCtrl}, false);
      return;
    default: return;
  }
  // Moving with Ctrl in an extended list moves the focus without selecting.
  if (multiSelect_ && ExtendedSelect && shift.Contains(ssCtrl) && !shift.Contains(ssShift)) {
    // The anchor stays behind, so a later Shift selection still starts from the old place.
    itemIndex_ = to;
    MakeVisible(to);
    Invalidate();
    return;
  }
  UserSelect(to, shift, false);
}

void TCustomListBox::KeyPress(TKeyChar& key) {
  TCustomControl::KeyPress(key);
  if (key < 0x20 || items_->Count() == 0) return;
  // A letter goes to the next item starting with it.
  AnsiString letter;
  AppendChar(letter, key);
  const int count = items_->Count();
  for (int step = 1; step <= count; ++step) {
    // The search starts after the current item, wraps, and comes to the current one last. With 3
    // items and item 2 current it tries 0, 1 and 2, so typing the same letter again steps through
    // the matches.
    const int i = (std::max(itemIndex_, -1) + step) % count;
    if (StartsWithText((*items_)[i], letter)) {
      UserSelect(i, TShiftState(), false);
      return;
    }
  }
}

bool TCustomListBox::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
  if (TCustomControl::DoMouseWheel(shift, wheelDelta, mousePos)) return true;
  // Three items a notch; the view moves and the selection stays.
  SetTopIndex(topIndex_ - wheelDelta / 120 * 3);
  return true;
}

void TCustomListBox::Dispatch(TMessage& message) {
  if (message.Msg == CM_WANTSPECIALKEY) {
    const WPARAM key = message.WParam;
    if (key == VK_UP || key == VK_DOWN || key == VK_LEFT || key == VK_RIGHT) {
      // Claims the arrow keys, so the form does not use them to move between controls.
      message.Result = 1;
      return;
    }
  }
  // The focus frame comes and goes with the focus.
  if (message.Msg == WM_SETFOCUS || message.Msg == WM_KILLFOCUS) Invalidate();
  TCustomControl::Dispatch(message);
}

// ---------------------------------------------------------------- TCustomComboBox

VCL_DEFINE_CLASS(TCustomComboBox)
void TCustomComboBox::RegisterProperties(TPropertyRegistrar<TCustomComboBox>& r) {
  r.Enumeration("CharCase", &TCustomComboBox::CharCase, &TCustomComboBox::SetCharCase,
                {"ecNormal", "ecUpperCase", "ecLowerCase"})
      .SetDefault(ecNormal);
  r.Integer("DropDownCount", &TCustomComboBox::DropDownCount, &TCustomComboBox::SetDropDownCount).SetDefault(8);
  r.Boolean("DroppedDown", &TCustomComboBox::DroppedDown, &TCustomComboBox::SetDroppedDown).SetDefault(false);
  r.Integer("ItemHeight", &TCustomComboBox::ItemHeight, &TCustomComboBox::SetItemHeight).SetDefault(16);
  r.Integer("ItemIndex", &TCustomComboBox::ItemIndex, &TCustomComboBox::SetItemIndex).SetDefault(-1);
  r.Integer("MaxLength", &TCustomComboBox::MaxLength, &TCustomComboBox::SetMaxLength).SetDefault(0);
  r.Integer("SelLength", &TCustomComboBox::SelLength, &TCustomComboBox::SetSelLength).SetDefault(0);
  r.Integer("SelStart", &TCustomComboBox::SelStart, &TCustomComboBox::SetSelStart).SetDefault(0);
  r.Boolean("Sorted", &TCustomComboBox::Sorted, &TCustomComboBox::SetSorted).SetDefault(false);
  r.Enumeration("Style", &TCustomComboBox::Style, &TCustomComboBox::SetStyle,
                {"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed", "csOwnerDrawVariable"})
      .SetDefault(csDropDown);
  r.String("Text", &TCustomComboBox::Text, &TCustomComboBox::SetText);
  r.Event("OnChange");
  r.Event("OnCloseUp");
  r.Event("OnDrawItem");
  r.Event("OnDropDown");
  r.Event("OnMeasureItem");
  r.Event("OnSelect");
}
VCL_DEFINE_CLASS_NO_PROPERTIES(TComboBox)

TCustomComboBox::TCustomComboBox(TComponent* owner)
    : TCustomControl(owner), items_(std::make_unique<TListControlItems>([this] { ItemsChanged(); })) {
  SetBounds(0, 0, 145, 21);
  SetColor(clWindow);
  SetTabStop(true);
  // OnClick is raised by UserChoose for a new choice, not by the release of the button.
  controlStyle_ >> csClickEvents;
  // In the VCL a control without this style gets a double click as plain clicks, so a quick second
  // one closes the list again.
  controlStyle_ >> csDoubleClicks;
  // The dropped-down list holds the mouse, not the field.
  controlStyle_ >> csCaptureMouse;
  controlStyle_ << csOpaque;
}

// The popup points back to the combo, so it has to go while the combo's members still exist. It is
// freed directly, not through SetDroppedDown, so no OnCloseUp is raised here.
TCustomComboBox::~TCustomComboBox() { list_.reset(); }

void TCustomComboBox::ItemsChanged() {
  if (itemIndex_ >= items_->Count()) {
    itemIndex_ = -1;
    // In the list styles the text is that of the current item and goes with it; the edit styles
    // keep what was typed.
    if (IsListStyle()) TControl::SetText("");
  }
  if (list_) InvalidateRect(list_->Handle(), nullptr, TRUE);
  Invalidate();
}

void TCustomComboBox::Clear() {
  // Closing first means that the popup is gone before its items are.
  SetDroppedDown(false);
  items_->Clear();
  itemIndex_ = -1;
  TControl::SetText("");
}

void TCustomComboBox::SetItemIndex(int index) {
  if (index < 0 || index >= items_->Count()) index = -1;
  const AnsiString text = index >= 0 ? (*items_)[index] : AnsiString();
  // The text is compared too: in an edit style the index can be -1 already while the field holds
  // typed text, and setting -1 must still empty it.
  if (itemIndex_ == index && Text() == text) return;
  itemIndex_ = index;
  TControl::SetText(text);
  if (list_) list_->SetHot(index);
  Invalidate();
}

void TCustomComboBox::SetText(const AnsiString& text) {
  const int match = items_->IndexOf(text);
  if (IsListStyle()) {
    // A list style can show just its items, so any other text leaves it empty with index -1.
    SetItemIndex(match);
    return;
  }
  // The field holds any text; the list follows when the text is an item.
  itemIndex_ = match >= 0 && (*items_)[match] == text ? match : -1;
  TControl::SetText(ApplyCase(text));
  Invalidate();
}

void TCustomComboBox::SetStyle(TComboBoxStyle style) {
  if (style_ == style) return;
  style_ = style;
  // Going from an edit to a list style, free text that is no item is dropped.
  if (IsListStyle()) SetItemIndex(items_->IndexOf(Text()));
  Invalidate();
}

void TCustomComboBox::SetItemHeight(int height) {
  itemHeight_ = std::max(1, height);
  Invalidate();
}

void TCustomComboBox::SetCharCase(TEditCharCase c) {
  charCase_ = c;
  // In the list styles the text is an item and is left as the item has it.
  if (!IsListStyle()) TControl::SetText(ApplyCase(Text()));
}

AnsiString TCustomComboBox::ApplyCase(const AnsiString& text) const {
  if (charCase_ == ecUpperCase) return UpperCase(text);
  if (charCase_ == ecLowerCase) return LowerCase(text);
  return text;
}

void TCustomComboBox::Change() {
  if (OnChange) OnChange(this);
}

void TCustomComboBox::Select() {
  // OnSelect takes the place of OnChange: the latter is raised for a choice just when no OnSelect
  // is set.
  if (OnSelect) OnSelect(this);
  else Change();
}

void TCustomComboBox::DropDown() {
  if (OnDropDown) OnDropDown(this);
}

void TCustomComboBox::CloseUp() {
  if (OnCloseUp) OnCloseUp(this);
}

void TCustomComboBox::SetDroppedDown(bool down) {
  // Asking for the present state does nothing, so closing a closed list raises no OnCloseUp and
  // callers need not check first.
  if (down == DroppedDown()) return;
  if (down) {
    if (!Enabled() || !HandleAllocated() || style_ == csSimple) return;
    // OnDropDown runs before the popup is made, so a handler can still fill the items; the popup
    // takes its height from their count.
    DropDown();
    list_ = std::make_unique<TComboListWindow>(this);
  } else {
    // The list is gone before OnCloseUp runs. Code in the popup that leads here must not use its
    // own members afterwards.
    list_.reset();
    CloseUp();
  }
  Invalidate();
}

void TCustomComboBox::UserChoose(int index) {
  if (index < 0 || index >= items_->Count()) return;
  // Worked out before index and text are overwritten. The text counts as well, since the field may
  // show something other than the item.
  const bool changed = index != itemIndex_ || Text() != (*items_)[index];
  itemIndex_ = index;
  TControl::SetText((*items_)[index]);
  Invalidate();
  // Choosing the same item again raises nothing. Otherwise Click comes before Select, both with
  // the new index and text in place.
  if (!changed) return;
  Click();
  Select();
}

void TCustomComboBox::UserEdit(const AnsiString& text) {
  AnsiString t = ApplyCase(text);
  // The limit counts characters, not bytes, and a text over it is refused whole, so the field
  // keeps what it had.
  if (maxLength_ > 0 && int(Utf8Length(t.view())) > maxLength_) return;
  const int match = items_->IndexOf(t);
  itemIndex_ = match >= 0 && (*items_)[match] == t ? match : -1;
  TControl::SetText(t);
  // The highlight follows when the typed text is an item; otherwise it stays where it was.
  if (list_ && itemIndex_ >= 0) list_->SetHot(itemIndex_);
  Invalidate();
  Change();
}

TRect TCustomComboBox::ButtonRect() const {
  const int w = GetSystemMetrics(SM_CXVSCROLL);
  // The button is as wide as a system scroll bar; in a narrow combo its left edge stops at the
  // border.
  return TRect(std::max(kBorder, Width() - kBorder - w), kBorder, Width() - kBorder, Height() - kBorder);
}

// Draws items both in the field and in the popup, which points the combo's canvas at its own
// device context first. Owner-drawn items get no focus frame here; Paint adds it for the field.
void TCustomComboBox::DrawItem(int index, TRect rect, TOwnerDrawState state) {
  if ((style_ == csOwnerDrawFixed || style_ == csOwnerDrawVariable) && OnDrawItem) {
    Canvas()->Brush()->SetColor(state.Contains(odSelected) ? clHighlight : Color());
    Canvas()->Font()->SetColor(state.Contains(odSelected) ? clHighlightText : Font()->Color());
    Canvas()->FillRect(rect);
    OnDrawItem(this, index, rect, state);
    return;
  }
  PaintListItem(Canvas(), (*items_)[index], rect, state, Enabled());
}

void TCustomComboBox::Paint() {
  TCanvas* canvas = Canvas();
  canvas->SetFont(Font());
  const TRect all(0, 0, Width(), Height());
  PaintSolid(canvas, all, Enabled() ? Color() : clBtnFace);
  PaintEdge(canvas, all, EDGE_SUNKEN, BF_RECT);
  const TRect button = ButtonRect();
  if (style_ != csSimple) {
    TRect face = PaintButtonFace(canvas, button, DroppedDown(), false);
    PaintArrowGlyph(canvas, face, TArrowDirection::Down, Enabled());
  }
  TRect field(kBorder + 1, kBorder + 1, button.Left - 1, Height() - kBorder - 1);
  // While the list is open the highlight is in the popup, so the field shows neither selection nor
  // caret.
  const bool focused = Focused() && !DroppedDown();
  if (IsListStyle()) {
    // The list styles have no text caret; one left from an edit style is removed.
    PlaceCaret(false, TRect());
    // odComboBoxEdit tells an owner that it draws the field and not a row of the list.
    TOwnerDrawState state{odComboBoxEdit};
    if (focused) state << odSelected << odFocused;
    if (itemIndex_ >= 0) {
      DrawItem(itemIndex_, field, state);
      if (focused) canvas->DrawFocusRect(field);
    } else if (focused) {
      // With no item to draw, the filled field alone shows the focus.
      PaintSolid(canvas, field, clHighlight);
      canvas->DrawFocusRect(field);
    }
    return;
  }
  canvas->Font()->SetColor(Font()->Color());
  TRect textRect(field.Left + 1, field.Top, field.Right, field.Bottom);
  PaintControlText(canvas, Text(), textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT, Enabled());
  // The caret stands after the text.
  const int x = std::min(textRect.Right - 1, textRect.Left + canvas->TextWidth(Text()));
  PlaceCaret(focused, TRect(x, textRect.Top + 2, x + 1, textRect.Bottom - 2));
}

// Paint calls this each time, so it touches the caret just where something differs. The caret is
// shared with other windows: it is destroyed here when this combo owns it, never when another
// window does.
void TCustomComboBox::PlaceCaret(bool shown, const TRect& where) {
  const bool ours = HandleAllocated() && GetCaretState().owner == Handle();
  if (!shown || !HandleAllocated()) {
    if (ours) DestroyCaret();
    return;
  }
  const CaretState caret = GetCaretState();
  if (!ours || caret.size.cx != where.Width() || caret.size.cy != where.Height()) {
    // Creating the caret anew on each paint would restart its blinking, so that is left to a
    // change of owner or size.
    CreateCaret(Handle(), 0, where.Width(), where.Height());
    ShowCaret(Handle());
  }
  if (caret.pos.x != where.Left || caret.pos.y != where.Top || !ours) ::SetCaretPos(where.Left, where.Top);
}

void TCustomComboBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (CanFocus() && !Focused()) SetFocus();
  TCustomControl::MouseDown(button, shift, x, y);
  if (button != mbLeft) return;
  // The list styles drop down from anywhere on the field, the edit style from its button.
  if (IsListStyle() || ButtonRect().Contains(TPoint(x, y))) SetDroppedDown(!DroppedDown());
}

void TCustomComboBox::KeyDown(WORD& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  if (key == 0) return;
  const int count = items_->Count();
  if (DroppedDown()) {
    // With the list open the keys move the highlight alone; text and index wait for Enter.
    const int hot = list_->HotIndex();
    switch (key) {
      case VK_UP: if (count) list_->SetHot(std::max(0, hot - 1)); return;
      case VK_DOWN: if (count) list_->SetHot(std::min(count - 1, hot + 1)); return;
      case VK_HOME: if (count) list_->SetHot(0); return;
      case VK_END: if (count) list_->SetHot(count - 1); return;
      // A page is one row less than DropDownCount: with 8, row 10 goes to row 3.
      case VK_PRIOR: if (count) list_->SetHot(std::max(0, hot - dropDownCount_ + 1)); return;
      case VK_NEXT: if (count) list_->SetHot(std::min(count - 1, std::max(0, hot) + dropDownCount_ - 1)); return;
      case VK_RETURN: {
        // hot was read before this, since closing frees the list. The choice comes after, so its
        // handlers run with the list closed, and a hot of -1 chooses nothing.
        SetDroppedDown(false);
        UserChoose(hot);
        return;
      }
      case VK_ESCAPE: SetDroppedDown(false); return;
      case VK_F4: SetDroppedDown(false); return;
      default: break;
    }
    return;
  }
  // This stands before the test for an empty list, so a list without items opens too and
  // OnDropDown gets its chance to fill it.
  if (key == VK_F4 || ((key == VK_DOWN || key == VK_UP) && shift.Contains(ssAlt))) {
    SetDroppedDown(true);
    return;
  }
  if (count == 0) return;
  switch (key) {
    // With the list closed, the keys choose at once and raise the events for each new item. With
    // no current item, Up and Down both take item 0.
    case VK_UP: UserChoose(itemIndex_ <= 0 ? 0 : itemIndex_ - 1); return;
    case VK_DOWN: UserChoose(std::min(count - 1, itemIndex_ + 1)); return;
    // Home and End are left alone in the edit styles.
    case VK_HOME: if (IsListStyle()) UserChoose(0); return;
    case VK_END: if (IsListStyle()) UserChoose(count - 1); return;
    case VK_PRIOR: UserChoose(std::max(0, itemIndex_ - dropDownCount_ + 1)); return;
    case VK_NEXT: UserChoose(std::min(count - 1, std::max(0, itemIndex_) + dropDownCount_ - 1)); return;
    default: return;
  }
}

void TCustomComboBox::KeyPress(TKeyChar& key) {
  TCustomControl::KeyPress(key);
  if (key == 0 || key == '\r' || key == 27 || key == '\t') return;
  if (IsListStyle()) {
    if (key < 0x20) return;
    AnsiString letter;
    AppendChar(letter, key);
    const int count = items_->Count();
    // An open list searches on from the highlighted row and moves the highlight; a closed one
    // searches from the current item and chooses the match.
    const int from = list_ ? list_->HotIndex() : itemIndex_;
    for (int step = 1; step <= count; ++step) {
      const int i = (std::max(from, -1) + step) % count;
      if (!StartsWithText((*items_)[i], letter)) continue;
      if (list_) list_->SetHot(i);
      else UserChoose(i);
      return;
    }
    return;
  }
  AnsiString text = Text();
  // Typing and Backspace work at the end of the text, where Paint puts the caret. Both go through
  // UserEdit for letter case, length limit and OnChange.
  if (key == 8) {
    if (text.IsEmpty()) return;
    DropLastUtf8(text);
  } else if (key < 0x20) {
    return;
  } else {
    AppendChar(text, key);
  }
  UserEdit(text);
}

void TCustomComboBox::DoExit() {
  // The list must not stay open after the focus has moved to another control.
  SetDroppedDown(false);
  TCustomControl::DoExit();
}

void TCustomComboBox::Dispatch(TMessage& message) {
  if (message.Msg == CM_WANTSPECIALKEY) {
    const WPARAM key = message.WParam;
    // Enter and Escape are claimed just while the list is open; otherwise the form gets them for
    // its default and cancel buttons.
    if (key == VK_UP || key == VK_DOWN || ((key == VK_RETURN || key == VK_ESCAPE) && DroppedDown())) {
      message.Result = 1;
      return;
    }
  }
  if (message.Msg == WM_KILLFOCUS) PlaceCaret(false, TRect());
  if (message.Msg == WM_SETFOCUS || message.Msg == WM_KILLFOCUS) Invalidate();
  if (message.Msg == CM_ENABLEDCHANGED && !Enabled()) SetDroppedDown(false);
  if (message.Msg == CM_CANCELMODE) SetDroppedDown(false);
  TCustomControl::Dispatch(message);
}

// ---------------------------------------------------------------- TComboListWindow

TComboListWindow::TComboListWindow(TCustomComboBox* combo) : combo_(combo) {
  // This comes before Open: there is no window to repaint yet, but top_ is then already right for
  // the first paint.
  SetHot(combo->ItemIndex());
  Open(combo->ClientToScreen(TPoint(0, combo->Height())), combo->Width(), Rows() * combo->ItemHeight() + 2);
}

int TComboListWindow::Rows() const {
  // At least one row, so an empty list opens as a blank line. With 3 items and a DropDownCount of
  // 8 there are 3 rows.
  return std::max(1, std::min(combo_->DropDownCount(), combo_->Items()->Count()));
}

TRect TComboListWindow::ItemRect(int index) const {
  const int h = combo_->ItemHeight();
  const int top = (index - top_) * h;
  return TRect(0, top, ClientArea().Right, top + h);
}

int TComboListWindow::ItemAt(int x, int y) const {
  (void)x;
  // Tested before dividing, because a small negative y would round to 0 and hit the top row.
  if (y < 0) return -1;
  const int index = top_ + y / combo_->ItemHeight();
  return index < combo_->Items()->Count() && index < top_ + Rows() ? index : -1;
}

void TComboListWindow::SetHot(int index) {
  const int count = combo_->Items()->Count();
  // For an empty list this gives -1, no highlighted row.
  if (index >= count) index = count - 1;
  if (index < 0) index = -1;
  hot_ = index;
  if (hot_ >= 0) {
    // Scrolls just enough to bring the highlighted row into view.
    if (hot_ < top_) top_ = hot_;
    else if (hot_ >= top_ + Rows()) top_ = hot_ - Rows() + 1;
  }
  if (!Handle()) return;
  InvalidateRect(Handle(), nullptr, FALSE);
  // Paints at once, so the highlight keeps up with keys and mouse and does not wait for the
  // message queue.
  UpdateWindow(Handle());
}

void TComboListWindow::Paint(HDC dc) {
  // The combo's canvas serves the items so OnDrawItem draws as in the field.
  TCanvas* canvas = combo_->Canvas();
  // The canvas belongs to the combo, so the handle it had is put back once the rows are drawn.
  const HDC previous = canvas->HandleAllocated() ? canvas->Handle() : 0;
  canvas->SetHandle(dc);
  canvas->SetFont(combo_->Font());
  PaintSolid(canvas, ClientArea(), combo_->Color());
  for (int i = top_; i < combo_->Items()->Count() && i < top_ + Rows(); ++i) {
    TOwnerDrawState state;
    if (i == hot_) state << odSelected << odFocused;
    combo_->DrawItem(i, ItemRect(i), state);
  }
  canvas->SetHandle(previous);
}

// The combo owns this window and frees it in this call, so nothing of it may be used afterwards.
void TComboListWindow::Close() { combo_->SetDroppedDown(false); }

LRESULT TComboListWindow::Message(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEMOVE: {
      const int i = ItemAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      // Off the rows the last highlight stays; the second test saves repainting on moves within
      // one row.
      if (i >= 0 && i != hot_) SetHot(i);
      return 0;
    }
    case WM_MOUSEWHEEL: {
      const int notches = int(SHORT(HIWORD(wParam))) / 120;
      const int last = std::max(0, combo_->Items()->Count() - Rows());
      // The wheel moves the view by one row a notch and leaves the highlight on its item, even out
      // of view.
      top_ = std::clamp(top_ - notches, 0, last);
      InvalidateRect(Handle(), nullptr, FALSE);
      return 0;
    }
    case WM_LBUTTONUP: {
      const int i = ItemAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      if (i < 0) return 0;  // the release of the click that opened the list, or one outside it
      // Copied to a local, because combo_ goes away with the window.
      TCustomComboBox* combo = combo_;
      // Closing frees this window: nothing of it is touched afterwards.
      combo->SetDroppedDown(false);
      combo->UserChoose(i);
      return 0;
    }
    case WM_LBUTTONDOWN:
    // The press is taken and ignored; the choice is made on the release.
    case WM_RBUTTONDOWN: return 0;
    default: return TDropDownWindow::Message(message, wParam, lParam);
  }
}
