// Changes the desktop makes to the program's top-level windows, fed by a
// display back end beside its input (InputQueue.h). Each is applied through
// the window system as if the program had asked for it (the same messages,
// alignment and repaint), but the driver is not told about that very change
// again, so a back end never re-enters itself.
#pragma once

#include "platform/win32/Win32Types.h"

// The desktop's close button: WM_CLOSE is queued for the window, so its close
// question applies. A disabled window (one under a modal dialog) is not closed.
void FeedCloseRequest(HWND hwnd);
// The user or the desktop moved or sized the window to a screen rectangle.
void FeedWindowPlaced(HWND hwnd, const RECT& screenRect);
// The desktop gave the keyboard to hwnd, or to another program (0). A window
// under a modal dialog passes the activation on to the dialog; menus, lists
// and hints are never activated. The window the desktop activated has been
// raised there: it comes up in the program's stacking order too (below the
// topmost windows), so what the program finds under the pointer is what the
// user sees. Keys typed before the desktop took the keyboard away reach the
// window they were typed to first: the activation that gives it back waits
// until they are read, so nothing it does (an edit selecting its text as it
// gets the keyboard) swallows them.
void FeedActivation(HWND hwnd);
// Applies an activation that waited for such keys, once they are read (the
// message loop calls it).
void FeedHeldActivation();
// The highest visible, enabled form or dialog of the program, other than
// except: the window under a modal dialog passes the activation to, and the
// one the keyboard falls to when the active window goes.
HWND EnabledTopWindow(HWND except = 0);
// The desktop lost the pixels of area (window coordinates): they are shown again.
void FeedExpose(HWND hwnd, const RECT& area);
