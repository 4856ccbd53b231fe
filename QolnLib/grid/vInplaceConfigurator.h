// vInplaceConfigurator: the replaceable object through which a sheet opens,
// prepares, paints and deletes its in-place editor. Every sheet owns a
// default one, whose editor is a single-line text editor; a host may install
// its own (vCellEngine::InstallEditConfigurator).
//
// A configurator knows the sheets it is installed in, and its destruction
// unlinks it from each of them, so no sheet is left holding a dead one.
#pragma once

#include <vector>

#include "QolnLib/core/vObject.h"
#include "QolnLib/core/vPoint.h"
#include "QolnLib/core/vRect.h"
#include "QolnLib/core/zvar.h"
#include "QolnLib/display/vCustomInplaceEditEngine.h"
#include "QolnLib/grid/vCellEngineTypes.h"

class vCellEngine;

class vInplaceConfigurator : public vNamedObject {
public:
  // While set, an editor the sheet opens does not scroll its text to the caret.
  bool NoScrollOnOpen = false;

  vInplaceConfigurator() = default;
  vInplaceConfigurator(const vInplaceConfigurator&) = delete;
  vInplaceConfigurator& operator=(const vInplaceConfigurator&) = delete;
  // Unlinks itself from every sheet it is installed in (their editors are
  // deleted through the base operation and the default configurators return).
  ~vInplaceConfigurator() override;

  // The kind of editor for a cell; 0, the text editor.
  virtual INPLACEEDITTYPE GetInplaceType(int col, int row, const vRect<int>& rect, const zvar& text);
  // The mouse-cursor kind over the edited cell; 4, the text cursor.
  virtual uint8_t GetCursorType(vCellEngine* sheet, int col, int row);
  // A new editor over rect for a type-0 cell: a single-line text editor
  // drawing through its own copy of the sheet's driver. Null for another type.
  virtual vCustomInplaceEditEngine* CreateInplaceEdit(INPLACEEDITTYPE type, vCellEngine* sheet, vRect<int>& rect,
                                                      vPoint<int> cell, bool noText, bool caretToEnd);
  // Ends the sheet's editor: an editor provided from outside is left alone,
  // one the sheet owns is freed; the sheet has none afterwards.
  virtual void DeleteInplaceEdit(vCellEngine* sheet);
  // Told the editor's text after each key and when an edit ends; true
  // refuses the text when the edit ends without a host to ask. The default
  // refuses nothing, so a sheet without a host keeps what is typed.
  virtual bool UpdateChanges(vCellEngine* sheet, zvar& text, int col, int row);
  // Asked before typed characters, after painting and after an input event
  // drew its differences; true.
  virtual bool ReloadEdit(vCellEngine* sheet, int col, int row);
  // The single-line preset and the sheet's cell colours.
  virtual void PrepareEdit(vCustomInplaceEditEngine* editor, vCellEngine* sheet, int col, int row,
                           const vRect<int>& rect, const zvar& text);
  // Loads the text into the editor as one line.
  virtual void SetEditText(vCustomInplaceEditEngine* editor, vCellEngine* sheet, int col, int row,
                           const vRect<int>& rect, const zvar& text);
  // The cursor or the first visible cell may have moved; nothing by default.
  virtual void PosChanged(vCustomInplaceEditEngine* editor, vCellEngine* sheet, int newCol, int newRow, int oldCol,
                          int oldRow);
  // After each key, character and click the editor handled; nothing by default.
  virtual void CheckChanges(vCustomInplaceEditEngine* editor, vCellEngine* sheet, vPoint<int> cursor);
  // Paints one cell the sheet is painting; true when it did, and the sheet
  // then draws nothing more there. By default the sheet's own editor paints
  // itself over its cell.
  virtual bool ShowFromEdit(vCustomInplaceEditEngine* editor, vCellEngine* sheet, int col, int row,
                            const vRect<int>& rect, const zvar& text, vCellStateSet* state, CELLDETECT* detect);
  // Selections of the configurator's own; none by default.
  virtual bool RemoveLocalSelections();
  virtual bool IsLocalSelections();

  // The sheets bookkeeping of installation (vCellEngine calls these).
  void Link(vCellEngine* sheet);
  void Unlink(vCellEngine* sheet);

private:
  std::vector<vCellEngine*> sheets_;
};
