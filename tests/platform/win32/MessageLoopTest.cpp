/*
 * Drives the window message queue through its public calls and checks what comes out, in which
 * order and how often. Most tests create windows, call Settle so that messages from creation do
 * not mix with those under test, then post messages or advance a ManualTickClock. They take the
 * results one at a time with PeekMessage and GetMessage, or pump them with ProcessPendingMessages,
 * whose return value is the number handled. The fixture's log shows which window received what.
 */
#include <thread>

#include "tests/platform/win32/WindowTestSupport.h"

namespace {

using MessageLoopTest = WindowSystemTest;

TEST_F(MessageLoopTest, TimerFiresThroughTheLoopOnTheInjectedClock) {
  ManualTickClock clock;
  HWND w = TopLevel(0, 0, 10, 10);
  Settle();
  ASSERT_EQ(SetTimer(w, 1, 60, nullptr), 1u);
  MSG msg;
  EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
  // Time moves only through Advance, so 59 ms of the 60 ms period leaves nothing due and one more
  // makes the timer ready.
  clock.Advance(59);
  EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
  clock.Advance(1);
  ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, w);
  EXPECT_EQ(msg.message, WM_TIMER);
  EXPECT_EQ(msg.wParam, 1u);
  DispatchMessage(&msg);
  EXPECT_EQ(log.Count(w, WM_TIMER), 1u);
  // A late timer fires once, then waits a whole period again.
  clock.Advance(500);
  EXPECT_EQ(ProcessPendingMessages(), 1u);
  // The late tick was handled at 560 ms, so the next is due at 620 and not at 600; 59 ms later the
  // clock reads 619 and nothing fires.
  clock.Advance(59);
  EXPECT_EQ(ProcessPendingMessages(), 0u);
  EXPECT_TRUE(KillTimer(w, 1));
  EXPECT_FALSE(KillTimer(w, 1));
  clock.Advance(1000);
  EXPECT_EQ(ProcessPendingMessages(), 0u);
}

LRESULT CountingTimerProc(HWND, UINT, UINT_PTR, DWORD);
int g_procCalls = 0;
LRESULT CountingTimerProc(HWND, UINT message, UINT_PTR, DWORD) {
  if (message == WM_TIMER) ++g_procCalls;
  return 0;
}

TEST_F(MessageLoopTest, TimerProcsAndThreadTimers) {
  ManualTickClock clock;
  // The counter is a global shared with the callback, so it has to start from zero here.
  g_procCalls = 0;
  UINT_PTR a = SetTimer(0, 0, 5, CountingTimerProc);  // clamped to 10 ms
  UINT_PTR b = SetTimer(0, 0, 20, CountingTimerProc);
  EXPECT_NE(a, 0u);
  EXPECT_NE(a, b);
  clock.Advance(10);
  ProcessPendingMessages();
  EXPECT_EQ(g_procCalls, 1);
  // A handle that names no window is refused with 0, and no timer is added to the two already
  // running.
  EXPECT_EQ(SetTimer(HWND(0x7FFFFFF0), 1, 10, nullptr), 0u);
  EXPECT_EQ(ActiveTimerCount(), 2u);
}

TEST_F(MessageLoopTest, DestroyedWindowsLoseTimersAndQueuedMessages) {
  ManualTickClock clock;
  HWND w = TopLevel(0, 0, 10, 10);
  SetTimer(w, 3, 10, nullptr);
  PostMessage(w, WM_USER, 0, 0);
  // Destroying the window must drop both the posted message and the timer, though the timer's 10
  // ms have long passed after the Advance below.
  DestroyWindow(w);
  clock.Advance(100);
  MSG msg;
  EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(ActiveTimerCount(), 0u);
  EXPECT_FALSE(PostMessage(w, WM_USER, 0, 0));
  EXPECT_EQ(SendMessage(w, WM_USER, 0, 0), 0);
}

TEST_F(MessageLoopTest, PeekFiltersAndNoRemove) {
  HWND w = TopLevel(0, 0, 10, 10);
  HWND other = TopLevel(20, 0, 10, 10);
  Settle();
  PostMessage(w, WM_USER + 5, 1, 2);
  PostMessage(other, WM_USER + 6, 0, 0);
  PostMessage(0, WM_APP, 0, 0);
  MSG msg;
  // PM_NOREMOVE leaves the message queued; the last peek of this test finds it again.
  ASSERT_TRUE(PeekMessage(&msg, other, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_USER + 6);
  // HWND(-1) selects only messages posted to no window, so WM_APP is taken ahead of the two older
  // window messages.
  ASSERT_TRUE(PeekMessage(&msg, HWND(-1), 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_APP);
  EXPECT_FALSE(PeekMessage(&msg, 0, WM_USER + 7, WM_USER + 9, PM_REMOVE));
  // Both ends of the filter range are included, so equal bounds pick exactly one message number.
  ASSERT_TRUE(PeekMessage(&msg, 0, WM_USER + 5, WM_USER + 5, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 1u);
  EXPECT_EQ(msg.lParam, 2);
  ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 6);
}

TEST_F(MessageLoopTest, GetMessageEndsWithQuitAfterThePostedMessages) {
  HWND w = TopLevel(0, 0, 10, 10);
  Settle();
  PostMessage(w, WM_USER, 0, 0);
  // The quit is reported only after the message already queued, and its exit code arrives in
  // wParam.
  PostQuitMessage(7);
  MSG msg;
  EXPECT_EQ(GetMessage(&msg, 0, 0, 0), TRUE);
  EXPECT_EQ(msg.message, WM_USER);
  EXPECT_EQ(GetMessage(&msg, 0, 0, 0), FALSE);
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 7u);
  // An invalid window gives -1, which is neither TRUE nor FALSE; a loop that tests only for
  // nonzero would keep running on it.
  EXPECT_EQ(GetMessage(&msg, HWND(0x7FFFFFF0), 0, 0), -1);
}

TEST_F(MessageLoopTest, APostFromAnotherThreadWakesGetMessage) {
  HWND w = TopLevel(0, 0, 10, 10);
  Settle();
  // The post may land before GetMessage starts or while it is waiting; the test has to pass in
  // both orders.
  std::thread poster([w] { PostMessage(w, WM_USER + 9, 42, 0); });
  MSG msg;
  ASSERT_EQ(GetMessage(&msg, 0, 0, 0), TRUE);
  poster.join();
  EXPECT_EQ(msg.message, WM_USER + 9);
  EXPECT_EQ(msg.wParam, 42u);
}

TEST_F(MessageLoopTest, RegisteredMessagesAreStableAndDistinct) {
  UINT a = RegisterWindowMessage("OrvantaTestMessage");
  EXPECT_GE(a, 0xC000u);
  // Names are compared without regard to case, so this spelling yields the same number.
  EXPECT_EQ(RegisterWindowMessage("orvantatestmessage"), a);
  EXPECT_NE(RegisterWindowMessage("OrvantaOtherMessage"), a);
  EXPECT_EQ(RegisterWindowMessage(""), 0u);
  EXPECT_EQ(RegisterWindowMessage(nullptr), 0u);
}

TEST_F(MessageLoopTest, BroadcastReachesEveryTopLevelWindow) {
  HWND a = TopLevel(0, 0, 10, 10);
  HWND b = TopLevel(20, 0, 10, 10);
  HWND kid = Child(a, 0, 0, 5, 5);
  Settle();
  uintptr_t result = 1;
  EXPECT_EQ(SendMessageTimeout(HWND_BROADCAST, WM_USER + 3, 0, 0, SMTO_ABORTIFHUNG, 1000, &result), 1);
  EXPECT_EQ(log.Count(a, WM_USER + 3), 1u);
  EXPECT_EQ(log.Count(b, WM_USER + 3), 1u);
  // A broadcast stops at top-level windows, so the child of a sees nothing.
  EXPECT_EQ(log.Count(kid, WM_USER + 3), 0u);
}

TEST_F(MessageLoopTest, WmCloseDestroysByDefault) {
  HWND w = TopLevel(0, 0, 10, 10);
  PostMessage(w, WM_CLOSE, 0, 0);
  ProcessPendingMessages();
  EXPECT_FALSE(IsWindow(w));
}

}  // namespace

namespace {

TEST_F(MessageLoopTest, ASlowTimerHandlerCannotKeepTheLoopBusy) {
  ManualTickClock clock;
  HWND w = TopLevel(0, 0, 10, 10);
  Settle();
  SetTimer(w, 1, 10, nullptr);
  // Each tick takes longer than the period, so the timer is always due again.
  log.handlers[WM_TIMER] = [&](HWND, WPARAM, LPARAM) {
    // The first tick is handled at 10 ms and ends at 35, past the next due time; each pump must
    // still return after one tick.
    clock.Advance(25);
    return LRESULT(0);
  };
  clock.Advance(10);
  EXPECT_EQ(ProcessPendingMessages(), 1u);
  EXPECT_EQ(ProcessPendingMessages(), 1u);
}

}  // namespace
