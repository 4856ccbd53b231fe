#include "platform/win32/WindowDC.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "platform/win32/DeviceContext.h"
#include "platform/win32/Drawing.h"
#include "platform/win32/Regions.h"
#include "platform/win32/SysColors.h"
#include "platform/win32/Window.h"
#include "platform/win32/WindowSurface.h"

namespace {

struct RootPixels {
  std::unique_ptr<Surface> surface;
  std::set<HDC> dcs;  // live contexts drawing on it
};

// The window system runs on one thread; the table needs no lock.
std::map<HWND, RootPixels>& Roots() {
  static auto* roots = new std::map<HWND, RootPixels>;
  return *roots;
}

HWND RootOf(HWND hwnd) {
  if (hwnd == GetDesktopWindow()) return hwnd;
  HWND root = GetAncestor(hwnd, GA_ROOT);
  return root ? root : hwnd;
}

RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.right <= r.left || r.bottom <= r.top) return RECT{0, 0, 0, 0};
  return r;
}

// Where a window's client area lies on its root's surface.
bool ClientOnRoot(HWND hwnd, HWND root, RECT* out) {
  RECT rootRect, client;
  if (!GetWindowRect(root, &rootRect) || !GetClientRect(hwnd, &client)) return false;
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  *out = RECT{origin.x - rootRect.left, origin.y - rootRect.top, origin.x - rootRect.left + client.right,
              origin.y - rootRect.top + client.bottom};
  return true;
}

// A window's rectangle (frame included) on its root's surface.
RECT WindowOnRoot(HWND hwnd, const RECT& rootRect) {
  RECT r{0, 0, 0, 0};
  GetWindowRect(hwnd, &r);
  return RECT{r.left - rootRect.left, r.top - rootRect.top, r.right - rootRect.left, r.bottom - rootRect.top};
}

// A window's shape (SetWindowRgn) on its root's surface; its whole rectangle
// when it has none.
Region ShapeOnRoot(HWND hwnd, const RECT& rootRect) {
  const RECT box = WindowOnRoot(hwnd, rootRect);
  HRGN shape = CreateRectRgn(0, 0, 0, 0);
  const bool shaped = GetWindowRgn(hwnd, shape) != ERROR;
  Region out(box);
  if (shaped) {
    out = *RegionFromHandle(shape);
    out.Offset(box.left, box.top);
  }
  DeleteObject(shape);
  return out;
}

// visible and origin are on the root's surface; the clip styles, the
// parents' client areas and the window's shape cut what the context may touch.
HDC MakeContext(HWND hwnd, HWND root, Surface* surface, const RECT& rootRect, RECT visible, POINT origin) {
  // A child shows only inside the client areas of the windows holding it.
  for (HWND up = GetAncestor(hwnd, GA_PARENT); up && up != root && up != GetDesktopWindow() && hwnd != root;
       up = GetAncestor(up, GA_PARENT)) {
    RECT parent;
    if (ClientOnRoot(up, root, &parent)) visible = Intersect(visible, parent);
  }
  if (hwnd != root) {
    RECT rootClient;
    if (ClientOnRoot(root, root, &rootClient)) visible = Intersect(visible, rootClient);
  }
  Region area(visible);
  if (hwnd != root) area = Region::Combine(area, ShapeOnRoot(hwnd, rootRect), RGN_AND);
  DWORD style = DWORD(GetWindowLong(hwnd, GWL_STYLE));
  // A shaped window covers only its shape: elsewhere what lies below shows.
  auto cut = [&](HWND other) {
    if (IsWindowVisible(other)) area = Region::Combine(area, ShapeOnRoot(other, rootRect), RGN_DIFF);
  };
  // The clip styles keep a window off its children and off siblings above it.
  if (style & WS_CLIPCHILDREN)
    for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) cut(child);
  if ((style & WS_CLIPSIBLINGS) && hwnd != root)
    for (HWND above = GetWindow(hwnd, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV)) cut(above);
  HDC dc = CreateSurfaceDC(surface, origin, area);
  if (dc) Roots()[root].dcs.insert(dc);
  return dc;
}

HDC Acquire(HWND hwnd, const RECT* clip) {
  if (!IsWindow(hwnd)) return 0;
  HWND root = RootOf(hwnd);
  Surface* surface = GetWindowSurface(root);
  RECT visible, rootRect;
  if (!surface || !ClientOnRoot(hwnd, root, &visible) || !GetWindowRect(root, &rootRect)) return 0;
  POINT origin{visible.left, visible.top};
  if (clip) {
    RECT c{clip->left + origin.x, clip->top + origin.y, clip->right + origin.x, clip->bottom + origin.y};
    visible = Intersect(visible, c);
  }
  return MakeContext(hwnd, root, surface, rootRect, visible, origin);
}

// The whole window, frame included, for painting the frame.
HDC AcquireWindow(HWND hwnd) {
  if (!IsWindow(hwnd)) return 0;
  HWND root = RootOf(hwnd);
  Surface* surface = GetWindowSurface(root);
  RECT rootRect;
  if (!surface || !GetWindowRect(root, &rootRect)) return 0;
  RECT visible = WindowOnRoot(hwnd, rootRect);
  return MakeContext(hwnd, root, surface, rootRect, visible, POINT{visible.left, visible.top});
}

int Release(HWND, HDC dc) {
  for (auto& [root, pixels] : Roots())
    if (pixels.dcs.erase(dc)) return DeleteDC(dc) ? 1 : 0;
  return 0;
}

void Destroyed(HWND hwnd) {
  auto it = Roots().find(hwnd);
  if (it == Roots().end()) return;
  // Contexts still open on the surface go with it; their handles turn invalid.
  for (HDC dc : it->second.dcs) DeleteDC(dc);
  Roots().erase(it);
}

}  // namespace

void InstallWindowSurfaceHooks() {
  WindowSurfaceHooks hooks;
  hooks.AcquireDC = Acquire;
  hooks.AcquireWindowDC = AcquireWindow;
  hooks.ReleaseDC = Release;
  hooks.WindowDestroyed = Destroyed;
  hooks.FillRect = ::FillRect;
  hooks.DrawCaret = DrawCaretPixels;
  hooks.EraseCaret = EraseCaretPixels;
  SetWindowSurfaceHooks(hooks);
}

Surface* GetWindowSurface(HWND topLevel) {
  if (!IsWindow(topLevel) || RootOf(topLevel) != topLevel) return nullptr;
  RECT r;
  if (!GetWindowRect(topLevel, &r)) return nullptr;
  int width = std::max<int>(0, r.right - r.left), height = std::max<int>(0, r.bottom - r.top);
  RootPixels& pixels = Roots()[topLevel];
  if (!pixels.surface) {
    pixels.surface = std::make_unique<Surface>(width, height);
    pixels.surface->Fill(ColorToPixel(GetSysColor(COLOR_3DFACE)));
  } else if (pixels.surface->Width() != width || pixels.surface->Height() != height) {
    pixels.surface->Resize(width, height);
  }
  return pixels.surface.get();
}

bool SaveWindowToPng(HWND hwnd, const std::string& path, std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = std::string(why) + ": " + path;
    return false;
  };
  if (!IsWindow(hwnd)) return fail("no such window");
  HWND root = RootOf(hwnd);
  Surface* surface = GetWindowSurface(root);
  RECT rootRect, own;
  if (!surface || !GetWindowRect(root, &rootRect) || !GetWindowRect(hwnd, &own)) return fail("window has no pixels");
  RECT area{own.left - rootRect.left, own.top - rootRect.top, own.right - rootRect.left, own.bottom - rootRect.top};
  area = Intersect(area, RECT{0, 0, surface->Width(), surface->Height()});
  if (area.right <= area.left) return fail("window has no visible pixels");
  Surface copy(area.right - area.left, area.bottom - area.top);
  for (int y = 0; y < copy.Height(); ++y)
    std::copy(surface->Row(area.top + y) + area.left, surface->Row(area.top + y) + area.right, copy.Row(y));
  return SaveSurfaceToPng(copy, path, error);
}
