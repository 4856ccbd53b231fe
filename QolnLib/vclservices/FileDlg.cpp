/*
 * Builds an open or a save dialog, gives either one the same settings through the open dialog's
 * type, and returns the file name chosen.
 */
#include "QolnLib/vclservices/FileDlg.h"

#include <memory>

#include "platform/vcl/Dialogs.h"

AnsiString FileDlg(bool open, const AnsiString& title, const AnsiString& defaultExt, const AnsiString& filter,
                   const AnsiString& initialDir) {
  std::unique_ptr<TOpenDialog> dialog;
  if (open) {
    // No owner is given, so the smart pointer alone frees the dialog.
    dialog = std::make_unique<TOpenDialog>(nullptr);
  } else {
    dialog = std::make_unique<TSaveDialog>(nullptr);
    dialog->Options.Include(ofOverwritePrompt);
  }
  dialog->DefaultExt = defaultExt;
  dialog->Filter = filter;
  dialog->Title = title;
  dialog->InitialDir = initialDir;
  if (!dialog->Execute()) return AnsiString();
  return dialog->FileName;
}
