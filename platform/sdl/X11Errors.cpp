#include "platform/sdl/X11Errors.h"

#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>

#include "platform/rtl/LazyLibrary.h"

namespace {

// SDL has opened the library already; this only finds its functions.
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
