// TVComboBox: a combo box listing the presets of one folder ("%APP_ROOT%/Presets"
// unless set otherwise) in the order its order file keeps. Picking a preset
// hands its bytes to the owner; typing a new name and pressing the attached
// save button stores what the owner gives under that name; the attached
// delete button removes the preset picked. What a preset holds is the owner's
// business, through the events.
//
// A preset's file is the folder, its name and FilesExtension. A name the user
// types is refused (with a message) when it is empty or holds a path
// separator, "..", or a character IsValidFileName refuses, so no save or
// delete reaches outside the folder. A save writes a new file and renames it
// over the old one; an empty body is nothing to save; failures are shown.
#pragma once

#include <functional>

#include "QolnLib/controls/DirResorter.h"
#include "QolnLib/core/vArray.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdLists.h"

// A preset's bytes.
using CHARARRAY = vArray<char>;
using TPresetBodyEvent = std::function<void(TObject* Sender, CHARARRAY& body)>;
// allow enters true; a handler sets it false to stop the save or delete.
using TPresetFileEvent = std::function<void(TObject* Sender, const AnsiString& fileName, bool& allow)>;

class TVComboBox : public TCustomComboBox {
  VCL_DECLARE_CLASS(TVComboBox, TCustomComboBox)

public:
  explicit TVComboBox(TComponent* owner);
  ~TVComboBox() override;

  // Attaching a button takes over its OnClick (the handler it had runs after
  // ours); detaching gives it back; a button freed is forgotten.
  TSpeedButton* SaveButton() const { return saveButton_; }
  void SetSaveButton(TSpeedButton* button);
  TSpeedButton* DeleteButton() const { return deleteButton_; }
  void SetDeleteButton(TSpeedButton* button);
  // Painted behind owner-drawn items.
  TImage* BkImage() const { return bkImage_; }
  void SetBkImage(TImage* image);

  AnsiString SortListFileName = "list.lst";
  AnsiString FilesExtension;
  bool ManageFiles = true;    // the control writes and deletes the preset files itself
  bool AskDeleteFile = true;  // deleting asks first

  TPresetBodyEvent OnReturnFileBodyToSave;  // the owner fills the body to save
  TPresetFileEvent OnSave;
  TPresetFileEvent OnDelete;
  TNotifyEvent OnObjectSelected;
  TPresetBodyEvent OnLoadObjectBody;  // the picked preset's bytes

  // The folder with one trailing "/"; empty until the first ReloadItems.
  const AnsiString& PresetFolder() const { return folder_; }
  // Another folder than "%APP_ROOT%/Presets"; takes effect at the next reload.
  void SetPresetFolder(const AnsiString& folder);
  vDirResorter& Resorter() { return resorter_; }
  int LastIndex() const { return lastIndex_; }

  // Re-reads the folder in its order, keeping the current text selected when
  // it is still there.
  void ReloadItems();
  AnsiString GetCurrentObjectName() { return Text(); }
  // The selected preset's file, or, with none selected, the file the text
  // names (isNew then true).
  AnsiString GetCurrentFileName(bool& isNew);

  void Change() override;
  void hSavePress(TObject* Sender);
  void hDeletePress(TObject* Sender);
  void DrawItem(int index, TRect rect, TOwnerDrawState state) override;
  void Notification(TComponent* component, TOperation operation) override;
  void Dispatch(TMessage& message) override;

private:
  void EnsureFolder();
  AnsiString DisplayName(const AnsiString& fileName) const;
  // The current preset's file; false, after telling the user, when the
  // typed name may not be used.
  bool CurrentPresetFile(AnsiString& fileName, bool& isNew);
  void Attach(TSpeedButton*& slot, TNotifyEvent& previous, TSpeedButton* button, void (TVComboBox::*handler)(TObject*));

  TSpeedButton* saveButton_ = nullptr;
  TSpeedButton* deleteButton_ = nullptr;
  TImage* bkImage_ = nullptr;
  AnsiString folder_;
  int lastIndex_ = -2;
  TNotifyEvent previousSaveClick_;
  TNotifyEvent previousDeleteClick_;
  vDirResorter resorter_;
};

// Whether a typed preset name stays inside the preset folder.
bool IsValidPresetName(const AnsiString& name);

namespace Vcombobox {
// Puts TVComboBox on the palette page "Qoln".
void Register();
}  // namespace Vcombobox
