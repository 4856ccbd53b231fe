// The UI service of a program that shows its windows: message boxes and the
// file, folder and colour dialogs are modal forms made of the platform's own
// controls, so they look like the rest of the program and simulated input
// drives them as it drives any form. Notices are printed as a run without
// windows prints them.
#pragma once

#include "platform/ui/UiService.h"

class InteractiveUiService : public UiService {
public:
  int MessageBox(const AnsiString& text, const AnsiString& caption, uint32_t flags) override;
  bool FileDialog(FileDialogRequest& request) override;
  bool FolderDialog(const AnsiString& caption, AnsiString& folder) override;
  bool ColorDialog(uint32_t& color) override;
  void Notice(const AnsiString& text) override;
  bool HasDisplay() const override { return true; }
};

// The forms behind the service, one call each; they return when the form closes.
int ShowMessageBoxForm(const AnsiString& text, const AnsiString& caption, uint32_t flags);
bool ShowFileDialogForm(FileDialogRequest& request);
bool ShowFolderDialogForm(const AnsiString& caption, AnsiString& folder);
bool ShowColorDialogForm(uint32_t& color);
