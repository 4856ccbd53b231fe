#include "app/shell/TfrmLogLoc.h"

#include "QolnLib/core/FOBJLIST.h"
#include "app/transfer/vCustomPropCollection.h"
#include "app/transfer/vOneLogSource.h"
#include "platform/vcl/Pictures.h"

TfrmLogLoc::TfrmLogLoc(TComponent* owner) : TForm(owner) {
  SetBorderStyle(bsNone);
}

TfrmLogLoc::~TfrmLogLoc() = default;

bool TfrmLogLoc::SetEasyMode(bool) { return true; }

void TfrmLogLoc::UpdateAddMenu() {}

void TfrmLogLoc::LoadFromFile(const AnsiString& name) {
  if (collection) collection->LoadFromFile(name);
  RefreshList();
}

bool TfrmLogLoc::SaveToFile(const AnsiString& name) {
  ApplyChanges();
  return collection && collection->SaveToFile(name);
}

void TfrmLogLoc::RefreshList() { RebuildRows(); }

void TfrmLogLoc::RebuildRows() {
  rowItems_.clear();
  if (!collection) return;
  for (int i = 0; i < collection->items.count; ++i) rowItems_.push_back(collection->items.GetItem(i));
}

vOneLogSource* TfrmLogLoc::GetSelectedItem() { return rowItems_.empty() ? nullptr : rowItems_.front(); }

void TfrmLogLoc::ApplyChanges() { pageEdited = false; }

void TfrmLogLoc::SetDiskPathFromFiles(const std::vector<WideString>&) {}

void TfrmLogLoc::sbBrowseClick(TObject*) {}
