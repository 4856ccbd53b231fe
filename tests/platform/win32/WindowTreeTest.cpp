/*
 * Checks the window tree: creation and destruction, parents and owners, coordinates, moves,
 * visibility, subclassing, classes and the driver behind it all. The tests build small trees with
 * the fixture's helpers, act on them, and then compare return values or the order and number of
 * logged messages. Settle or log.Clear marks the point from which messages count. Windows made
 * directly with CreateWindowExA go into made_ by hand unless they end within the test.
 */
#include "platform/win32/SystemMetrics.h"
#include "platform/win32/WindowDriver.h"
#include "tests/platform/win32/WindowTestSupport.h"

namespace {

using WindowTreeTest = WindowSystemTest;

TEST_F(WindowTreeTest, DestroyOrderDestroyBeforeChildrenNcDestroyAfter) {
  HWND p = TopLevel(0, 0, 100, 100);
  HWND c = Child(p, 0, 0, 50, 50);
  HWND g = Child(c, 0, 0, 10, 10);
  // Not added to made_, because destroying the owner p takes this popup with it.
  HWND owned = CreateWindowExA(0, kTestClass, "", WS_POPUP, 0, 0, 10, 10, p, 0, 0, nullptr);
  Settle();
  ASSERT_TRUE(DestroyWindow(p));
  std::vector<std::pair<HWND, UINT>> seen;
  for (const Logged& e : log.Of(0, {WM_DESTROY, WM_NCDESTROY})) seen.emplace_back(e.hwnd, e.message);
  // The owned popup is completely gone before p hears of its own end. WM_DESTROY then travels down
  // from p to c to g, and WM_NCDESTROY comes back up from g to c to p, so a parent can still reach
  // its children while it handles WM_DESTROY.
  std::vector<std::pair<HWND, UINT>> want = {
      {owned, WM_DESTROY}, {owned, WM_NCDESTROY}, {p, WM_DESTROY},   {c, WM_DESTROY},
      {g, WM_DESTROY},     {g, WM_NCDESTROY},     {c, WM_NCDESTROY}, {p, WM_NCDESTROY},
  };
  EXPECT_EQ(seen, want);
  for (HWND h : {p, c, g, owned}) EXPECT_FALSE(IsWindow(h));
  EXPECT_FALSE(DestroyWindow(p));
}

TEST_F(WindowTreeTest, DestroyingInsideWmDestroyIsSafe) {
  HWND p = TopLevel(0, 0, 100, 100);
  HWND c = Child(p, 0, 0, 50, 50);
  HWND c2 = Child(p, 0, 60, 50, 20);
  // The handler changes the list of children while p is being destroyed. Each child must still get
  // WM_NCDESTROY exactly once, whether c2 ends through this call or through p's own pass over its
  // children.
  log.handlers[WM_DESTROY] = [&](HWND hwnd, WPARAM, LPARAM) {
    if (hwnd == c) {
      DestroyWindow(c2);  // a sibling goes early
      EXPECT_FALSE(DestroyWindow(c));  // already on its way
    }
    return LRESULT(0);
  };
  EXPECT_TRUE(DestroyWindow(p));
  EXPECT_EQ(log.Count(c2, WM_NCDESTROY), 1u);
  EXPECT_EQ(log.Count(c, WM_NCDESTROY), 1u);
}

TEST_F(WindowTreeTest, CreationFailsCleanly) {
  // Three refusals before any window exists: an unknown class, a child without a parent, and a
  // child whose parent handle names no window.
  EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr), 0u);
  EXPECT_EQ(CreateWindowExA(0, kTestClass, "", WS_CHILD, 0, 0, 1, 1, 0, 0, 0, nullptr), 0u);
  EXPECT_EQ(CreateWindowExA(0, kTestClass, "", WS_CHILD, 0, 0, 1, 1, HWND(0x7FFFFFF0), 0, 0, nullptr), 0u);
  log.handlers[WM_CREATE] = [](HWND, WPARAM, LPARAM) { return LRESULT(-1); };
  EXPECT_EQ(CreateWindowExA(0, kTestClass, "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr), 0u);
  // Only the window refused by WM_CREATE had come into being, so it alone is torn down and the log
  // holds a single WM_NCDESTROY.
  EXPECT_EQ(log.Count(0, WM_NCDESTROY), 1u);
  EXPECT_EQ(LiveWindowCount(), 0u);
}

TEST_F(WindowTreeTest, CreationMessagesAndCreateParameters) {
  int payload = 5;
  void* seenParam = nullptr;
  log.handlers[WM_NCCREATE] = [&](HWND hwnd, WPARAM w, LPARAM l) {
    seenParam = reinterpret_cast<CREATESTRUCTA*>(l)->lpCreateParams;
    // Hooking replaces the default answer, and a zero from WM_NCCREATE would end the creation, so
    // the message is passed on.
    return DefWindowProc(hwnd, WM_NCCREATE, w, l);
  };
  HWND h = CreateWindowExA(0, kTestClass, "Title", WS_POPUP | WS_VISIBLE, 5, 6, 70, 80, 0, 0, 0, &payload);
  made_.push_back(h);
  EXPECT_EQ(seenParam, &payload);
  EXPECT_EQ(log.Numbers(h, {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}),
            (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}));
  EXPECT_EQ(GetWindowTitle(h), "Title");
  char buf[4];
  // Four bytes hold three characters and the terminator: "Title" is cut to "Tit" and 3 is
  // returned, while the length query still gives 5.
  EXPECT_EQ(GetWindowText(h, buf, sizeof buf), 3);
  EXPECT_STREQ(buf, "Tit");
  EXPECT_EQ(GetWindowTextLength(h), 5);
}

TEST_F(WindowTreeTest, ParentsChildrenAndOwners) {
  HWND p = TopLevel(0, 0, 100, 100);
  HWND c = Child(p, 0, 0, 50, 50);
  HWND g = Child(c, 0, 0, 10, 10);
  HWND popup = CreateWindowExA(0, kTestClass, "", WS_POPUP, 0, 0, 10, 10, g, 0, 0, nullptr);
  made_.push_back(popup);
  EXPECT_EQ(GetParent(c), p);
  EXPECT_EQ(GetParent(p), 0u);
  EXPECT_EQ(GetParent(popup), p);  // the owner is the top-level window
  EXPECT_EQ(GetAncestor(g, GA_ROOT), p);
  EXPECT_EQ(GetAncestor(p, GA_PARENT), GetDesktopWindow());
  EXPECT_TRUE(IsChild(p, g));
  EXPECT_FALSE(IsChild(g, p));
  EXPECT_EQ(GetWindow(p, GW_CHILD), c);

  HWND other = TopLevel(200, 0, 100, 100);
  // SetParent returns the previous parent, and the whole subtree moves along: g hangs below c and
  // so leaves p.
  EXPECT_EQ(SetParent(c, other), p);
  EXPECT_EQ(GetParent(c), other);
  EXPECT_FALSE(IsChild(p, g));
  // g is below c and c is now below other, so this would make other its own ancestor.
  EXPECT_EQ(SetParent(other, g), 0u);  // no cycles
  // With a null parent c moves to the desktop and becomes the root that g finds.
  EXPECT_EQ(SetParent(c, 0), other);
  EXPECT_EQ(GetAncestor(g, GA_ROOT), c);
}

TEST_F(WindowTreeTest, EnumerationAndFinding) {
  HWND p = TopLevel(0, 0, 100, 100);
  HWND a = Child(p, 0, 0, 10, 10);
  HWND a1 = Child(a, 0, 0, 5, 5);
  HWND b = Child(p, 20, 0, 10, 10);
  std::vector<HWND> seen;
  EnumChildWindows(
      p,
      [](HWND h, LPARAM l) {
        // The callback is a plain function pointer and its lambda can capture nothing, so the
        // vector travels through the LPARAM.
        reinterpret_cast<std::vector<HWND>*>(l)->push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&seen));
  EXPECT_EQ(seen, (std::vector<HWND>{b, a, a1}));  // top of the z-order first, depth first
  SetWindowTextA(a, "target");
  EXPECT_EQ(FindWindowEx(p, 0, kTestClass, "target"), a);
  // A null title matches any title, so the topmost child b is found first. The next call continues
  // after b and reaches a; a1 is not a direct child of p and is not considered.
  EXPECT_EQ(FindWindowEx(p, 0, kTestClass, nullptr), b);
  EXPECT_EQ(FindWindowEx(p, b, kTestClass, nullptr), a);
  EXPECT_EQ(FindWindowEx(p, 0, "NoSuchClass", nullptr), 0u);
  SetWindowLongPtr(a, GWLP_ID, 42);
  EXPECT_EQ(GetDlgItem(p, 42), a);
  EXPECT_EQ(GetDlgCtrlID(a), 42);
}

TEST_F(WindowTreeTest, CoordinatesThroughFramesAndNesting) {
  HWND frame = CreateWindowExA(WS_EX_CLIENTEDGE, kTestClass, "", WS_POPUP | WS_BORDER | WS_VISIBLE, 100, 50, 300,
                               200, 0, 0, 0, nullptr);
  made_.push_back(frame);
  HWND c = Child(frame, 10, 20, 100, 50);
  RECT r;
  GetClientRect(frame, &r);
  // The border and the client edge together take 3 pixels on each side, which leaves a client area
  // of 294 by 194.
  EXPECT_EQ(r.right, 300 - 2 * 3);
  EXPECT_EQ(r.bottom, 200 - 2 * 3);
  POINT p{1, 2};
  ClientToScreen(c, &p);
  // The client origin of c on the screen is 100 + 3 + 10 = 113 across and 50 + 3 + 20 = 73 down,
  // so the point (1, 2) lands on (114, 75). The rectangle checks below rest on the same 113 and
  // 73.
  EXPECT_EQ(p.x, 100 + 3 + 10 + 1);
  EXPECT_EQ(p.y, 50 + 3 + 20 + 2);
  ScreenToClient(c, &p);
  EXPECT_EQ(p.x, 1);
  GetWindowRect(c, &r);
  EXPECT_EQ(r.left, 113);
  EXPECT_EQ(r.bottom, 73 + 50);
  POINT q{0, 0};
  MapWindowPoints(c, frame, &q, 1);
  EXPECT_EQ(q.x, 10);
  EXPECT_EQ(q.y, 20);

  RECT want{0, 0, 200, 100};
  AdjustWindowRect(&want, WS_OVERLAPPEDWINDOW, FALSE);
  // The rectangle grows from client size to window size: a frame on both sides in each direction,
  // and the caption once in height.
  EXPECT_EQ(want.right - want.left, 200 + 2 * GetSystemMetrics(SM_CXFRAME));
  EXPECT_EQ(want.bottom - want.top, 100 + 2 * GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION));

  // The points are in the frame's client coordinates, where c covers 10 to 110 across and 20 to 70
  // down. A point on no child gives the frame itself, and one outside its client area gives null.
  EXPECT_EQ(ChildWindowFromPoint(frame, POINT{15, 25}), c);
  EXPECT_EQ(ChildWindowFromPoint(frame, POINT{5, 5}), frame);
  EXPECT_EQ(ChildWindowFromPoint(frame, POINT{-5, 5}), 0u);
  EXPECT_EQ(WindowFromPoint(POINT{114, 74}), c);
  EXPECT_EQ(WindowFromPoint(POINT{5000, 5000}), 0u);
}

TEST_F(WindowTreeTest, MovingAndSizingSendTheirMessages) {
  HWND p = TopLevel(0, 0, 100, 100);
  HWND c = Child(p, 0, 0, 10, 10);
  // Creation sends WM_SIZE and WM_MOVE too; they must be out of the log before messages are
  // counted.
  Settle();
  MoveWindow(c, 5, 6, 30, 40, TRUE);
  auto size = log.Of(c, {WM_SIZE});
  ASSERT_EQ(size.size(), 1u);
  EXPECT_EQ(LOWORD(size[0].lParam), 30);
  EXPECT_EQ(HIWORD(size[0].lParam), 40);
  auto move = log.Of(c, {WM_MOVE});
  ASSERT_EQ(move.size(), 1u);
  EXPECT_EQ(LOWORD(move[0].lParam), 5);
  log.Clear();
  // SWP_NOSIZE makes the two zeros for the size count for nothing, so c keeps 30 by 40 and only
  // WM_MOVE is sent.
  SetWindowPos(c, 0, 50, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_EQ(log.Count(c, WM_SIZE), 0u);
  EXPECT_EQ(log.Count(c, WM_MOVE), 1u);
  log.Clear();
  MoveWindow(c, 50, 50, -5, 20, FALSE);  // a negative size is empty
  RECT r;
  GetClientRect(c, &r);
  EXPECT_EQ(r.right, 0);
  EXPECT_EQ(r.bottom, 20);

  // A handler may change a move on its way.
  log.handlers[WM_WINDOWPOSCHANGING] = [](HWND, WPARAM, LPARAM l) {
    // lParam points at the structure the move will use, so writing to it replaces the requested
    // width of 10. As c has no border, its client width is 77 too.
    reinterpret_cast<WINDOWPOS*>(l)->cx = 77;
    return LRESULT(0);
  };
  MoveWindow(c, 0, 0, 10, 10, TRUE);
  GetClientRect(c, &r);
  EXPECT_EQ(r.right, 77);
}

TEST_F(WindowTreeTest, DeferredMovesHappenTogether) {
  HWND p = TopLevel(0, 0, 100, 100);
  HWND a = Child(p, 0, 0, 10, 10);
  HWND b = Child(p, 0, 0, 10, 10);
  HDWP batch = BeginDeferWindowPos(2);
  batch = DeferWindowPos(batch, a, 0, 1, 1, 5, 5, SWP_NOZORDER);
  batch = DeferWindowPos(batch, b, 0, 2, 2, 6, 6, SWP_NOZORDER);
  RECT r;
  GetWindowRect(a, &r);
  // DeferWindowPos only notes the move, so a still stands at its old place until the batch ends.
  EXPECT_EQ(r.left, 0);
  EXPECT_TRUE(EndDeferWindowPos(batch));
  GetWindowRect(a, &r);
  EXPECT_EQ(r.left, 1);
  GetWindowRect(b, &r);
  // b starts at 2 and is 6 wide, and p adds no offset, which gives 8. Ending the batch used up its
  // handle, so a second end fails.
  EXPECT_EQ(r.right, 8);
  EXPECT_FALSE(EndDeferWindowPos(batch));
}

TEST_F(WindowTreeTest, VisibilityAndEnabledStateFollowAncestors) {
  HWND p = TopLevel(0, 0, 100, 100);
  HWND c = Child(p, 0, 0, 10, 10);
  EXPECT_TRUE(IsWindowVisible(c));
  // ShowWindow returns whether the window was visible before, not whether the call worked: true
  // when hiding p, false when showing it again.
  EXPECT_TRUE(ShowWindow(p, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(c));
  EXPECT_FALSE(ShowWindow(p, SW_SHOW));
  EXPECT_TRUE(IsWindowVisible(c));
  // EnableWindow returns whether the window was disabled before, hence false on disabling and true
  // on enabling.
  EXPECT_FALSE(EnableWindow(c, FALSE));
  EXPECT_FALSE(IsWindowEnabled(c));
  EXPECT_TRUE(EnableWindow(c, TRUE));
  ShowWindow(p, SW_MAXIMIZE);
  EXPECT_TRUE(IsZoomed(p));
  RECT r;
  GetWindowRect(p, &r);
  EXPECT_EQ(r.right, GetSystemMetrics(SM_CXSCREEN));
  ShowWindow(p, SW_RESTORE);
  GetWindowRect(p, &r);
  EXPECT_EQ(r.right, 100);
}

LRESULT g_lastSubclassed = 0;
// Kept outside the test because Subclass is a plain window procedure and receives no other state.
WNDPROC g_previous = nullptr;
LRESULT Subclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Answered without passing it on, so RecordingProc does not see this number and the log stays
  // without it.
  if (message == WM_USER + 1) return g_lastSubclassed = 99;
  return CallWindowProc(g_previous, hwnd, message, wParam, lParam);
}

TEST_F(WindowTreeTest, SubclassingChainsToTheSavedProcedure) {
  HWND w = TopLevel(0, 0, 10, 10);
  // g_previous must be set before w gets its next message, since Subclass forwards to it, up to
  // the messages of destruction in TearDown.
  g_previous = reinterpret_cast<WNDPROC>(SetWindowLongPtr(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Subclass)));
  EXPECT_EQ(g_previous, &RecordingProc);
  log.Clear();
  EXPECT_EQ(SendMessage(w, WM_USER + 1, 0, 0), 99);
  EXPECT_EQ(log.Count(w, WM_USER + 1), 0u);
  SendMessage(w, WM_USER + 2, 0, 0);
  EXPECT_EQ(log.Count(w, WM_USER + 2), 1u);
  int slot = 0;
  SetWindowLongPtr(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&slot));
  EXPECT_EQ(reinterpret_cast<int*>(GetWindowLongPtr(w, GWLP_USERDATA)), &slot);
  EXPECT_EQ(GetWindowLongPtr(HWND(0x7FFFFFF0), GWLP_USERDATA), 0);
}

TEST_F(WindowTreeTest, ClassesRegisterOnce) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = kTestClass;
  // SetUp has already registered this name, so registering it again returns 0, as does an empty
  // name.
  EXPECT_EQ(RegisterClassA(&wc), 0);
  wc.lpszClassName = "";
  EXPECT_EQ(RegisterClassA(&wc), 0);
  HWND w = TopLevel(0, 0, 1, 1);
  EXPECT_FALSE(UnregisterClassA(kTestClass, 0));  // still in use
  char name[32];
  EXPECT_EQ(GetClassNameA(w, name, sizeof name), int(strlen(kTestClass)));
  EXPECT_STREQ(name, kTestClass);
}

// Stands for an 800 by 600 screen and writes window events as words into a vector that belongs to
// the test and must outlive the driver. The waiting calls return at once.
class RecordingDriver : public WindowDriver {
public:
  std::vector<std::string>* events;
  explicit RecordingDriver(std::vector<std::string>* e) : events(e) {}
  SIZE ScreenSize() const override { return {800, 600}; }
  void WindowCreated(HWND) override { events->push_back("created"); }
  void WindowDestroyed(HWND) override { events->push_back("destroyed"); }
  void WindowShown(HWND, bool visible) override { events->push_back(visible ? "shown" : "hidden"); }
  void Beep(UINT) override { events->push_back("beep"); }
  void WaitForEvents(int64_t) override {}
  void Wake() override {}
};

TEST_F(WindowTreeTest, TheDriverMirrorsTopLevelWindowsOnly) {
  std::vector<std::string> events;
  SetWindowDriver(std::make_unique<RecordingDriver>(&events));
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
  HWND p = TopLevel(0, 0, 10, 10);
  Child(p, 0, 0, 5, 5);
  MessageBeep(MB_OK);
  DestroyWindow(p);
  // The driver points at events, so it is taken out before that vector goes out of scope. The
  // screen width then falls back to 1280.
  SetWindowDriver(nullptr);
  // The child leaves no trace here, and a visible window is reported hidden before it is reported
  // destroyed.
  EXPECT_EQ(events, (std::vector<std::string>{"created", "shown", "beep", "hidden", "destroyed"}));
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
}

}  // namespace
