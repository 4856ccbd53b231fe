// TCheckListBox: a list box with a check box before every item. The marks
// belong to the items (they move with them and a new item starts unchecked).
// The user toggles a mark by clicking its box or with the space bar on the
// current item; that runs OnClickCheck. Setting a mark in code runs nothing.
#pragma once

#include <cstdint>

#include "platform/vcl/StdLists.h"

class TCustomCheckListBox : public TCustomListBox {
  VCL_DECLARE_CLASS(TCustomCheckListBox, TCustomListBox)

public:
  explicit TCustomCheckListBox(TComponent* owner);

  // Each throws EListError outside the list.
  bool Checked(int index) const { return State(index) == cbChecked; }
  void SetChecked(int index, bool checked) { SetState(index, checked ? cbChecked : cbUnchecked); }
  TCheckBoxState State(int index) const;
  void SetState(int index, TCheckBoxState state);
  // A disabled item shows a grey box that the user cannot toggle.
  bool ItemEnabled(int index) const;
  void SetItemEnabled(int index, bool enabled);
  // Sets every mark; grayed and disabled items keep theirs unless allowed.
  void CheckAll(TCheckBoxState state, bool allowGrayed = true, bool allowDisabled = true);

  // A user's click then runs unchecked, grayed, checked in turn.
  bool AllowGrayed() const { return allowGrayed_; }
  void SetAllowGrayed(bool v) { allowGrayed_ = v; }
  // The width of the box column at the left of every item.
  int CheckWidth() const;

  TNotifyEvent OnClickCheck;

protected:
  virtual void ClickCheck();
  // The user's toggle of one item: the next state, then OnClickCheck.
  void ToggleClickCheck(int index);
  void DrawItem(int index, TRect rect, TOwnerDrawState state) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void KeyPress(TKeyChar& key) override;

private:
  uint32_t Data(int index) const;
  void SetData(int index, uint32_t data);

  bool allowGrayed_ = false;
};

class TCheckListBox : public TCustomCheckListBox {
  VCL_DECLARE_CLASS(TCheckListBox, TCustomCheckListBox)

public:
  explicit TCheckListBox(TComponent* owner) : TCustomCheckListBox(owner) {}
};
