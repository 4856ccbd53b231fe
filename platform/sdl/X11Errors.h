// X errors never end the program. Xlib's own handler ends the process on any
// error, and two of SDL's connections run requests the program cannot order
// against its own: a wake-up aimed at a window just closed is such a request.
// The handler installed here (process-wide, as Xlib's handler is, so it covers
// every connection) logs the error and goes on.
#pragma once

#include <cstdint>

// Installs the handler when SDL runs on X11 (its library is loaded then).
void InstallX11ErrorHandler();
// The X errors the handler has logged and passed over since the start.
uint64_t IgnoredX11Errors();
