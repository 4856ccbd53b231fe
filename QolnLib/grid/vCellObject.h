// vCellObject: the base of the objects a sheet lays over ranges of cells
// (buttons, sheet tabs, numerators, drawers, parameter arrays). The sheet
// owns them in its Objects list; the first object in the list whose range
// holds a cell owns that cell: the sheet asks it for the cell's text and
// lets it draw the cell.
#pragma once

#include <cstdint>

#include "QolnLib/core/vObject.h"
#include "QolnLib/core/vRect.h"
#include "QolnLib/core/zvar.h"
#include "QolnLib/grid/vCellEngineTypes.h"

class vCellEngine;

class vCellObject : public vNamedObject {
public:
  // Bits of StateFlags.
  static constexpr uint8_t kPressed = 1;
  static constexpr uint8_t kHover = 2;

  vRect<int> rect;                // the cells covered, both ends included
  vCellEngine* Engine = nullptr;  // the sheet holding the object; not owned
  int8_t sortStyle = 0;
  bool likeButton = false;
  bool ownerDraw = false;  // the object draws its cells (OwnerDraw)
  bool ownerCalc = false;  // the object gives its cells' texts (CalcValue)
  bool preDraw = true;     // with ownerDraw: the sheet's frame and grid lines first
  bool postDraw = true;    // with ownerDraw: the sheet's marks afterwards
  bool mouseActive = false;  // redrawn as the mouse enters, leaves, presses and releases it
  bool allowDblClick = true;
  bool allowInplaceEdit = false;
  bool autoGrowSize = false;
  bool minimizeW = false;
  bool minimizeH = false;
  bool skipPopupMenu = true;
  int32_t MeasuredWidth = 0;  // what OwnerDraw measured
  int32_t MeasuredHeight = 0;
  uint8_t StateFlags = 0;  // kPressed, kHover
  int8_t formatStyle = 0;
  zvar TypeName = zvar("vCellObject");
  zvar oFrmt;
  zvar exprsn;
  zvar hntTxt;
  zvar vlsLst;
  zvar vldLst;
  int32_t ParentIndex = -1;

  vCellObject() = default;
  ~vCellObject() override = default;

  // Draws (or with measure, only measures into MeasuredWidth and
  // MeasuredHeight) one of the object's cells.
  virtual void OwnerDraw(int col, int row, const vRect<int>& cellRect, zvar& text, vCellStateSet& state,
                         bool measure);
  // The text of one of the object's cells: through the sheet's formula
  // engine, or the stored text when only an output format is set.
  virtual zvar CalcValue(int col, int row);
  // A press on a mouse-active object at pixel (x, y) in cell (col, row);
  // true when the object handled it and the sheet does no more.
  virtual bool MouseClick(int x, int y, int col, int row, vShiftState& shift);

  // True when the object's range holds the cell.
  bool Covers(int col, int row) const;
};
