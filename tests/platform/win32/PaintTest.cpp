/*
 * Checks how invalidated areas turn into WM_PAINT messages and how painting, validating, hiding,
 * clipping and moving windows change what is pending. The fixture's WM_PAINT handler records the
 * window and the area from BeginPaint, so a test invalidates something, pumps the queue and
 * compares the painted list. The surface hooks that supply device contexts are global state, so
 * two tests replace them and the fixture puts them back afterwards.
 */
#include <algorithm>

#include "platform/win32/WindowSurface.h"
#include "tests/platform/win32/WindowTestSupport.h"

namespace {

class PaintTest : public WindowSystemTest {
protected:
  void SetUp() override {
    WindowSystemTest::SetUp();
    saved = GetWindowSurfaceHooks();
    log.handlers[WM_PAINT] = [this](HWND hwnd, WPARAM, LPARAM) {
      PAINTSTRUCT ps;
      // BeginPaint hands over the pending area and validates it; without this pair the window
      // would still count as needing paint when the handler returns.
      BeginPaint(hwnd, &ps);
      painted.push_back({hwnd, ps.rcPaint});
      EndPaint(hwnd, &ps);
      return LRESULT(0);
    };
  }
  void TearDown() override {
    // The base teardown runs first, while the hooks the test installed are still in place.
    WindowSystemTest::TearDown();
    // The drawing library's own hooks come back for the tests that follow.
    SetWindowSurfaceHooks(saved);
  }
  WindowSurfaceHooks saved;
  // One entry per WM_PAINT answered by the fixture's handler, kept in the order of painting, which
  // the parent and child test relies on.
  struct Painted {
    HWND hwnd;
    RECT area;
  };
  std::vector<Painted> painted;
};

TEST_F(PaintTest, SeveralInvalidationsGiveOnePaintOfTheirUnion) {
  HWND w = TopLevel(0, 0, 200, 100);
  ProcessPendingMessages();
  ASSERT_EQ(painted.size(), 1u);  // shown: painted once, whole
  EXPECT_EQ(painted[0].area.right, 200);
  painted.clear();

  // The union is the bounding box: left min(10, 50) = 10, top min(10, 5) = 5, right max(20, 60) =
  // 60, bottom max(20, 15) = 20.
  RECT r1{10, 10, 20, 20}, r2{50, 5, 60, 15};
  InvalidateRect(w, &r1, FALSE);
  InvalidateRect(w, &r2, FALSE);
  RECT pending;
  EXPECT_TRUE(GetUpdateRect(w, &pending, FALSE));
  ProcessPendingMessages();
  ASSERT_EQ(painted.size(), 1u);
  RECT got = painted[0].area;
  EXPECT_EQ(got.left, 10);
  EXPECT_EQ(got.top, 5);
  EXPECT_EQ(got.right, 60);
  EXPECT_EQ(got.bottom, 20);
  EXPECT_FALSE(GetUpdateRect(w, &pending, FALSE));
  ProcessPendingMessages();
  EXPECT_EQ(painted.size(), 1u);
}

TEST_F(PaintTest, PaintComesOnlyWhenNothingElseIsQueued) {
  HWND w = TopLevel(0, 0, 50, 50);
  Settle();
  InvalidateRect(w, nullptr, FALSE);
  // Posted after the invalidation, yet it must come out first, because paint messages wait until
  // the queue is otherwise empty.
  PostMessage(w, WM_USER + 1, 0, 0);
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 1);
  ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_PAINT);
  // Taking WM_PAINT does not validate: only painting does.
  ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_PAINT);
  DispatchMessage(&msg);
  EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
}

TEST_F(PaintTest, AHandlerThatForgetsBeginPaintIsPaintedOnce) {
  HWND w = TopLevel(0, 0, 50, 50);
  int calls = 0;
  // This replaces the fixture's handler and never validates. The pending area must still be gone
  // afterwards, or the pump would deliver WM_PAINT again.
  log.handlers[WM_PAINT] = [&](HWND, WPARAM, LPARAM) {
    ++calls;
    return LRESULT(0);
  };
  ProcessPendingMessages();
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(GetUpdateRect(w, nullptr, FALSE));
}

TEST_F(PaintTest, HiddenWindowsWaitAndValidatedAreasAreDropped) {
  HWND w = TopLevel(0, 0, 100, 100);
  Settle();
  painted.clear();
  ShowWindow(w, SW_HIDE);
  InvalidateRect(w, nullptr, FALSE);
  ProcessPendingMessages();
  EXPECT_TRUE(painted.empty());
  // Clears what was invalidated while hidden, so the paint counted below can only come from
  // showing the window.
  ValidateRect(w, nullptr);
  ShowWindow(w, SW_SHOWNA);  // showing invalidates the whole window again
  // Validating rows 0 to 39 of the 100 leaves rows 40 to 99, which is again a plain rectangle.
  RECT top{0, 0, 100, 40};
  ValidateRect(w, &top);
  ProcessPendingMessages();
  ASSERT_EQ(painted.size(), 1u);
  EXPECT_EQ(painted[0].area.top, 40);
  EXPECT_EQ(painted[0].area.bottom, 100);
}

TEST_F(PaintTest, ChildrenShareTheParentsInvalidationUnlessClipped) {
  HWND open = TopLevel(0, 0, 100, 100);
  HWND openKid = Child(open, 10, 10, 20, 20);
  HWND clipped = TopLevel(200, 0, 100, 100, WS_CLIPCHILDREN);
  HWND clippedKid = Child(clipped, 10, 10, 20, 20);
  Settle();
  painted.clear();
  // The area ends at 15 and the children start at 10, so 5 pixels of each child are covered in
  // both directions.
  RECT area{0, 0, 15, 15};
  InvalidateRect(open, &area, FALSE);
  InvalidateRect(clipped, &area, FALSE);
  ProcessPendingMessages();
  std::map<HWND, RECT> byWindow;
  // A window painted twice would overwrite its own map entry; the count of three (open, its child,
  // and clipped) catches that.
  for (const Painted& p : painted) byWindow[p.hwnd] = p.area;
  EXPECT_EQ(painted.size(), 3u);
  ASSERT_TRUE(byWindow.count(openKid));
  EXPECT_EQ(byWindow[openKid].right, 5);  // the overlap, in the child's coordinates
  EXPECT_FALSE(byWindow.count(clippedKid));
  // Parents paint before their children.
  auto at = [&](HWND h) {
    return std::find_if(painted.begin(), painted.end(), [h](const Painted& p) { return p.hwnd == h; });
  };
  EXPECT_LT(at(open), at(openKid));
}

TEST_F(PaintTest, AChildMovedInItsParentRepaintsAllOfItselfDownThroughItsChildren) {
  // A panel clipping its children, with a child filling it and a grandchild
  // in that: a layout moves the panel alone (the parent grew taller). No
  // pixels travel with it, so all three paint afresh at the new place.
  HWND top = TopLevel(0, 0, 300, 400, WS_CLIPCHILDREN);
  HWND panel = Child(top, 0, 190, 300, 110, WS_CLIPCHILDREN);
  HWND pages = Child(panel, 0, 0, 300, 110, WS_CLIPCHILDREN);
  HWND memo = Child(pages, 4, 24, 292, 82);
  HWND still = Child(top, 0, 0, 300, 190, WS_CLIPCHILDREN);
  HWND stillKid = Child(still, 10, 10, 50, 20);
  Settle();
  // The first pass moves the panel from 190 down to 290, and the second from there up to 150.
  for (const bool shrink : {false, true}) {
    SCOPED_TRACE(shrink);
    painted.clear();
    // SWP_NOSIZE makes the call ignore the width and height given, so only the position changes.
    SetWindowPos(panel, 0, 0, shrink ? 150 : 290, 300, 110, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ProcessPendingMessages();
    std::map<HWND, RECT> byWindow;
    for (const Painted& p : painted) byWindow[p.hwnd] = p.area;
    for (HWND h : {panel, pages, memo}) {
      ASSERT_TRUE(byWindow.count(h)) << h;
      RECT client{};
      GetClientRect(h, &client);
      // Reaching the client area's far corner shows that the repaint was not limited to the newly
      // uncovered strip.
      EXPECT_EQ(byWindow[h].bottom, client.bottom) << h;
      EXPECT_EQ(byWindow[h].right, client.right) << h;
    }
    // What did not move keeps its pixels.
    EXPECT_FALSE(byWindow.count(stillKid));
  }
}

TEST_F(PaintTest, UpdateWindowPaintsAtOnce) {
  HWND w = TopLevel(0, 0, 50, 50);
  Settle();
  painted.clear();
  InvalidateRect(w, nullptr, FALSE);
  // No pump follows: the paint must happen inside the call. With nothing pending, the second call
  // paints nothing.
  UpdateWindow(w);
  EXPECT_EQ(painted.size(), 1u);
  UpdateWindow(w);
  EXPECT_EQ(painted.size(), 1u);
}

TEST_F(PaintTest, BeginPaintUsesTheSurfaceHooksAndErasesOnRequest) {
  // The hook lambdas capture nothing, so what they record must have static storage, and is cleared
  // here because it outlives a single run.
  static std::vector<RECT> clips;
  static int fills = 0;
  clips.clear();
  fills = 0;
  WindowSurfaceHooks hooks;
  hooks.AcquireDC = [](HWND, const RECT* clip) -> HDC {
    // A missing clip is stored as -1 on all sides, so it cannot be mistaken for a real update
    // area.
    clips.push_back(clip ? *clip : RECT{-1, -1, -1, -1});
    return 77;
  };
  hooks.ReleaseDC = [](HWND, HDC dc) { return dc == 77 ? 1 : 0; };
  hooks.FillRect = [](HDC, const RECT*, HBRUSH) {
    ++fills;
    return 1;
  };
  SetWindowSurfaceHooks(hooks);

  WNDCLASSA wc{};
  wc.lpfnWndProc = RecordingProc;
  wc.hbrBackground = HBRUSH(5 + 1);  // COLOR_WINDOW + 1
  wc.lpszClassName = "OrvTestBrush";
  RegisterClassA(&wc);
  HWND w = CreateWindowExA(0, "OrvTestBrush", "", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, 0, 0, 0, nullptr);
  made_.push_back(w);
  Settle();
  clips.clear();
  painted.clear();
  RECT r{1, 2, 3, 4};
  // TRUE asks for the background to be erased, which sends WM_ERASEBKGND with the hook's DC, 77,
  // in wParam.
  InvalidateRect(w, &r, TRUE);
  ProcessPendingMessages();
  ASSERT_EQ(clips.size(), 1u);
  EXPECT_EQ(clips[0].right, 3);
  auto erase = log.Of(w, {WM_ERASEBKGND});
  ASSERT_EQ(erase.size(), 1u);
  EXPECT_EQ(HDC(erase[0].wParam), 77u);
  EXPECT_GE(fills, 1);
  EXPECT_EQ(GetDC(w), 77u);
  EXPECT_EQ(ReleaseDC(w, 77), 1);
  // The window goes first, since a class cannot be unregistered while a window of it exists.
  DestroyWindow(w);
  UnregisterClassA("OrvTestBrush", 0);
}

TEST_F(PaintTest, WithoutADrawingLibraryPaintStillValidates) {
  // Empty hooks mean there is no DC to draw on, yet the paint cycle must still clear the pending
  // area.
  SetWindowSurfaceHooks(WindowSurfaceHooks{});
  HWND w = TopLevel(0, 0, 10, 10);
  ProcessPendingMessages();
  EXPECT_EQ(GetDC(w), 0u);
  EXPECT_FALSE(GetUpdateRect(w, nullptr, FALSE));
}

}  // namespace
