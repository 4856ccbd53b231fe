// The SDL functions the back end calls, loaded when the first window is
// opened. SDL brings some thirty libraries (X11, Wayland, sound, input);
// loaded at start they cost every command-line run over 3 MB of memory,
// though such a run never opens a window. These definitions stand in for
// SDL's own, which the program no longer links; each forwards to the library
// opened here.
#include <SDL.h>
#include <SDL_syswm.h>

#include "platform/rtl/LazyLibrary.h"

namespace {
LazyLibrary sdlLibrary("libSDL2-2.0.so.0");
}  // namespace

// Each forwarder looks its function up once. Without SDL every call fails the
// way SDL reports a failure; the first one, SDL_InitSubSystem, already does,
// so the program says the display cannot be opened and why.
#define ORV_SDL_REAL(name) LAZY_LIBRARY_REAL(sdlLibrary, name)
// SDLCALL, which names a calling convention on other systems, is empty here.
#define ORV_SDL_FORWARD(type, name, failed, params, args) \
  LAZY_LIBRARY_FORWARD(sdlLibrary, type, name, failed, params, args)
#define ORV_SDL_FORWARD_VOID(name, params, args) LAZY_LIBRARY_FORWARD_VOID(sdlLibrary, name, params, args)

extern "C" {

const char* SDL_GetError(void) {
  ORV_SDL_REAL(SDL_GetError);
  return real ? real() : "the SDL2 library (libSDL2-2.0.so.0) could not be loaded";
}

ORV_SDL_FORWARD(int, SDL_InitSubSystem, -1, (Uint32 flags), (flags))
ORV_SDL_FORWARD_VOID(SDL_QuitSubSystem, (Uint32 flags), (flags))
ORV_SDL_FORWARD(SDL_bool, SDL_SetHint, SDL_FALSE, (const char* name, const char* value), (name, value))
ORV_SDL_FORWARD(SDL_bool, SDL_SetHintWithPriority, SDL_FALSE,
                (const char* name, const char* value, SDL_HintPriority priority), (name, value, priority))
ORV_SDL_FORWARD(SDL_bool, SDL_ResetHint, SDL_FALSE, (const char* name), (name))
ORV_SDL_FORWARD_VOID(SDL_free, (void* mem), (mem))
ORV_SDL_FORWARD(char*, SDL_strdup, nullptr, (const char* str), (str))

// Windows.
ORV_SDL_FORWARD(SDL_Window*, SDL_CreateWindow, nullptr, (const char* title, int x, int y, int w, int h, Uint32 flags),
                (title, x, y, w, h, flags))
ORV_SDL_FORWARD_VOID(SDL_DestroyWindow, (SDL_Window * window), (window))
ORV_SDL_FORWARD_VOID(SDL_ShowWindow, (SDL_Window * window), (window))
ORV_SDL_FORWARD_VOID(SDL_HideWindow, (SDL_Window * window), (window))
ORV_SDL_FORWARD_VOID(SDL_RaiseWindow, (SDL_Window * window), (window))
ORV_SDL_FORWARD(Uint32, SDL_GetWindowID, 0, (SDL_Window * window), (window))
ORV_SDL_FORWARD(Uint32, SDL_GetWindowFlags, 0, (SDL_Window * window), (window))
ORV_SDL_FORWARD(SDL_Window*, SDL_GetWindowFromID, nullptr, (Uint32 id), (id))
ORV_SDL_FORWARD(SDL_Window*, SDL_GetKeyboardFocus, nullptr, (void), ())
ORV_SDL_FORWARD_VOID(SDL_GetWindowPosition, (SDL_Window * window, int* x, int* y), (window, x, y))
ORV_SDL_FORWARD_VOID(SDL_SetWindowPosition, (SDL_Window * window, int x, int y), (window, x, y))
ORV_SDL_FORWARD_VOID(SDL_GetWindowSize, (SDL_Window * window, int* w, int* h), (window, w, h))
ORV_SDL_FORWARD_VOID(SDL_SetWindowSize, (SDL_Window * window, int w, int h), (window, w, h))
ORV_SDL_FORWARD_VOID(SDL_SetWindowMinimumSize, (SDL_Window * window, int w, int h), (window, w, h))
ORV_SDL_FORWARD_VOID(SDL_SetWindowMaximumSize, (SDL_Window * window, int w, int h), (window, w, h))
ORV_SDL_FORWARD_VOID(SDL_SetWindowTitle, (SDL_Window * window, const char* title), (window, title))
ORV_SDL_FORWARD(int, SDL_SetWindowInputFocus, -1, (SDL_Window * window), (window))
ORV_SDL_FORWARD(int, SDL_SetWindowModalFor, -1, (SDL_Window * modal, SDL_Window* parent), (modal, parent))
ORV_SDL_FORWARD(SDL_bool, SDL_GetWindowWMInfo, SDL_FALSE, (SDL_Window * window, SDL_SysWMinfo* info), (window, info))
ORV_SDL_FORWARD(const char*, SDL_GetCurrentVideoDriver, nullptr, (void), ())
ORV_SDL_FORWARD(int, SDL_GetWindowBordersSize, -1, (SDL_Window * window, int* top, int* left, int* bottom, int* right),
                (window, top, left, bottom, right))
ORV_SDL_FORWARD(int, SDL_GetDisplayBounds, -1, (int displayIndex, SDL_Rect* rect), (displayIndex, rect))

// Surfaces and pixels.
ORV_SDL_FORWARD(SDL_Surface*, SDL_GetWindowSurface, nullptr, (SDL_Window * window), (window))
ORV_SDL_FORWARD(int, SDL_UpdateWindowSurfaceRects, -1, (SDL_Window * window, const SDL_Rect* rects, int numrects),
                (window, rects, numrects))
ORV_SDL_FORWARD(SDL_Surface*, SDL_CreateRGBSurfaceWithFormat, nullptr,
                (Uint32 flags, int width, int height, int depth, Uint32 format), (flags, width, height, depth, format))
ORV_SDL_FORWARD_VOID(SDL_FreeSurface, (SDL_Surface * surface), (surface))
ORV_SDL_FORWARD(int, SDL_LockSurface, -1, (SDL_Surface * surface), (surface))
ORV_SDL_FORWARD_VOID(SDL_UnlockSurface, (SDL_Surface * surface), (surface))
ORV_SDL_FORWARD(int, SDL_FillRect, -1, (SDL_Surface * dst, const SDL_Rect* rect, Uint32 color), (dst, rect, color))
ORV_SDL_FORWARD(int, SDL_ConvertPixels, -1,
                (int width, int height, Uint32 src_format, const void* src, int src_pitch, Uint32 dst_format,
                 void* dst, int dst_pitch),
                (width, height, src_format, src, src_pitch, dst_format, dst, dst_pitch))
ORV_SDL_FORWARD_VOID(SDL_GetRGB, (Uint32 pixel, const SDL_PixelFormat* format, Uint8* r, Uint8* g, Uint8* b),
                     (pixel, format, r, g, b))

// Events.
ORV_SDL_FORWARD(int, SDL_PollEvent, 0, (SDL_Event * event), (event))
ORV_SDL_FORWARD(int, SDL_WaitEvent, 0, (SDL_Event * event), (event))
ORV_SDL_FORWARD(int, SDL_WaitEventTimeout, 0, (SDL_Event * event, int timeout), (event, timeout))
ORV_SDL_FORWARD(int, SDL_PushEvent, -1, (SDL_Event * event), (event))
ORV_SDL_FORWARD(Uint32, SDL_RegisterEvents, static_cast<Uint32>(-1), (int numevents), (numevents))
ORV_SDL_FORWARD_VOID(SDL_StartTextInput, (void), ())

// Mouse and cursors.
ORV_SDL_FORWARD(int, SDL_CaptureMouse, -1, (SDL_bool enabled), (enabled))
ORV_SDL_FORWARD(Uint32, SDL_GetGlobalMouseState, 0, (int* x, int* y), (x, y))
ORV_SDL_FORWARD(int, SDL_WarpMouseGlobal, -1, (int x, int y), (x, y))
ORV_SDL_FORWARD(int, SDL_ShowCursor, -1, (int toggle), (toggle))
ORV_SDL_FORWARD(SDL_Cursor*, SDL_CreateSystemCursor, nullptr, (SDL_SystemCursor id), (id))
ORV_SDL_FORWARD(SDL_Cursor*, SDL_CreateColorCursor, nullptr, (SDL_Surface * surface, int hot_x, int hot_y),
                (surface, hot_x, hot_y))
ORV_SDL_FORWARD_VOID(SDL_SetCursor, (SDL_Cursor * cursor), (cursor))
ORV_SDL_FORWARD_VOID(SDL_FreeCursor, (SDL_Cursor * cursor), (cursor))

// Clipboard.
ORV_SDL_FORWARD(char*, SDL_GetClipboardText, nullptr, (void), ())
ORV_SDL_FORWARD(int, SDL_SetClipboardText, -1, (const char* text), (text))
ORV_SDL_FORWARD(SDL_bool, SDL_HasClipboardText, SDL_FALSE, (void), ())

}  // extern "C"
