#include "platform/sdl/X11Desktop.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>

#include "platform/rtl/LazyLibrary.h"

namespace {

// The library SDL opens too: opened here first when the handler goes in
// before SDL starts.
LazyLibrary x11Library("libX11.so.6");

std::atomic<uint64_t> ignored{0};

// At most this many lines: a stream of errors must not fill the log.
constexpr uint64_t kLoggedErrors = 100;

int LogAndGoOn(Display*, XErrorEvent* error) {
  const uint64_t seen = ++ignored;
  if (seen > kLoggedErrors) return 0;
  // The usual cause: a request of one connection (a wake-up) reached the
  // server after another connection had destroyed the window it names.
  const bool gone = error->error_code == BadWindow || error->error_code == BadDrawable;
  std::fprintf(stderr, "Orvanta: X error %u (request %u.%u, resource 0x%lx) ignored%s\n",
               unsigned(error->error_code), unsigned(error->request_code), unsigned(error->minor_code),
               static_cast<unsigned long>(error->resourceid), gone ? ": the window is already gone" : "");
  if (seen == kLoggedErrors) std::fprintf(stderr, "Orvanta: further X errors are ignored without a line\n");
  return 0;
}

}  // namespace

void InstallX11ErrorHandler() {
  if (auto set = x11Library.Find<decltype(&XSetErrorHandler)>("XSetErrorHandler")) set(&LogAndGoOn);
}

uint64_t IgnoredX11Errors() { return ignored.load(); }

namespace {

// The window's X connection and X window; false off X11.
bool X11Of(SDL_Window* window, Display** display, Window* xwindow) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  *display = info.info.x11.display;
  *xwindow = info.info.x11.window;
  return true;
}

}  // namespace

unsigned long X11WindowOf(SDL_Window* window) {
  Display* display = nullptr;
  Window xwindow = 0;
  return X11Of(window, &display, &xwindow) ? xwindow : 0;
}

bool X11KeyboardIn(SDL_Window* window) {
  static const auto getFocus = x11Library.Find<decltype(&XGetInputFocus)>("XGetInputFocus");
  Display* display = nullptr;
  Window xwindow = 0;
  if (!getFocus || !X11Of(window, &display, &xwindow)) return false;
  Window focus = 0;
  int revert = 0;
  getFocus(display, &focus, &revert);
  return focus == xwindow;
}

void X11RoundTrip(SDL_Window* window) {
  static const auto sync = x11Library.Find<decltype(&XSync)>("XSync");
  Display* display = nullptr;
  Window xwindow = 0;
  if (sync && X11Of(window, &display, &xwindow)) sync(display, False);
}

void AskForDialogFrame(SDL_Window* window, bool resizable) {
  Display* display = nullptr;
  Window xwindow = 0;
  if (!X11Of(window, &display, &xwindow)) return;
  static const auto intern = x11Library.Find<decltype(&XInternAtom)>("XInternAtom");
  static const auto change = x11Library.Find<decltype(&XChangeProperty)>("XChangeProperty");
  if (!intern || !change) return;
  // The Motif hints every window manager reads: which functions and which
  // parts of the frame the window has.
  constexpr long kFunctions = 1, kDecorations = 2;
  constexpr long kFuncResize = 2, kFuncMove = 4, kFuncClose = 32;
  constexpr long kDecorBorder = 2, kDecorResize = 4, kDecorTitle = 8, kDecorMenu = 16;
  const long hints[5] = {kFunctions | kDecorations, kFuncMove | kFuncClose | (resizable ? kFuncResize : 0),
                         kDecorBorder | kDecorTitle | kDecorMenu | (resizable ? kDecorResize : 0), 0, 0};
  const Atom motif = intern(display, "_MOTIF_WM_HINTS", False);
  change(display, xwindow, motif, motif, 32, PropModeReplace,
         reinterpret_cast<const unsigned char*>(hints), 5);
}

bool X11KeyEventOf(const SDL_SysWMmsg* msg, unsigned* keycode, bool* down) {
  if (!msg || msg->subsystem != SDL_SYSWM_X11) return false;
  const XEvent& event = msg->msg.x11.event;
  if (event.type != KeyPress && event.type != KeyRelease) return false;
  *keycode = event.xkey.keycode;
  *down = event.type == KeyPress;
  return true;
}
