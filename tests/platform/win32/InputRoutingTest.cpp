/*
 * Tests how simulated mouse input becomes window messages: which window gets them, in what order,
 * and with which coordinates and flags. The fixture puts a parent at (100, 50) on the screen and a
 * child at (50, 40) inside it, so the child's origin is (150, 90) on the screen. Tests feed input
 * through sim, pump the queue and then read the log. Activation and capture notices take effect
 * without a pump.
 */
#include "platform/win32/Cursor.h"
#include "platform/win32/InputSimulator.h"
#include "platform/win32/SystemMetrics.h"
#include "tests/platform/win32/WindowTestSupport.h"

namespace {

// The mouse messages picked out of the log where their order matters. Others, such as paint or
// activation messages, would only disturb the comparison.
constexpr std::initializer_list<UINT> kMouse = {WM_MOUSEMOVE,     WM_LBUTTONDOWN,   WM_LBUTTONUP, WM_LBUTTONDBLCLK,
                                                WM_RBUTTONDOWN,   WM_RBUTTONUP,     WM_RBUTTONDBLCLK,
                                                WM_MBUTTONDOWN,   WM_MBUTTONUP,     WM_MBUTTONDBLCLK,
                                                WM_MOUSEWHEEL,    WM_MOUSELEAVE};

class InputRoutingTest : public WindowSystemTest {
protected:
  void SetUp() override {
    WindowSystemTest::SetUp();
    parent = TopLevel(100, 50, 300, 200);
    child = Child(parent, 50, 40, 100, 50);
    // The tests count messages exactly, so those caused by creating the windows must be out of the
    // way first.
    Settle();
  }
  HWND parent = 0;
  HWND child = 0;
  InputSimulator sim;
};

TEST_F(InputRoutingTest, ClickReachesTheChildUnderThePointerInOrder) {
  sim.Click(child, 10, 5);
  ProcessPendingMessages();
  // Passing 0 as the window takes the entries of all windows, so a message sent to the wrong one
  // would show up here.
  auto got = log.Of(0, kMouse);
  ASSERT_EQ(got.size(), 3u);
  for (const Logged& e : got) {
    EXPECT_EQ(e.hwnd, child);
    EXPECT_EQ(GET_X_LPARAM(e.lParam), 10);
    EXPECT_EQ(GET_Y_LPARAM(e.lParam), 5);
  }
  EXPECT_EQ(got[0].message, WM_MOUSEMOVE);
  EXPECT_EQ(got[1].message, WM_LBUTTONDOWN);
  EXPECT_EQ(got[1].wParam, MK_LBUTTON);
  EXPECT_EQ(got[2].message, WM_LBUTTONUP);
  // The flags tell which buttons are down after the event, so the released button is no longer
  // among them.
  EXPECT_EQ(got[2].wParam, 0u);
  POINT cursor;
  GetCursorPos(&cursor);
  EXPECT_EQ(cursor.x, 100 + 50 + 10);
  EXPECT_EQ(cursor.y, 50 + 40 + 5);
}

TEST_F(InputRoutingTest, ButtonsAndModifiersGiveTheirMessagesAndFlags) {
  struct Case {
    MouseButton button;
    unsigned modifiers;
    UINT down;
    WPARAM flags;
  } cases[] = {
      {MouseButton::Left, kModShift, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT},
      {MouseButton::Right, kModCtrl, WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL},
      {MouseButton::Middle, kModShift | kModCtrl, WM_MBUTTONDOWN, MK_MBUTTON | MK_SHIFT | MK_CONTROL},
      {MouseButton::Left, kModAlt, WM_LBUTTONDOWN, MK_LBUTTON},  // Alt has no MK_ flag
  };
  for (const Case& c : cases) {
    log.Clear();
    sim.Click(child, 3, 4, c.button, c.modifiers);
    ProcessPendingMessages();
    auto downs = log.Of(child, {c.down});
    ASSERT_EQ(downs.size(), 1u) << c.down;
    EXPECT_EQ(downs[0].wParam, c.flags) << c.down;
    // For each of the three buttons the number of the up message is one above that of the down
    // message.
    EXPECT_EQ(log.Count(child, c.down + 1), 1u);
  }
}

TEST_F(InputRoutingTest, PointsOutsideChildrenGoToTheParent) {
  sim.Click(parent, 5, 5);
  ProcessPendingMessages();
  EXPECT_EQ(log.Count(parent, WM_LBUTTONDOWN), 1u);
  EXPECT_EQ(log.Count(child, WM_LBUTTONDOWN), 0u);
}

TEST_F(InputRoutingTest, HiddenAndDisabledChildrenLetThePointerThrough) {
  // The first round hides the child, the second shows it again but disables it. The parent's (60,
  // 45) would be the child's (10, 5) if it took the pointer.
  for (int round = 0; round < 2; ++round) {
    if (round == 0)
      ShowWindow(child, SW_HIDE);
    else {
      ShowWindow(child, SW_SHOW);
      EnableWindow(child, FALSE);
    }
    // Both rounds expect exactly one press, so this step must also leave the log empty of the
    // earlier round.
    Settle();
    sim.Click(parent, 60, 45);
    ProcessPendingMessages();
    EXPECT_EQ(log.Count(child, WM_LBUTTONDOWN), 0u) << round;
    EXPECT_EQ(log.Count(parent, WM_LBUTTONDOWN), 1u) << round;
    EXPECT_EQ(WindowFromPoint(POINT{100 + 60, 50 + 45}), parent);
  }
}

TEST_F(InputRoutingTest, CaptureTakesEveryMouseMessageInItsOwnCoordinates) {
  HWND other = Child(parent, 200, 100, 50, 50);
  Settle();
  // SetCapture returns the window that had the capture before, here none.
  EXPECT_EQ(SetCapture(child), 0u);
  sim.Click(other, 1, 2);
  ProcessPendingMessages();
  EXPECT_EQ(log.Count(other, WM_LBUTTONDOWN), 0u);
  auto downs = log.Of(child, {WM_LBUTTONDOWN});
  ASSERT_EQ(downs.size(), 1u);
  // other's (1, 2) is the parent's (201, 102), child's (151, 62).
  EXPECT_EQ(GET_X_LPARAM(downs[0].lParam), 151);
  EXPECT_EQ(GET_Y_LPARAM(downs[0].lParam), 62);

  // Capture moves on with notices, then ends.
  EXPECT_EQ(SetCapture(other), child);
  // The notice is in the log before any pump, because it is sent during SetCapture and not queued.
  auto changed = log.Of(child, {WM_CAPTURECHANGED});
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(HWND(changed[0].lParam), other);
  ReleaseCapture();
  EXPECT_EQ(GetCapture(), 0u);
  ASSERT_EQ(log.Count(other, WM_CAPTURECHANGED), 1u);
  // A zero lParam says that no window takes over the capture.
  EXPECT_EQ(log.Of(other, {WM_CAPTURECHANGED})[0].lParam, 0);
}

TEST_F(InputRoutingTest, CaptureFollowsThePointerOutsideEveryWindow) {
  SetCapture(child);
  sim.MoveTo(POINT{5, 5});
  ProcessPendingMessages();
  auto moves = log.Of(child, {WM_MOUSEMOVE});
  ASSERT_EQ(moves.size(), 1u);
  // Left of and above the child the coordinates are negative: 5 - 150 = -145. They have to be read
  // as signed, since the plain low word would be 65391.
  EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), 5 - 150);
  EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), 5 - 90);
}

TEST_F(InputRoutingTest, DoubleClicksNeedTheClassStyleAndTheTime) {
  // The test controls the time through this clock, so the double-click limit does not depend on
  // how fast the machine is.
  ManualTickClock clock;
  HWND dbl = Child(parent, 200, 10, 40, 40, 0, kDblClickClass);
  Settle();
  sim.DoubleClick(dbl, 5, 5);
  sim.DoubleClick(child, 5, 5);
  ProcessPendingMessages();
  // The second press is turned into a double-click message only for a class that asks for it. The
  // plain child gets an ordinary press instead.
  EXPECT_EQ(log.Numbers(dbl, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}),
            (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
  EXPECT_EQ(log.Numbers(child, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}),
            (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));

  // Too slow, or a third press: plain presses again.
  log.Clear();
  sim.Click(dbl, 5, 5);
  // One tick past the limit is enough to make the next press count as a new first click.
  clock.Advance(GetDoubleClickTime() + 1);
  sim.Click(dbl, 5, 5);
  ProcessPendingMessages();
  EXPECT_EQ(log.Count(dbl, WM_LBUTTONDBLCLK), 0u);
  EXPECT_EQ(log.Count(dbl, WM_LBUTTONDOWN), 2u);
}

TEST_F(InputRoutingTest, WheelGoesToTheFocusWindowWithScreenCoordinates) {
  HWND other = Child(parent, 200, 100, 50, 50);
  // The focus is on one child while the pointer rests over the other, which shows that the focus
  // decides.
  SetFocus(other);
  Settle();
  sim.MoveTo(child, 10, 10);
  sim.Wheel(-2);
  ProcessPendingMessages();
  auto wheel = log.Of(other, {WM_MOUSEWHEEL});
  ASSERT_EQ(wheel.size(), 1u);
  // One notch is 120, so two notches towards the user are -240.
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel[0].wParam), -240);
  // Unlike the button messages, the wheel carries screen coordinates: 150 + 10 and 90 + 10.
  EXPECT_EQ(GET_X_LPARAM(wheel[0].lParam), 160);
  EXPECT_EQ(GET_Y_LPARAM(wheel[0].lParam), 100);
  // The child's default handling passed it up to the parent.
  EXPECT_EQ(log.Count(parent, WM_MOUSEWHEEL), 1u);
}

TEST_F(InputRoutingTest, LeavingAWindowTellsItWhereThePointerWent) {
  sim.MoveTo(child, 10, 10);
  ProcessPendingMessages();
  log.Clear();
  sim.MoveTo(parent, 5, 6);
  ProcessPendingMessages();
  EXPECT_EQ(log.Numbers(0, kMouse), (std::vector<UINT>{WM_MOUSELEAVE, WM_MOUSEMOVE}));
  auto leave = log.Of(child, {WM_MOUSELEAVE});
  ASSERT_EQ(leave.size(), 1u);
  // The message carries the new pointer position in the coordinates of the window being left:
  // (-45, -34).
  EXPECT_EQ(GET_X_LPARAM(leave[0].lParam), 5 - 50);
  EXPECT_EQ(GET_Y_LPARAM(leave[0].lParam), 6 - 40);
  EXPECT_EQ(log.Count(parent, WM_MOUSEMOVE), 1u);
}

TEST_F(InputRoutingTest, ClassCursorIsSetWhenThePointerMoves) {
  HCURSOR beam = LoadCursor(0, IDC_IBEAM);
  WNDCLASSA wc{};
  wc.lpfnWndProc = RecordingProc;
  wc.hCursor = beam;
  wc.lpszClassName = "OrvTestBeam";
  RegisterClassA(&wc);
  HWND edit = Child(parent, 200, 10, 40, 40, 0, "OrvTestBeam");
  Settle();
  // Starting from another cursor makes sure that the beam seen below was set by the pointer move.
  SetCursor(LoadCursor(0, IDC_ARROW));
  sim.MoveTo(edit, 3, 3);
  ProcessPendingMessages();
  EXPECT_EQ(GetCursor(), beam);
  EXPECT_EQ(CursorName(GetCursor()), "IDC_IBEAM");
  // The window goes first, because a class cannot be unregistered while a window of it exists.
  DestroyWindow(edit);
  UnregisterClassA("OrvTestBeam", 0);
}

TEST_F(InputRoutingTest, SetCursorPosClampsAndMovesThePointer) {
  // Both values lie off the screen: x is raised to 0 and y is lowered to the last row.
  SetCursorPos(-50, 1 << 20);
  POINT p;
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, GetSystemMetrics(SM_CYSCREEN) - 1);
  // The screen point (157, 98) is the child's (7, 8). Setting the position also produces a mouse
  // move, as real motion does.
  SetCursorPos(100 + 50 + 7, 50 + 40 + 8);
  ProcessPendingMessages();
  auto moves = log.Of(child, {WM_MOUSEMOVE});
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), 7);
}

TEST_F(InputRoutingTest, ClickingActivatesTheTopLevelWindow) {
  HWND second = TopLevel(600, 50, 100, 100);
  Settle();
  EXPECT_EQ(GetActiveWindow(), second);
  sim.Click(child, 1, 1);
  // Checked before the pump: the press activates the window as it is fed, not when its message is
  // taken.
  EXPECT_EQ(GetActiveWindow(), parent);
  ProcessPendingMessages();
  auto deact = log.Of(second, {WM_ACTIVATE});
  ASSERT_EQ(deact.size(), 1u);
  EXPECT_EQ(LOWORD(deact[0].wParam), WA_INACTIVE);
}

}  // namespace
