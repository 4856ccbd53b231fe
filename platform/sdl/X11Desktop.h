// What the back end asks of X itself, beside SDL, when SDL runs on X11.
//
// X errors never end the program. Xlib's own handler ends the process on any
// error, and two of SDL's connections run requests the program cannot order
// against its own: a wake-up aimed at a window just closed is such a request.
// The handler installed here (process-wide, as Xlib's handler is, so it covers
// every connection) logs the error and goes on.
#pragma once

#include <cstdint>

struct SDL_Window;
struct SDL_SysWMmsg;

// Installs the handler; nothing when libX11 cannot be opened. The back end
// installs it before SDL starts, so that the handler SDL sets back as it
// ends is this one, and again once SDL runs on X11, over SDL's own.
void InstallX11ErrorHandler();
// The X errors the handler has logged and passed over since the start.
uint64_t IgnoredX11Errors();

// Asks the window manager for a dialog's frame on a window not yet shown:
// a title and a close button, no minimise or maximise (a border to size it
// by only when it may be resized). Nothing off X11.
void AskForDialogFrame(SDL_Window* window, bool resizable);

// The window's X window id; 0 off X11.
unsigned long X11WindowOf(SDL_Window* window);
// Whether X has the keyboard in this window now. False off X11.
bool X11KeyboardIn(SDL_Window* window);
// Waits until the X server has handled every request sent on the window's
// connection, so every event it sent before them has reached the program.
// Nothing off X11.
void X11RoundTrip(SDL_Window* window);

// A key pressed or released in one of X's own events, which SDL hands on
// (as SDL_SYSWMEVENT) just before its own event for it: its X key code.
// False for any other event, and off X11.
bool X11KeyEventOf(const SDL_SysWMmsg* msg, unsigned* keycode, bool* down);
