// List controls: TListBox (a scrolling list with single or multiple
// selection) and TComboBox (a text field with a list that drops down in its
// own popup window). Both may leave the painting of their items to the
// program (owner-draw styles with OnDrawItem).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/StringList.h"
#include "platform/win32/Window.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/DropDownWindow.h"
#include "platform/vcl/StdCtrls.h"  // TEditCharCase

enum TOwnerDrawStateFlag { odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault, odComboBoxEdit };
using TOwnerDrawState = TSet<TOwnerDrawStateFlag>;
using TDrawItemEvent = std::function<void(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State)>;
using TMeasureItemEvent = std::function<void(TWinControl* Control, int Index, int& Height)>;

// The items of a list control: every change reaches the control, which
// keeps its selection inside the list and repaints.
class TListControlItems : public TStringList {
public:
  explicit TListControlItems(std::function<void()> changed) : changed_(std::move(changed)) {}

  // The control's own state of an item; throws EListError outside the list.
  uint32_t ItemData(int index) const;
  // Sets it without a change notice: the control repaints by itself.
  void SetItemData(int index, uint32_t data);

protected:
  void Changed() override;

private:
  std::function<void()> changed_;
};

enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual, lbVirtualOwnerDraw };

class TCustomListBox : public TCustomControl {
  VCL_DECLARE_CLASS(TCustomListBox, TCustomControl)

public:
  explicit TCustomListBox(TComponent* owner);
  ~TCustomListBox() override;

  TStrings* Items() const { return items_.get(); }
  void SetItems(TStrings* items) { items_->Assign(*items); }
  void Clear() { items_->Clear(); }

  // -1 for none. An index outside the list selects nothing, without error.
  // Setting it fires no event: OnClick is for the user's choices.
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int index);
  bool MultiSelect() const { return multiSelect_; }
  void SetMultiSelect(bool v);
  // Shift and Ctrl extend the selection of a multi-select list.
  bool ExtendedSelect = true;
  // Throws EListError outside the list.
  bool Selected(int index) const;
  void SetSelected(int index, bool selected);
  int SelCount() const;
  void ClearSelection();
  void SelectAll();

  TListBoxStyle Style() const { return style_; }
  void SetStyle(TListBoxStyle style);
  int ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int height);
  bool Sorted() const { return items_->Sorted(); }
  void SetSorted(bool sorted) { items_->SetSorted(sorted); }
  // The first item shown.
  int TopIndex() const { return topIndex_; }
  void SetTopIndex(int index);
  // The item's rectangle in client coordinates (it may lie outside the view).
  TRect ItemRect(int index) const;
  // The item at a client point; -1 (existing) or Count (not existing) past the last one.
  int ItemAtPos(TPoint pos, bool existing) const;
  int VisibleItemCount() const;
  // Kept for the published list of derived boxes; the list shows one column
  // and sizes freely.
  int Columns = 0;
  bool IntegralHeight = false;
  int TabWidth = 0;

  TDrawItemEvent OnDrawItem;

  void Dispatch(TMessage& message) override;

protected:
  TListControlItems* ListItems() const { return items_.get(); }
  void Paint() override;
  // Paints one item; the base runs OnDrawItem for owner-drawn styles, else draws the text.
  virtual void DrawItem(int index, TRect rect, TOwnerDrawState state);
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void KeyDown(WORD& key, TShiftState shift) override;
  void KeyPress(TKeyChar& key) override;
  bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) override;

private:
  void ItemsChanged();
  // The user moved to item index: selection per the modifiers, then OnClick.
  void UserSelect(int index, TShiftState shift, bool fromMouse);
  void MakeVisible(int index);
  TRect InnerRect() const;

  std::unique_ptr<TListControlItems> items_;
  std::vector<bool> selected_;  // multi-select state per item
  int itemIndex_ = -1;
  int anchor_ = -1;  // where a Shift range starts
  int topIndex_ = 0;
  bool multiSelect_ = false;
  TListBoxStyle style_ = lbStandard;
  int itemHeight_ = 16;
  bool tracking_ = false;
};

class TListBox : public TCustomListBox {
  VCL_DECLARE_CLASS(TListBox, TCustomListBox)

public:
  explicit TListBox(TComponent* owner) : TCustomListBox(owner) {}
};

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

class TComboListWindow;

// The text field shows Text; in the list styles (csDropDownList and the
// owner-drawn ones) Text is always the selected item's. The user's choices
// run OnClick, then OnSelect (or, without one, Change and OnChange); typing
// in the field runs Change. Setting Text or ItemIndex in code fires nothing.
class TCustomComboBox : public TCustomControl {
  VCL_DECLARE_CLASS(TCustomComboBox, TCustomControl)

public:
  explicit TCustomComboBox(TComponent* owner);
  ~TCustomComboBox() override;

  TStrings* Items() const { return items_.get(); }
  void SetItems(TStrings* items) { items_->Assign(*items); }
  void Clear();

  // An index outside the list selects nothing (and clears the text), without error.
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int index);
  // In the list styles a text that is no item selects nothing.
  void SetText(const AnsiString& text) override;

  TComboBoxStyle Style() const { return style_; }
  void SetStyle(TComboBoxStyle style);
  // Items shown at once in the dropped-down list (at least 1).
  int DropDownCount() const { return dropDownCount_; }
  void SetDropDownCount(int count) { dropDownCount_ = count < 1 ? 1 : count; }
  bool DroppedDown() const { return list_ != nullptr; }
  void SetDroppedDown(bool down);
  // The open list window (nullptr when closed), for painting and tests.
  TComboListWindow* ListWindow() const { return list_.get(); }
  int ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int height);
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int length) { maxLength_ = length < 0 ? 0 : length; }
  bool Sorted() const { return items_->Sorted(); }
  void SetSorted(bool sorted) { items_->SetSorted(sorted); }
  TEditCharCase CharCase() const { return charCase_; }
  void SetCharCase(TEditCharCase c);
  int SelStart() const { return selStart_; }
  void SetSelStart(int v) { selStart_ = v; }
  int SelLength() const { return selLength_; }
  void SetSelLength(int v) { selLength_ = v; }

  TNotifyEvent OnChange;
  TNotifyEvent OnSelect;
  TNotifyEvent OnDropDown;
  TNotifyEvent OnCloseUp;
  TDrawItemEvent OnDrawItem;
  TMeasureItemEvent OnMeasureItem;

  void Dispatch(TMessage& message) override;

  // The edit text changed by the user (or a choice with no OnSelect); runs OnChange.
  virtual void Change();
  // The button's area at the right of the field.
  TRect ButtonRect() const;
  // Paints an item of the list; the base runs OnDrawItem for owner-drawn styles, else draws the text.
  virtual void DrawItem(int index, TRect rect, TOwnerDrawState state);

protected:
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void KeyDown(WORD& key, TShiftState shift) override;
  void KeyPress(TKeyChar& key) override;
  void DoExit() override;
  virtual void Select();
  virtual void DropDown();
  virtual void CloseUp();

private:
  friend class TComboListWindow;
  bool IsListStyle() const { return style_ != csDropDown && style_ != csSimple; }
  void ItemsChanged();
  // The user chose item index (keys or the list): text, OnClick, OnSelect/Change.
  void UserChoose(int index);
  void UserEdit(const AnsiString& text);
  AnsiString ApplyCase(const AnsiString& text) const;
  // The edit styles' caret: the window's caret at where while shown, else none of ours.
  void PlaceCaret(bool shown, const TRect& where);

  std::unique_ptr<TListControlItems> items_;
  std::unique_ptr<TComboListWindow> list_;
  int itemIndex_ = -1;
  TComboBoxStyle style_ = csDropDown;
  int dropDownCount_ = 8;
  int itemHeight_ = 16;
  int maxLength_ = 0;
  int selStart_ = 0;
  int selLength_ = 0;
  TEditCharCase charCase_ = ecNormal;
};

class TComboBox : public TCustomComboBox {
  VCL_DECLARE_CLASS(TComboBox, TCustomComboBox)

public:
  explicit TComboBox(TComponent* owner) : TCustomComboBox(owner) {}
};

// The dropped-down list of a combo box: a popup window under the field,
// DropDownCount items high, scrolled to keep the hot item in view.
class TComboListWindow : public TDropDownWindow {
public:
  explicit TComboListWindow(TCustomComboBox* combo);

  int HotIndex() const { return hot_; }
  int TopIndex() const { return top_; }
  // The item's rectangle in the window's client coordinates.
  TRect ItemRect(int index) const;
  int ItemAt(int x, int y) const;
  void SetHot(int index);

protected:
  void Paint(HDC dc) override;
  void Close() override;
  LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  int Rows() const;

  TCustomComboBox* combo_;
  int hot_ = -1;
  int top_ = 0;
};
