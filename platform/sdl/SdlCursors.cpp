/*
 * Turns a cursor name into a new SDL cursor. The two drag names are drawn pixel by pixel, other
 * known names are looked up in a table of system shapes, and an unknown name gets the arrow.
 * Nothing is cached, so each call makes a cursor that the caller must release, and a null from SDL
 * is passed on.
 */
#include "platform/sdl/SdlCursors.h"

#include <SDL.h>

#include <cstring>

namespace {

struct Named {
  const char* name;
  SDL_SystemCursor shape;
};

// Several names share a shape where SDL has no closer one, such as IDC_UPARROW and the plain
// arrow.
constexpr Named kShapes[] = {
    {"IDC_ARROW", SDL_SYSTEM_CURSOR_ARROW},         {"IDC_IBEAM", SDL_SYSTEM_CURSOR_IBEAM},
    {"IDC_WAIT", SDL_SYSTEM_CURSOR_WAIT},           {"IDC_CROSS", SDL_SYSTEM_CURSOR_CROSSHAIR},
    {"IDC_UPARROW", SDL_SYSTEM_CURSOR_ARROW},       {"IDC_SIZE", SDL_SYSTEM_CURSOR_SIZEALL},
    {"IDC_SIZEALL", SDL_SYSTEM_CURSOR_SIZEALL},     {"IDC_SIZENWSE", SDL_SYSTEM_CURSOR_SIZENWSE},
    {"IDC_SIZENESW", SDL_SYSTEM_CURSOR_SIZENESW},   {"IDC_SIZEWE", SDL_SYSTEM_CURSOR_SIZEWE},
    {"IDC_SIZENS", SDL_SYSTEM_CURSOR_SIZENS},       {"IDC_NO", SDL_SYSTEM_CURSOR_NO},
    {"IDC_HAND", SDL_SYSTEM_CURSOR_HAND},           {"IDC_APPSTARTING", SDL_SYSTEM_CURSOR_WAITARROW},
    {"IDC_HELP", SDL_SYSTEM_CURSOR_ARROW},          {"IDC_ICON", SDL_SYSTEM_CURSOR_ARROW},
    // The program's own shapes that the desktop has too.
    {"crHSplit", SDL_SYSTEM_CURSOR_SIZEWE},         {"crVSplit", SDL_SYSTEM_CURSOR_SIZENS},
    {"crNoDrop", SDL_SYSTEM_CURSOR_NO},             {"crSQLWait", SDL_SYSTEM_CURSOR_WAIT},
    {"UPDOWNTUNE", SDL_SYSTEM_CURSOR_SIZENS},       {"LEFTRIGHTTUNE", SDL_SYSTEM_CURSOR_SIZEWE},
};

// The drag shapes: the arrow with one page (or a stack of pages) beside it,
// black outlines filled white, as 32 x 32 rows.
SDL_Cursor* DragCursor(bool several) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  // Alpha 0 makes every pixel not drawn later transparent.
  SDL_FillRect(s, nullptr, 0);
  auto put = [s](int x, int y, uint32_t pixel) {
    // pitch is in bytes, hence the division by 4 for 32-bit pixels. There is no bounds check, so x
    // and y must stay within 0 to 31.
    static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x] = pixel;
  };
  constexpr uint32_t kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu;
  // The arrow: a right triangle eleven rows high.
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x <= y && x < 8; ++x) put(x, y, (x == 0 || x == y || y == 11) ? kBlack : kWhite);
  // The pages.
  const int count = several ? 2 : 1;
  // The rear page is drawn first so that the front one covers it. The rear page ends at column 22
  // and row 28, inside the surface.
  for (int page = count - 1; page >= 0; --page) {
    const int left = 10 + 3 * page, top = 14 + 3 * page;
    for (int y = top; y < top + 12; ++y)
      for (int x = left; x < left + 10; ++x)
        put(x, y, (x == left || x == left + 9 || y == top || y == top + 11) ? kBlack : kWhite);
  }
  // The hot spot 0, 0 is the tip of the arrow. SDL keeps its own copy of the pixels, so the
  // surface can be freed next.
  SDL_Cursor* cursor = SDL_CreateColorCursor(s, 0, 0);
  SDL_FreeSurface(s);
  return cursor;
}

}  // namespace

SDL_Cursor* MakeSdlCursor(const std::string& name) {
  if (name == "crDrag") return DragCursor(false);
  if (name == "crMultiDrag") return DragCursor(true);
  // Names must match exactly, including case.
  for (const Named& n : kShapes)
    if (name == n.name) return SDL_CreateSystemCursor(n.shape);
  return SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
}
