/*
 * Works on menus and component trees: removes or checks menu items by tag, finds components,
 * images and strings by name, and rewrites a text property throughout a tree. The searches go
 * through direct children in order and return the first match; only the property rewrite descends
 * further. Names for components can be cleaned by a small UTF-8 decoder that replaces characters
 * outside the permitted set one by one. The functions share no state, and those given a null menu,
 * owner, parent, list or object do nothing or report absence.
 */
#include "QolnLib/controls/VclutilMenus.h"

#include <string>

#include "QolnLib/controls/Vclutil.h"
#include "QolnLib/core/Optimum.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Menus.h"
#include "platform/win32/Input.h"

namespace {

// Removes the direct sub-items that match, staying at the same position
// after a removal so that neighbours that match go too.
template <class Match>
void RemoveSubItems(TMenuItem* item, Match&& match) {
  if (!item) return;
  int i = 0;
  // Count is read again each round because a removal shrinks the menu. With tags 5, 5, 7 and 5 to
  // remove, i stays 0 twice, then passes 7 and ends at 1.
  while (i < item->Count()) {
    TMenuItem* sub = item->Items(i);
    if (match(sub->Tag)) {
      // Delete only takes the item out of the menu; the object is freed separately.
      item->Delete(i);
      delete sub;
    } else {
      ++i;
    }
  }
}

// Latin letters, digits, "_" and the Russian letters with Ё and ё.
bool IsNameChar(char32_t c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') return true;
  // The range covers А to я; Ё and ё lie outside it and are tested on their own.
  return (c >= 0x410 && c <= 0x44F) || c == 0x401 || c == 0x451;
}

// The code point at text[i] and its length in bytes; a malformed byte counts alone.
char32_t DecodeAt(const std::string& text, size_t i, size_t& length) {
  const unsigned char b = static_cast<unsigned char>(text[i]);
  length = 1;
  if (b < 0x80) return b;
  const int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : 0;
  // A stray continuation byte or a sequence cut off by the end of the text gives 0xFFFD with
  // length 1, so the caller moves on by one byte.
  if (extra == 0 || i + size_t(extra) >= text.size()) return 0xFFFD;
  // The mask keeps the lead byte's payload. For Я, bytes D0 AF, 0xD0 gives 0x10, and adding 0x2F
  // after the shift gives 0x42F.
  char32_t c = b & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    const unsigned char n = static_cast<unsigned char>(text[i + size_t(k)]);
    if ((n & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (n & 0x3F);
  }
  length = size_t(extra) + 1;
  return c;
}

void VisitOwned(TComponent* owner, vChangeProps& change) {
  for (int i = 0; i < owner->ComponentCount(); ++i) {
    TComponent* component = owner->Components(i);
    if (TPropInfo* prop = HasProperty(component, change.PropName)) {
      AnsiString text = GetStrProp(component, prop);
      // The component is used again after OnChange returns, so the handler must not free it.
      if (change.OnChange && change.OnChange(text)) SetStrProp(component, prop, text);
    }
    VisitOwned(component, change);
  }
}

}  // namespace

void RemoveMenuItemsByTag(TMenuItem* item, int32_t tag) {
  RemoveSubItems(item, [tag](int32_t t) { return t == tag; });
}

void RemoveMenuItemsByTagDist(TPopupMenu* menu, int32_t a, int32_t b) {
  if (!menu) return;
  RemoveSubItems(menu->Items(), [a, b](int32_t t) { return IsBetween(int(t), int(a), int(b)); });
}

void SelectXOrYViewOnMenu(TMenuItem* item, const AnsiString& name) {
  if (!item) return;
  for (int i = 0; i < item->Count(); ++i) {
    TMenuItem* sub = item->Items(i);
    if (sub->Tag != kSelectableMenuTag) continue;
    // "&" goes first so that it cannot split "New ": "Ne&w Table" becomes "New Table", then
    // "Table".
    const zvar caption = zvar(sub->Caption()).Replace("&", "", true).Replace("New ", "", true);
    sub->SetChecked(AnsiCompareText(AnsiString(caption.c_str()), name) == 0);
  }
}

zvar CorrectObjectName(const AnsiString& text) {
  std::string s(text.c_str(), size_t(text.Length()));
  const size_t first = s.find_first_not_of(' ');
  // Text that is empty or all spaces gives an empty name. Only spaces are trimmed; a tab at either
  // end becomes "_".
  if (first == std::string::npos) return zvar("");
  s = s.substr(first, s.find_last_not_of(' ') - first + 1);
  std::string out;
  for (size_t i = 0; i < s.size();) {
    size_t length = 1;
    const char32_t c = DecodeAt(s, i, length);
    // "Qty, kg" becomes "Qty__kg". A zero byte also turns into "_", so the c_str below carries the
    // whole result.
    if (IsNameChar(c))
      out.append(s, i, length);
    else
      out += '_';
    i += length;
  }
  return zvar(out.c_str());
}

void PopupAtMousePos(TPopupMenu* menu) {
  POINT p{};
  // Popup takes screen coordinates, which is what GetCursorPos gives; if the position cannot be
  // read, no menu opens.
  if (menu && GetCursorPos(&p)) menu->Popup(p.x, p.y);
}

TComponent* InstallQuerryLinkerTo(TComponent* owner, const AnsiString& name) {
  if (!owner) return nullptr;
  // A match may be of any class, so the caller cannot assume a TControlLinker. A new linker
  // belongs to owner and is freed with it.
  for (int i = 0; i < owner->ComponentCount(); ++i)
    if (owner->Components(i)->Name() == name) return owner->Components(i);
  auto* linker = new TControlLinker(owner);
  linker->SetName(name);
  return linker;
}

TControl* FindImageByHint(TWinControl* parent, const AnsiString& hint) {
  if (!parent) return nullptr;
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* child = parent->Controls(i);
    if (child->ClassName() == "TImage" && child->Hint() == hint) return child;
  }
  return nullptr;
}

int FindInStrings(const AnsiString& text, const TStrings* list) {
  if (!list) return -1;
  for (int i = 0; i < list->Count(); ++i)
    if ((*list)[i] == text) return i;
  return -1;
}

TPropInfo* HasProperty(const TObject* object, const AnsiString& name) {
  if (!object) return nullptr;
  return GetPropInfo(object, std::string_view(name.c_str(), size_t(name.Length())));
}

void vChangeProps::Process(TComponent* root) {
  if (root) VisitOwned(root, *this);
}

bool GetLanguageEnveronment(const AnsiString&) {
  // This platform keeps no locale overrides, so every value reads as absent.
  return true;
}
