// Windows of the in-process window system: classes, creation and
// destruction, the parent/child tree, geometry, visibility, enabled state,
// window procedures and the per-window slots. Every window is an object of
// this process reached through a 32-bit handle; a presentation back end (see
// WindowDriver.h) only mirrors the top-level ones.
// Windows belong to the thread that runs the message loop; only
// PostMessage, PostQuitMessage and IsWindow may be called from other threads.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/Messages.h"
#include "platform/win32/Win32Types.h"

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_CAPTION = WS_BORDER | WS_DLGFRAME;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;

// Extended window styles.
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_ACCEPTFILES = 0x00000010;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;

// Class styles.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_OWNDC = 0x0020;
constexpr UINT CS_PARENTDC = 0x0080;
constexpr UINT CS_SAVEBITS = 0x0800;

constexpr int CW_USEDEFAULT = int(0x80000000);

// Window slots for GetWindowLongPtr / SetWindowLongPtr.
constexpr int GWLP_WNDPROC = -4;
constexpr int GWLP_HINSTANCE = -6;
constexpr int GWLP_HWNDPARENT = -8;
constexpr int GWLP_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWLP_USERDATA = -21;

using LONG_PTR = intptr_t;

struct WNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;  // a brush, or a system colour index + 1
  const char* lpszMenuName;
  const char* lpszClassName;
};
using WNDCLASS = WNDCLASSA;

// lParam of WM_NCCREATE and WM_CREATE.
struct CREATESTRUCTA {
  void* lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  const char* lpszName;
  const char* lpszClass;
  DWORD dwExStyle;
};
using CREATESTRUCT = CREATESTRUCTA;

// Class names are compared case-blind (ASCII). Registering a name twice fails (0).
ATOM RegisterClassA(const WNDCLASSA* wc);
inline ATOM RegisterClass(const WNDCLASSA* wc) { return RegisterClassA(wc); }
BOOL UnregisterClassA(const char* className, HINSTANCE instance);
inline BOOL UnregisterClass(const char* className, HINSTANCE instance) {
  return UnregisterClassA(className, instance);
}
BOOL GetClassInfoA(HINSTANCE instance, const char* className, WNDCLASSA* wc);
// The class name into buffer (truncated, always terminated); the length copied.
int GetClassNameA(HWND hwnd, char* buffer, int size);
inline int GetClassName(HWND hwnd, char* buffer, int size) { return GetClassNameA(hwnd, buffer, size); }

// A WS_CHILD window needs a parent; for other windows parent is the owner.
// x/y are in the parent's client coordinates (screen for top-level windows).
// 0 when the class is unknown, the parent is not a window, or WM_NCCREATE
// answers 0 or WM_CREATE answers -1.
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menuOrId, HINSTANCE instance, void* param);
inline HWND CreateWindowEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x,
                           int y, int width, int height, HWND parent, HMENU menuOrId, HINSTANCE instance,
                           void* param) {
  return CreateWindowExA(exStyle, className, windowName, style, x, y, width, height, parent, menuOrId, instance,
                         param);
}
inline HWND CreateWindowA(const char* className, const char* windowName, DWORD style, int x, int y, int width,
                          int height, HWND parent, HMENU menuOrId, HINSTANCE instance, void* param) {
  return CreateWindowExA(0, className, windowName, style, x, y, width, height, parent, menuOrId, instance, param);
}
inline HWND CreateWindow(const char* className, const char* windowName, DWORD style, int x, int y, int width,
                         int height, HWND parent, HMENU menuOrId, HINSTANCE instance, void* param) {
  return CreateWindowExA(0, className, windowName, style, x, y, width, height, parent, menuOrId, instance, param);
}

// Owned windows go first; then WM_DESTROY reaches the window before its
// children, and WM_NCDESTROY reaches the children before the window.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
// The root of every top-level window; it covers the screen.
HWND GetDesktopWindow();

// The parent of a child window, the owner of a popup, else 0.
HWND GetParent(HWND hwnd);
// Moves a window under another parent (0: the desktop); returns the old parent, 0 on failure.
HWND SetParent(HWND child, HWND newParent);
BOOL IsChild(HWND parent, HWND hwnd);
constexpr UINT GA_PARENT = 1;
constexpr UINT GA_ROOT = 2;
constexpr UINT GA_ROOTOWNER = 3;
HWND GetAncestor(HWND hwnd, UINT flags);

constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;
// Siblings run from the top of the z-order (GW_HWNDFIRST) down.
HWND GetWindow(HWND hwnd, UINT relation);
HWND GetTopWindow(HWND parent);

using WNDENUMPROC = BOOL (*)(HWND hwnd, LPARAM param);
// Every descendant, depth first, each window before its own children; stops when proc answers FALSE.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param);
BOOL EnumWindows(WNDENUMPROC proc, LPARAM param);
// The next child of parent (0: the desktop) after childAfter whose class and title match (null matches any).
HWND FindWindowExA(HWND parent, HWND childAfter, const char* className, const char* windowName);
inline HWND FindWindowEx(HWND parent, HWND childAfter, const char* className, const char* windowName) {
  return FindWindowExA(parent, childAfter, className, windowName);
}
inline HWND FindWindowA(const char* className, const char* windowName) {
  return FindWindowExA(0, 0, className, windowName);
}
inline HWND FindWindow(const char* className, const char* windowName) {
  return FindWindowExA(0, 0, className, windowName);
}

// Geometry.
BOOL GetWindowRect(HWND hwnd, RECT* rect);  // screen coordinates
BOOL GetClientRect(HWND hwnd, RECT* rect);  // (0, 0, width, height)
BOOL ClientToScreen(HWND hwnd, POINT* point);
BOOL ScreenToClient(HWND hwnd, POINT* point);
// From one window's client coordinates to another's (0: the screen). Returns the
// horizontal offset in the low word and the vertical one in the high word.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
// The frame a window of the given styles needs around a client rectangle.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu);

constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOCOPYBITS = 0x0100;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;
constexpr UINT SWP_NOSENDCHANGING = 0x0400;
constexpr HWND HWND_TOP = 0;
constexpr HWND HWND_BOTTOM = 1;
constexpr HWND HWND_TOPMOST = HWND(-1);
constexpr HWND HWND_NOTOPMOST = HWND(-2);

// lParam of WM_WINDOWPOSCHANGING (a handler may change it) and WM_WINDOWPOSCHANGED.
struct WINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;
};

// lParam of WM_NCCALCSIZE when wParam is FALSE: rgrc[0] enters as the window
// rectangle in the parent's client coordinates and leaves as the client one.
struct NCCALCSIZE_PARAMS {
  RECT rgrc[3];
  WINDOWPOS* lppos;
};

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL BringWindowToTop(HWND hwnd);

// Moves collected by DeferWindowPos take effect together at EndDeferWindowPos.
using HDWP = HANDLE;
HDWP BeginDeferWindowPos(int count);
HDWP DeferWindowPos(HDWP batch, HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL EndDeferWindowPos(HDWP batch);

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;
// Returns whether the window was visible before.
BOOL ShowWindow(HWND hwnd, int command);
// The window and all its ancestors carry WS_VISIBLE.
BOOL IsWindowVisible(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
// Returns whether the window was disabled before.
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);

// The active top-level window (keyboard input goes to it or one of its descendants).
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND hwnd);

// Window procedures and slots.
LONG_PTR GetWindowLongPtrA(HWND hwnd, int index);
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value);
inline LONG_PTR GetWindowLongPtr(HWND hwnd, int index) { return GetWindowLongPtrA(hwnd, index); }
inline LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
  return SetWindowLongPtrA(hwnd, index, value);
}
inline LONG GetWindowLong(HWND hwnd, int index) { return LONG(GetWindowLongPtrA(hwnd, index)); }
inline LONG SetWindowLong(HWND hwnd, int index, LONG value) { return LONG(SetWindowLongPtrA(hwnd, index, value)); }
// Calls a window procedure saved by a subclass (0 when proc is null).
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
inline LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return CallWindowProcA(proc, hwnd, message, wParam, lParam);
}
// What a window does with a message its procedure leaves alone.
LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
inline LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, message, wParam, lParam);
}
int GetDlgCtrlID(HWND hwnd);
HWND GetDlgItem(HWND parent, int id);

// Window titles are UTF-8.
BOOL SetWindowTextA(HWND hwnd, const char* text);
inline BOOL SetWindowText(HWND hwnd, const char* text) { return SetWindowTextA(hwnd, text); }
// Copies at most size - 1 bytes and a terminator; returns the bytes copied.
int GetWindowTextA(HWND hwnd, char* buffer, int size);
inline int GetWindowText(HWND hwnd, char* buffer, int size) { return GetWindowTextA(hwnd, buffer, size); }
int GetWindowTextLengthA(HWND hwnd);
inline int GetWindowTextLength(HWND hwnd) { return GetWindowTextLengthA(hwnd); }
// The title as a string (empty for a dead handle).
std::string GetWindowTitle(HWND hwnd);

// Hit testing: the deepest visible, enabled window under a screen point (0 outside every window).
HWND WindowFromPoint(POINT screenPoint);
constexpr UINT CWP_ALL = 0x0000;
constexpr UINT CWP_SKIPINVISIBLE = 0x0001;
constexpr UINT CWP_SKIPDISABLED = 0x0002;
constexpr UINT CWP_SKIPTRANSPARENT = 0x0004;
// The direct child of parent under a point in parent's client coordinates;
// parent itself when no child is there, 0 when the point is outside parent.
HWND ChildWindowFromPointEx(HWND parent, POINT clientPoint, UINT flags);
HWND ChildWindowFromPoint(HWND parent, POINT clientPoint);

// The window's shape, in window coordinates: the pointer reaches the window
// only inside it. The window owns the region from then on (0 removes the shape).
int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw);
// Copies the shape into region; the region kind, or 0 (ERROR) when the window has none.
int GetWindowRgn(HWND hwnd, HRGN region);

// What a top-level window is to the desktop. Forms and dialogs get a frame and
// caption there, and a dialog stays above the window it was opened from; menus,
// drop-down lists and hints are borderless popups that never take activation:
// the focus may move into them while the window that opened them stays active.
enum class WindowKind { Form, Dialog, PopupMenu, DropDown, Hint };
BOOL SetWindowKind(HWND hwnd, WindowKind kind);
// Form for unknown handles and windows never given a kind.
WindowKind GetWindowKind(HWND hwnd);
// Menus, drop-down lists and hints.
bool IsPopupKind(WindowKind kind);

// Answer to WM_GETMINMAXINFO (lParam): the sizes a user may drag the window to.
struct MINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
};

// Number of live windows (the desktop not counted): the leak check of tests.
size_t LiveWindowCount();
