/*
 * Reads a sheet's settings by key from a holder, passing the present value along with each
 * request, and applies them to the sheet. The same walk serves a recording holder: the keys are
 * requested in the same order, but the steps that rebuild or resize something are skipped. Plain
 * flags go straight into their fields, while numbering, moving, the parser and the sizes go
 * through their own methods. The fixed and first cells are read early but bounded only after the
 * new grid size is set.
 */
#include <algorithm>

#include "QolnLib/grid/vCellEngine.h"
#include "QolnLib/services/OBJEQU_HOLDER.h"

void vCellEngine::ConfigureFrom(OBJEQU_HOLDER& holder, bool useDefaults) {
  // A recording holder only collects: what a save asks for must not change
  // the sheet (re-running the moving systems would drop the display order,
  // re-creating the parser every cell variable).
  const bool act = !holder.recordMode;
  auto readInt = [&](const char* key, const char* def, int current) {
    return holder.LoadAsInt(ConfigKeyRequest(key, def, useDefaults), current);
  };
  auto readBool = [&](const char* key, const char* def, bool current) {
    return holder.LoadAsBool(ConfigKeyRequest(key, def, useDefaults), current);
  };

  FixedCols = readInt("fixXCount", "0", FixedCols);
  FixedRows = readInt("fixYCount", "0", FixedRows);
  LeftCol = readInt("firstCellX", "0", LeftCol);
  TopRow = readInt("firstCellY", "0", TopRow);
  // Held in a local so that the field changes only through the setter, and not at all while
  // recording.
  const bool leftNumerate = readBool("leftNumerate", "false", LeftNumerate);
  if (act) SetLeftNumerate(leftNumerate, 0);
  const bool topNumerate = readBool("topNumerate", "false", TopNumerate);
  if (act) SetTopNumerate(topNumerate, 0);
  NeedHGrid = readBool("needHGrid", "true", NeedHGrid);
  NeedVGrid = readBool("needVGrid", "true", NeedVGrid);
  AllowVertMoving = readBool("allowVertMoving", "false", AllowVertMoving);
  if (act) InitVertMovingSystem(AllowVertMoving);
  AllowHorzMoving = readBool("allowHorzMoving", "false", AllowHorzMoving);
  if (act) InitHorzMovingSystem(AllowHorzMoving);
  AllowFixedSelect = readBool("allowFixedSelect", "true", AllowFixedSelect);
  AllowFixedLProect = readBool("allowFixedLProect", "true", AllowFixedLProect);
  AllowFixedTProect = readBool("allowFixedTProect", "true", AllowFixedTProect);
  AllowFixedCLProect = readBool("allowFixedCLProect", "true", AllowFixedCLProect);
  AllowFixedCTProect = readBool("allowFixedCTProect", "true", AllowFixedCTProect);
  AllowColSizing = readBool("allowColSizing", "true", AllowColSizing);
  AllowRowSizing = readBool("allowRowSizing", "true", AllowRowSizing);
  AllowVSort = readBool("allowVSort", "false", AllowVSort);
  // The parser has no flag of its own: its existence is the current value of the setting.
  const bool parser = readBool("allowParser", "true", Parser != nullptr);
  if (act) {
    if (parser)
      CreateParser();
    else
      DeleteParser();
  }
  AllowSelect = readBool("allowSelect", "true", AllowSelect);
  AutoResizeLastColumn = readBool("autoResizeLastColumn", "false", AutoResizeLastColumn);
  AllowMultiSelect = readBool("allowMultiSelect", "true", AllowMultiSelect);
  AllowMoveSelectionWithMouseDown =
      readBool("allowMoveSelectionWithMouseDown", "true", AllowMoveSelectionWithMouseDown);
  NotifyClpPasteCell = readBool("notifyClpPasteCell", "true", NotifyClpPasteCell);
  AllowTabGoing = readBool("allowTabGoing", "true", AllowTabGoing);
  AllowEdit = readBool("allowEdit", "true", AllowEdit);
  AllowF2Edit = readBool("allowF2Edit", "true", AllowF2Edit);
  AllowKeybClipboard = readBool("allowKeybClipboard", "true", AllowKeybClipboard);
  LineSelect = readBool("lineSelect", "false", LineSelect);
  // Kept in locals until bounded, so RowCount and ColCount never hold a raw setting here.
  int rows = readInt("rowCount", "10", RowCount);
  int cols = readInt("colCount", "10", ColCount);
  if (act) {
    // Settings come from package files: a size is held to what the sheet
    // can hold, and the fixed and first cells to the size, as the control's
    // properties hold them.
    cols = std::clamp(cols, 0, kMaxGridLines);
    rows = std::clamp(rows, 0, kMaxGridLines);
    // The product is taken in 64 bits so it cannot overflow, and cols > 0 guards the division.
    // Columns win over rows: were the limit 1000 cells, 30 columns by 50 rows would become 30 by
    // 33, or 990 cells.
    if (cols > 0 && int64_t(cols) * rows > kMaxGridCells) rows = int(kMaxGridCells / cols);
    SetGridSize(cols, rows);
    // Must follow SetGridSize, since the bounds are the new counts. A value equal to the count is
    // allowed.
    FixedCols = std::clamp(FixedCols, 0, ColCount);
    FixedRows = std::clamp(FixedRows, 0, RowCount);
    LeftCol = std::clamp(LeftCol, 0, ColCount);
    TopRow = std::clamp(TopRow, 0, RowCount);
  }
  // Either pointer may be null; 16 and 20 then stand in as the current height and width.
  const int16_t* h = RowHeights.GetClearingValue();
  const int16_t* w = ColWidths.GetClearingValue();
  const int height = readInt("defaultCellH", "16", h ? *h : 16);
  const int width = readInt("defaultCellW", "20", w ? *w : 20);
  if (act) SetDefaultCellSize(width, height);
  XPos = readInt("xPos", "1", XPos);
  YPos = readInt("yPos", "1", YPos);
}
