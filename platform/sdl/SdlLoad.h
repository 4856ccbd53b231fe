// The SDL functions the back end calls, which SdlLoad.cpp takes from the
// library when the first window opens (see platform/rtl/LazyLibrary.h).
#pragma once

// Names the SDL library and lists the functions taken from it, as a macro that SdlLoad.cpp expands
// with macros of its own. A FORWARD entry gives the name, return type, value returned on failure,
// parameters and arguments; FORWARD_VOID needs no type or value. BY_HAND marks SDL_GetError, whose
// body is written out there because its fallback is a message. The program does not link SDL, so a
// newly used function needs an entry here, with the failure value its callers test: nullptr for
// SDL_CreateWindow, but 0 for SDL_PollEvent, meaning no event. The library name must stay a string
// literal, since that message joins it to its text.
#define ORV_SDL_SONAME "libSDL2-2.0.so.0"

// Without SDL every call fails the way SDL reports a failure; the first one,
// SDL_InitSubSystem, already does, so the program says the display cannot be
// opened and why. SDLCALL, which names a calling convention on other systems,
// is empty here.
#define ORV_SDL_FUNCTIONS(FORWARD, FORWARD_VOID, BY_HAND)                                                          \
  BY_HAND(SDL_GetError)                                                                                            \
  FORWARD(SDL_InitSubSystem, int, -1, (Uint32 flags), (flags))                                                     \
  FORWARD_VOID(SDL_QuitSubSystem, (Uint32 flags), (flags))                                                         \
  FORWARD(SDL_SetHint, SDL_bool, SDL_FALSE, (const char* name, const char* value), (name, value))                  \
  FORWARD(SDL_SetHintWithPriority, SDL_bool, SDL_FALSE,                                                            \
          (const char* name, const char* value, SDL_HintPriority priority), (name, value, priority))               \
  FORWARD(SDL_ResetHint, SDL_bool, SDL_FALSE, (const char* name), (name))                                          \
  FORWARD_VOID(SDL_free, (void* mem), (mem))                                                                       \
  FORWARD(SDL_strdup, char*, nullptr, (const char* str), (str))                                                    \
  /* Windows. */                                                                                                   \
  FORWARD(SDL_CreateWindow, SDL_Window*, nullptr, (const char* title, int x, int y, int w, int h, Uint32 flags),   \
          (title, x, y, w, h, flags))                                                                              \
  FORWARD_VOID(SDL_DestroyWindow, (SDL_Window * window), (window))                                                 \
  FORWARD_VOID(SDL_ShowWindow, (SDL_Window * window), (window))                                                    \
  FORWARD_VOID(SDL_HideWindow, (SDL_Window * window), (window))                                                    \
  FORWARD_VOID(SDL_RaiseWindow, (SDL_Window * window), (window))                                                   \
  FORWARD(SDL_GetWindowID, Uint32, 0, (SDL_Window * window), (window))                                             \
  FORWARD(SDL_GetWindowFlags, Uint32, 0, (SDL_Window * window), (window))                                          \
  FORWARD(SDL_GetWindowFromID, SDL_Window*, nullptr, (Uint32 id), (id))                                            \
  FORWARD(SDL_GetKeyboardFocus, SDL_Window*, nullptr, (void), ())                                                  \
  FORWARD_VOID(SDL_GetWindowPosition, (SDL_Window * window, int* x, int* y), (window, x, y))                       \
  FORWARD_VOID(SDL_SetWindowPosition, (SDL_Window * window, int x, int y), (window, x, y))                         \
  FORWARD_VOID(SDL_GetWindowSize, (SDL_Window * window, int* w, int* h), (window, w, h))                           \
  FORWARD_VOID(SDL_SetWindowSize, (SDL_Window * window, int w, int h), (window, w, h))                             \
  FORWARD_VOID(SDL_SetWindowMinimumSize, (SDL_Window * window, int w, int h), (window, w, h))                      \
  FORWARD_VOID(SDL_SetWindowMaximumSize, (SDL_Window * window, int w, int h), (window, w, h))                      \
  FORWARD_VOID(SDL_SetWindowTitle, (SDL_Window * window, const char* title), (window, title))                      \
  FORWARD(SDL_SetWindowInputFocus, int, -1, (SDL_Window * window), (window))                                       \
  FORWARD(SDL_SetWindowModalFor, int, -1, (SDL_Window * modal, SDL_Window * parent), (modal, parent))              \
  FORWARD(SDL_GetWindowWMInfo, SDL_bool, SDL_FALSE, (SDL_Window * window, SDL_SysWMinfo * info), (window, info))   \
  FORWARD(SDL_GetCurrentVideoDriver, const char*, nullptr, (void), ())                                             \
  FORWARD(SDL_GetWindowBordersSize, int, -1, (SDL_Window * window, int* top, int* left, int* bottom, int* right),  \
          (window, top, left, bottom, right))                                                                      \
  FORWARD(SDL_GetDisplayBounds, int, -1, (int displayIndex, SDL_Rect* rect), (displayIndex, rect))                 \
  /* Surfaces and pixels. */                                                                                       \
  FORWARD(SDL_GetWindowSurface, SDL_Surface*, nullptr, (SDL_Window * window), (window))                            \
  FORWARD(SDL_UpdateWindowSurfaceRects, int, -1, (SDL_Window * window, const SDL_Rect* rects, int numrects),       \
          (window, rects, numrects))                                                                               \
  FORWARD(SDL_CreateRGBSurfaceWithFormat, SDL_Surface*, nullptr,                                                   \
          (Uint32 flags, int width, int height, int depth, Uint32 format), (flags, width, height, depth, format))  \
  FORWARD_VOID(SDL_FreeSurface, (SDL_Surface * surface), (surface))                                                \
  FORWARD(SDL_LockSurface, int, -1, (SDL_Surface * surface), (surface))                                            \
  FORWARD_VOID(SDL_UnlockSurface, (SDL_Surface * surface), (surface))                                              \
  FORWARD(SDL_FillRect, int, -1, (SDL_Surface * dst, const SDL_Rect* rect, Uint32 color), (dst, rect, color))      \
  FORWARD(SDL_ConvertPixels, int, -1,                                                                              \
          (int width, int height, Uint32 src_format, const void* src, int src_pitch, Uint32 dst_format, void* dst, \
           int dst_pitch),                                                                                         \
          (width, height, src_format, src, src_pitch, dst_format, dst, dst_pitch))                                 \
  FORWARD_VOID(SDL_GetRGB, (Uint32 pixel, const SDL_PixelFormat* format, Uint8* r, Uint8* g, Uint8* b),            \
               (pixel, format, r, g, b))                                                                           \
  /* Events. */                                                                                                    \
  FORWARD_VOID(SDL_PumpEvents, (void), ())                                                                         \
  FORWARD(SDL_PollEvent, int, 0, (SDL_Event * event), (event))                                                     \
  FORWARD(SDL_WaitEvent, int, 0, (SDL_Event * event), (event))                                                     \
  FORWARD(SDL_WaitEventTimeout, int, 0, (SDL_Event * event, int timeout), (event, timeout))                        \
  FORWARD(SDL_PushEvent, int, -1, (SDL_Event * event), (event))                                                    \
  FORWARD(SDL_RegisterEvents, Uint32, static_cast<Uint32>(-1), (int numevents), (numevents))                       \
  FORWARD(SDL_EventState, Uint8, 0, (Uint32 type, int state), (type, state))                                       \
  FORWARD_VOID(SDL_StartTextInput, (void), ())                                                                     \
  /* Mouse and cursors. */                                                                                         \
  FORWARD(SDL_CaptureMouse, int, -1, (SDL_bool enabled), (enabled))                                                \
  FORWARD(SDL_GetGlobalMouseState, Uint32, 0, (int* x, int* y), (x, y))                                            \
  FORWARD(SDL_WarpMouseGlobal, int, -1, (int x, int y), (x, y))                                                    \
  FORWARD(SDL_ShowCursor, int, -1, (int toggle), (toggle))                                                         \
  FORWARD(SDL_CreateSystemCursor, SDL_Cursor*, nullptr, (SDL_SystemCursor id), (id))                               \
  FORWARD(SDL_CreateColorCursor, SDL_Cursor*, nullptr, (SDL_Surface * surface, int hot_x, int hot_y),              \
          (surface, hot_x, hot_y))                                                                                 \
  FORWARD_VOID(SDL_SetCursor, (SDL_Cursor * cursor), (cursor))                                                     \
  FORWARD_VOID(SDL_FreeCursor, (SDL_Cursor * cursor), (cursor))                                                    \
  /* Clipboard. */                                                                                                 \
  FORWARD(SDL_GetClipboardText, char*, nullptr, (void), ())                                                        \
  FORWARD(SDL_SetClipboardText, int, -1, (const char* text), (text))                                               \
  FORWARD(SDL_HasClipboardText, SDL_bool, SDL_FALSE, (void), ())
