// Modal message boxes, yes/no questions and the folder and file prompts. They
// all go through the UI service (platform/ui/UiService.h), with the text as
// it is (never translated); an empty caption takes the default caption of the
// function. The Yes/No forms answer true only for Yes.
#pragma once

#include <functional>

#include "platform/rtl/AnsiString.h"

// OK with the stop icon; default caption "Stop".
void StopMessage(const AnsiString& text, AnsiString caption = AnsiString());
// OK with the warning icon; default caption "Warning".
void WarnMessage(const AnsiString& text, AnsiString caption = AnsiString());
// As StopMessage; a null or empty caption is "Stop".
void MBox(const AnsiString& text, const char* caption = nullptr);

// Yes/No, question icon; default caption "Stop".
bool AskYesNo(const AnsiString& text, AnsiString caption = AnsiString());
// Yes/No/Cancel, question icon; cancelled is true for Cancel and false otherwise.
bool AskYesNoCancel(const AnsiString& text, bool& cancelled, const AnsiString caption = AnsiString());
// Yes/No with the stop icon.
bool AskYesNoRed(const AnsiString& text, AnsiString caption = AnsiString());
// Yes/No with the warning icon.
bool AskYesNoWarn(const AnsiString& text, const AnsiString caption = AnsiString());
// Yes/No/Cancel, question icon, no caption; the button's code (IDYES, IDNO, IDCANCEL).
int ConfirmSave(const AnsiString text);
// "This function is not implemented yet", in the library's Russian; the button's code.
int NotRealized();

// Nothing when something of that name exists. Otherwise, with ask == 1, asks
// whether to create the folder (OK/Cancel; anything but OK ends the call);
// then creates that one folder, and shows the failure when it cannot.
void ZvarDirExists(const AnsiString& path, int ask);
// True when no file of that name exists, or when the user agrees (OK) to overwrite it.
bool ZvarFileExists(const AnsiString& path);

// Asks before an unsaved document is closed.
class TSaveDocControl {
public:
  bool Saved = true;
  // What CloseDoc answers when closing may go on.
  bool CloseResult = true;
  // Saves the document; true when saved. May be empty.
  std::function<bool()> OnSave;
  AnsiString Prompt;

  // Whether the document may be closed: at once when saved; otherwise after
  // ConfirmSave: Cancel keeps it open, No closes it unsaved, Yes saves first
  // and keeps it open when that fails (or nothing can save it).
  bool CloseDoc();
};
