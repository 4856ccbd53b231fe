/*
 * Opens a separate X connection with a mapped window and moves the input focus from there. Without
 * a display, the focus calls do nothing and the window never counts as shown.
 */
#include "tests/platform/sdl/AnotherXProgram.h"

#include <X11/Xlib.h>

AnotherXProgram::AnotherXProgram() {
  display_ = XOpenDisplay(nullptr);
  if (!display_) return;
  window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 500, 400, 200, 150, 0, 0, 0);
  XMapWindow(display_, window_);
  XSync(display_, False);
}

AnotherXProgram::~AnotherXProgram() {
  if (!display_) return;
  if (window_) XDestroyWindow(display_, window_);
  XCloseDisplay(display_);
}

bool AnotherXProgram::Shown() const {
  XWindowAttributes a{};
  return Ready() && XGetWindowAttributes(display_, window_, &a) && a.map_state == IsViewable;
}

void AnotherXProgram::TakeKeyboard() { GiveKeyboardTo(window_); }

void AnotherXProgram::GiveKeyboardTo(unsigned long xwindow) {
  if (!display_) return;
  XSetInputFocus(display_, xwindow, RevertToParent, CurrentTime);
  // Waits until the server has handled the request; otherwise it could still sit in Xlib's buffer.
  XSync(display_, False);
}
