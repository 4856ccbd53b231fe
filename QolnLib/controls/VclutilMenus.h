// Vclutil, menus and components: menu items removed and checked by tag,
// object names cleaned, pop-up menus at the mouse, named linkers, image
// children by hint, published properties tested and rewritten over a
// component tree, and the run-time library's locale override.
#pragma once

#include <functional>

#include "QolnLib/core/zvar.h"
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/TypInfo.h"

class TMenuItem;
class TPopupMenu;
class TWinControl;
class TControl;

// Items of this tag take part in SelectXOrYViewOnMenu.
constexpr int32_t kSelectableMenuTag = 256;

// Direct sub-items only.
void RemoveMenuItemsByTag(TMenuItem* item, int32_t tag);
// Top-level items tagged between a and b, in either order.
void RemoveMenuItemsByTagDist(TPopupMenu* menu, int32_t a, int32_t b);
// Checks the tag-256 sub-item whose caption (without "&" and "New ") is the
// name, case-blind, and unchecks the other tag-256 items.
void SelectXOrYViewOnMenu(TMenuItem* item, const AnsiString& name);

// Trimmed; every other character but Latin and Russian letters, digits and
// "_" becomes "_", so the length in characters stays.
zvar CorrectObjectName(const AnsiString& text);

void PopupAtMousePos(TPopupMenu* menu);
// The owner's component of that name, or a new TControlLinker of that name.
TComponent* InstallQuerryLinkerTo(TComponent* owner, const AnsiString& name);
// A direct child of class exactly TImage with exactly that hint.
TControl* FindImageByHint(TWinControl* parent, const AnsiString& hint);
// -1 when absent.
int FindInStrings(const AnsiString& text, const TStrings* list);
TPropInfo* HasProperty(const TObject* object, const AnsiString& name);

// Rewrites one text property over a whole tree of owned components.
struct vChangeProps {
  // Gets the current text; returns true when the (changed) text is to be written back.
  std::function<bool(AnsiString& text)> OnChange;
  AnsiString PropName;

  // Depth first, a component before its own; the root itself is not visited.
  void Process(TComponent* root);
};

// True when the locale override of that name is empty or absent.
bool GetLanguageEnveronment(const AnsiString& valueName);
