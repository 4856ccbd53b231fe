// Menus: TMenuItem trees held by a TMainMenu (a bar across the top of a
// form) or a TPopupMenu (a window shown at a screen point). Items hold their
// state and fire OnClick; the bar and the popup windows paint themselves into
// window surfaces and take mouse and keyboard input as messages.
//
// Popup(x, y) shows the popup window and returns at once instead of running
// a modal loop: input is queued like any other, so the item clicked later
// fires its OnClick from the message pump. While a menu is open it holds the
// keyboard and the mouse, as a menu's loop would: a click outside it closes it.
//
// The keyboard reaches a form's main menu as on any desktop: Alt (pressed and
// released alone) or F10 enters the bar's keyboard mode, where Left and Right
// move along the bar, Enter, Down or an underlined letter opens a menu and
// Escape leaves; Alt and a letter opens that menu at once. In an open menu
// Left and Right go on to the neighbouring menus, and the pointer moving
// along the bar switches to the menu under it.
//
// Sources: Menus.cpp (texts, items, popup menus), MenusWindow.cpp (the open
// menu windows), MenusBar.cpp (the main menu and its bar), MenusDraw.cpp.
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
class TMenuWindow;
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
  // Whether the menu is in use from the keyboard: then the letters that
  // reach its items are all underlined, first letters too.
  bool KeyboardCues() const { return keyboardCues_; }

  // Closes every menu window the menu has open.
  virtual void CloseMenuWindows() {}

  // Keys and pointer events of the menu's open windows that concern the
  // menu as a whole; true when it took them (the window may be gone then).
  // vk: a key of the window (VK_F10 also for Alt pressed alone). screen: a
  // pointer event outside every window of the menu.
  virtual bool MenuWindowKey(TMenuWindow* window, WPARAM vk) {
    (void)window;
    (void)vk;
    return false;
  }
  virtual bool MenuWindowPointer(UINT message, POINT screen) {
    (void)message;
    (void)screen;
    return false;
  }

protected:
  // An item of the tree changed; a shown menu repaints.
  virtual void MenuChanged() {}
  bool keyboardCues_ = false;

private:
  friend class TMenuItem;
  void ItemChanged();
  TMenuItem* items_;
};

// One open list of items in its own popup window; a sub-menu opens another
// one beside it. Lives while shown; the first window of a cascade holds the
// mouse while it lives.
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
  // The window this sub-menu opened from (nullptr for the first one).
  TMenuWindow* Parent() const { return parent_; }
  // Whether Right would open the highlighted item's sub-menu.
  bool HighlightedOpensSubMenu() const;
  // Off: closing leaves the focus where it is (the menu hands it on itself).
  void SetGivesFocusBack(bool gives) { givesFocusBack_ = gives; }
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
  // A pointer event at a point of this window, for the window of the cascade under it.
  void Pointer(UINT message, POINT local);
  void Mouse(UINT message, POINT local);
  TMenuWindow* Root();
  TMenuWindow* CascadeWindowAt(POINT screen);
  bool InCascade(HWND hwnd);
  void CloseAll();

  TMenuItem* items_;
  TMenuWindow* parent_;
  TMenu* menu_;
  HWND hwnd_ = 0;
  HWND previousFocus_ = 0;
  bool givesFocusBack_ = true;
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
  // The keyboard's road in (Alt, F10, Alt+letter) on the form's bar: letter
  // 0 enters the bar's keyboard mode, or leaves the menus when they are in
  // use; a letter opens the item whose hotkey it is. False when nothing
  // took the key.
  bool KeyMenu(char32_t letter);
  // The open drop-down, or nullptr.
  TMenuWindow* DropDown() const { return dropDown_.get(); }
  int OpenIndex() const { return openIndex_; }
  // The top-level item highlighted in the bar's keyboard mode (-1 outside it).
  int BarIndex() const { return barIndex_; }
  // Whether the menu holds the keyboard and the mouse: the bar's keyboard
  // mode, or a drop-down open.
  bool InMenuMode() const { return inMenuMode_; }
  // Closes the drop-down and leaves the menus: the focus goes back where it was.
  void CloseDropDown();
  void CloseMenuWindows() override { CloseDropDown(); }
  bool MenuWindowKey(TMenuWindow* window, WPARAM vk) override;
  bool MenuWindowPointer(UINT message, POINT screen) override;
  // The bar control on the form that shows the menu, or nullptr.
  TWinControl* Bar() const;
  // Puts the bar on the form (nullptr: takes it away).
  void AttachBar(TCustomForm* form);

protected:
  void MenuChanged() override { BarChanged(); }

private:
  friend class TMenuBar;
  bool OpenItem(HWND window, const RECT& bar, int index, bool selectFirst);
  void BarChanged();
  void EnterMenuMode(bool byKeyboard);
  void LeaveMenuMode();
  void CloseDropDownOnly();
  void EnterBarMode(int index);
  // The next visible top-level item from index in that direction, round the bar.
  int Neighbour(int index, int step) const;
  // The drop-down of another top-level item, or that item highlighted on the bar.
  void SwitchTo(int index, bool selectFirst);
  // The top-level item at a screen point (-1 off the bar's items).
  int BarItemAtScreen(POINT screen) const;
  // What the bar hears in its keyboard mode.
  void BarModeKey(WORD vk);
  void BarModePointer(UINT message, POINT screen);
  void BarLostFocus(HWND to);
  void BarLostCapture(HWND to);
  std::unique_ptr<TMenuWindow> dropDown_;
  TMenuBar* bar_ = nullptr;  // owned; the form frees it too when it goes first
  int openIndex_ = -1;
  // Where the bar was last used: the window it is painted in, its rectangle.
  HWND barWindow_ = 0;
  RECT barRect_{};
  int barIndex_ = -1;
  bool inMenuMode_ = false;
  HWND savedFocus_ = 0;  // the focus before the menus took the keyboard
};
