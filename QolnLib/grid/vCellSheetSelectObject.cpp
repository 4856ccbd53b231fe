/*
 * Draws a sheet tab as a button face and carries one extra byte, kind, through copying, saving and
 * loading on top of what vCellObject does. A pressed or focused tab looks sunken and any other
 * raised. The menu item reuses all of this and adds a list of row names that it passes to its
 * sheet.
 */
#include "QolnLib/grid/vCellSheetSelectObject.h"

#include "QolnLib/data/Fpacket.h"
#include "QolnLib/grid/vCellEngine.h"

vCellSheetSelectObject::vCellSheetSelectObject() {
  ownerDraw = true;
  ownerCalc = false;
  preDraw = false;
  mouseActive = true;
  allowDblClick = true;
  allowInplaceEdit = true;
  autoGrowSize = true;
  skipPopupMenu = false;
  TypeName = "vCellSheetSelectObject";
}

vCellObject* vCellSheetSelectObject::GetObjectA() {
  auto* copy = new vCellSheetSelectObject;
  CopyBaseTo(*copy);
  copy->kind = kind;
  return copy;
}

bool vCellSheetSelectObject::SaveTo(FPACK& pack, const AnsiString& prefix, bool flag) {
  vCellObject::SaveTo(pack, prefix, flag);
  SaveNumberKey(pack, Stem(prefix) + ".kind", kind);
  return true;
}

// A package without the kind key gives 0, not the constructor's 1, and the cast keeps only the low
// eight bits.
bool vCellSheetSelectObject::LoadFrom(FPACK& pack, const AnsiString& prefix, bool flag) {
  vCellObject::LoadFrom(pack, prefix, flag);
  kind = uint8_t(LoadNumberKey(pack, Stem(prefix) + ".kind"));
  return true;
}

void vCellSheetSelectObject::OwnerDraw(int, int, const vRect<int>& r, zvar& text, vCellStateSet& state,
                                       bool measure) {
  const bool sunken = (StateFlags & kPressed) != 0 || state.Contains(csFocused);
  vEngineDisplayDriver* d = PrepareFaceDrawing(state);
  if (!d) return;
  if (measure) {
    // Without a driver the old sizes stay. The width gets 10 spare pixels: a text 40 wide measures
    // 50.
    d->TextExtent(text, MeasuredWidth, MeasuredHeight, -1);
    MeasuredWidth += 10;
    return;
  }
  d->DrawRect(r, vFrameStyle(sunken ? 14 : 9), false);
  // For a cell from 0 to 20 a raised tab clips its text to 1..19 and writes it at 1; a sunken one
  // clips to 1..20 and writes it at 2, so the text moves with the press.
  RECT textRect = InWindow(*d, r.left + 1, r.top + 1, sunken ? r.right : r.right - 1, sunken ? r.bottom : r.bottom - 1);
  const int shift = sunken ? 2 : 1;
  d->TextRect(textRect, r.left + shift, r.top + shift, text, false);
}

vRect<int> vCellSheetSelectObject::GetTextRect(vRect<int>& r, vCellStateSet& state) {
  return vRect<int>(r.left + 1, state.Contains(csFocused) ? r.top : r.top + 1, r.right - 1, r.bottom - 1);
}

vCellMenuItemObject::vCellMenuItemObject() { TypeName = "vCellMenuItemObject"; }

vCellObject* vCellMenuItemObject::GetObjectA() {
  auto* copy = new vCellMenuItemObject;
  CopyBaseTo(*copy);
  copy->kind = kind;
  for (int i = 0; i < ChildNames.count; ++i) copy->ChildNames.Add(ChildNames.data[i]);
  return copy;
}

vRect<int> vCellMenuItemObject::GetTextRect(vRect<int>& r, vCellStateSet& state) {
  return vCellObject::GetTextRect(r, state);
}

void vCellMenuItemObject::HideChilds(bool hide) {
  if (Engine) Engine->HideByVNames(ChildNames, hide);
}
