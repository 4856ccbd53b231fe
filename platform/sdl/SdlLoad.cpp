// The SDL functions the back end calls, loaded when the first window is
// opened. SDL brings some thirty libraries (X11, Wayland, sound, input);
// loaded at start they cost every command-line run over 3 MB of memory,
// though such a run never opens a window. These definitions stand in for
// SDL's own, which the program does not link; each forwards to the library
// opened here.
#include "platform/sdl/SdlLoad.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include "platform/rtl/LazyLibrary.h"

LAZY_LIBRARY_DLOPEN_NOTE("display", "the program's windows", "required", ORV_SDL_SONAME);

namespace {
LazyLibrary sdlLibrary(ORV_SDL_SONAME);
LAZY_LIBRARY_LISTED(SdlListed, ORV_SDL_FUNCTIONS);
}  // namespace

#define ORV_SDL_REAL(name) LAZY_LIBRARY_REAL(sdlLibrary, SdlListed, name)
#define ORV_SDL_FORWARD(name, type, failed, params, args) \
  LAZY_LIBRARY_FORWARD(sdlLibrary, SdlListed, name, type, failed, params, args)
#define ORV_SDL_FORWARD_VOID(name, params, args) LAZY_LIBRARY_FORWARD_VOID(sdlLibrary, SdlListed, name, params, args)

extern "C" {

ORV_SDL_FUNCTIONS(ORV_SDL_FORWARD, ORV_SDL_FORWARD_VOID, LAZY_LIBRARY_BY_HAND)

const char* SDL_GetError(void) {
  ORV_SDL_REAL(SDL_GetError);
  return real ? real() : "the SDL2 library (" ORV_SDL_SONAME ") could not be loaded";
}

}  // extern "C"
