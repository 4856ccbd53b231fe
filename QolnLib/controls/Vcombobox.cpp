/*
 * Keeps a combo box in step with a folder of preset files and routes two outside buttons into
 * saving and deleting them. ReloadItems fills the list through the resorter, Change hands a newly
 * picked file's bytes to the owner, and the two press handlers run the owner's veto before they
 * touch the disk. They share lastIndex_, which tells a new pick from an edit of the text, so the
 * code that changes the selection also has to refresh it.
 */
#include "QolnLib/controls/Vcombobox.h"

#include <cstring>
#include <string>

#include "QolnLib/controls/Vclutil.h"
#include "QolnLib/controls/VclutilFiles.h"
#include "QolnLib/services/MessageBoxes.h"
#include "QolnLib/services/PathMacros.h"
#include "QolnLib/services/SafeSave.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Palette.h"

VCL_DEFINE_CLASS(TVComboBox)

void TVComboBox::RegisterProperties(TPropertyRegistrar<TVComboBox>& r) {
  r.Object("SaveButton", &TVComboBox::SaveButton, &TVComboBox::SetSaveButton);
  r.Object("DeleteButton", &TVComboBox::DeleteButton, &TVComboBox::SetDeleteButton);
  r.Object("BkImage", &TVComboBox::BkImage, &TVComboBox::SetBkImage);
  r.String("SortListFileName", &TVComboBox::SortListFileName, &TVComboBox::SortListFileName);
  r.String("FilesExtension", &TVComboBox::FilesExtension, &TVComboBox::FilesExtension);
  // The defaults given here match the member initialisers in the class; change both together, or a
  // default value is reported for a control that holds another.
  r.Boolean("ManageFiles", &TVComboBox::ManageFiles, &TVComboBox::ManageFiles).SetDefault(true);
  r.Boolean("AskDeleteFile", &TVComboBox::AskDeleteFile, &TVComboBox::AskDeleteFile).SetDefault(true);
  r.Event("OnReturnFileBodyToSave");
  r.Event("OnSave");
  r.Event("OnDelete");
  r.Event("OnObjectSelected");
  r.Event("OnLoadObjectBody");
  r.Event("OnKeyDown");
  r.Event("OnKeyPress");
  r.Event("OnKeyUp");
}

namespace Vcombobox {
void Register() { RegisterComponents("Qoln", {TVComboBox::StaticClass()}); }
}  // namespace Vcombobox

namespace {

CHARARRAY ReadBody(const AnsiString& fileName) {
  CHARARRAY body;
  std::string bytes;
  ReadFileBytes(fileName, bytes);  // a file that does not read gives an empty body
  body.SetSize(int(bytes.size()));
  if (!bytes.empty()) std::memcpy(body.data, bytes.data(), bytes.size());
  return body;
}

}  // namespace

bool IsValidPresetName(const AnsiString& name) {
  const std::string_view n = name.view();
  // The test for ".." is on the text, not on path parts, so "a..b" is refused as well while "v1.2"
  // passes.
  return !n.empty() && n.find('\\') == std::string_view::npos && n.find("..") == std::string_view::npos &&
         !HoldsInvalidFileNameChar(n);
}

TVComboBox::TVComboBox(TComponent* owner) : TCustomComboBox(owner) {
  if (auto* parent = dynamic_cast<TWinControl*>(owner)) SetParent(parent);
}

// Detaching puts the earlier OnClick handlers back, so a button that outlives this control is not
// left with a lambda holding a dangling this.
TVComboBox::~TVComboBox() {
  SetSaveButton(nullptr);
  SetDeleteButton(nullptr);
  SetBkImage(nullptr);
}

// Shared by both button setters. The old button gets its own handler back before previous is
// reused for the new button's handler; in the other order the old handler would be lost.
void TVComboBox::Attach(TSpeedButton*& slot, TNotifyEvent& previous, TSpeedButton* button,
                        void (TVComboBox::*handler)(TObject*)) {
  if (slot == button) return;
  TSpeedButton* old = slot;
  if (old) old->OnClick = std::move(previous);
  previous = nullptr;
  slot = button;
  if (button) {
    previous = std::move(button->OnClick);
    button->OnClick = [this, handler](TObject* sender) { (this->*handler)(sender); };
  }
  // The slot already holds the new button here, so a match with saveButton_ or deleteButton_ means
  // the old button still sits in the other slot and its notification has to stay.
  RelinkFreeNotification(this, old, button, old && (old == saveButton_ || old == deleteButton_));
}

void TVComboBox::SetSaveButton(TSpeedButton* button) {
  Attach(saveButton_, previousSaveClick_, button, &TVComboBox::hSavePress);
}

void TVComboBox::SetDeleteButton(TSpeedButton* button) {
  Attach(deleteButton_, previousDeleteClick_, button, &TVComboBox::hDeletePress);
}

void TVComboBox::SetBkImage(TImage* image) {
  if (bkImage_ == image) return;
  RelinkFreeNotification(this, bkImage_, image, false);
  bkImage_ = image;
  Invalidate();
}

void TVComboBox::Notification(TComponent* component, TOperation operation) {
  if (operation == opRemove) {
    // A button being freed is only forgotten: its own parts are gone already,
    // so its handler cannot be given back.
    if (component == saveButton_) {
      saveButton_ = nullptr;
      previousSaveClick_ = nullptr;
    }
    // Tested apart from the save button, not as an else, because one button may sit in both slots.
    if (component == deleteButton_) {
      deleteButton_ = nullptr;
      previousDeleteClick_ = nullptr;
    }
    if (component == bkImage_) bkImage_ = nullptr;
  }
  TCustomComboBox::Notification(component, operation);
}

void TVComboBox::Dispatch(TMessage& message) {
  // The items paint the whole field; erasing first would only flicker.
  if (message.Msg == WM_ERASEBKGND) {
    message.Result = 1;
    return;
  }
  TCustomComboBox::Dispatch(message);
}

void TVComboBox::SetPresetFolder(const AnsiString& folder) {
  // Stripping the delimiter first and adding it after gives the same stored form whether or not
  // the caller's folder ended in one.
  folder_ = folder.IsEmpty() ? AnsiString() : IncludeTrailingPathDelimiter(ExcludeTrailingPathDelimiter(folder));
}

void TVComboBox::EnsureFolder() {
  if (folder_.IsEmpty()) SetPresetFolder(GetAppRootFolder() + "/Presets");
}

AnsiString TVComboBox::DisplayName(const AnsiString& fileName) const {
  // The file name without FilesExtension, or else without its own extension;
  // a name without one keeps all it has. Without a FilesExtension a preset's
  // file name is its name, dots and all ("v1.2"), so it is shown whole and
  // loads from the file it names.
  const std::string_view name = fileName.view();
  const std::string_view ext = FilesExtension.view();
  if (ext.empty()) return fileName;
  // The size test is strict, so a file named just like the extension does not become an empty
  // item. With ".pst", "a.PST" shows as "a", while ".pst" falls through and is shown whole.
  if (!ext.empty() && name.size() > ext.size() &&
      CompareText(AnsiString(name.substr(name.size() - ext.size())), FilesExtension) == 0)
    return AnsiString(name.substr(0, name.size() - ext.size()));
  const size_t dot = name.rfind('.');
  return AnsiString(dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot));
}

void TVComboBox::ReloadItems() {
  resorter_.EmptyLists();
  EnsureFolder();
  ResortDirFiles(resorter_, folder_ + SortListFileName, true);
  // The index and the text are both taken before Clear, which loses them. The text is tried first;
  // when it is gone, as after a delete, the same position is selected, or the first item if
  // nothing was selected.
  lastIndex_ = ItemIndex();
  const AnsiString remembered = GetCurrentObjectName();
  TStrings* items = Items();
  items->BeginUpdate();
  items->Clear();
  for (int32_t i = 0; i < resorter_.orderedList.count; ++i) items->Add(DisplayName(resorter_.orderedList.GetItem(i)->name));
  items->EndUpdate();
  if (!SelectComboBoxItem(remembered, this)) SetItemIndex(lastIndex_ == -1 ? 0 : lastIndex_);
}

AnsiString TVComboBox::GetCurrentFileName(bool& isNew) {
  EnsureFolder();
  const int index = ItemIndex();
  AnsiString name = index >= 0 && index < Items()->Count() ? (*Items())[index] : AnsiString();
  // An empty item counts as no selection, so the typed text then names the file.
  isNew = name.IsEmpty();
  if (isNew) name = Text();
  return ExcludeTrailingPathDelimiter(folder_) + "/" + name + FilesExtension;
}

bool TVComboBox::CurrentPresetFile(AnsiString& fileName, bool& isNew) {
  fileName = GetCurrentFileName(isNew);
  // The order file is no preset: saving over it would lose the user's order.
  // The resorter leaves it out of the list whatever its case, so any case is refused.
  const bool orderFile = CompareText(Text() + FilesExtension, SortListFileName) == 0;
  // A picked item passes unchecked because its name came from the folder listing; a typed one is
  // tested. With the extension ".lst", typing "LIST" would name the order file "list.lst" and is
  // refused.
  if (!isNew || (IsValidPresetName(Text()) && !orderFile)) return true;
  StopMessage("Недопустимое имя: '" + Text() + "'", "Stop");
  return false;
}

void TVComboBox::Change() {
  const int index = ItemIndex();
  // A different selected index is a pick: the body is loaded and saving is switched off, as
  // nothing has been edited yet. The same index, or -1 for free text, is taken as an edit and
  // switches the save button on.
  if (index != -1 && index != lastIndex_) {
    if (OnObjectSelected) OnObjectSelected(this);
    if (OnLoadObjectBody) {
      bool isNew = false;
      const AnsiString fileName = GetCurrentFileName(isNew);
      if (!isNew) {
        CHARARRAY body = ReadBody(fileName);
        OnLoadObjectBody(this, body);
      }
    }
    if (saveButton_) saveButton_->SetEnabled(false);
  } else if (saveButton_) {
    saveButton_->SetEnabled(true);
  }
  lastIndex_ = index;
  TCustomComboBox::Change();
}

// Saving goes through the name check, OnSave, the owner's body, the overwrite question and then
// the write. A step that clears allow stops the later ones and leaves the save button as it was.
void TVComboBox::hSavePress(TObject* Sender) {
  AnsiString fileName;
  bool isNew = false;
  bool allow = CurrentPresetFile(fileName, isNew);
  if (allow && OnSave) OnSave(this, fileName, allow);
  if (allow && ManageFiles && OnReturnFileBodyToSave) {
    try {
      CHARARRAY body;
      OnReturnFileBodyToSave(this, body);
      // Asked just for a typed name; saving over the picked preset needs no question.
      if (isNew && FileExists(fileName) && !AskYesNo(Text() + " уже существует, обновить ?", "Stop")) allow = false;
      // An empty body is nothing to save: the preset stays as it was.
      if (allow && body.count == 0) allow = false;
      if (allow && !SaveFileSafely(fileName, std::string_view(body.data, size_t(body.count)))) {
        StopMessage("Не удалось сохранить '" + fileName + "'", "Stop");
        allow = false;
      }
      // The reload comes after the write so that the new file is listed, and the text still in the
      // field then selects it.
      if (allow && isNew) ReloadItems();
    } catch (...) {
      StopMessage("Не удалось сохранить '" + fileName + "': " + CurrentExceptionMessage(), "Stop");
      allow = false;
    }
  }
  if (allow && saveButton_) saveButton_->SetEnabled(false);
  lastIndex_ = ItemIndex();
  // The button's earlier handler runs even when the save was refused or failed.
  if (previousSaveClick_) previousSaveClick_(Sender);
}

void TVComboBox::hDeletePress(TObject* Sender) {
  AnsiString fileName;
  bool isNew = false;
  bool allow = CurrentPresetFile(fileName, isNew);
  if (allow && OnDelete) OnDelete(this, fileName, allow);
  if (allow && ManageFiles && (!AskDeleteFile || AskYesNo("Удалить '" + GetCurrentObjectName() + "' ?", "Stop"))) {
    // A typed name without a file has nothing to delete and raises no message; the list is re-read
    // in either case, also after a failed delete.
    if (FileExists(fileName) && !DeleteFile(fileName)) StopMessage("Не удалось удалить '" + fileName + "'", "Stop");
    ReloadItems();
  }
  lastIndex_ = ItemIndex();
  if (previousDeleteClick_) previousDeleteClick_(Sender);
}

void TVComboBox::DrawItem(int index, TRect rect, TOwnerDrawState state) {
  if (Style() != csOwnerDrawFixed && Style() != csOwnerDrawVariable) {
    TCustomComboBox::DrawItem(index, rect, state);
    return;
  }
  // An assigned OnDrawItem replaces the painting below completely, background included.
  if (OnDrawItem) {
    OnDrawItem(this, index, rect, state);
    return;
  }
  TCanvas* canvas = Canvas();
  TGraphic* picture = bkImage_ ? bkImage_->Picture()->Graphic() : nullptr;
  // The picture is placed at the canvas origin, not at the item's corner, so the items show parts
  // of one continuous image.
  if (picture) canvas->Draw(0, 0, picture);
  else canvas->FillRect(rect);
  // An index of -1 gets the background and no text.
  if (index >= 0 && index < Items()->Count()) canvas->TextOut(rect.Left + 2, rect.Top, (*Items())[index]);
}
