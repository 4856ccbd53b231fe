/*
 * Tests window frames, scroll bars and window scrolling, partly through messages and partly
 * through pixels. The fixture swaps the window surface hooks so that window DCs draw on the shared
 * g_pixels, where a window's own top left corner is (0, 0). Tests that look at pixels give
 * g_pixels a fresh surface before they create the window, then pump messages so that painting has
 * happened before they read it.
 */
#include "platform/win32/DeviceContext.h"
#include "platform/win32/Scrolling.h"
#include "platform/win32/Surface.h"
#include "platform/win32/SysColors.h"
#include "platform/win32/WindowSurface.h"
#include "tests/platform/win32/WindowTestSupport.h"

namespace {

// Window pixels for the frame tests: one surface, window coordinates.
Surface g_pixels;

class FrameTest : public WindowSystemTest {
protected:
  void SetUp() override {
    WindowSystemTest::SetUp();
    // The hooks are global to the process, so the old set is kept for TearDown to put back.
    saved = GetWindowSurfaceHooks();
    WindowSurfaceHooks hooks;
    // The window handle is ignored: two windows painting in one test would draw over each other on
    // g_pixels.
    hooks.AcquireWindowDC = [](HWND) { return CreateSurfaceDC(&g_pixels); };
    hooks.ReleaseDC = [](HWND, HDC dc) { return DeleteDC(dc) ? 1 : 0; };
    SetWindowSurfaceHooks(hooks);
  }
  void TearDown() override {
    // The base class cleans up while the test hooks are still installed, so a DC taken before or
    // during that step is released by the matching hook.
    WindowSystemTest::TearDown();
    SetWindowSurfaceHooks(saved);
  }
  uint32_t Sys(int index) { return ColorToPixel(GetSysColor(index)); }
  WindowSurfaceHooks saved;
};

TEST_F(FrameTest, CaptionAndBordersArePaintedOnceAndFollowActivation) {
  g_pixels = Surface(120, 80);
  // This colour marks pixels that nothing has painted.
  const uint32_t sentinel = 0xFF123456;
  g_pixels.Fill(sentinel);
  HWND w = CreateWindowExA(0, kTestClass, "Orvanta", WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_VISIBLE, 0, 0, 120,
                           80, 0, 0, 0, nullptr);
  made_.push_back(w);
  ProcessPendingMessages();
  EXPECT_EQ(log.Count(w, WM_NCPAINT), 1u);
  // Four pixels of sizing frame, then three more into the caption.
  EXPECT_EQ(g_pixels.Pixel(60, 4 + 3), Sys(COLOR_ACTIVECAPTION));
  EXPECT_NE(g_pixels.Pixel(0, 0), sentinel);
  EXPECT_EQ(g_pixels.Pixel(2, 40), Sys(COLOR_3DFACE));  // inside the frame ring
  EXPECT_EQ(g_pixels.Pixel(60, 50), sentinel);            // the client area is the window's own
  ProcessPendingMessages();
  // Pumping again with nothing changed must not paint the frame a second time.
  EXPECT_EQ(log.Count(w, WM_NCPAINT), 1u);

  SetActiveWindow(0);
  ProcessPendingMessages();
  EXPECT_EQ(log.Count(w, WM_NCPAINT), 2u);
  EXPECT_EQ(g_pixels.Pixel(60, 4 + 3), Sys(COLOR_INACTIVECAPTION));
}

TEST_F(FrameTest, ScrollBarsTakeTheirStripAndShowTheThumb) {
  g_pixels = Surface(100, 100);
  HWND w = TopLevel(0, 0, 100, 100, WS_VSCROLL);
  RECT client;
  GetClientRect(w, &client);
  // The vertical bar takes 17 pixels at the right, which leaves a client width of 83.
  EXPECT_EQ(client.right, 100 - 17);
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 50, 200, 0};
  // The result is the new position after clamping, not the earlier one: 200 becomes 99 - 50 + 1 =
  // 50.
  EXPECT_EQ(SetScrollInfo(w, SB_VERT, &info, TRUE), 50);  // clamped to max - page + 1
  ProcessPendingMessages();
  // Thumb at the bottom half of the track: the face colour there, the track colour above.
  EXPECT_EQ(g_pixels.Pixel(83 + 8, 17 + 5), Sys(COLOR_SCROLLBAR));
  // The track runs from 17 to 83 and the thumb covers its lower half, so y = 73 falls on the
  // thumb.
  EXPECT_EQ(g_pixels.Pixel(83 + 8, 100 - 17 - 10), Sys(COLOR_3DFACE));
  // SetScrollPos returns the previous position, 50, while -5 is clamped to the minimum of 0.
  EXPECT_EQ(SetScrollPos(w, SB_VERT, -5, FALSE), 50);
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 0);
  int lo = 1, hi = 1;
  GetScrollRange(w, SB_VERT, &lo, &hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 99);
  EXPECT_EQ(SetScrollInfo(w, SB_CTL, &info, FALSE), 0);

  log.Clear();
  ShowScrollBar(w, SB_VERT, FALSE);
  GetClientRect(w, &client);
  EXPECT_EQ(client.right, 100);
  EXPECT_EQ(log.Count(w, WM_SIZE), 1u);
}

TEST_F(FrameTest, ScrollWindowMovesChildrenAndInvalidatesTheUncoveredStrip) {
  HWND w = TopLevel(0, 0, 100, 100);
  HWND kid = Child(w, 10, 50, 20, 20);
  // Creation must leave nothing to repaint, or the update rectangle read below would not start at
  // 70.
  Settle();
  RECT uncovered;
  // Moving the content up by 30 uncovers the bottom rows, 70 to 100, and takes the child from 50
  // to 20.
  EXPECT_EQ(ScrollWindowEx(w, 0, -30, nullptr, nullptr, 0, &uncovered, SW_INVALIDATE | SW_SCROLLCHILDREN),
            SIMPLEREGION);
  EXPECT_EQ(uncovered.top, 70);
  EXPECT_EQ(uncovered.bottom, 100);
  RECT pending;
  ASSERT_TRUE(GetUpdateRect(w, &pending, FALSE));
  EXPECT_EQ(pending.top, 70);
  RECT where;
  GetWindowRect(kid, &where);
  EXPECT_EQ(where.top, 20);
  EXPECT_EQ(log.Count(kid, WM_MOVE), 1u);
  EXPECT_EQ(ScrollWindowEx(w, 0, 0, nullptr, nullptr, 0, &uncovered, SW_INVALIDATE), NULLREGION);
  EXPECT_TRUE(ScrollWindow(w, 500, 0, nullptr, nullptr));  // further than the window: all uncovered
  GetUpdateRect(w, &pending, FALSE);
  EXPECT_EQ(pending.left, 0);
  EXPECT_EQ(pending.right, 100);
}

}  // namespace

#include "platform/win32/InputSimulator.h"

namespace {

TEST_F(FrameTest, ClicksOnTheWindowsScrollBarAskForScrolling) {
  g_pixels = Surface(100, 100);
  HWND w = TopLevel(0, 0, 100, 100, WS_VSCROLL);
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
  SetScrollInfo(w, SB_VERT, &info, FALSE);
  Settle();
  InputSimulator sim;
  // Makes one click from a cleared log and returns the request codes, the low words of wParam, in
  // order of arrival.
  auto clickAt = [&](int x, int y) {
    log.Clear();
    sim.MoveTo(POINT{x, y});
    sim.Press();
    sim.Release();
    ProcessPendingMessages();
    std::vector<int> codes;
    for (const Logged& e : log.Of(w, {WM_VSCROLL})) codes.push_back(LOWORD(e.wParam));
    return codes;
  };
  EXPECT_EQ(clickAt(90, 5), (std::vector<int>{SB_LINEUP, SB_ENDSCROLL}));
  EXPECT_EQ(clickAt(90, 95), (std::vector<int>{SB_LINEDOWN, SB_ENDSCROLL}));
  // The window never acts on the requests, so the thumb stays at the top and y = 60 is in the
  // track below it.
  EXPECT_EQ(clickAt(90, 60), (std::vector<int>{SB_PAGEDOWN, SB_ENDSCROLL}));
  EXPECT_TRUE(clickAt(50, 50).empty());  // the client area is the window's own business

  // Dragging the thumb (17..25 at position 0) by 30 pixels of the 58 it can travel.
  log.Clear();
  sim.MoveTo(POINT{90, 20});
  sim.Press();
  sim.MoveTo(POINT{90, 35});
  sim.MoveTo(POINT{90, 50});
  sim.Release();
  ProcessPendingMessages();
  auto got = log.Of(w, {WM_VSCROLL});
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(LOWORD(got[0].wParam), SB_THUMBTRACK);
  EXPECT_EQ(LOWORD(got[1].wParam), SB_THUMBTRACK);
  // The largest position is 99 - 10 + 1 = 90, so 30 pixels of 58 give 2700 / 58 = 46 in whole
  // numbers.
  EXPECT_EQ(HIWORD(got[1].wParam), 30 * 90 / 58);
  EXPECT_EQ(LOWORD(got[2].wParam), SB_THUMBPOSITION);
  EXPECT_EQ(HIWORD(got[2].wParam), 30 * 90 / 58);
  EXPECT_EQ(LOWORD(got[3].wParam), SB_ENDSCROLL);
  EXPECT_EQ(GetCapture(), 0u);
  SCROLLINFO track{sizeof(SCROLLINFO), SIF_TRACKPOS | SIF_POS, 0, 0, 0, 0, 0};
  GetScrollInfo(w, SB_VERT, &track);
  EXPECT_EQ(track.nTrackPos, 30 * 90 / 58);
  EXPECT_EQ(track.nPos, 0);  // moving the position is the window's decision
}

}  // namespace
