// TMainMenu and its bar on a form: the drop-downs of the top-level items, and
// the keyboard mode and pointer tracking of a desktop program's menu bar.
#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/MenusDraw.h"
#include "platform/win32/InputQueue.h"
#include "platform/win32/WindowSystem.h"

using namespace menudraw;

// The bar of a form's main menu: a control aligned to the top of the form,
// so the form's other aligned controls keep clear of it. In the bar's
// keyboard mode it holds the focus and the mouse for the menu; the focus it
// takes is the menu's, not a control's, so the form's active control stays.
class TMenuBar : public TCustomControl {
public:
  explicit TMenuBar(TMainMenu* menu) : TCustomControl(nullptr), menu_(menu) {
    SetHeight(TMainMenu::BarHeight());
    SetTop(-1);  // above every other top-aligned control
    SetAlign(alTop);
    SetColor(clMenu);
    controlStyle_ >> csDoubleClicks;
    // The open menu holds the mouse, not the bar.
    controlStyle_ >> csCaptureMouse;
  }
  ~TMenuBar() override {
    // A bar destroyed before its menu clears the menu's pointer, so AttachBar cannot delete it a
    // second time. When AttachBar deletes the bar it has already set menu_ to null, and nothing is
    // written here.
    if (menu_) menu_->bar_ = nullptr;
  }
  TMainMenu* Menu() const { return menu_; }
  RECT BarRect() const { return RECT{0, 0, ClientWidth(), ClientHeight()}; }

protected:
  void Paint() override { menu_->PaintBar(Canvas()->Handle(), BarRect()); }
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override {
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft) return;
    menu_->BarMouseDown(Handle(), BarRect(), x, y);
    Invalidate();
  }
  void Dispatch(TMessage& m) override {
    if (menu_ && Taken(m)) return;
    TCustomControl::Dispatch(m);
  }

private:
  friend class TMainMenu;

  // The messages the menu takes; true when one was taken.
  bool Taken(TMessage& m) {
    // Read before the message is handled, because a handler can end the bar mode. Escape, for
    // example, resets barIndex_ to -1 through LeaveMenuMode, yet the key still counts as taken.
    const bool barMode = menu_->BarIndex() >= 0;
    switch (m.Msg) {
      case WM_SETFOCUS:
        DefaultHandler(m);
        return true;
      case WM_KILLFOCUS:
        DefaultHandler(m);
        menu_->BarLostFocus(HWND(m.WParam));
        return true;
      case WM_CAPTURECHANGED:
        menu_->BarLostCapture(HWND(m.LParam));
        return true;
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
        if (barMode) menu_->BarModeKey(WORD(m.WParam));
        return barMode;
      case WM_SYSKEYUP:
        // Alt pressed and released alone leaves the menus.
        if (barMode && m.WParam == VK_MENU && (uint32_t(m.LParam) & kKeyMenuTapped)) menu_->LeaveMenuMode();
        return barMode;
      case WM_KEYUP:
      case WM_CHAR:
      case WM_SYSCHAR:
        return barMode;
      case WM_MOUSEMOVE:
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        if (barMode) {
          // While the bar holds the mouse the pointer can be to the left of it or above it, so the
          // coordinates are read as signed and may be negative.
          POINT screen{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
          ::ClientToScreen(Handle(), &screen);
          menu_->BarModePointer(m.Msg, screen);
        }
        return barMode;
      default:
        return false;
    }
  }

  TMainMenu* menu_;
};

namespace {

std::vector<TMainMenu*>& LiveMainMenus() {
  static std::vector<TMainMenu*> menus;
  return menus;
}

// When a form swaps menu A for menu B, A's bar still has the form as its parent and is deleted,
// while B gets a new bar or has its existing one moved here. AttachBar does not change the list,
// so the loop may call it.
void FormMenuChanged(TCustomForm* form) {
  for (TMainMenu* menu : LiveMainMenus()) {
    if (form->Menu() == menu) menu->AttachBar(form);
    else if (menu->Bar() && menu->Bar()->Parent() == form) menu->AttachBar(nullptr);
  }
}

// Alt, F10 or Alt+letter on a form (WM_SYSCOMMAND, SC_KEYMENU).
bool FormKeyMenu(TCustomForm* form, char32_t letter) {
  TMainMenu* menu = form ? form->Menu() : nullptr;
  return menu && menu->Bar() && menu->Bar()->Showing() && menu->KeyMenu(letter);
}

const bool kMainMenuLinkInstalled = [] {
  TMainMenuLink main;
  main.AsComponent = [](TMainMenu* m) -> TComponent* { return m; };
  main.FromComponent = [](TComponent* c) -> TMainMenu* { return dynamic_cast<TMainMenu*>(c); };
  main.MenuChanged = &FormMenuChanged;
  main.KeyMenu = &FormKeyMenu;
  SetMainMenuLink(main);
  return true;
}();

// Gives 0 for a character outside ASCII, which KeyMenu refuses: 'f' becomes 'F', 0xE9 becomes 0.
char UpperAscii(char32_t c) { return c < 0x80 ? char(std::toupper(int(c))) : 0; }

}  // namespace

VCL_DEFINE_CLASS_NO_PROPERTIES(TMainMenu)

TMainMenu::TMainMenu(TComponent* owner) : TMenu(owner) {
  (void)kMainMenuLinkInstalled;
  LiveMainMenus().push_back(this);
}

TMainMenu::~TMainMenu() {
  auto& live = LiveMainMenus();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  dropDown_.reset();
  AttachBar(nullptr);
}

void TMainMenu::AttachBar(TCustomForm* form) {
  if (!form) {
    CloseDropDown();
    // Both pointers are cut before the delete, so the bar's destructor leaves the menu alone and
    // Dispatch offers it no more messages. CloseDropDown has to come earlier: LeaveMenuMode still
    // needs bar_ to release the mouse and hand back the focus.
    if (TMenuBar* bar = bar_) {
      bar_ = nullptr;
      bar->menu_ = nullptr;
      delete bar;
    }
    return;
  }
  if (!bar_) bar_ = new TMenuBar(this);
  bar_->SetParent(form);
  bar_->Invalidate();
}

void TMainMenu::BarChanged() {
  if (bar_) bar_->Invalidate();
  else if (barWindow_ && IsWindow(barWindow_)) InvalidateRect(barWindow_, &barRect_, FALSE);
}

int TMainMenu::BarHeight() { return GetSystemMetrics(SM_CYMENU); }

// Adds up the widths of the visible items from the left. With 7 pixels of padding on both sides,
// captions 20 and 30 pixels wide take 0 to 34 and 34 to 78. A hidden item or an index out of range
// gets an empty rectangle.
RECT TMainMenu::BarItemRect(HDC dc, const RECT& bar, int index) const {
  MenuFont font(dc);
  int x = bar.left;
  for (int i = 0; i < Items()->Count(); ++i) {
    TMenuItem* item = Items()->Items(i);
    if (!item->Visible()) continue;
    const int w = TextWidthOf(dc, item->Caption()) + 2 * kBarItemPad;
    if (i == index) return RECT{x, bar.top, x + w, bar.bottom};
    x += w;
  }
  return RECT{0, 0, 0, 0};
}

// Tests x alone; the callers check the height themselves. The right edge is exclusive, so a point
// on the border of two items belongs to the right-hand one.
int TMainMenu::BarItemAt(HDC dc, const RECT& bar, int x) const {
  for (int i = 0; i < Items()->Count(); ++i) {
    RECT r = BarItemRect(dc, bar, i);
    if (r.right > r.left && x >= r.left && x < r.right) return i;
  }
  return -1;
}

void TMainMenu::PaintBar(HDC dc, const RECT& bar) const {
  Fill(dc, bar, clMenu);
  for (int i = 0; i < Items()->Count(); ++i) {
    TMenuItem* item = Items()->Items(i);
    if (!item->Visible()) continue;
    RECT r = BarItemRect(dc, bar, i);
    // The open item pressed in; the one the keyboard is on raised.
    if (i == openIndex_ || i == barIndex_) {
      RECT edge = r;
      DrawEdge(dc, &edge, i == openIndex_ ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    }
    MenuFont font(dc);
    DrawLabel(dc, ShownCaption(item->Caption(), keyboardCues_), r, DT_CENTER, clMenuText, !item->Enabled());
  }
}

void TMainMenu::EnterMenuMode(bool byKeyboard) {
  // A keyboard entry turns the cues on even when the mode is already running, and a later pointer
  // entry does not turn them off. The focus is saved on the first entry only, since afterwards the
  // bar or a drop-down may hold it.
  if (byKeyboard) keyboardCues_ = true;
  if (inMenuMode_) return;
  inMenuMode_ = true;
  keyboardCues_ = byKeyboard;
  savedFocus_ = GetFocus();
}

void TMainMenu::LeaveMenuMode() {
  const bool was = inMenuMode_ || dropDown_ || barIndex_ >= 0;
  CloseDropDownOnly();
  // Must be reset before ReleaseCapture, which sends WM_CAPTURECHANGED to the bar: BarLostCapture
  // then sees -1 and returns instead of calling this method again.
  barIndex_ = -1;
  inMenuMode_ = false;
  keyboardCues_ = false;
  const HWND saved = std::exchange(savedFocus_, 0);
  if (bar_ && bar_->HandleAllocated() && GetCapture() == bar_->Handle()) ReleaseCapture();
  if (!was) return;
  BarChanged();
  if (ComponentState().Contains(csDestroying)) return;
  // The focus goes back where it was, unless it has gone on to another
  // window meanwhile, or the form is no longer the active one.
  const HWND focus = GetFocus();
  const HWND bar = bar_ && bar_->HandleAllocated() ? bar_->Handle() : 0;
  if (focus && focus != bar) return;
  HWND target = saved && IsWindow(saved) ? saved : (bar ? GetAncestor(bar, GA_ROOT) : 0);
  if (target && GetAncestor(target, GA_ROOT) == GetActiveWindow()) SetFocus(target);
}

// Closes the list but stays in menu mode and keeps savedFocus_, so OpenItem and EnterBarMode can
// pass from item to item without forgetting which window gets the focus back.
void TMainMenu::CloseDropDownOnly() {
  const bool wasOpen = openIndex_ >= 0;
  dropDown_.reset();
  openIndex_ = -1;
  if (wasOpen) BarChanged();
}

void TMainMenu::CloseDropDown() { LeaveMenuMode(); }

void TMainMenu::EnterBarMode(int index) {
  if (!bar_ || !bar_->HandleAllocated() || index < 0) {
    LeaveMenuMode();
    return;
  }
  // Saves the focus before SetFocus moves it. The index is a copy, so it survives
  // CloseDropDownOnly resetting openIndex_, the field that Escape in a drop-down passes in.
  EnterMenuMode(true);
  CloseDropDownOnly();
  barWindow_ = bar_->Handle();
  barRect_ = bar_->BarRect();
  barIndex_ = index;
  SetFocus(barWindow_);
  SetCapture(barWindow_);
  BarChanged();
}

// Walks round the list to the next visible item. Of four items, a step of 1 from 3 gives (3 + 1 +
// 4) % 4 = 0, and a step of -1 from 0 gives 3. A negative index starts at the first or last item.
// The last try comes back to index itself, so a sole visible item is its own neighbour; -1 means
// none is visible.
int TMainMenu::Neighbour(int index, int step) const {
  const int n = Items()->Count();
  int i = index;
  for (int tries = 0; tries < n; ++tries) {
    i = i < 0 ? (step > 0 ? 0 : n - 1) : (i + step + n) % n;
    if (Items()->Items(i)->Visible()) return i;
  }
  return -1;
}

// Moving along the bar must not run a command, so an item that is disabled or has no sub-items is
// only highlighted in bar mode. OpenItem would click such an enabled item.
void TMainMenu::SwitchTo(int index, bool selectFirst) {
  if (index < 0) return;
  TMenuItem* item = Items()->Items(index);
  if (item->Enabled() && item->Count() > 0 && barWindow_ && IsWindow(barWindow_))
    OpenItem(barWindow_, barRect_, index, selectFirst);
  else
    EnterBarMode(index);
}

bool TMainMenu::OpenItem(HWND window, const RECT& bar, int index, bool selectFirst) {
  barWindow_ = window;
  barRect_ = bar;
  EnterMenuMode(false);
  CloseDropDownOnly();
  // Cleared before the drop-down takes the focus, so that BarLostFocus returns at once and does
  // not close the menu being opened.
  barIndex_ = -1;
  TMenuItem* item = Items()->Items(index);
  // The mode ends before the click, so the command runs with the menu closed and the focus already
  // dealt with. A disabled item just ends the mode.
  if (!item->Enabled() || item->Count() == 0) {
    LeaveMenuMode();
    // A top-level item without sub-items is a command of its own.
    if (item->Enabled()) item->Click();
    return true;
  }
  HDC dc = GetDC(window);
  RECT r = BarItemRect(dc, bar, index);
  ReleaseDC(window, dc);
  POINT at{r.left, r.bottom};
  ClientToScreen(window, &at);
  openIndex_ = index;
  dropDown_ = std::make_unique<TMenuWindow>(item, nullptr, this);
  // The menu gives the focus back when it leaves, not each drop-down.
  dropDown_->SetGivesFocusBack(false);
  dropDown_->ShowAt(at.x, at.y);
  if (selectFirst) dropDown_->Move(1);
  BarChanged();
  return true;
}

bool TMainMenu::BarMouseDown(HWND window, const RECT& bar, int x, int y) {
  if (y < bar.top || y >= bar.bottom) return false;
  HDC dc = GetDC(window);
  const int index = BarItemAt(dc, bar, x);
  ReleaseDC(window, dc);
  if (index < 0) return false;
  if (index == openIndex_) {
    CloseDropDown();
    return true;
  }
  return OpenItem(window, bar, index, false);
}

bool TMainMenu::BarKey(HWND window, const RECT& bar, char letter) {
  const char wanted = UpperAscii(char32_t((unsigned char)letter));
  bool unique = false;
  // The search starts after the open or highlighted item, so of several items sharing a letter the
  // next one is taken. ShownItem asks only for visibility, so a disabled item can be found too.
  const int i =
      ItemWithAccessKey(Items(), wanted, openIndex_ >= 0 ? openIndex_ : barIndex_, &ShownItem, &unique);
  if (i < 0) return false;
  // Turns the cues on before OpenItem, whose own EnterMenuMode(false) then returns early and
  // leaves them on.
  EnterMenuMode(true);
  return OpenItem(window, bar, i, true);
}

bool TMainMenu::KeyMenu(char32_t letter) {
  if (!bar_ || !bar_->HandleAllocated()) return false;
  // Without a letter the key toggles the mode: it leaves the menus, or highlights the first
  // visible item. With no visible item Neighbour gives -1, which EnterBarMode answers by leaving.
  if (letter == 0) {
    if (inMenuMode_) LeaveMenuMode();
    else EnterBarMode(Neighbour(-1, 1));
    return true;
  }
  const char wanted = UpperAscii(letter);
  return wanted && BarKey(bar_->Handle(), bar_->BarRect(), wanted);
}

int TMainMenu::BarItemAtScreen(POINT screen) const {
  if (!barWindow_ || !IsWindow(barWindow_)) return -1;
  POINT p = screen;
  ScreenToClient(barWindow_, &p);
  if (!PtInRect(&barRect_, p)) return -1;
  HDC dc = GetDC(barWindow_);
  const int index = BarItemAt(dc, barRect_, p.x);
  ReleaseDC(barWindow_, dc);
  return index;
}

void TMainMenu::BarModeKey(WORD vk) {
  switch (vk) {
    case VK_LEFT:
    case VK_RIGHT:
      barIndex_ = Neighbour(barIndex_, vk == VK_RIGHT ? 1 : -1);
      BarChanged();
      return;
    case VK_RETURN:
    case VK_SPACE:
    case VK_DOWN:
    case VK_UP:
      OpenItem(barWindow_, barRect_, barIndex_, true);
      return;
    case VK_ESCAPE:
    case VK_F10:
      LeaveMenuMode();
      return;
    default:
      break;
  }
  // An underlined letter opens its menu.
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) BarKey(barWindow_, barRect_, char(vk));
}

void TMainMenu::BarModePointer(UINT message, POINT screen) {
  const int index = BarItemAtScreen(screen);
  if (message == WM_MOUSEMOVE) {
    if (index >= 0 && index != barIndex_) {
      barIndex_ = index;
      BarChanged();
    }
    return;
  }
  // A click on an item opens it; anywhere else it leaves the menus.
  if (index >= 0) OpenItem(barWindow_, barRect_, index, false);
  else LeaveMenuMode();
}

void TMainMenu::BarLostFocus(HWND to) {
  // OpenItem and LeaveMenuMode set barIndex_ to -1 before they move the focus themselves, so what
  // gets past this test is a loss of focus during bar mode.
  if (barIndex_ < 0 || (dropDown_ && to == dropDown_->Handle())) return;
  // The focus went on elsewhere (a click, another form): it stays there.
  savedFocus_ = 0;
  LeaveMenuMode();
}

void TMainMenu::BarLostCapture(HWND to) {
  if (barIndex_ < 0 || (dropDown_ && to == dropDown_->Handle())) return;
  LeaveMenuMode();
}

bool TMainMenu::MenuWindowKey(TMenuWindow* window, WPARAM vk) {
  if (!dropDown_ || !window) return false;
  const bool first = window->Parent() == nullptr;
  switch (vk) {
    case VK_LEFT:
      // False hands Left back to the window's own Key, which closes just that sub-menu.
      if (!first) return false;
      SwitchTo(Neighbour(openIndex_, -1), true);
      return true;
    case VK_RIGHT:
      // A highlighted item with a sub-menu keeps Right for opening it. Otherwise Right goes on to
      // the next top-level item, even from deep in a cascade.
      if (window->HighlightedOpensSubMenu()) return false;
      SwitchTo(Neighbour(openIndex_, 1), true);
      return true;
    case VK_ESCAPE:
      // Back to the bar, its item still highlighted.
      if (!first) return false;
      EnterBarMode(openIndex_);
      return true;
    case VK_F10:
      LeaveMenuMode();
      return true;
    default:
      return false;
  }
}

bool TMainMenu::MenuWindowPointer(UINT message, POINT screen) {
  const int index = BarItemAtScreen(screen);
  switch (message) {
    case WM_MOUSEMOVE:
      // Along the bar the open menu follows the pointer.
      if (index >= 0 && index != openIndex_) SwitchTo(index, false);
      return true;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // The open item's press closes it; another item's opens that one.
      if (index >= 0 && index != openIndex_) SwitchTo(index, false);
      else LeaveMenuMode();
      return true;
    default:
      // Other mouse messages are taken only over a bar item. A middle press elsewhere returns
      // false, and TMenuWindow::Pointer then closes the menu.
      return index >= 0;
  }
}

TWinControl* TMainMenu::Bar() const { return bar_; }

bool FormMenuShortCut(TCustomForm* form, TControl* focused, TShortCut shortCut) {
  if (shortCut == scNone) return false;
  // Searches from the focused control outwards through its parents, so the innermost popup menu
  // that knows the shortcut wins, and the form's main menu comes last.
  for (TControl* c = focused; c; c = c->Parent())
    if (TPopupMenu* popup = c->PopupMenu(); popup && popup->IsShortCut(shortCut)) return true;
  TMainMenu* menu = form ? form->Menu() : nullptr;
  return menu && menu->IsShortCut(shortCut);
}

bool FormMenuAltKey(TCustomForm* form, char32_t letter) {
  TMainMenu* menu = form ? form->Menu() : nullptr;
  if (!menu || !menu->Bar() || letter == 0 || letter > 0x7F) return false;
  TWinControl* bar = menu->Bar();
  RECT r{0, 0, bar->ClientWidth(), bar->ClientHeight()};
  return menu->BarKey(bar->Handle(), r, char(letter));
}
