/*
 * Runs the shell's modal folder dialog in two forms and turns the result into a path. The shell
 * calls back while the dialog is open, and the data pointer it hands over is a start folder in one
 * form and the whole request in the other, so each callback fits just its own form.
 */
#include "QolnLib/controls/VclutilBrowse.h"

#include "QolnLib/services/PathMacros.h"
#include "platform/rtl/FileSystem.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Controls.h"
#include "platform/win32/Input.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Window.h"

namespace {

constexpr UINT kBrowseOptions = BIF_STATUSTEXT | BIF_EDITBOX | BIF_NEWDIALOGSTYLE | BIF_SHAREABLE;

void ShowSelectionAsStatus(HWND dialog, LPARAM item) {
  AnsiString path;
  // Items without a file-system path leave the status text as it was.
  if (SHGetPathFromIDListA(reinterpret_cast<PCIDLIST_ABSOLUTE>(item), path))
    SendMessageA(dialog, BFFM_SETSTATUSTEXTA, 0, LPARAM(path.c_str()));
}

int BuiltInCallback(HWND dialog, UINT message, LPARAM lParam, LPARAM data) {
  const char* initial = reinterpret_cast<const char*>(data);
  if (message == BFFM_INITIALIZED && initial && *initial) SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, data);
  if (message == BFFM_SELCHANGED) ShowSelectionAsStatus(dialog, lParam);
  return 0;
}

// Puts the request's control under the folder tree and the dialog where asked.
void PlaceControl(HWND dialog, const BRSTRUCT& request) {
  RECT r{};
  GetWindowRect(dialog, &r);
  // FindWindowExA looks at direct children only. Without a tree there, the dialog is not moved and
  // the control not placed.
  HWND tree = FindWindowExA(dialog, 0, "SysTreeView32", nullptr);
  if (!tree) return;
  RECT t{};
  GetWindowRect(tree, &t);
  POINT at{request.x, request.y};
  // At x = -1 the pointer supplies both coordinates and y is ignored; if it cannot be read, the
  // dialog stays where it is.
  if (request.x == -1 && !GetCursorPos(&at)) at = POINT{r.left, r.top};
  TWinControl* control = request.control;
  const int height = control->Height();
  // For a 320 by 320 dialog whose tree starts 20 from its left and is 280 wide, a control 40 high
  // makes the dialog 365 high and lands at (20, 275), 280 wide.
  MoveWindow(dialog, at.x, at.y, r.right - r.left, r.bottom - r.top + height + 5, TRUE);
  // The VCL parent must go first, as SetParentWindow has no effect while one is set.
  control->SetParent(nullptr);
  control->SetParentWindow(dialog);
  control->SetBounds(t.left - r.left, (r.bottom - r.top) - height - 5, t.right - t.left, height);
  control->SetVisible(true);
  ShowWindow(control->Handle(), SW_SHOW);
}

int ExtCallback(HWND dialog, UINT message, LPARAM lParam, LPARAM data) {
  const auto* request = reinterpret_cast<const BRSTRUCT*>(data);
  if (message == BFFM_INITIALIZED) {
    if (!request->initialFolder.IsEmpty())
      SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, LPARAM(request->initialFolder.c_str()));
    if (request->control) PlaceControl(dialog, *request);
  }
  if (message == BFFM_SELCHANGED) ShowSelectionAsStatus(dialog, lParam);
  return 0;
}

AnsiString ChosenFolder(PIDLIST_ABSOLUTE item) {
  AnsiString path;
  const bool named = SHGetPathFromIDListA(item, path);
  // The shell allocated the item list and the caller must free it, once the path has been copied
  // out.
  ILFree(item);
  return named && DirectoryExists(path) ? path : AnsiString();
}

}  // namespace

AnsiString BrowseForDirectory(const AnsiString& title, const AnsiString& initialFolder, BFFCALLBACK callback, bool) {
  const AnsiString programFolder = GetAppRootFolder();
  SetCurrentDir(programFolder);
  // A named local, because the dialog's callback reads its characters until the dialog closes.
  const AnsiString start = initialFolder.IsEmpty() ? programFolder : initialFolder;
  BROWSEINFOA info;
  info.hwndOwner = Application->Handle();
  info.lpszTitle = title.c_str();
  info.ulFlags = kBrowseOptions;
  info.lpfn = callback ? callback : BuiltInCallback;
  info.lParam = LPARAM(start.c_str());
  return ChosenFolder(SHBrowseForFolderA(&info));
}

AnsiString BrowseForDirectoryExt(BRSTRUCT* request) {
  if (!request) return AnsiString();
  SetCurrentDir(GetAppRootFolder());
  BROWSEINFOA info;
  info.hwndOwner = Application->Handle();
  info.lpszTitle = request->title ? request->title : "";
  // The classic dialog style has the folder tree as a direct child, which PlaceControl depends on.
  info.ulFlags = BIF_STATUSTEXT;
  info.lpfn = ExtCallback;
  info.lParam = LPARAM(request);
  const AnsiString chosen = ChosenFolder(SHBrowseForFolderA(&info));
  // The dialog's window is gone by now, so the control must not keep it as parent.
  if (request->control) request->control->SetParentWindow(0);
  return chosen;
}
