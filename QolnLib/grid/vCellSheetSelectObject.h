// vCellSheetSelectObject: a tab of a sheet lister, one cell naming a sheet
// of the book; the lister's cursor on it makes that sheet current.
// vCellMenuItemObject: a tab-like item that hides and shows named rows.
#pragma once

#include <cstdint>

#include "QolnLib/core/ObjArray.h"
#include "QolnLib/grid/vCellObject.h"

// The kind of a sheet selector; only 1 is in use.
using CELLSHEETKIND = uint8_t;

class vCellSheetSelectObject : public vCellObject {
public:
  uint8_t kind = 1;  // every tab the sheet makes has 1

  vCellSheetSelectObject();
  ~vCellSheetSelectObject() override = default;

  vCellObject* GetObjectA() override;
  // The base keys, then ".kind".
  bool SaveTo(FPACK& pack, const AnsiString& prefix, bool flag) override;
  bool LoadFrom(FPACK& pack, const AnsiString& prefix, bool flag) override;
  // Sunken in the cursor cell or while pressed, raised otherwise.
  void OwnerDraw(int col, int row, const vRect<int>& cellRect, zvar& text, vCellStateSet& state,
                 bool measure) override;
  // The editor's rectangle: one pixel in, the top kept on the cursor's tab.
  vRect<int> GetTextRect(vRect<int>& cellRect, vCellStateSet& state) override;
};

// Stored and drawn like a tab; the grid registers no prototype of it, so a
// host that wants one makes it and places it itself.
class vCellMenuItemObject : public vCellSheetSelectObject {
public:
  ObjArray<zvar> ChildNames;  // the VNames of the rows the item shows and hides

  vCellMenuItemObject();
  ~vCellMenuItemObject() override = default;

  vCellObject* GetObjectA() override;
  vRect<int> GetTextRect(vRect<int>& cellRect, vCellStateSet& state) override;
  // Hides (or shows again) the rows named in ChildNames.
  void HideChilds(bool hide);
};
