/*
 * Supplies the default in-place editor of a sheet and the bookkeeping that ties a configurator to
 * the sheets using it. CreateInplaceEdit builds a text editor with its own copy of the sheet's
 * driver, PrepareEdit and SetEditText style and fill it, ShowFromEdit paints it over its cell, and
 * DeleteInplaceEdit frees it. These steps act only on editors of type 0, so a host's editor with
 * another type passes through untouched.
 */
#include "QolnLib/grid/vInplaceConfigurator.h"

#include <algorithm>
#include <memory>

#include "QolnLib/display/vEditEngine.h"
#include "QolnLib/display/vEditPresets.h"
#include "QolnLib/grid/vCellEngine.h"

namespace {

constexpr int kEditorBrush = 2;
constexpr int kFontOfDefault = 1;

// The editor the default slots act on: the text editor they made, never one
// provided from outside (a non-zero type).
vEditEngine* OwnTextEditor(vCustomInplaceEditEngine* editor) {
  return editor && editor->InplaceType == 0 ? dynamic_cast<vEditEngine*>(editor) : nullptr;
}

}  // namespace

vInplaceConfigurator::~vInplaceConfigurator() {
  // Unlinking removes the sheet from the list: work on a copy.
  const std::vector<vCellEngine*> sheets = sheets_;
  // A sheet that has since been given another configurator is skipped, so that one stays
  // installed.
  for (vCellEngine* sheet : sheets)
    if (sheet->InplaceConfigurator == this) sheet->UnlinkEditConfigurator();
}

// Null and repeated sheets are ignored, so each sheet is listed at most once.
void vInplaceConfigurator::Link(vCellEngine* sheet) {
  if (sheet && std::find(sheets_.begin(), sheets_.end(), sheet) == sheets_.end()) sheets_.push_back(sheet);
}

void vInplaceConfigurator::Unlink(vCellEngine* sheet) { std::erase(sheets_, sheet); }

INPLACEEDITTYPE vInplaceConfigurator::GetInplaceType(int, int, const vRect<int>&, const zvar&) { return 0; }

uint8_t vInplaceConfigurator::GetCursorType(vCellEngine*, int, int) { return kCursorText; }

vCustomInplaceEditEngine* vInplaceConfigurator::CreateInplaceEdit(INPLACEEDITTYPE type, vCellEngine* sheet,
                                                                  vRect<int>& rect, vPoint<int>, bool, bool) {
  if (type != 0 || !sheet) return nullptr;
  auto editor = std::make_unique<vEditEngine>();
  editor->InplaceType = 0;
  editor->DeleteCanvas();
  if (sheet->DisplayDriver) {
    editor->DisplayDriver = sheet->DisplayDriver->CreateCopy();
    editor->OwnsDisplayDriver = editor->DisplayDriver != nullptr;
    if (editor->DisplayDriver) editor->DisplayDriver->OwnerEngine = editor.get();
  }
  editor->LoadDefaultsFromCanvas();
  // The editor starts one pixel left of the cell and is one pixel wider, so its right edge stays
  // put: for a cell from 10 to 50 the offset is 9 and the width 41.
  editor->SetXYOffset(rect.left - 1, rect.top);
  editor->SetVisualSize(rect.right - rect.left + 1, rect.bottom - rect.top);
  editor->SetInformedObject(sheet->InformedObject);
  // Clearing this flag is what later lets DeleteInplaceEdit free the editor.
  sheet->InplaceEditNotOwned = false;
  return editor.release();
}

void vInplaceConfigurator::DeleteInplaceEdit(vCellEngine* sheet) {
  if (!sheet || !sheet->InplaceEdit) return;
  vCustomInplaceEditEngine* editor = sheet->InplaceEdit;
  if (editor->InplaceType != 0) return;
  // The pointer is cleared before the delete, so code run by the destructor finds no editor on the
  // sheet. An editor the sheet does not own is only forgotten.
  sheet->InplaceEdit = nullptr;
  if (!sheet->InplaceEditNotOwned) delete editor;
}

bool vInplaceConfigurator::UpdateChanges(vCellEngine*, zvar&, int, int) { return false; }

bool vInplaceConfigurator::ReloadEdit(vCellEngine*, int, int) { return true; }

void vInplaceConfigurator::PrepareEdit(vCustomInplaceEditEngine* editor, vCellEngine* sheet, int, int,
                                       const vRect<int>&, const zvar&) {
  vEditEngine* e = OwnTextEditor(editor);
  if (!e) return;
  // The preset goes first, so that the brush and font taken from the drivers below win over its
  // own.
  ApplyEditPreset(*e, vepLINE);
  if (e->DisplayDriver)
    if (const vBrush* brush = e->DisplayDriver->BrushPreset(kEditorBrush)) e->Brush = *brush;
  if (sheet && sheet->DisplayDriver) {
    if (const vFont* font = sheet->DisplayDriver->FontPreset(kFontOfDefault)) e->Font = *font;
    // Set after the font, since copying the whole preset font would overwrite the paper colour.
    if (const vBrush* paper = sheet->DisplayDriver->BrushPreset(kEditorBrush)) e->Font.paper = paper->color;
  }
}

void vInplaceConfigurator::SetEditText(vCustomInplaceEditEngine* editor, vCellEngine*, int, int, const vRect<int>&,
                                       const zvar& text) {
  if (vEditEngine* e = OwnTextEditor(editor)) e->LoadText(text, false, true, false);
}

void vInplaceConfigurator::PosChanged(vCustomInplaceEditEngine*, vCellEngine*, int, int, int, int) {}

void vInplaceConfigurator::CheckChanges(vCustomInplaceEditEngine*, vCellEngine*, vPoint<int>) {}

bool vInplaceConfigurator::ShowFromEdit(vCustomInplaceEditEngine* editor, vCellEngine* sheet, int col, int row,
                                        const vRect<int>& rect, const zvar&, vCellStateSet* state, CELLDETECT*) {
  if (!editor || !sheet || editor->InplaceType != 0) return false;
  if (col != sheet->EditCol || row != sheet->EditRow) return false;
  vCellStateSet own;
  if (!state) state = &own;
  // The sheet's part of the cell is drawn before the editor, which it could otherwise paint over.
  sheet->PreDrawCell(col, row, rect, *state);
  editor->DoPaint();
  return true;
}

bool vInplaceConfigurator::RemoveLocalSelections() { return true; }

bool vInplaceConfigurator::IsLocalSelections() { return true; }
