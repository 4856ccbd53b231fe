/*
 * Packs each item's check state and a disabled bit into the item-data integer that the list keeps
 * for it, so this class stores no marks of its own. Every write goes through SetData, which stores
 * and repaints only when the value differs. Mouse and keyboard input meet in ToggleClickCheck,
 * which steps the state and then calls ClickCheck to run the event; SetState alone never reaches
 * ClickCheck.
 */
#include "platform/vcl/CheckLst.h"

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/StdPaint.h"

namespace {

// An item's data: its state in the low two bits, and a bit for a disabled item.
constexpr uint32_t kStateMask = 3;
constexpr uint32_t kDisabledBit = 4;
// The margin on each side of the box in its column.
constexpr int kCheckMargin = 2;

}  // namespace

VCL_DEFINE_CLASS(TCustomCheckListBox)
void TCustomCheckListBox::RegisterProperties(TPropertyRegistrar<TCustomCheckListBox>& r) {
  r.Boolean("AllowGrayed", &TCustomCheckListBox::AllowGrayed, &TCustomCheckListBox::SetAllowGrayed).SetDefault(false);
  r.Event("OnClickCheck");
}
VCL_DEFINE_CLASS_NO_PROPERTIES(TCheckListBox)

TCustomCheckListBox::TCustomCheckListBox(TComponent* owner) : TCustomListBox(owner) {}

uint32_t TCustomCheckListBox::Data(int index) const { return ListItems()->ItemData(index); }

void TCustomCheckListBox::SetData(int index, uint32_t data) {
  if (Data(index) == data) return;
  ListItems()->SetItemData(index, data);
  Invalidate();
}

TCheckBoxState TCustomCheckListBox::State(int index) const { return TCheckBoxState(Data(index) & kStateMask); }

void TCustomCheckListBox::SetState(int index, TCheckBoxState state) {
  // Only the low two bits are replaced, so a disabled item stays disabled: data 5 given state 2
  // becomes 4 | 2 = 6.
  SetData(index, (Data(index) & ~kStateMask) | uint32_t(state));
}

bool TCustomCheckListBox::ItemEnabled(int index) const { return (Data(index) & kDisabledBit) == 0; }

void TCustomCheckListBox::SetItemEnabled(int index, bool enabled) {
  SetData(index, enabled ? Data(index) & ~kDisabledBit : Data(index) | kDisabledBit);
}

void TCustomCheckListBox::CheckAll(TCheckBoxState state, bool allowGrayed, bool allowDisabled) {
  for (int i = 0; i < Items()->Count(); ++i) {
    if (!allowGrayed && State(i) == cbGrayed) continue;
    if (!allowDisabled && !ItemEnabled(i)) continue;
    SetState(i, state);
  }
}

int TCustomCheckListBox::CheckWidth() const { return kGlyphSize + 2 * kCheckMargin; }

void TCustomCheckListBox::ClickCheck() {
  if (OnClickCheck) OnClickCheck(this);
}

void TCustomCheckListBox::ToggleClickCheck(int index) {
  // KeyPress passes ItemIndex() unchecked, so a list without a current item is turned away here,
  // before State could throw.
  if (index < 0 || index >= Items()->Count() || !ItemEnabled(index)) return;
  TCheckBoxState next = cbUnchecked;
  switch (State(index)) {
    // A grayed mark set from code with AllowGrayed off still leaves by the third case, to checked;
    // after that the item alternates between two states.
    case cbUnchecked: next = allowGrayed_ ? cbGrayed : cbChecked; break;
    case cbChecked: next = cbUnchecked; break;
    case cbGrayed: next = cbChecked; break;
  }
  SetState(index, next);
  ClickCheck();
}

void TCustomCheckListBox::DrawItem(int index, TRect rect, TOwnerDrawState state) {
  const TRect box(rect.Left, rect.Top, rect.Left + CheckWidth(), rect.Bottom);
  PaintSolid(Canvas(), box, Color());
  const TCheckBoxState mark = State(index);
  const TPoint at(box.Left + kCheckMargin, rect.Top + (rect.Height() - kGlyphSize) / 2);
  PaintCheckGlyph(Canvas(), at, mark != cbUnchecked, mark == cbGrayed, Enabled() && ItemEnabled(index), false);
  // Added before the inherited call so that the base draws the text knowing the item is disabled.
  if (!ItemEnabled(index)) state << odDisabled;
  inherited::DrawItem(index, TRect(box.Right, rect.Top, rect.Right, rect.Bottom), state);
}

void TCustomCheckListBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // The list selects the item first (and clicks); a press on its box then toggles it.
  inherited::MouseDown(button, shift, x, y);
  if (button != mbLeft) return;
  // Looked up after the inherited call, so the index fits the list as a click handler may have
  // left it.
  const int index = ItemAtPos(TPoint(x, y), true);
  if (index >= 0 && x - ItemRect(index).Left < CheckWidth()) ToggleClickCheck(index);
}

void TCustomCheckListBox::KeyPress(TKeyChar& key) {
  // The key is left as it is, so the base still receives the space.
  if (key == U' ') ToggleClickCheck(ItemIndex());
  inherited::KeyPress(key);
}
