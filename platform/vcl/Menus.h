// Menus: TMenuItem trees held by a TMainMenu (a bar across the top of a
// form) or a TPopupMenu (a window shown at a screen point). Items hold their
// state and fire OnClick; the bar and the popup windows paint themselves into
// window surfaces and take mouse and keyboard input as messages.
//
// Popup(x, y) shows the popup window and returns at once instead of running
// a modal loop: input is queued like any other, so the item clicked later
// fires its OnClick from the message pump.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rtl/AnsiString.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"
#include "platform/win32/Win32Types.h"

// A key with the modifier bits of the VCL shortcut word.
using TShortCut = uint16_t;
constexpr TShortCut scNone = 0;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;

inline TShortCut ShortCut(uint16_t key, TShortCut modifiers) { return TShortCut((key & 0x1FFF) | modifiers); }
// "Ctrl+S", "Shift+F5", "Del"; empty for scNone.
AnsiString ShortCutToText(TShortCut shortCut);
// The reverse of ShortCutToText (case-blind); scNone for a text it cannot read.
TShortCut TextToShortCut(const AnsiString& text);
// The caption without its "&" marks ("&&" stays one "&").
AnsiString StripHotkey(const AnsiString& caption);
// The upper-case letter after a single "&", or 0.
char GetHotkey(const AnsiString& caption);

class TMenu;
class TWinControl;

class TMenuItem : public TComponent {
  VCL_DECLARE_CLASS(TMenuItem, TComponent)

public:
  explicit TMenuItem(TComponent* owner);
  // Frees the sub-items and leaves the parent item.
  ~TMenuItem() override;

  const AnsiString& Caption() const { return caption_; }
  void SetCaption(const AnsiString& caption);
  // A caption of "-" makes the item a separator line.
  bool IsLine() const { return caption_ == "-"; }

  bool Checked() const { return checked_; }
  // Checking a radio item unchecks the other radio items of its group among its siblings.
  void SetChecked(bool checked);
  bool RadioItem() const { return radioItem_; }
  void SetRadioItem(bool radioItem);
  uint8_t GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(uint8_t groupIndex) { groupIndex_ = groupIndex; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  TShortCut ShortCut() const { return shortCut_; }
  void SetShortCut(TShortCut shortCut);
  // Toggles Checked on Click before OnClick runs.
  bool AutoCheck = false;
  AnsiString Hint;
  int ImageIndex = -1;

  int Count() const { return int(items_.size()); }
  // Throws EListError outside 0..Count()-1.
  TMenuItem* Items(int index) const;
  TMenuItem* operator[](int index) const { return Items(index); }
  int IndexOf(const TMenuItem* item) const;
  TMenuItem* Parent() const { return parent_; }
  // The menu the item's tree hangs on, or nullptr.
  TMenu* GetParentMenu() const;

  // Adds an item (taken from any parent it has); throws EMenuError for a null
  // item, one already here, or one that would contain itself.
  void Add(TMenuItem* item);
  void Insert(int index, TMenuItem* item);
  // Takes the item out without freeing it.
  void Delete(int index);
  void Remove(TMenuItem* item);
  // Frees every sub-item.
  void Clear();
  // The sub-item with that caption (hotkey marks ignored, case-blind), or nullptr.
  TMenuItem* Find(const AnsiString& caption) const;

  // What a choice of the item does: AutoCheck, then OnClick. Nothing for a
  // disabled item.
  virtual void Click();
  TNotifyEvent OnClick;

private:
  friend class TMenu;
class TWinControl;
  void Changed();
  void CheckInsert(TMenuItem* item) const;

  AnsiString caption_;
  bool checked_ = false;
  bool radioItem_ = false;
  uint8_t groupIndex_ = 0;
  bool enabled_ = true;
  bool visible_ = true;
  TShortCut shortCut_ = scNone;
  TMenuItem* parent_ = nullptr;
  TMenu* menu_ = nullptr;  // set on the root item only
  std::vector<TMenuItem*> items_;  // owned as sub-items
};

class EMenuError : public Exception {
public:
  using Exception::Exception;
};

// The common part of the bar and popup menus: one root item.
class TMenu : public TComponent {
  VCL_DECLARE_CLASS(TMenu, TComponent)

public:
  explicit TMenu(TComponent* owner);
  ~TMenu() override;

  TMenuItem* Items() const { return items_; }
  // The visible, enabled item anywhere in the tree with that shortcut; nullptr for none.
  TMenuItem* FindShortCut(TShortCut shortCut) const;
  // Runs the item of that shortcut; false when none takes it.
  bool IsShortCut(TShortCut shortCut);
  // Heard whenever an item of the tree changes (caption, state, items).
  TNotifyEvent OnChange;

  // Closes every menu window the menu has open.
  virtual void CloseMenuWindows() {}

protected:
  // An item of the tree changed; a shown menu repaints.
  virtual void MenuChanged() {}

private:
  friend class TMenuItem;
  void ItemChanged();
  TMenuItem* items_;
};

// One open list of items in its own popup window; a sub-menu opens another
// one beside it. Lives while shown.
class TMenuWindow {
public:
  // menu: whose CloseMenuWindows ends the whole cascade.
  TMenuWindow(TMenuItem* items, TMenuWindow* parent, TMenu* menu);
  ~TMenuWindow();
  TMenuWindow(const TMenuWindow&) = delete;
  TMenuWindow& operator=(const TMenuWindow&) = delete;

  HWND Handle() const { return hwnd_; }
  TMenuItem* Items() const { return items_; }
  int Highlighted() const { return highlighted_; }
  TMenuWindow* Child() const { return child_.get(); }
  // Shows the window with its top-left at a screen point.
  void ShowAt(int x, int y);
  // The item's rectangle in client coordinates (empty for a hidden item).
  RECT ItemRect(int index) const;
  int ItemAt(int x, int y) const;
  SIZE Extent() const;

  // Highlights the next selectable item in that direction.
  void Move(int step);
  static LRESULT WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

private:
  void Paint(HDC dc);
  void Highlight(int index);
  void OpenChild(bool selectFirst);
  void CloseChild();
  void Choose(int index);
  void Key(WPARAM vk);
  TMenuWindow* Root();
  void CloseAll();

  TMenuItem* items_;
  TMenuWindow* parent_;
  TMenu* menu_;
  HWND hwnd_ = 0;
  HWND previousFocus_ = 0;
  int highlighted_ = -1;
  std::unique_ptr<TMenuWindow> child_;
};

enum TPopupAlignment { paLeft, paRight, paCenter };

class TPopupMenu : public TMenu {
  VCL_DECLARE_CLASS(TPopupMenu, TMenu)

public:
  explicit TPopupMenu(TComponent* owner);
  ~TPopupMenu() override;

  // Shows the menu at a screen point (OnPopup first) and returns at once.
  virtual void Popup(int x, int y);
  // Closes the popup window and any open sub-menu (OnClose when it was open).
  void CloseMenu();
  void CloseMenuWindows() override { CloseMenu(); }
  // The open window, or nullptr when the menu is not shown.
  TMenuWindow* Window() const { return window_.get(); }
  TPopupAlignment Alignment = paLeft;
  // The component that asked for the menu, for handlers that serve several.
  TComponent* PopupComponent = nullptr;
  TNotifyEvent OnPopup;
  // After the window has closed, chosen or cancelled.
  TNotifyEvent OnClose;

private:
  std::unique_ptr<TMenuWindow> window_;
};

class TCustomForm;
class TMenuBar;
class TControl;

// Key handling a form hands to its menus. A shortcut of the focused
// control's popup menu wins over the form's main menu; true when an item ran.
bool FormMenuShortCut(TCustomForm* form, TControl* focused, TShortCut shortCut);
// Alt+letter: the main menu's top-level item with that hotkey opens (or runs); true when one did.
bool FormMenuAltKey(TCustomForm* form, char32_t letter);

// A bar of top-level items. Given to a form (TCustomForm::SetMenu), it shows
// as a control aligned to the form's top edge; PaintBar, BarMouseDown and
// BarKey serve that control and any other host.
class TMainMenu : public TMenu {
  VCL_DECLARE_CLASS(TMainMenu, TMenu)

public:
  explicit TMainMenu(TComponent* owner);
  ~TMainMenu() override;

  static int BarHeight();
  // The bar in the rectangle (window coordinates of dc); an open item is drawn pressed.
  void PaintBar(HDC dc, const RECT& bar) const;
  // Index of the visible top-level item at x of a bar starting at barLeft, or -1.
  int BarItemAt(HDC dc, const RECT& bar, int x) const;
  RECT BarItemRect(HDC dc, const RECT& bar, int index) const;
  // Opens the drop-down of the item under the point (its sub-items), or runs
  // a top-level item that has none. window: the window the bar is painted
  // in, for the screen position. True when an item was hit.
  bool BarMouseDown(HWND window, const RECT& bar, int x, int y);
  // Alt+letter: opens or runs the top-level item with that hotkey.
  bool BarKey(HWND window, const RECT& bar, char letter);
  // The open drop-down, or nullptr.
  TMenuWindow* DropDown() const { return dropDown_.get(); }
  int OpenIndex() const { return openIndex_; }
  void CloseDropDown();
  void CloseMenuWindows() override { CloseDropDown(); }
  // The bar control on the form that shows the menu, or nullptr.
  TWinControl* Bar() const;
  // Puts the bar on the form (nullptr: takes it away).
  void AttachBar(TCustomForm* form);

protected:
  void MenuChanged() override { BarChanged(); }

private:
  friend class TMenuBar;
  bool OpenItem(HWND window, const RECT& bar, int index);
  void BarChanged();
  std::unique_ptr<TMenuWindow> dropDown_;
  TMenuBar* bar_ = nullptr;  // owned; the form frees it too when it goes first
  int openIndex_ = -1;
};
