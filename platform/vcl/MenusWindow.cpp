// TMenuWindow: one open list of menu items in a popup window. The first
// window of a cascade holds the mouse while the menu is open, as a menu's
// loop does: the pointer's moves and clicks reach the window of the cascade
// under it, and what happens elsewhere is the menu's to decide (another menu
// of a bar) or closes the menu.
#include <algorithm>

#include "platform/vcl/Menus.h"
#include "platform/vcl/MenusDraw.h"
#include "platform/win32/InputQueue.h"
#include "platform/win32/WindowSystem.h"

using namespace menudraw;

namespace {

const char* kMenuClass = "OrvMenuWindow";

// Posted by a menu that has just opened: it takes the mouse once the message
// that opened it is done, and only when no window holds it then. A control
// that opens its popup menu on a press may keep the mouse until the release.
constexpr UINT kTakeTheMouse = WM_USER + 0x4D31;

void EnsureMenuClass() {
  static bool done = false;
  if (done) return;
  WNDCLASSA wc{};
  wc.lpfnWndProc = &TMenuWindow::WndProc;
  wc.lpszClassName = kMenuClass;
  RegisterClassA(&wc);
  done = true;
}

bool IsMouseMessage(UINT message) {
  switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      return true;
    default:
      return false;
  }
}

bool IsButtonDown(UINT message) {
  return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ||
         message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK;
}

}  // namespace

TMenuWindow::TMenuWindow(TMenuItem* items, TMenuWindow* parent, TMenu* menu)
    : items_(items), parent_(parent), menu_(menu) {
  EnsureMenuClass();
  hwnd_ = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kMenuClass, "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0,
                          nullptr);
  SetWindowLongPtr(hwnd_, GWLP_USERDATA, LONG_PTR(this));
  SetWindowKind(hwnd_, WindowKind::PopupMenu);
}

TMenuWindow::~TMenuWindow() {
  child_.reset();
  if (!hwnd_) return;
  SetWindowLongPtr(hwnd_, GWLP_USERDATA, 0);
  const bool hadFocus = GetFocus() == hwnd_;
  if (GetCapture() == hwnd_) ReleaseCapture();
  DestroyWindow(hwnd_);
  if (hadFocus && givesFocusBack_ && previousFocus_ && IsWindow(previousFocus_)) SetFocus(previousFocus_);
}

SIZE TMenuWindow::Extent() const {
  HDC dc = GetDC(hwnd_);
  int textWidth = 0, keyWidth = 0, height = 0;
  {
    MenuFont font(dc);
    for (int i = 0; i < items_->Count(); ++i) {
      TMenuItem* item = items_->Items(i);
      if (!item->Visible()) continue;
      if (item->IsLine()) { height += kLineHeight; continue; }
      height += kItemHeight;
      textWidth = std::max(textWidth, TextWidthOf(dc, item->Caption()));
      if (item->ShortCut()) keyWidth = std::max(keyWidth, TextWidthOf(dc, ShortCutToText(item->ShortCut())) + 16);
    }
  }
  ReleaseDC(hwnd_, dc);
  return SIZE{std::max(80, kCheckWidth + textWidth + keyWidth + kArrowWidth + 8), height + 6};
}

RECT TMenuWindow::ItemRect(int index) const {
  RECT client;
  GetClientRect(hwnd_, &client);
  int y = 3;
  for (int i = 0; i < items_->Count(); ++i) {
    TMenuItem* item = items_->Items(i);
    if (!item->Visible()) {
      if (i == index) return RECT{0, 0, 0, 0};
      continue;
    }
    const int h = item->IsLine() ? kLineHeight : kItemHeight;
    if (i == index) return RECT{3, y, client.right - 3, y + h};
    y += h;
  }
  return RECT{0, 0, 0, 0};
}

int TMenuWindow::ItemAt(int x, int y) const {
  POINT p{x, y};
  for (int i = 0; i < items_->Count(); ++i) {
    RECT r = ItemRect(i);
    if (PtInRect(&r, p)) return i;
  }
  return -1;
}

bool TMenuWindow::HighlightedOpensSubMenu() const {
  if (highlighted_ < 0 || highlighted_ >= items_->Count()) return false;
  TMenuItem* item = items_->Items(highlighted_);
  return item->Count() > 0 && Selectable(item);
}

void TMenuWindow::ShowAt(int x, int y) {
  const SIZE size = Extent();
  SetWindowPos(hwnd_, 0, x, y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(hwnd_, SW_SHOWNA);
  // The menu takes the keys while open and gives the focus back on close.
  previousFocus_ = GetFocus();
  SetFocus(hwnd_);
  // The first window of the cascade takes the mouse: a click anywhere else
  // reaches the menu, which closes.
  if (!parent_) PostMessage(hwnd_, kTakeTheMouse, 0, 0);
  InvalidateRect(hwnd_, nullptr, TRUE);
  UpdateWindow(hwnd_);
}

void TMenuWindow::Paint(HDC dc) {
  RECT client;
  GetClientRect(hwnd_, &client);
  Fill(dc, client, clMenu);
  RECT edge = client;
  DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
  MenuFont font(dc);
  for (int i = 0; i < items_->Count(); ++i) {
    TMenuItem* item = items_->Items(i);
    if (!item->Visible()) continue;
    RECT r = ItemRect(i);
    if (item->IsLine()) {
      const int y = (r.top + r.bottom) / 2 - 1;
      HLine(dc, r.left + 1, r.right - 1, y, clBtnShadow);
      HLine(dc, r.left + 1, r.right - 1, y + 1, clBtnHighlight);
      continue;
    }
    const bool hot = i == highlighted_;
    if (hot) Fill(dc, r, clHighlight);
    const TColor textColor = hot ? clHighlightText : clMenuText;
    const bool disabled = !item->Enabled();
    if (item->Checked()) {
      RECT box{r.left, r.top, r.left + kCheckWidth, r.bottom};
      DrawCheckMark(dc, box, item->RadioItem(), disabled ? clGrayText : textColor);
    }
    RECT text{r.left + kCheckWidth, r.top, r.right - kArrowWidth, r.bottom};
    DrawLabel(dc, ShownCaption(item->Caption(), menu_ && menu_->KeyboardCues()), text, DT_LEFT, textColor,
              disabled && !hot);
    if (item->ShortCut()) DrawLabel(dc, ShortCutToText(item->ShortCut()), text, DT_RIGHT | DT_NOPREFIX, textColor, disabled && !hot);
    if (item->Count() > 0) DrawSubArrow(dc, r, disabled ? clGrayText : textColor);
  }
}

void TMenuWindow::Highlight(int index) {
  if (index == highlighted_) return;
  if (child_ && child_->items_ != (index >= 0 ? items_->Items(index) : nullptr)) CloseChild();
  highlighted_ = index;
  InvalidateRect(hwnd_, nullptr, FALSE);
  UpdateWindow(hwnd_);
}

void TMenuWindow::OpenChild(bool selectFirst) {
  if (highlighted_ < 0) return;
  TMenuItem* item = items_->Items(highlighted_);
  if (item->Count() == 0 || !Selectable(item)) return;
  if (child_ && child_->items_ == item) return;
  CloseChild();
  RECT r = ItemRect(highlighted_);
  POINT at{r.right, r.top - 3};
  ClientToScreen(hwnd_, &at);
  child_ = std::make_unique<TMenuWindow>(item, this, menu_);
  child_->ShowAt(at.x, at.y);
  if (selectFirst) child_->Move(1);
}

void TMenuWindow::CloseChild() {
  if (!child_) return;
  child_.reset();
  if (IsWindowVisible(hwnd_)) SetFocus(hwnd_);
}

TMenuWindow* TMenuWindow::Root() {
  TMenuWindow* w = this;
  while (w->parent_) w = w->parent_;
  return w;
}

TMenuWindow* TMenuWindow::CascadeWindowAt(POINT screen) {
  // Sub-menus lie above the menus they open from.
  TMenuWindow* found = nullptr;
  for (TMenuWindow* w = Root(); w; w = w->child_.get()) {
    RECT r;
    GetWindowRect(w->hwnd_, &r);
    if (PtInRect(&r, screen)) found = w;
  }
  return found;
}

bool TMenuWindow::InCascade(HWND hwnd) {
  for (TMenuWindow* w = Root(); w; w = w->child_.get())
    if (w->hwnd_ == hwnd) return true;
  return false;
}

void TMenuWindow::CloseAll() {
  if (menu_) menu_->CloseMenuWindows();
}

void TMenuWindow::Choose(int index) {
  if (index < 0 || index >= items_->Count()) return;
  TMenuItem* item = items_->Items(index);
  if (!Selectable(item)) return;
  if (item->Count() > 0) {
    Highlight(index);
    OpenChild(true);
    return;
  }
  // Closing frees this window: nothing of it is touched afterwards.
  CloseAll();
  item->Click();
}

void TMenuWindow::Move(int step) {
  const int n = items_->Count();
  if (n == 0) return;
  int i = highlighted_;
  for (int tries = 0; tries < n; ++tries) {
    i = i < 0 ? (step > 0 ? 0 : n - 1) : (i + step + n) % n;
    if (Selectable(items_->Items(i))) {
      Highlight(i);
      return;
    }
  }
}

void TMenuWindow::Key(WPARAM vk) {
  // The menu first: the keys that go on to another menu of a bar. The
  // window may be gone when it took the key.
  if (menu_ && menu_->MenuWindowKey(this, vk)) return;
  switch (vk) {
    case VK_DOWN: Move(1); return;
    case VK_UP: Move(-1); return;
    case VK_RIGHT: OpenChild(true); return;
    case VK_LEFT:
      if (parent_) parent_->CloseChild();
      return;
    case VK_RETURN:
    case VK_SPACE: Choose(highlighted_); return;
    case VK_ESCAPE:
      if (parent_) parent_->CloseChild();
      else CloseAll();
      return;
    default: break;
  }
  // A letter chooses the item it reaches; where several share it, each
  // press highlights the next of them.
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) {
    bool unique = false;
    const int i = ItemWithAccessKey(items_, char(vk), highlighted_, &Selectable, &unique);
    if (i < 0) return;
    Highlight(i);
    if (unique) Choose(i);
  }
}

void TMenuWindow::Mouse(UINT message, POINT local) {
  const int i = ItemAt(local.x, local.y);
  switch (message) {
    case WM_MOUSEMOVE:
      if (i >= 0 && Selectable(items_->Items(i))) {
        Highlight(i);
        OpenChild(false);
      }
      return;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      if (i >= 0) Choose(i);
      return;
    default:
      return;
  }
}

void TMenuWindow::Pointer(UINT message, POINT local) {
  POINT screen = local;
  ClientToScreen(hwnd_, &screen);
  if (TMenuWindow* over = CascadeWindowAt(screen)) {
    POINT there = screen;
    ScreenToClient(over->hwnd_, &there);
    over->Mouse(message, there);
    return;
  }
  // Outside every window of the menu: the menu's (a bar's other menus), or
  // a click that closes the menu and does nothing else.
  if (menu_ && menu_->MenuWindowPointer(message, screen)) return;
  if (IsButtonDown(message)) CloseAll();
}

LRESULT TMenuWindow::WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<TMenuWindow*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProc(hwnd, message, wParam, lParam);
  if (IsMouseMessage(message)) {
    self->Pointer(message, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    return 0;
  }
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      self->Paint(dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_KEYDOWN:
      self->Key(wParam);
      return 0;
    case WM_SYSKEYDOWN:
      // F10 leaves the menus; Alt and a letter is the letter.
      if (wParam == VK_F10) {
        if (!self->menu_ || !self->menu_->MenuWindowKey(self, VK_F10)) self->CloseAll();
      } else if (wParam != VK_MENU) {
        self->Key(wParam);
      }
      return 0;
    case WM_SYSKEYUP:
      // Alt pressed and released alone leaves the menus.
      if (wParam == VK_MENU && (uint32_t(lParam) & kKeyMenuTapped))
        if (!self->menu_ || !self->menu_->MenuWindowKey(self, VK_F10)) self->CloseAll();
      return 0;
    case WM_SYSCHAR: return 0;
    case kTakeTheMouse:
      if (!GetCapture()) SetCapture(hwnd);
      return 0;
    case WM_CAPTURECHANGED:
      // Another window took the mouse: the menu would miss the click that
      // should close it, so it closes now.
      if (!self->InCascade(HWND(lParam))) self->CloseAll();
      return 0;
    case WM_KILLFOCUS: {
      // The focus going anywhere but another window of the same cascade
      // (another form activated, the program left) cancels the menu.
      if (!self->InCascade(HWND(wParam))) self->CloseAll();
      return 0;
    }
    default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}
