// vInplaceConfigurator: the replaceable object through which a sheet opens,
// prepares, paints and deletes its in-place editor. Every sheet owns a
// default one; a host may install its own.
#pragma once

#include <cstdint>

#include "QolnLib/core/vObject.h"
#include "QolnLib/core/vPoint.h"
#include "QolnLib/core/vRect.h"
#include "QolnLib/core/zvar.h"
#include "QolnLib/grid/vCellEngineTypes.h"

class vCellEngine;
class vCustomInplaceEditEngine;

class vInplaceConfigurator : public vNamedObject {
public:
  // While set, an editor the sheet opens does not scroll its text to the caret.
  bool NoScrollOnOpen = false;

  vInplaceConfigurator() = default;
  ~vInplaceConfigurator() override = default;

  // Ends the sheet's editor: an editor provided from outside is left alone,
  // one the sheet owns is freed; the sheet has none afterwards.
  virtual void DeleteInplaceEdit(vCellEngine* sheet);
  // Asked after painting and after an input event drew its differences; true.
  virtual bool ReloadEdit(vCellEngine* sheet, int col, int row);
  // The cursor or the first visible cell may have moved; nothing by default.
  virtual void PosChanged(vCustomInplaceEditEngine* editor, vCellEngine* sheet, int newCol, int newRow, int oldCol,
                          int oldRow);
  // Paints one cell the sheet is painting; true when it did, and the sheet
  // then draws nothing more there. By default the sheet's own editor paints
  // itself over its cell.
  virtual bool ShowFromEdit(vCustomInplaceEditEngine* editor, vCellEngine* sheet, int col, int row,
                            const vRect<int>& rect, const zvar& text, vCellStateSet* state, CELLDETECT* detect);

  // What the sheet's input asks. The mouse-cursor kind over the edited cell: 4.
  virtual uint8_t GetCursorType(vCellEngine* sheet, int col, int row);
  // After a key the editor took and as an edit ends; true refuses storing.
  virtual bool UpdateChanges(vCellEngine* sheet, zvar& text, int col, int row);
  // After a key, character or click the editor took; nothing by default.
  virtual void CheckChanges(vCustomInplaceEditEngine* editor, vCellEngine* sheet, vPoint<int> cursor);
  // Around a press on a header and a drag: selections of the configurator's own.
  virtual bool RemoveLocalSelections();
  virtual bool IsLocalSelections();
};
