/*
 * Converts shortcuts and captions to text and back, keeps trees of menu items and shows such a
 * tree as a popup window. Only a tree's root item points at its menu, so an item reaches the menu
 * by walking up its parents. A change reported by an item takes that road to the menu's repaint
 * hook and then to OnChange. Open windows are closed the same way before items are freed, because
 * they hold plain pointers to them. A shortcut goes down the tree instead and ends in the found
 * item's Click.
 */
#include "platform/vcl/Menus.h"

#include <algorithm>
#include <cctype>

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Controls.h"
#include "platform/win32/Input.h"

namespace {

struct KeyName {
  uint16_t key;
  const char* name;
};
// These names are written by ShortCutToText and matched by TextToShortCut, so changing one also
// changes which texts can be read back.
constexpr KeyName kKeyNames[] = {
    {VK_BACK, "BkSp"},  {VK_TAB, "Tab"},     {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"},   {VK_SPACE, "Space"},
    {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"},   {VK_END, "End"},      {VK_HOME, "Home"},    {VK_LEFT, "Left"},
    {VK_UP, "Up"},      {VK_RIGHT, "Right"}, {VK_DOWN, "Down"},    {VK_INSERT, "Ins"},   {VK_DELETE, "Del"},
};

AnsiString KeyToText(uint16_t key) {
  for (const KeyName& k : kKeyNames)
    if (k.key == key) return k.name;
  // The virtual key codes of digits and letters equal their ASCII codes, so the code itself is the
  // name.
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return AnsiString(std::string(1, char(key)));
  // Covers F1 to F24: VK_F5 is four above VK_F1, and 4 + 1 gives "F5".
  if (key >= VK_F1 && key < VK_F1 + 24) return "F" + IntToStr(key - VK_F1 + 1);
  return "";
}

bool SameAscii(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The casts matter because tolower is undefined for a negative char.
           return std::tolower((unsigned char)x) == std::tolower((unsigned char)y);
         });
}

TPopupMenu* PopupFromComponent(TComponent* c) { return dynamic_cast<TPopupMenu*>(c); }

const bool kPopupLinkInstalled = [] {
  TPopupMenuLink popup;
  popup.AsComponent = [](TPopupMenu* m) -> TComponent* { return m; };
  popup.FromComponent = &PopupFromComponent;
  popup.Popup = [](TPopupMenu* m, TControl* control, int x, int y) {
    // Set before Popup, since OnPopup runs inside it and its handler may ask which component
    // wanted the menu.
    m->PopupComponent = control;
    m->Popup(x, y);
  };
  SetPopupMenuLink(popup);
  return true;
}();

}  // namespace

AnsiString ShortCutToText(TShortCut shortCut) {
  // The mask drops the three modifier bits: 0x4053 leaves 0x53, "S", and the text becomes
  // "Ctrl+S". A key without a name gives an empty text even when modifiers are set.
  const AnsiString key = KeyToText(shortCut & 0x1FFF);
  if (key.IsEmpty()) return "";
  AnsiString text;
  if (shortCut & scShift) text += "Shift+";
  if (shortCut & scCtrl) text += "Ctrl+";
  if (shortCut & scAlt) text += "Alt+";
  return text + key;
}

// Strips modifier prefixes in whatever order they come, then tries the name of each key code from
// 1 to 255. "ctrl+alt+del" collects 0x4000 and 0x8000, matches "Del" (0x2E) and returns 0xC02E.
TShortCut TextToShortCut(const AnsiString& text) {
  std::string_view rest = text.view();
  TShortCut mods = 0;
  for (;;) {
    // The size must exceed the prefix, so a bare "Shift+" stays whole, matches no key name and
    // ends as scNone.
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
      // Skipping the second mark keeps it from starting a new pair: "A && &B" becomes "A & B". A
      // single mark at the end is just dropped.
      if (i + 1 < s.size() && s[i + 1] == '&') { out += '&'; ++i; }
      continue;
    }
    out += s[i];
  }
  return AnsiString(out);
}

char GetHotkey(const AnsiString& caption) {
  std::string_view s = caption.view();
  // The bound leaves out the last character, as a mark there has no letter after it.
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
  // The defaults given here equal the values a new item starts with; keep the two in step.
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

// The windows close while the parent link still leads to the menu. Clear follows, and Destroying
// has already silenced the change reports of the sub-items leaving. The parent comes last and
// reports the removal unless it is being destroyed too.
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
  // Siblings are unchecked through the field, not the setter, so the whole group causes a single
  // change report. Unchecking a radio item leaves its group with none checked.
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
    // SetChecked returns early when the value is unchanged, so the flag is cleared first to make
    // it uncheck the siblings.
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

// The walk ends because CheckInsert refuses cycles. An item outside a menu gets nullptr, and its
// changes go unreported.
TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* root = this;
  while (root->parent_) root = root->parent_;
  return root->menu_;
}

void TMenuItem::CheckInsert(TMenuItem* item) const {
  if (!item) throw EMenuError("Cannot insert a nil menu item");
  if (item->parent_ == this) throw EMenuError("Menu item is already inserted");
  if (item->menu_) throw EMenuError("A menu's own items cannot be inserted");
  // Looks for the item among this item and its ancestors; a cycle would make GetParentMenu loop
  // forever.
  for (const TMenuItem* p = this; p; p = p->parent_)
    if (p == item) throw EMenuError("A menu item cannot contain itself");
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

// Both checks come before the item leaves its old parent, so a throw changes nothing. An index
// equal to Count() appends.
void TMenuItem::Insert(int index, TMenuItem* item) {
  CheckInsert(item);
  if (index < 0 || index > Count()) throw EListError("Menu index out of bounds (" + IntToStr(index) + ")");
  // The old parent is another item, as CheckInsert has made sure, so this removal cannot shift the
  // index.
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
  // Outside destruction, each direct sub-item freed below also reports a change of its own.
  if (TMenu* menu = GetParentMenu()) menu->CloseMenuWindows();
  while (!items_.empty()) delete items_.back();  // each one leaves the list itself
}

// Searches the direct sub-items only and returns the first match; "Open" finds "&Open".
TMenuItem* TMenuItem::Find(const AnsiString& caption) const {
  const AnsiString wanted = StripHotkey(caption);
  for (TMenuItem* item : items_)
    if (SameText(StripHotkey(item->caption_), wanted)) return item;
  return nullptr;
}

void TMenuItem::Click() {
  if (!enabled_) return;
  // A checked radio item stays checked when clicked, so a click cannot empty its group.
  if (AutoCheck && !(radioItem_ && checked_)) SetChecked(!checked_);
  if (OnClick) OnClick(this);
}

// ---------------------------------------------------------------- TMenu

VCL_DEFINE_CLASS(TMenu)
void TMenu::RegisterProperties(TPropertyRegistrar<TMenu>& r) {
  r.Object("Items", &TMenu::Items, nullptr);
}

// The root item has no owner, so the menu frees it itself.
TMenu::TMenu(TComponent* owner) : TComponent(owner), items_(new TMenuItem(nullptr)) { items_->menu_ = this; }

TMenu::~TMenu() {
  Destroying();
  // Cutting the link first makes GetParentMenu return nullptr for the dying items, so none of them
  // calls back into a half-destroyed menu.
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
      // A hidden or disabled item is not pushed either, which puts its whole sub-menu out of reach
      // of shortcuts.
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

// ---------------------------------------------------------------- TPopupMenu

VCL_DEFINE_CLASS(TPopupMenu)
void TPopupMenu::RegisterProperties(TPropertyRegistrar<TPopupMenu>& r) {
  r.Enumeration("Alignment", &TPopupMenu::Alignment, &TPopupMenu::Alignment, {"paLeft", "paRight", "paCenter"})
      .SetDefault(paLeft);
  r.Event("OnClose");
  r.Event("OnPopup");
}

TPopupMenu::TPopupMenu(TComponent* owner) : TMenu(owner) { (void)kPopupLinkInstalled; }

// Resets the window directly, so OnClose does not run during destruction. The items still exist
// here, as the base class frees them afterwards.
TPopupMenu::~TPopupMenu() { window_.reset(); }

void TPopupMenu::Popup(int x, int y) {
  CloseMenu();
  // Runs before the window is built, so items changed by the handler are in it and count in the
  // extent measured below.
  if (OnPopup) OnPopup(this);
  window_ = std::make_unique<TMenuWindow>(Items(), nullptr, this);
  const SIZE size = window_->Extent();
  // With x at 500 and a width of 120, paRight starts the window at 380 and paCenter at 440.
  if (Alignment == paRight) x -= size.cx;
  else if (Alignment == paCenter) x -= size.cx / 2;
  window_->ShowAt(x, y);
}

void TPopupMenu::CloseMenu() {
  if (!window_) return;
  // The window is gone before OnClose runs, so a handler that calls CloseMenu again returns at
  // once.
  window_.reset();
  if (OnClose) OnClose(this);
}
