// Sending, posting and the message loop. Retrieval order, as in Win32:
// posted messages, then input, then WM_QUIT, then WM_PAINT (only when
// nothing else is queued), then WM_TIMER.
#pragma once

#include <cstddef>

#include "platform/win32/Messages.h"

// Calls the window procedure at once; 0 for a dead handle. HWND_BROADCAST
// reaches every top-level window.
LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
inline LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return SendMessageA(hwnd, message, wParam, lParam);
}
// Windows here never hang, so this is SendMessage with its result stored.
LRESULT SendMessageTimeoutA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                            uintptr_t* result);
inline LRESULT SendMessageTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                                  UINT timeoutMs, uintptr_t* result) {
  return SendMessageTimeoutA(hwnd, message, wParam, lParam, flags, timeoutMs, result);
}
// Queues a message (hwnd 0: a message for the thread); FALSE for a dead
// handle. Any thread may post, except to HWND_BROADCAST.
BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
inline BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return PostMessageA(hwnd, message, wParam, lParam);
}
void PostQuitMessage(int exitCode);

// Waits until a message arrives; 0 for WM_QUIT, -1 when filterWindow is not a window.
// filterWindow 0 takes any message, HWND(-1) only thread messages, else that
// window's and its descendants'. first/last 0 take every number.
BOOL GetMessageA(MSG* msg, HWND filterWindow, UINT first, UINT last);
inline BOOL GetMessage(MSG* msg, HWND filterWindow, UINT first, UINT last) {
  return GetMessageA(msg, filterWindow, first, last);
}
BOOL PeekMessageA(MSG* msg, HWND filterWindow, UINT first, UINT last, UINT remove);
inline BOOL PeekMessage(MSG* msg, HWND filterWindow, UINT first, UINT last, UINT remove) {
  return PeekMessageA(msg, filterWindow, first, last, remove);
}
// Queues WM_CHAR (WM_SYSCHAR) for a key press that gives a character; the
// character is a Unicode code point. TRUE for key messages.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
inline LRESULT DispatchMessage(const MSG* msg) { return DispatchMessageA(msg); }
BOOL WaitMessage();

constexpr UINT QS_KEY = 0x0001;
constexpr UINT QS_MOUSEMOVE = 0x0002;
constexpr UINT QS_MOUSEBUTTON = 0x0004;
constexpr UINT QS_POSTMESSAGE = 0x0008;
constexpr UINT QS_TIMER = 0x0010;
constexpr UINT QS_PAINT = 0x0020;
constexpr UINT QS_INPUT = QS_KEY | QS_MOUSEMOVE | QS_MOUSEBUTTON;
// Which of the asked kinds of message wait, in the high word (and, since
// nothing is remembered between calls, in the low word too).
DWORD GetQueueStatus(UINT flags);

DWORD GetMessageTime();
DWORD GetMessagePos();  // screen x in the low word, y in the high word

// The same name (case-blind) gives the same number, from 0xC000 up; 0 for an empty name.
UINT RegisterWindowMessageA(const char* name);
inline UINT RegisterWindowMessage(const char* name) { return RegisterWindowMessageA(name); }

// Translates and dispatches whatever is pending, without waiting; returns
// how many messages were handled. A WM_QUIT found stays pending (see
// QuitRequested). The loop of tests and of a "process messages" call.
size_t ProcessPendingMessages();
// A WM_QUIT is waiting; its exit code in *exitCode.
bool QuitRequested(int* exitCode = nullptr);
// Drops every queued message and a pending quit (tests start clean).
void DiscardQueuedMessages();
