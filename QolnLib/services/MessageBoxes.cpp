/*
 * Builds the message boxes on one call of the UI service and turns the button codes into answers.
 * Most go through Show, which fills in a missing caption; the others pass their caption
 * themselves. The folder and file prompts look at the disk first and ask only when there is
 * something to decide, and CloseDoc builds on ConfirmSave.
 */
#include "QolnLib/services/MessageBoxes.h"

#include "platform/rtl/FileSystem.h"
#include "platform/ui/UiService.h"

namespace {

int Show(const AnsiString& text, const AnsiString& caption, const char* defaultCaption, uint32_t flags) {
  return GetUiService().MessageBox(text, caption.IsEmpty() ? AnsiString(defaultCaption) : caption, flags);
}

}  // namespace

void StopMessage(const AnsiString& text, AnsiString caption) { Show(text, caption, "Stop", MB_OK | MB_ICONERROR); }

void WarnMessage(const AnsiString& text, AnsiString caption) {
  Show(text, caption, "Warning", MB_OK | MB_ICONWARNING);
}

void MBox(const AnsiString& text, const char* caption) { StopMessage(text, AnsiString(caption)); }

bool AskYesNo(const AnsiString& text, AnsiString caption) {
  return Show(text, caption, "Stop", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool AskYesNoCancel(const AnsiString& text, bool& cancelled, const AnsiString caption) {
  const int answer = Show(text, caption, "Stop", MB_YESNOCANCEL | MB_ICONQUESTION);
  // No and Cancel both return false; this flag is what tells them apart.
  cancelled = answer == IDCANCEL;
  return answer == IDYES;
}

bool AskYesNoRed(const AnsiString& text, AnsiString caption) {
  return Show(text, caption, "Stop", MB_YESNO | MB_ICONSTOP) == IDYES;
}

bool AskYesNoWarn(const AnsiString& text, const AnsiString caption) {
  return Show(text, caption, "Stop", MB_YESNO | MB_ICONWARNING) == IDYES;
}

int ConfirmSave(const AnsiString text) {
  // Bypasses Show, which would replace the empty caption with a default.
  return GetUiService().MessageBox(text, AnsiString(), MB_YESNOCANCEL | MB_ICONQUESTION);
}

int NotRealized() {
  return GetUiService().MessageBox("Эта функция еще не реализована", "Сообщение", MB_OK | MB_ICONINFORMATION);
}

void ZvarDirExists(const AnsiString& path, int ask) {
  // Any existing entry ends the call, a plain file of that name included.
  if (FileGetAttr(path) != -1) return;
  // With any other value of ask the folder is created without a question.
  if (ask == 1 &&
      GetUiService().MessageBox("Папка " + path + " отсутствует, создать?", "Message",
                                MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
    return;
  if (!CreateDir(path)) GetUiService().MessageBox("Ошибка создания " + path, "Error", MB_OK | MB_ICONERROR);
}

bool ZvarFileExists(const AnsiString& path) {
  if (!FileExists(path)) return true;
  return GetUiService().MessageBox("Файл " + path + " уже существует , перезаписать?", "Message",
                                   MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

bool TSaveDocControl::CloseDoc() {
  // A saved document still answers CloseResult, so a false there keeps it open.
  if (Saved) return CloseResult;
  switch (ConfirmSave(Prompt)) {
    case IDCANCEL:
      return false;
    case IDYES:
      // Saved keeps the result, so after a successful save the next call does not ask again.
      // Without OnSave it is still false and the document stays open.
      if (OnSave) Saved = OnSave();
      return Saved ? CloseResult : false;
    default:
      // Saved stays false after a No, so another call asks again.
      return CloseResult;
  }
}
