// What mouse and keyboard input ask of the in-place editor, the clipboard
// and the cell objects: the least the input needs, in the defaults the
// configurator and the objects have.
#include "QolnLib/grid/vCellEngine.h"
#include "QolnLib/services/vVariableValueSourcer.h"

// Supplies default answers of the configurator and the cell objects, and the sheet's side of
// ending an edit. EndEdit takes the text from the editor, offers it to the configurator and then
// to InformedObject, and stores it unless refused. The editor is deleted only after its text has
// been read.
uint8_t vInplaceConfigurator::GetCursorType(vCellEngine*, int, int) { return 4; }

// EndEdit reads true as a refusal, so with this default the text reaches the cell only if an
// InformedObject accepts it.
bool vInplaceConfigurator::UpdateChanges(vCellEngine*, zvar&, int, int) { return true; }

void vInplaceConfigurator::CheckChanges(vCustomInplaceEditEngine*, vCellEngine*, vPoint<int>) {}

bool vInplaceConfigurator::RemoveLocalSelections() { return true; }

bool vInplaceConfigurator::IsLocalSelections() { return true; }

bool vCellObject::MouseClick(int, int, int, int, vShiftState&) { return false; }

void vCellEngine::TryCreateEdit(int /*x*/, int /*y*/, int col, int row, vShiftState* /*press*/, bool /*noText*/,
                                bool /*caretToEnd*/) {
  if (InformedObject) {
    InformedObject->IntArg1 = col;
    InformedObject->IntArg2 = row;
    if (!InformedObject->SendCommandArg(ceAllowChangeCell, this)) return;
  }
}

void vCellEngine::EndEdit(bool cancel, bool deleteEditor) {
  if (!InplaceEdit) return;
  if (cancel) {
    DeleteInplaceEdit();
    CheckInvalidating(true, false);
    return;
  }
  zvar text = InplaceEdit->GetText();
  const std::string_view v = text.View();
  // For a text of spaces alone the search gives npos, and the length becomes 0; "ab " gives end 1
  // and keeps two characters.
  const size_t end = v.find_last_not_of(' ');
  text = zvar(v.substr(0, end == std::string_view::npos ? 0 : end + 1));
  bool refuse = InplaceConfigurator ? InplaceConfigurator->UpdateChanges(this, text, EditCol, EditRow) : false;
  if (InformedObject) {
    InformedObject->IntArg1 = EditCol;
    InformedObject->IntArg2 = EditRow;
    InformedObject->TextArg = text.AsAnsiString();
    // This answer replaces the configurator's, and the text is read back because the receiver may
    // have changed it.
    refuse = !InformedObject->SendCommandArg(ceApplyEditText, this);
    text = InformedObject->TextArg;
  }
  if (!refuse) SetCellText(EditCol, EditRow, text);
  if (deleteEditor) {
    DeleteInplaceEdit();
    if (!EditOnPress) CheckInvalidating(true, false);
  }
  if (!refuse && InformedObject) Inform(ceChange);
}

bool vCellEngine::CopyDataToClipboard(bool, bool) { return false; }

bool vCellEngine::PasteDataFromClipboard() { return false; }
