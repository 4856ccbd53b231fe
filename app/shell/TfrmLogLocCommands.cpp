// The list editor's commands: adding items of a kind, removing the selected
// one, the Options toggle, the Browse dialog and files dropped on the window.
#include "QolnLib/controls/Vstringgrid.h"
#include "QolnLib/services/MessageBoxes.h"
#include "QolnLib/services/PathMacros.h"
#include "app/shell/TfrmLogLoc.h"
#include "app/transfer/vCustomPropCollection.h"
#include "app/transfer/vOneLogSource.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win32/Input.h"

// Turns menu, key, dialog and drop input into changes of the edited list. Adding and removing work
// on the collection first and then refresh the rows, since the grid draws from the rows. Browsed
// and dropped paths take another way: they fill the Disk path field, and ApplyChanges carries them
// to the selected item.
void TfrmLogLoc::sbAddSrcClick(TObject*) {
  POINT at{};
  GetCursorPos(&at);
  popmSourceSel->PopupComponent = this;
  popmSourceSel->Popup(at.x, at.y);
  // Opening the menu counts as a change even when it closes without a choice.
  listModified = true;
}

void TfrmLogLoc::Diskfile1Click(TObject* sender) {
  const auto* entry = dynamic_cast<TMenuItem*>(sender);
  const AnsiString kind = entry ? entry->Caption() : AnsiString();
  if (collection) {
    if (vOneLogSource* item = CreateSourceProperties(kind, collection)) {
      item->name = MakeUniqueItemName("s%d", collection->items);
      collection->items.Add(item);
      listModified = true;
    }
  }
  // Rebuilding comes first so that RowCount includes the added item: with three items before, row
  // 3 becomes the selected one.
  RebuildRows();
  sg1->SetRow(sg1->RowCount() - 1);
  ShowSelectedItem();
  sg1->Invalidate();
}

void TfrmLogLoc::sbRemoveClick(TObject*) {
  // The one key code sg1KeyDown accepts, so the button asks the same question and removes the same
  // way.
  WORD key = 46;
  sg1KeyDown(sg1, key, TShiftState{});
}

void TfrmLogLoc::sg1KeyDown(TObject*, WORD& key, TShiftState) {
  if (key != 46) return;
  if (!AskYesNo("Delete from list ?", "Stop")) return;
  if (collection) {
    const int row = sg1->Row();
    if (row >= 0 && row < int(rowItems_.size())) {
      // Must precede Delete: ApplyChanges writes to whichever item is selected, so an edit left
      // over from the removed item would land on another.
      if (rowItems_[size_t(row)] == shownItem_) ForgetShownItem();
      collection->items.Delete(row);
    }
    if (collection->items.count > 0)
      RebuildRows();
    else
      LoadFromFile(AnsiString());
  }
  sg1->Invalidate();
  listModified = true;
}

void TfrmLogLoc::sbMoreInfoClick(TObject*) { pnlProp->SetVisible(!pnlProp->Visible()); }

void TfrmLogLoc::sbBrowseClick(TObject*) {
  dlgOpenLogFile->InitialDir = ExpandPathMacros("%LOG_FOLDER%");
  if (!dlgOpenLogFile->Execute()) return;
  AnsiString path;
  const TStringList& files = dlgOpenLogFile->Files();
  for (int i = 0; i < files.Count(); ++i) {
    if (i > 0) path += ";";
    path += files[i];
  }
  if (files.Count() == 0) path = dlgOpenLogFile->FileName;
  edDiskPath->SetText(path);
  cbDiskIcludeSubDirs->SetChecked(false);
  // Set here as well because ApplyChanges returns at once without it, and picking the same path
  // again need not raise a change.
  pageEdited = true;
  listModified = true;
  ApplyChanges();
}

void TfrmLogLoc::SetDiskPathFromFiles(const std::vector<WideString>& names) {
  AnsiString path;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) path += ";";
    path += AnsiString(names[i]);
  }
  edDiskPath->SetText(path);
  pageEdited = true;
  listModified = true;
  ApplyChanges();
}
