/*
 * Opens a folder-browse window that a callback can talk to, and takes the folder from the UI
 * service. SHBrowseForFolderA keeps a BrowseState on its stack and ties it to the window, where
 * DialogProc fills it from the messages the callback sends. The selection set during
 * BFFM_INITIALIZED seeds the chooser; a chosen folder is reported with BFFM_SELCHANGED and
 * returned. The state must outlive the window, so the window is destroyed before the function
 * returns.
 */
#include "platform/vcl/ShlObj.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/rtl/Paths.h"
#include "platform/ui/UiService.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/SysColors.h"
#include "platform/win32/SystemMetrics.h"
#include "platform/win32/Window.h"

namespace {

constexpr int kWidth = 340;
constexpr int kHeight = 420;
constexpr int kMaxPath = 260;

struct BrowseState {
  AnsiString selection;
  HWND status = 0;
};

BrowseState* StateOf(HWND dialog) { return reinterpret_cast<BrowseState*>(GetWindowLongPtr(dialog, GWLP_USERDATA)); }

LRESULT DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until SHBrowseForFolderA has stored the pointer, so messages sent during creation take
  // the default path.
  BrowseState* state = StateOf(hwnd);
  if (state && message == BFFM_SETSELECTIONA) {
    if (wParam && lParam) state->selection = reinterpret_cast<const char*>(lParam);
    return 0;
  }
  if (state && message == BFFM_SETSTATUSTEXTA) {
    if (state->status) SetWindowTextA(state->status, lParam ? reinterpret_cast<const char*>(lParam) : "");
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

void RegisterClassOnce(const char* name, WNDPROC proc) {
  WNDCLASSA existing;
  if (GetClassInfoA(0, name, &existing)) return;
  WNDCLASSA wc{};
  wc.lpfnWndProc = proc;
  wc.hbrBackground = HBRUSH(uintptr_t(COLOR_BTNFACE + 1));
  wc.lpszClassName = name;
  RegisterClassA(&wc);
}

// Owners are disabled while the dialog is up, and enabled again however it ends.
class ModalOwner {
public:
  explicit ModalOwner(HWND owner) : owner_(owner), wasEnabled_(owner && IsWindowEnabled(owner)) {
    if (wasEnabled_) EnableWindow(owner_, FALSE);
  }
  ~ModalOwner() {
    // An owner that was already disabled stays so, and one destroyed while the dialog was up is
    // left alone.
    if (wasEnabled_ && IsWindow(owner_)) EnableWindow(owner_, TRUE);
  }
  ModalOwner(const ModalOwner&) = delete;
  ModalOwner& operator=(const ModalOwner&) = delete;

private:
  HWND owner_;
  bool wasEnabled_;
};

}  // namespace

PIDLIST_ABSOLUTE SHBrowseForFolderA(BROWSEINFOA* info) {
  if (!info) return nullptr;
  RegisterClassOnce("#32770", DialogProc);
  RegisterClassOnce("SysTreeView32", DefWindowProcA);
  RegisterClassOnce("Static", DefWindowProcA);

  const char* title = info->lpszTitle ? info->lpszTitle : "";
  const int x = (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2;
  BrowseState state;
  HWND dialog = CreateWindowExA(0, "#32770", title, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, x, y,
                                kWidth, kHeight, info->hwndOwner, 0, 0, nullptr);
  if (!dialog) return nullptr;
  SetWindowLongPtr(dialog, GWLP_USERDATA, LONG_PTR(&state));
  RECT client{};
  GetClientRect(dialog, &client);
  const int inner = client.right - 24;
  CreateWindowExA(0, "Static", title, WS_CHILD | WS_VISIBLE, 12, 8, inner, 20, dialog, 0, 0, nullptr);
  if (info->ulFlags & BIF_STATUSTEXT)
    state.status = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 12, 30, inner, 20, dialog, 0, 0, nullptr);
  CreateWindowExA(0, "SysTreeView32", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 12, 56, inner, client.bottom - 104,
                  dialog, 0, 0, nullptr);
  ShowWindow(dialog, SW_SHOW);

  PIDLIST_ABSOLUTE chosen = nullptr;
  {
    // The scope ends before DestroyWindow, so the owner is enabled again by then and can take the
    // activation.
    ModalOwner modal(info->hwndOwner);
    if (info->lpfn) info->lpfn(dialog, BFFM_INITIALIZED, 0, info->lParam);
    // Copied once, after the callback had its chance to set it; a selection sent later does not
    // change the result.
    AnsiString folder = state.selection;
    if (GetUiService().FolderDialog(AnsiString(title), folder) && !folder.IsEmpty()) {
      // The caller owns this; the callback just borrows it.
      chosen = new ITEMIDLIST{folder};
      if (info->lpfn) info->lpfn(dialog, BFFM_SELCHANGED, LPARAM(chosen), info->lParam);
      if (info->pszDisplayName) {
        const std::string name = ExtractFileName(ExcludeTrailingPathDelimiter(folder)).str();
        const size_t n = std::min(name.size(), size_t(kMaxPath - 1));
        std::memcpy(info->pszDisplayName, name.data(), n);
        info->pszDisplayName[n] = '\0';
      }
    }
  }
  DestroyWindow(dialog);
  return chosen;
}

BOOL SHGetPathFromIDListA(PCIDLIST_ABSOLUTE item, AnsiString& path) {
  if (!item) return FALSE;
  path = item->path;
  return TRUE;
}

void ILFree(PIDLIST_ABSOLUTE item) { delete item; }

AnsiString BrowseDialogStatusText(HWND dialog) {
  // The handle must be a dialog from SHBrowseForFolderA, since its user data is read as a
  // BrowseState.
  const BrowseState* state = IsWindow(dialog) ? StateOf(dialog) : nullptr;
  if (!state || !state->status) return AnsiString();
  // One byte more than the text for the terminator, which the resize below cuts off again.
  std::string text(size_t(GetWindowTextLengthA(state->status)) + 1, '\0');
  text.resize(size_t(GetWindowTextA(state->status, text.data(), int(text.size()))));
  return AnsiString(text);
}
