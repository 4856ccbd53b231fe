// vCellButtonObject: a push button in one cell; a click sends an arrow key
// to the sheet or sorts its rows by the button's column.
#pragma once

#include <cstdint>

#include "QolnLib/grid/vCellObject.h"
#include "platform/rtl/AnsiString.h"

// What a click on a button does.
enum CELLBUTTONKIND : uint8_t {
  cbkNone = 0,
  cbkLeft = 1,
  cbkRight = 2,
  cbkUp = 3,
  cbkDown = 4,
  cbkVSort = 5,
};

class vCellButtonObject : public vCellObject {
public:
  uint8_t srtOrdr = 0;  // the last sort's order: 1 ascending, 2 descending, 0 none yet
  AnsiString imgName;   // the image drawn on the button
  uint8_t kind = cbkNone;

  vCellButtonObject();
  ~vCellButtonObject() override = default;

  vCellObject* GetObjectA() override;
  // The base keys, then ".srtOrdr", ".kind" and ".imgName".
  bool SaveTo(FPACK& pack, const AnsiString& prefix, bool flag) override;
  bool LoadFrom(FPACK& pack, const AnsiString& prefix, bool flag) override;
  // A raised (pressed: sunken) frame on the button face, the image, the text beside it.
  void OwnerDraw(int col, int row, const vRect<int>& cellRect, zvar& text, vCellStateSet& state,
                 bool measure) override;
  // Performs the kind: an arrow key to the sheet, or a sort by the button's
  // column alternating ascending and descending. Always handled.
  bool MouseClick(int x, int y, int col, int row, vShiftState& shift) override;
};
