/*
 * Draws through window device contexts and inspects the surface behind them. A top-level window
 * has one surface covering its whole window rectangle, and its children draw into parts of it, so
 * the tests count or probe pixels there to see how far each context's clipping reaches. The same
 * surface is the source for saving windows as PNG. The tests settle the windows first, then fill
 * with rectangles larger than the expected area, so the clip alone sets the limit.
 */
#include <cairo.h>

#include <filesystem>

#include "platform/win32/Gdi.h"
#include "platform/win32/WindowDC.h"
#include "platform/win32/WindowSurface.h"
#include "tests/platform/win32/WindowTestSupport.h"

namespace {

class WindowDCTest : public WindowSystemTest {
protected:
  void SetUp() override {
    // The base fixture is set up first; the surface hooks then go in before the test creates a
    // window.
    WindowSystemTest::SetUp();
    InstallWindowSurfaceHooks();
  }
  // Coordinates count from the window's outer corner, not from the client area. The root must be a
  // live top-level window, because children and destroyed windows have no surface to read.
  COLORREF At(HWND root, int x, int y) { return PixelToColor(GetWindowSurface(root)->Pixel(x, y)); }
};

TEST_F(WindowDCTest, GetDCDrawsIntoTheTopLevelSurfaceAtTheClientArea) {
  HWND w = TopLevel(10, 20, 120, 80);
  Settle();
  RECT client;
  GetClientRect(w, &client);
  HDC dc = GetDC(w);
  ASSERT_NE(dc, 0u);
  Surface* s = GetWindowSurface(w);
  ASSERT_NE(s, nullptr);
  RECT wr;
  GetWindowRect(w, &wr);
  EXPECT_EQ(s->Width(), wr.right - wr.left);
  EXPECT_EQ(s->Height(), wr.bottom - wr.top);
  POINT origin{0, 0};
  ClientToScreen(w, &origin);
  SetPixel(dc, 0, 0, RGB(255, 0, 0));
  // The client origin minus the window corner, both in screen coordinates, is where client (0, 0)
  // lies on the surface.
  EXPECT_EQ(At(w, origin.x - wr.left, origin.y - wr.top), RGB(255, 0, 0));
  // Drawing stays inside the client area.
  EXPECT_EQ(SetPixel(dc, client.right, 0, RGB(0, 255, 0)), CLR_INVALID);
  EXPECT_EQ(ReleaseDC(w, dc), 1);
  EXPECT_EQ(GetBkMode(dc), 0);  // released contexts are gone
}

TEST_F(WindowDCTest, ChildDrawsInsideItsOwnPartOfTheParent) {
  HWND parent = TopLevel(0, 0, 200, 150);
  HWND child = Child(parent, 10, 10, 30, 20);
  Settle();
  HDC dc = GetDC(child);
  ASSERT_NE(dc, 0u);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT huge{-100, -100, 500, 500};
  FillRect(dc, &huge, red);
  ReleaseDC(child, dc);
  Surface* s = GetWindowSurface(parent);
  int reds = 0;
  for (int y = 0; y < s->Height(); ++y)
    for (int x = 0; x < s->Width(); ++x) reds += PixelToColor(s->Pixel(x, y)) == RGB(255, 0, 0);
  RECT childClient;
  GetClientRect(child, &childClient);
  EXPECT_EQ(reds, childClient.right * childClient.bottom);
  EXPECT_EQ(GetWindowSurface(child), nullptr);  // children have no surface of their own
  DeleteObject(red);
}

int CountColor(const Surface& s, COLORREF c) {
  int n = 0;
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x) n += PixelToColor(s.Pixel(x, y)) == c;
  return n;
}

TEST_F(WindowDCTest, ClipStylesKeepAWindowOffItsChildrenAndUpperSiblings) {
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT huge{-1000, -1000, 1000, 1000};
  for (bool clip : {false, true}) {
    HWND parent = TopLevel(0, 0, 200, 150, clip ? WS_CLIPCHILDREN : 0);
    HWND child = Child(parent, 10, 10, 30, 20);
    Settle();
    // Wipes whatever earlier painting left on the surface, so the red count comes from the one
    // fill below.
    GetWindowSurface(parent)->Fill(ColorToPixel(RGB(0, 0, 0)));
    HDC dc = GetDC(parent);
    FillRect(dc, &huge, red);
    ReleaseDC(parent, dc);
    RECT client, kid;
    GetClientRect(parent, &client);
    GetWindowRect(child, &kid);
    int kidArea = (kid.right - kid.left) * (kid.bottom - kid.top);
    // Without the style the fill runs over the child and covers the whole client area; with it,
    // the child's window rectangle stays black.
    EXPECT_EQ(CountColor(*GetWindowSurface(parent), RGB(255, 0, 0)), client.right * client.bottom - (clip ? kidArea : 0))
        << clip;
    DestroyWindow(parent);
  }

  HWND parent = TopLevel(0, 0, 200, 150);
  HWND a = Child(parent, 10, 10, 40, 40, WS_CLIPSIBLINGS);
  HWND b = Child(parent, 30, 30, 40, 40, WS_CLIPSIBLINGS);
  Settle();
  // Reads from the window order which sibling is on top instead of assuming that the newer one is.
  HWND top = GetWindow(a, GW_HWNDFIRST);
  HWND bottom = top == a ? b : a;
  GetWindowSurface(parent)->Fill(ColorToPixel(RGB(0, 0, 0)));
  HDC dc = GetDC(bottom);
  FillRect(dc, &huge, red);
  ReleaseDC(bottom, dc);
  RECT br;
  GetClientRect(bottom, &br);
  // The children span 10 to 49 and 30 to 69 on both axes. They share 30 to 49, which is 20 * 20 =
  // 400 pixels, and those belong to the upper one.
  EXPECT_EQ(CountColor(*GetWindowSurface(parent), RGB(255, 0, 0)), br.right * br.bottom - 20 * 20);
  DeleteObject(red);
}

TEST_F(WindowDCTest, BeginPaintClipsToTheUpdateArea) {
  HWND w = TopLevel(0, 0, 100, 100);
  Settle();
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  // The handler fills the whole window on purpose: only the clip set by BeginPaint can hold the
  // blue back.
  log.handlers[WM_PAINT] = [&](HWND hwnd, WPARAM, LPARAM) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT all{0, 0, 100, 100};
    FillRect(dc, &all, blue);
    EndPaint(hwnd, &ps);
    return LRESULT(0);
  };
  RECT area{0, 0, 10, 5};
  InvalidateRect(w, &area, FALSE);
  ProcessPendingMessages();
  HDC dc = GetDC(w);
  // The invalid area covers columns 0 to 9 and rows 0 to 4, so (9, 4) is its last pixel and the
  // next two probes lie just outside.
  EXPECT_EQ(GetPixel(dc, 9, 4), RGB(0, 0, 255));
  EXPECT_NE(GetPixel(dc, 10, 4), RGB(0, 0, 255));
  EXPECT_NE(GetPixel(dc, 9, 5), RGB(0, 0, 255));
  ReleaseDC(w, dc);
  DeleteObject(blue);
}

TEST_F(WindowDCTest, AWindowSavesAsPngOfItsSize) {
  HWND w = TopLevel(0, 0, 64, 48);
  HWND child = Child(w, 5, 5, 20, 10);
  Settle();
  std::string path = (std::filesystem::temp_directory_path() / "orvt_window.png").string();
  // The child must come out at its own size although it has no surface of its own. Both saves go
  // to the same path, so the second replaces the first.
  for (HWND hwnd : {w, child}) {
    std::string error;
    ASSERT_TRUE(SaveWindowToPng(hwnd, path, &error)) << error;
    RECT r;
    GetWindowRect(hwnd, &r);
    cairo_surface_t* back = cairo_image_surface_create_from_png(path.c_str());
    EXPECT_EQ(cairo_image_surface_get_width(back), r.right - r.left);
    EXPECT_EQ(cairo_image_surface_get_height(back), r.bottom - r.top);
    cairo_surface_destroy(back);
  }
  std::filesystem::remove(path);
  EXPECT_FALSE(SaveWindowToPng(0x7FFFFFF, path));
}

TEST_F(WindowDCTest, DestroyingTheWindowDropsItsSurfaceAndOpenContexts) {
  HWND w = TopLevel(0, 0, 50, 50);
  Settle();
  HDC dc = GetDC(w);
  ASSERT_NE(dc, 0u);
  DestroyWindow(w);
  // The context was left open when the window went: a result of 0 shows that its handle is dead,
  // and releasing it afterwards also reports 0.
  EXPECT_EQ(GetBkMode(dc), 0);
  EXPECT_EQ(GetWindowSurface(w), nullptr);
  EXPECT_EQ(ReleaseDC(w, dc), 0);
}

}  // namespace

namespace {

TEST_F(WindowDCTest, AShapedChildCoversOnlyItsShape) {
  HWND parent = TopLevel(0, 0, 200, 150, WS_CLIPCHILDREN);
  HWND child = Child(parent, 20, 20, 60, 40);
  // The shape leaves a 10 x 10 corner of the 60 x 40 child. The window owns the region from here
  // on.
  ASSERT_TRUE(SetWindowRgn(child, CreateRectRgn(0, 0, 10, 10), FALSE));
  Settle();
  auto fill = [](HWND w, COLORREF colour) {
    HDC dc = GetDC(w);
    HBRUSH brush = CreateSolidBrush(colour);
    RECT all{0, 0, 500, 500};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    ReleaseDC(w, dc);
  };
  fill(parent, RGB(0, 0, 255));
  fill(child, RGB(255, 0, 0));
  POINT origin{20, 20};
  ClientToScreen(parent, &origin);
  RECT root;
  GetWindowRect(parent, &root);
  // Maps a point relative to the child's corner, at (20, 20) in the parent's client area, to the
  // root surface.
  auto at = [&](int x, int y) { return At(parent, origin.x - root.left + x, origin.y - root.top + y); };
  EXPECT_EQ(at(5, 5), RGB(255, 0, 0)) << "inside the child's shape";
  // (30, 30) lies inside the child's rectangle but outside its shape, and (10, 5) is the first
  // column past the shape; both keep the parent's blue.
  EXPECT_EQ(at(30, 30), RGB(0, 0, 255)) << "the parent reaches past the shape";
  EXPECT_EQ(at(10, 5), RGB(0, 0, 255));
  // The parent's context is cut by the shape alone: a clip box and a
  // many-band clip region come back whole.
  HDC dc = GetDC(parent);
  HRGN diamond = CreateEllipticRgn(0, 0, 150, 120);
  // SelectClipRgn works on a copy of the region, so diamond remains ours to delete.
  EXPECT_EQ(SelectClipRgn(dc, diamond), COMPLEXREGION);
  RECT box{};
  EXPECT_EQ(GetClipBox(dc, &box), COMPLEXREGION);
  EXPECT_EQ(box.right, 150);
  EXPECT_EQ(box.bottom, 120);
  DeleteObject(diamond);
  ReleaseDC(parent, dc);
}

}  // namespace
