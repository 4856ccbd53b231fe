// Inside the window system: the window object and the handle table.
// Not for callers outside platform/win32; they use the handles.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/win32/Window.h"

struct WindowClass {
  std::string name;
  UINT style = 0;
  WNDPROC proc = nullptr;
  HINSTANCE instance = 0;
  HCURSOR cursor = 0;
  HBRUSH background = 0;
};

struct ScrollBarState {
  int min = 0;
  int max = 100;
  UINT page = 0;
  int pos = 0;
  int trackPos = 0;
  bool disabled = false;
};

struct WindowObject {
  HWND handle = 0;
  std::shared_ptr<const WindowClass> cls;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  LONG_PTR id = 0;
  LONG_PTR userData = 0;
  HINSTANCE instance = 0;
  std::string text;

  HWND parent = 0;  // the tree parent: the desktop for top-level windows
  HWND owner = 0;
  std::vector<HWND> children;  // bottom of the z-order first

  RECT rect{};    // window rectangle in the parent's client coordinates
  RECT client{};  // client rectangle, same coordinates
  RECT normalRect{};  // kept while minimised or maximised

  // Pending update: a bounding rectangle in client coordinates.
  RECT update{};
  bool updateErase = false;
  unsigned validations = 0;  // BeginPaint and ValidateRect calls

  HRGN region = 0;  // the window's shape (window coordinates), owned
  ScrollBarState scroll[2];  // SB_HORZ, SB_VERT
  bool frameDirty = false;   // the non-client area needs WM_NCPAINT
  WindowKind kind = WindowKind::Form;

  bool destroying = false;
};

namespace windowsys {

// Null for 0, unknown and destroyed handles. Pointers stay valid only until
// the next message is sent: code that sends must look the handle up again.
WindowObject* Find(HWND hwnd);
HWND Desktop();
bool IsDesktop(HWND hwnd);

bool EmptyRect(const RECT& r);
RECT Intersect(const RECT& a, const RECT& b);
RECT Union(const RECT& a, const RECT& b);  // an empty side is ignored
RECT Offset(RECT r, int dx, int dy);

// Screen position of the window's client origin.
POINT ClientOrigin(const WindowObject& w);
// Visible and every ancestor visible.
bool EffectivelyVisible(HWND hwnd);
// Enabled and every ancestor enabled.
bool EffectivelyEnabled(HWND hwnd);
// Sends through the window's current procedure; 0 for a dead handle.
LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// What the frame of a window of these styles takes from each side of its rectangle.
RECT FrameInsetsFor(DWORD style, DWORD exStyle);
// A top-level window with a caption has no emulated border or caption while
// the driver draws the desktop's frame around it.
bool DesktopDrawsFrame(DWORD style);

// Changes the desktop made itself (a move by the user, an activation) reach
// the window system through DesktopEvents.h; while one is applied, the driver
// is not told about that change of that window again (for a placement: of
// that window at that rectangle).
bool DesktopIsChanging(HWND hwnd, const RECT* placed = nullptr);

// The deepest visible, enabled window at a screen point inside a visible
// top-level window (itself when no child is there); 0 when the point lies
// outside it. WindowFromPoint asks the same of every top-level window in
// the program's stacking order.
HWND WindowFromPointIn(HWND topLevel, POINT screenPoint);

// Asks the window (WM_NCCALCSIZE) where its client area lies.
void RecalcClient(HWND hwnd);

// Called while a window is destroyed, before its handle dies.
void ForgetWindowInput(HWND hwnd);   // focus, capture, hover, active, caret
void ForgetWindowTimers(HWND hwnd);
void ForgetWindowMessages(HWND hwnd);

// Which children an invalidation reaches: none, those of a parent without
// WS_CLIPCHILDREN (the Win32 default), or all.
enum class ChildPaint { None, Unclipped, All };
// Adds rect (client coordinates; null: the whole client area) to the update region.
void InvalidateWindow(HWND hwnd, const RECT* rect, bool erase, ChildPaint children);
// The first visible window (parents before children) with something to paint,
// among filter and its descendants (0: every window); 0 when none.
HWND NextWindowToPaint(HWND filter);
// Sends WM_PAINT; a handler that leaves the region untouched has it validated,
// so a forgotten BeginPaint cannot make the loop paint forever.
void SendPaint(HWND hwnd);
// Where the parts of a window's own scroll bar lie, in window coordinates;
// thumb is empty when the bar has none. False when the window lacks the bar.
struct ScrollBarLayout {
  RECT bar, first, second, track, thumb;
  bool vertical;
};
bool LayoutScrollBar(const WindowObject& w, int bar, ScrollBarLayout* out);
// Clicks on a window's own scroll bar: WM_HSCROLL / WM_VSCROLL requests, and
// thumb dragging until the button is released.
void TrackScrollBar(HWND hwnd, int bar, POINT screen);

// The frame (borders, caption, scroll bars) is to be painted again.
void MarkFrameDirty(HWND hwnd);

// Caret hiding around BeginPaint/EndPaint.
void HideCaretForPaint(HWND hwnd);
void ShowCaretAfterPaint(HWND hwnd);

// Input a back end feeds: queued after posted messages; when taken from the
// queue, vk (if any) moves the key state GetKeyState reports.
void PostInput(const MSG& msg, BYTE vk, bool down);
// Keyboard input, queued as PostInput queues it: its window is the one that
// has the keyboard (KeyboardTarget) when it is taken from the queue, so keys
// typed ahead of a focus change (a Tab, then letters) reach the window the
// change gave the keyboard. stroke (0: none) ties a key-down to the text the
// desktop sends for it: the text goes to the window the key-down was taken
// for, wherever the keyboard has gone since (a menu item chosen by its letter
// opens a box that must not get that letter).
void PostKeyboardInput(const MSG& msg, BYTE vk, bool down, uint32_t stroke = 0);
// The desktop takes the keyboard from the program: the keyboard input queued
// now was typed to hwnd (the window that has it), and goes there while no
// window of the program has the keyboard.
void KeyboardInputTypedTo(HWND hwnd);
// Whether such input is still queued.
bool KeyboardInputTypedBeforeLeaving();
// Drops an activation held for such input (the input state is reset).
void ForgetHeldActivation();
// The focus window, else the active one; 0 when there is neither.
HWND KeyboardTarget();
void ApplyRetrievedKey(BYTE vk, bool down);
// Sends WM_SETCURSOR for a mouse message just taken from the queue.
void OnMouseMessageRetrieved(const MSG& msg);

// Timers, for the loop.
bool TakeTimerMessage(HWND filter, bool remove, MSG* msg);
bool NextTimerDue(uint64_t* dueMs);
// Only timers due by then fire (UINT64_MAX: no limit); returns the previous limit.
uint64_t LimitTimersTo(uint64_t dueAtMost);
bool IsTimerProc(HWND hwnd, uintptr_t id, LRESULT (*proc)(HWND, UINT, uintptr_t, DWORD));

// Input state shared by the router and the calls of Input.h.
void ApplyAsyncKey(BYTE vk, bool down);
void MoveCursorTo(POINT screen);
bool AsyncKeyDown(BYTE vk);  // clamped to the screen, no messages
// False while SetFocus activates a window itself (WM_ACTIVATE must not take the focus back).
bool ActivationSetsFocus();
void ForgetRouterWindow(HWND hwnd);
void ResetRouter();
void ForgetCaret(HWND hwnd);
// A dropped file list for the message to hwnd; pt in its client coordinates.
HDROP MakeDrop(std::vector<std::string> files, POINT pt, bool inClient);

}  // namespace windowsys
