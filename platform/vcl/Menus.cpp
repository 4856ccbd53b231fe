#include "platform/vcl/Menus.h"

#include <algorithm>
#include <cctype>

#include "platform/rtl/SysUtils.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/WindowSystem.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"

namespace {

struct KeyName {
  uint16_t key;
  const char* name;
};
constexpr KeyName kKeyNames[] = {
    {VK_BACK, "BkSp"},  {VK_TAB, "Tab"},     {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"},   {VK_SPACE, "Space"},
    {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"},   {VK_END, "End"},      {VK_HOME, "Home"},    {VK_LEFT, "Left"},
    {VK_UP, "Up"},      {VK_RIGHT, "Right"}, {VK_DOWN, "Down"},    {VK_INSERT, "Ins"},   {VK_DELETE, "Del"},
};

AnsiString KeyToText(uint16_t key) {
  for (const KeyName& k : kKeyNames)
    if (k.key == key) return k.name;
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return AnsiString(std::string(1, char(key)));
  if (key >= VK_F1 && key < VK_F1 + 24) return "F" + IntToStr(key - VK_F1 + 1);
  return "";
}

bool SameAscii(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower((unsigned char)x) == std::tolower((unsigned char)y);
         });
}

constexpr int kItemHeight = 19;
constexpr int kLineHeight = 9;
constexpr int kCheckWidth = 18;
constexpr int kArrowWidth = 16;
constexpr int kBarItemPad = 7;

const char* kMenuClass = "OrvMenuWindow";

void EnsureMenuClass() {
  static bool done = false;
  if (done) return;
  WNDCLASSA wc{};
  wc.lpfnWndProc = &TMenuWindow::WndProc;
  wc.lpszClassName = kMenuClass;
  RegisterClassA(&wc);
  done = true;
}

void Fill(HDC dc, const RECT& r, TColor color) {
  HBRUSH b = CreateSolidBrush(ColorToRGB(color));
  FillRect(dc, &r, b);
  DeleteObject(b);
}

void HLine(HDC dc, int x1, int x2, int y, TColor color) {
  HPEN pen = CreatePen(PS_SOLID, 1, ColorToRGB(color));
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, x1, y, nullptr);
  LineTo(dc, x2, y);
  SelectObject(dc, old);
  DeleteObject(pen);
}

// The menus' font, selected into dc for the scope.
class MenuFont {
public:
  explicit MenuFont(HDC dc) : dc_(dc), old_(SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT))) {}
  ~MenuFont() { SelectObject(dc_, old_); }

private:
  HDC dc_;
  HGDIOBJ old_;
};

int TextWidthOf(HDC dc, const AnsiString& text, UINT flags = 0) {
  RECT r{0, 0, 0, 0};
  DrawTextA(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE | flags);
  return r.right - r.left;
}

void DrawLabel(HDC dc, const AnsiString& text, RECT r, UINT flags, TColor color, bool disabled) {
  SetBkMode(dc, TRANSPARENT);
  if (disabled) {
    // The classic engraved look: a white copy one pixel down-right under the grey text.
    RECT shadow = r;
    OffsetRect(&shadow, 1, 1);
    SetTextColor(dc, ColorToRGB(clBtnHighlight));
    DrawTextA(dc, text.c_str(), -1, &shadow, flags | DT_SINGLELINE | DT_VCENTER);
    color = clGrayText;
  }
  SetTextColor(dc, ColorToRGB(color));
  DrawTextA(dc, text.c_str(), -1, &r, flags | DT_SINGLELINE | DT_VCENTER);
}

void DrawCheckMark(HDC dc, const RECT& box, bool radio, TColor color) {
  const int cx = (box.left + box.right) / 2;
  const int cy = (box.top + box.bottom) / 2;
  HPEN pen = CreatePen(PS_SOLID, 1, ColorToRGB(color));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  if (radio) {
    HBRUSH b = CreateSolidBrush(ColorToRGB(color));
    HGDIOBJ oldBrush = SelectObject(dc, b);
    Ellipse(dc, cx - 3, cy - 3, cx + 3, cy + 3);
    SelectObject(dc, oldBrush);
    DeleteObject(b);
  } else {
    for (int i = 0; i < 3; ++i) {
      MoveToEx(dc, cx - 3, cy - 1 + i, nullptr);
      LineTo(dc, cx - 1, cy + 1 + i);
      LineTo(dc, cx + 4, cy - 4 + i);
    }
  }
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

void DrawSubArrow(HDC dc, const RECT& r, TColor color) {
  HPEN pen = CreatePen(PS_SOLID, 1, ColorToRGB(color));
  HGDIOBJ old = SelectObject(dc, pen);
  const int x = r.right - 10;
  const int cy = (r.top + r.bottom) / 2;
  for (int i = 0; i < 4; ++i) {
    MoveToEx(dc, x + i, cy - 3 + i, nullptr);
    LineTo(dc, x + i, cy + 4 - i);
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

bool Selectable(const TMenuItem* item) { return item->Visible() && item->Enabled() && !item->IsLine(); }

}  // namespace

// The bar of a form's main menu: a control aligned to the top of the form,
// so the form's other aligned controls keep clear of it.
class TMenuBar : public TCustomControl {
public:
  explicit TMenuBar(TMainMenu* menu) : TCustomControl(nullptr), menu_(menu) {
    SetHeight(TMainMenu::BarHeight());
    SetTop(-1);  // above every other top-aligned control
    SetAlign(alTop);
    SetColor(clMenu);
    controlStyle_ >> csDoubleClicks;
  }
  ~TMenuBar() override {
    if (menu_) menu_->bar_ = nullptr;
  }
  TMainMenu* Menu() const { return menu_; }

protected:
  void Paint() override {
    RECT r{0, 0, ClientWidth(), ClientHeight()};
    menu_->PaintBar(Canvas()->Handle(), r);
  }
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override {
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft) return;
    RECT r{0, 0, ClientWidth(), ClientHeight()};
    menu_->BarMouseDown(Handle(), r, x, y);
    Invalidate();
  }

private:
  friend class TMainMenu;
  TMainMenu* menu_;
};

namespace {

std::vector<TMainMenu*>& LiveMainMenus() {
  static std::vector<TMainMenu*> menus;
  return menus;
}

void FormMenuChanged(TCustomForm* form) {
  for (TMainMenu* menu : LiveMainMenus()) {
    if (form->Menu() == menu) menu->AttachBar(form);
    else if (menu->Bar() && menu->Bar()->Parent() == form) menu->AttachBar(nullptr);
  }
}

TPopupMenu* PopupFromComponent(TComponent* c) { return dynamic_cast<TPopupMenu*>(c); }

const bool kLinksInstalled = [] {
  TPopupMenuLink popup;
  popup.AsComponent = [](TPopupMenu* m) -> TComponent* { return m; };
  popup.FromComponent = &PopupFromComponent;
  popup.Popup = [](TPopupMenu* m, TControl* control, int x, int y) {
    m->PopupComponent = control;
    m->Popup(x, y);
  };
  SetPopupMenuLink(popup);
  TMainMenuLink main;
  main.AsComponent = [](TMainMenu* m) -> TComponent* { return m; };
  main.FromComponent = [](TComponent* c) -> TMainMenu* { return dynamic_cast<TMainMenu*>(c); };
  main.MenuChanged = &FormMenuChanged;
  SetMainMenuLink(main);
  return true;
}();

}  // namespace

AnsiString ShortCutToText(TShortCut shortCut) {
  const AnsiString key = KeyToText(shortCut & 0x1FFF);
  if (key.IsEmpty()) return "";
  AnsiString text;
  if (shortCut & scShift) text += "Shift+";
  if (shortCut & scCtrl) text += "Ctrl+";
  if (shortCut & scAlt) text += "Alt+";
  return text + key;
}

TShortCut TextToShortCut(const AnsiString& text) {
  std::string_view rest = text.view();
  TShortCut mods = 0;
  for (;;) {
    if (rest.size() > 6 && SameAscii(rest.substr(0, 6), "Shift+")) { mods |= scShift; rest.remove_prefix(6); }
    else if (rest.size() > 5 && SameAscii(rest.substr(0, 5), "Ctrl+")) { mods |= scCtrl; rest.remove_prefix(5); }
    else if (rest.size() > 4 && SameAscii(rest.substr(0, 4), "Alt+")) { mods |= scAlt; rest.remove_prefix(4); }
    else break;
  }
  for (uint16_t key = 1; key < 256; ++key) {
    const AnsiString name = KeyToText(key);
    if (!name.IsEmpty() && SameAscii(name.view(), rest)) return ShortCut(key, mods);
  }
  return scNone;
}

AnsiString StripHotkey(const AnsiString& caption) {
  std::string out;
  std::string_view s = caption.view();
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&') {
      if (i + 1 < s.size() && s[i + 1] == '&') { out += '&'; ++i; }
      continue;
    }
    out += s[i];
  }
  return AnsiString(out);
}

char GetHotkey(const AnsiString& caption) {
  std::string_view s = caption.view();
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    if (s[i] != '&') continue;
    if (s[i + 1] == '&') { ++i; continue; }
    return char(std::toupper((unsigned char)s[i + 1]));
  }
  return 0;
}

// ---------------------------------------------------------------- TMenuItem

VCL_DEFINE_CLASS(TMenuItem)
void TMenuItem::RegisterProperties(TPropertyRegistrar<TMenuItem>& r) {
  r.Boolean("AutoCheck", &TMenuItem::AutoCheck, &TMenuItem::AutoCheck).SetDefault(false);
  r.String("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption);
  r.Boolean("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked).SetDefault(false);
  r.Boolean("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled).SetDefault(true);
  r.Integer("GroupIndex", &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex).SetDefault(0);
  r.String("Hint", &TMenuItem::Hint, &TMenuItem::Hint);
  r.Integer("ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::ImageIndex).SetDefault(-1);
  r.Boolean("RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem).SetDefault(false);
  r.Integer("ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut).SetDefault(0);
  r.Boolean("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible).SetDefault(true);
  r.Event("OnClick");
}

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}

TMenuItem::~TMenuItem() {
  Destroying();
  // An open menu window must not go on showing a freed item.
  if (TMenu* menu = GetParentMenu()) menu->CloseMenuWindows();
  Clear();
  if (parent_) parent_->Remove(this);
}

void TMenuItem::Changed() {
  if (TMenu* menu = GetParentMenu()) menu->ItemChanged();
}

void TMenuItem::SetCaption(const AnsiString& caption) {
  if (caption_ == caption) return;
  caption_ = caption;
  Changed();
}

void TMenuItem::SetChecked(bool checked) {
  if (checked_ == checked) return;
  checked_ = checked;
  if (checked && radioItem_ && parent_) {
    for (TMenuItem* sibling : parent_->items_)
      if (sibling != this && sibling->radioItem_ && sibling->groupIndex_ == groupIndex_) sibling->checked_ = false;
  }
  Changed();
}

void TMenuItem::SetRadioItem(bool radioItem) {
  if (radioItem_ == radioItem) return;
  radioItem_ = radioItem;
  if (radioItem && checked_) {
    checked_ = false;
    SetChecked(true);  // the group keeps one checked item
  }
  Changed();
}

void TMenuItem::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Changed();
}

void TMenuItem::SetVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  Changed();
}

void TMenuItem::SetShortCut(TShortCut shortCut) {
  if (shortCut_ == shortCut) return;
  shortCut_ = shortCut;
  Changed();
}

TMenuItem* TMenuItem::Items(int index) const {
  if (index < 0 || index >= Count()) throw EListError("Menu index out of bounds (" + IntToStr(index) + ")");
  return items_[size_t(index)];
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : int(it - items_.begin());
}

TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* root = this;
  while (root->parent_) root = root->parent_;
  return root->menu_;
}

void TMenuItem::CheckInsert(TMenuItem* item) const {
  if (!item) throw EMenuError("Cannot insert a nil menu item");
  if (item->parent_ == this) throw EMenuError("Menu item is already inserted");
  if (item->menu_) throw EMenuError("A menu's own items cannot be inserted");
  for (const TMenuItem* p = this; p; p = p->parent_)
    if (p == item) throw EMenuError("A menu item cannot contain itself");
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item) {
  CheckInsert(item);
  if (index < 0 || index > Count()) throw EListError("Menu index out of bounds (" + IntToStr(index) + ")");
  if (item->parent_) item->parent_->Remove(item);
  items_.insert(items_.begin() + index, item);
  item->parent_ = this;
  Changed();
}

void TMenuItem::Delete(int index) {
  TMenuItem* item = Items(index);
  items_.erase(items_.begin() + index);
  item->parent_ = nullptr;
  if (!ComponentState().Contains(csDestroying)) Changed();
}

void TMenuItem::Remove(TMenuItem* item) {
  const int index = IndexOf(item);
  if (index >= 0) Delete(index);
}

void TMenuItem::Clear() {
  if (TMenu* menu = GetParentMenu()) menu->CloseMenuWindows();
  while (!items_.empty()) delete items_.back();  // each one leaves the list itself
}

TMenuItem* TMenuItem::Find(const AnsiString& caption) const {
  const AnsiString wanted = StripHotkey(caption);
  for (TMenuItem* item : items_)
    if (SameText(StripHotkey(item->caption_), wanted)) return item;
  return nullptr;
}

void TMenuItem::Click() {
  if (!enabled_) return;
  if (AutoCheck && !(radioItem_ && checked_)) SetChecked(!checked_);
  if (OnClick) OnClick(this);
}

// ---------------------------------------------------------------- TMenu

VCL_DEFINE_CLASS(TMenu)
void TMenu::RegisterProperties(TPropertyRegistrar<TMenu>& r) {
  r.Object("Items", &TMenu::Items, nullptr);
}

TMenu::TMenu(TComponent* owner) : TComponent(owner), items_(new TMenuItem(nullptr)) { items_->menu_ = this; }

TMenu::~TMenu() {
  Destroying();
  items_->menu_ = nullptr;
  delete items_;
}

void TMenu::ItemChanged() {
  if (ComponentState().Contains(csDestroying)) return;
  MenuChanged();
  if (OnChange) OnChange(this);
}

TMenuItem* TMenu::FindShortCut(TShortCut shortCut) const {
  if (shortCut == scNone) return nullptr;
  std::vector<TMenuItem*> stack{items_};
  while (!stack.empty()) {
    TMenuItem* item = stack.back();
    stack.pop_back();
    for (int i = item->Count() - 1; i >= 0; --i) {
      TMenuItem* sub = item->Items(i);
      if (!sub->Visible() || !sub->Enabled()) continue;
      if (sub->ShortCut() == shortCut) return sub;
      stack.push_back(sub);
    }
  }
  return nullptr;
}

bool TMenu::IsShortCut(TShortCut shortCut) {
  TMenuItem* item = FindShortCut(shortCut);
  if (!item) return false;
  item->Click();
  return true;
}

// ---------------------------------------------------------------- TMenuWindow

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
  if (hadFocus && previousFocus_ && IsWindow(previousFocus_)) SetFocus(previousFocus_);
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

void TMenuWindow::ShowAt(int x, int y) {
  const SIZE size = Extent();
  SetWindowPos(hwnd_, 0, x, y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(hwnd_, SW_SHOWNA);
  // The menu takes the keys while open and gives the focus back on close.
  previousFocus_ = GetFocus();
  SetFocus(hwnd_);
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
    DrawLabel(dc, item->Caption(), text, DT_LEFT, textColor, disabled && !hot);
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
  // A letter chooses the item whose hotkey it is.
  if (vk >= '0' && vk <= 'Z') {
    for (int i = 0; i < items_->Count(); ++i) {
      TMenuItem* item = items_->Items(i);
      if (Selectable(item) && GetHotkey(item->Caption()) == char(vk)) {
        Highlight(i);
        Choose(i);
        return;
      }
    }
  }
}

LRESULT TMenuWindow::WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<TMenuWindow*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProc(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      self->Paint(dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_MOUSEMOVE: {
      const int i = self->ItemAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      if (i >= 0 && Selectable(self->items_->Items(i))) {
        self->Highlight(i);
        self->OpenChild(false);
      }
      return 0;
    }
    case WM_LBUTTONDOWN: return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
      const int i = self->ItemAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      if (i >= 0) self->Choose(i);
      return 0;
    }
    case WM_KEYDOWN:
      self->Key(wParam);
      return 0;
    case WM_KILLFOCUS: {
      // The focus going anywhere but another window of the same cascade
      // (a click elsewhere, another form activated) cancels the menu.
      const HWND to = HWND(wParam);
      for (TMenuWindow* w = self->Root(); w; w = w->child_.get())
        if (w->hwnd_ == to) return 0;
      self->CloseAll();
      return 0;
    }
    default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

// ---------------------------------------------------------------- TPopupMenu

VCL_DEFINE_CLASS(TPopupMenu)
void TPopupMenu::RegisterProperties(TPropertyRegistrar<TPopupMenu>& r) {
  r.Enumeration("Alignment", &TPopupMenu::Alignment, &TPopupMenu::Alignment, {"paLeft", "paRight", "paCenter"})
      .SetDefault(paLeft);
  r.Event("OnClose");
  r.Event("OnPopup");
}

TPopupMenu::TPopupMenu(TComponent* owner) : TMenu(owner) {}

TPopupMenu::~TPopupMenu() { window_.reset(); }

void TPopupMenu::Popup(int x, int y) {
  CloseMenu();
  if (OnPopup) OnPopup(this);
  window_ = std::make_unique<TMenuWindow>(Items(), nullptr, this);
  const SIZE size = window_->Extent();
  if (Alignment == paRight) x -= size.cx;
  else if (Alignment == paCenter) x -= size.cx / 2;
  window_->ShowAt(x, y);
}

void TPopupMenu::CloseMenu() {
  if (!window_) return;
  window_.reset();
  if (OnClose) OnClose(this);
}

// ---------------------------------------------------------------- TMainMenu

VCL_DEFINE_CLASS_NO_PROPERTIES(TMainMenu)

TMainMenu::TMainMenu(TComponent* owner) : TMenu(owner) {
  (void)kLinksInstalled;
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
}

int TMainMenu::BarHeight() { return GetSystemMetrics(SM_CYMENU); }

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
    if (i == openIndex_) {
      RECT edge = r;
      DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_RECT);
    }
    MenuFont font(dc);
    DrawLabel(dc, item->Caption(), r, DT_CENTER, clMenuText, !item->Enabled());
  }
}

bool TMainMenu::OpenItem(HWND window, const RECT& bar, int index) {
  CloseDropDown();
  TMenuItem* item = Items()->Items(index);
  if (!item->Enabled()) return true;
  if (item->Count() == 0) {
    item->Click();
    return true;
  }
  HDC dc = GetDC(window);
  RECT r = BarItemRect(dc, bar, index);
  ReleaseDC(window, dc);
  POINT at{r.left, r.bottom};
  ClientToScreen(window, &at);
  openIndex_ = index;
  dropDown_ = std::make_unique<TMenuWindow>(item, nullptr, this);
  dropDown_->ShowAt(at.x, at.y);
  InvalidateRect(window, nullptr, FALSE);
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
  return OpenItem(window, bar, index);
}

bool TMainMenu::BarKey(HWND window, const RECT& bar, char letter) {
  const char wanted = char(std::toupper((unsigned char)letter));
  for (int i = 0; i < Items()->Count(); ++i) {
    TMenuItem* item = Items()->Items(i);
    if (item->Visible() && GetHotkey(item->Caption()) == wanted) {
      OpenItem(window, bar, i);
      if (dropDown_) dropDown_->Move(1);
      return true;
    }
  }
  return false;
}

void TMainMenu::CloseDropDown() {
  const bool wasOpen = openIndex_ >= 0;
  dropDown_.reset();
  openIndex_ = -1;
  if (wasOpen) BarChanged();
}

TWinControl* TMainMenu::Bar() const { return bar_; }

bool FormMenuShortCut(TCustomForm* form, TControl* focused, TShortCut shortCut) {
  if (shortCut == scNone) return false;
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
