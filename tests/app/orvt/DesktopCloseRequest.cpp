// Kept apart from the tests: Xlib's macros (Bool, None, Status) clash with
// GoogleTest's names.
#include "tests/app/orvt/DesktopCloseRequest.h"

#include <X11/Xlib.h>

namespace orvtdesktop {

bool AskWindowToClose(const std::string& display, const std::string& id, bool throughWindowManager) {
  ::Display* x = XOpenDisplay(display.c_str());
  if (!x) return false;
  const Window window = std::stoul(id);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.format = 32;
  if (throughWindowManager) {
    e.xclient.message_type = XInternAtom(x, "_NET_CLOSE_WINDOW", False);
    e.xclient.data.l[0] = CurrentTime;
    e.xclient.data.l[1] = 2;  // asked for by the user, through a pager or task bar
    XSendEvent(x, DefaultRootWindow(x), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  } else {
    e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    e.xclient.data.l[0] = long(XInternAtom(x, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, window, False, NoEventMask, &e);
  }
  XSync(x, False);
  XCloseDisplay(x);
  return true;
}

}  // namespace orvtdesktop
