/*
 * Tests keyboard focus, the messages and characters that keys produce, key state and the caret.
 * The fixture holds a form with two children, a and b. Tests set the focus, feed keys through sim,
 * pump the queue and read the log, and some install a handler in log.handlers to act or look
 * around while a message is being handled. The target of a key and the state from GetKeyState are
 * settled when its message is taken, not when the key is fed.
 */
#include <array>

#include "platform/win32/InputSimulator.h"
#include "tests/platform/win32/WindowTestSupport.h"

namespace {

// Picks key and character messages out of the log, leaving out the focus and paint traffic around
// them.
constexpr std::initializer_list<UINT> kKeys = {WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSCHAR};

class KeyboardFocusTest : public WindowSystemTest {
protected:
  void SetUp() override {
    WindowSystemTest::SetUp();
    form = TopLevel(0, 0, 300, 200);
    a = Child(form, 0, 0, 100, 20);
    b = Child(form, 0, 30, 100, 20);
    Settle();
  }
  HWND form = 0, a = 0, b = 0;
  InputSimulator sim;
};

TEST_F(KeyboardFocusTest, SetFocusSendsKillThenSetWithTheOtherWindow) {
  EXPECT_EQ(SetFocus(a), form);  // showing the form activated and focused it
  log.Clear();
  EXPECT_EQ(SetFocus(b), a);
  auto got = log.Of(0, {WM_SETFOCUS, WM_KILLFOCUS});
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].hwnd, a);
  EXPECT_EQ(got[0].message, WM_KILLFOCUS);
  // Each notice names the other window: WM_KILLFOCUS the one gaining the focus, WM_SETFOCUS the
  // one that lost it.
  EXPECT_EQ(HWND(got[0].wParam), b);
  EXPECT_EQ(got[1].hwnd, b);
  EXPECT_EQ(got[1].message, WM_SETFOCUS);
  EXPECT_EQ(HWND(got[1].wParam), a);
  EXPECT_EQ(GetFocus(), b);

  // Same window again: nothing sent.
  log.Clear();
  SetFocus(b);
  EXPECT_TRUE(log.entries.empty());
}

TEST_F(KeyboardFocusTest, DisabledOrDeadWindowsCannotTakeTheFocus) {
  SetFocus(a);
  EnableWindow(b, FALSE);
  // A refused call returns 0 and leaves the focus where it was.
  EXPECT_EQ(SetFocus(b), 0u);
  EXPECT_EQ(SetFocus(HWND(0x7FFFFFF0)), 0u);
  EXPECT_EQ(GetFocus(), a);

  // Disabling the focus window takes the focus away, with a notice.
  log.Clear();
  EnableWindow(a, FALSE);
  EXPECT_EQ(GetFocus(), 0u);
  EXPECT_EQ(log.Count(a, WM_KILLFOCUS), 1u);
  EXPECT_EQ(log.Count(a, WM_ENABLE), 1u);
}

TEST_F(KeyboardFocusTest, HidingOrDestroyingTheFocusWindowDropsTheFocus) {
  SetFocus(a);
  ShowWindow(a, SW_HIDE);
  EXPECT_EQ(GetFocus(), 0u);
  SetFocus(b);
  log.Clear();
  DestroyWindow(b);
  EXPECT_EQ(GetFocus(), 0u);
  // The window hears that it lost the focus before it hears that it is being destroyed.
  EXPECT_EQ(log.Numbers(b, {WM_KILLFOCUS, WM_DESTROY}), (std::vector<UINT>{WM_KILLFOCUS, WM_DESTROY}));
}

TEST_F(KeyboardFocusTest, KeysGoToTheFocusWindowAndTranslateToCharacters) {
  SetFocus(b);
  Settle();
  sim.KeyPress('A', kModShift);
  sim.KeyPress('A');
  ProcessPendingMessages();
  EXPECT_TRUE(log.Of(a, kKeys).empty());
  auto got = log.Of(b, kKeys);
  std::vector<std::pair<UINT, WPARAM>> seen;
  for (const Logged& e : got) seen.emplace_back(e.message, e.wParam);
  // Key messages carry the virtual key, 'A' in both presses. Only WM_CHAR tells the capital from
  // the small letter.
  std::vector<std::pair<UINT, WPARAM>> want = {
      {WM_KEYDOWN, VK_SHIFT}, {WM_KEYDOWN, 'A'}, {WM_CHAR, 'A'}, {WM_KEYUP, 'A'}, {WM_KEYUP, VK_SHIFT},
      {WM_KEYDOWN, 'A'},      {WM_CHAR, 'a'},    {WM_KEYUP, 'A'},
  };
  EXPECT_EQ(seen, want);
  // Transition bits: a key-up has bits 30 and 31 set, a first key-down neither.
  EXPECT_EQ(uint32_t(got[1].lParam) >> 30, 0u);
  EXPECT_EQ(uint32_t(got[3].lParam) >> 30, 3u);
}

// Keys typed ahead of a focus change that an earlier key makes (a Tab, then
// letters, all in the queue before the Tab is taken) go to the window that
// has the keyboard when each is taken.
TEST_F(KeyboardFocusTest, KeysTypedAheadOfAFocusChangeReachTheWindowThatGotTheKeyboard) {
  SetFocus(a);
  Settle();
  // Moves the focus while the Tab is being handled, with the later keys already in the queue.
  log.handlers[WM_KEYDOWN] = [&](HWND hwnd, WPARAM key, LPARAM) {
    if (hwnd == a && key == VK_TAB) SetFocus(b);
    return LRESULT(0);
  };
  sim.KeyPress(VK_TAB);
  sim.KeyPress('X');
  // Type feeds a character alone, so b sees a WM_CHAR for it without a key-down or key-up.
  sim.Type("y");
  ProcessPendingMessages();
  // The Tab's own character still reaches a, though the focus has moved by then. Its key-up
  // already goes to b.
  EXPECT_EQ(log.Numbers(a, kKeys), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR}));
  std::vector<std::pair<UINT, WPARAM>> seen;
  for (const Logged& e : log.Of(b, kKeys)) seen.emplace_back(e.message, e.wParam);
  EXPECT_EQ(seen, (std::vector<std::pair<UINT, WPARAM>>{
                      {WM_KEYUP, VK_TAB}, {WM_KEYDOWN, 'X'}, {WM_CHAR, 'x'}, {WM_KEYUP, 'X'}, {WM_CHAR, 'y'}}));
}

TEST_F(KeyboardFocusTest, CharactersFollowModifiersAndCapsLock) {
  struct Case {
    BYTE vk;
    unsigned mods;
    WPARAM ch;  // 0: no WM_CHAR
  } cases[] = {
      {'1', kModNone, '1'},   {'1', kModShift, '!'},    {'C', kModCtrl, 3},          {VK_RETURN, kModNone, '\r'},
      {VK_BACK, kModNone, 8}, {VK_OEM_MINUS, kModShift, '_'}, {VK_F2, kModNone, 0}, {VK_LEFT, kModNone, 0},
      {VK_SPACE, kModNone, ' '},
  };
  SetFocus(a);
  for (const Case& c : cases) {
    log.Clear();
    sim.KeyPress(c.vk, c.mods);
    ProcessPendingMessages();
    auto chars = log.Of(a, {WM_CHAR});
    if (c.ch == 0) {
      EXPECT_TRUE(chars.empty()) << int(c.vk);
    } else {
      ASSERT_EQ(chars.size(), 1u) << int(c.vk);
      EXPECT_EQ(chars[0].wParam, c.ch) << int(c.vk);
    }
  }
  // Caps Lock stays on for both presses below: alone it makes a capital, and Shift turns that back
  // into a small letter.
  sim.KeyPress(VK_CAPITAL);
  log.Clear();
  sim.KeyPress('Q');
  sim.KeyPress('Q', kModShift);
  ProcessPendingMessages();
  auto chars = log.Of(a, {WM_CHAR});
  ASSERT_EQ(chars.size(), 2u);
  EXPECT_EQ(chars[0].wParam, WPARAM('Q'));
  EXPECT_EQ(chars[1].wParam, WPARAM('q'));
}

TEST_F(KeyboardFocusTest, AltMakesSystemKeys) {
  SetFocus(a);
  Settle();
  sim.KeyPress('F', kModAlt);
  ProcessPendingMessages();
  // In order: Alt down, F down, the character, F up, Alt up. All of them arrive as system
  // messages, even those of Alt itself.
  EXPECT_EQ(log.Numbers(a, kKeys),
            (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSCHAR, WM_SYSKEYUP, WM_SYSKEYUP}));
}

TEST_F(KeyboardFocusTest, KeyStateFollowsTheMessagesTaken) {
  SetFocus(a);
  Settle();
  std::vector<std::array<SHORT, 4>> during;
  log.handlers[WM_KEYDOWN] = [&](HWND, WPARAM, LPARAM) {
    // Sampled inside the handler, so each row shows the key state that belongs to the message
    // being handled.
    during.push_back({GetKeyState(VK_SHIFT), GetKeyState(VK_LSHIFT), GetKeyState(VK_RSHIFT), GetKeyState(VK_CONTROL)});
    return LRESULT(0);
  };
  sim.KeyDown(VK_RSHIFT);
  // Fed but not yet taken: only the asynchronous state knows.
  EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0);
  // A negative value means that the key is down, as the top bit of the SHORT is set.
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  sim.KeyDown(VK_HOME);
  ProcessPendingMessages();
  ASSERT_EQ(during.size(), 2u);
  // Row 1 belongs to the Home key. The right Shift key also shows as the general VK_SHIFT, while
  // the left one and Ctrl stay up.
  EXPECT_LT(during[1][0], 0);
  EXPECT_GE(during[1][1], 0);
  EXPECT_LT(during[1][2], 0);
  EXPECT_GE(during[1][3], 0);
  sim.KeyUp(VK_HOME);
  sim.KeyUp(VK_RSHIFT);
  ProcessPendingMessages();
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  EXPECT_GE(GetKeyState(VK_RSHIFT), 0);
}

TEST_F(KeyboardFocusTest, MouseButtonsShowInTheKeyState) {
  sim.MoveTo(a, 1, 1);
  sim.Press();
  ProcessPendingMessages();
  EXPECT_LT(GetKeyState(VK_LBUTTON), 0);
  sim.Release();
  ProcessPendingMessages();
  EXPECT_GE(GetKeyState(VK_LBUTTON), 0);
}

TEST_F(KeyboardFocusTest, TypedTextArrivesAsUnicodeCharacters) {
  SetFocus(a);
  Settle();
  sim.Type("Ж1€");
  ProcessPendingMessages();
  auto chars = log.Of(a, {WM_CHAR});
  // The characters take two, one and three bytes in UTF-8, but each arrives as one message with
  // its Unicode value.
  ASSERT_EQ(chars.size(), 3u);
  EXPECT_EQ(chars[0].wParam, 0x416u);
  EXPECT_EQ(chars[1].wParam, WPARAM('1'));
  EXPECT_EQ(chars[2].wParam, 0x20ACu);
}

TEST_F(KeyboardFocusTest, CaretStateAndPaintHiding) {
  EXPECT_FALSE(SetCaretPos(1, 1));  // no caret yet
  ASSERT_TRUE(CreateCaret(a, 0, 2, 14));
  // A new caret is hidden until its owner shows it, and a window that does not own it cannot.
  EXPECT_FALSE(GetCaretState().visible);
  EXPECT_TRUE(ShowCaret(a));
  EXPECT_FALSE(ShowCaret(b));
  SetCaretPos(7, 3);
  CaretState s = GetCaretState();
  EXPECT_EQ(s.owner, a);
  EXPECT_TRUE(s.visible);
  EXPECT_EQ(s.pos.x, 7);
  EXPECT_EQ(s.size.cx, 2);
  EXPECT_EQ(s.size.cy, 14);

  // Starts as true so that the check below fails if the handler never runs.
  bool visibleWhilePainting = true;
  log.handlers[WM_PAINT] = [&](HWND hwnd, WPARAM, LPARAM) {
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    visibleWhilePainting = GetCaretState().visible;
    EndPaint(hwnd, &ps);
    return LRESULT(0);
  };
  InvalidateRect(a, nullptr, FALSE);
  // UpdateWindow paints at once, so no pump is needed. The caret is hidden between BeginPaint and
  // EndPaint and then comes back.
  UpdateWindow(a);
  EXPECT_FALSE(visibleWhilePainting);
  EXPECT_TRUE(GetCaretState().visible);

  // With 0 in place of a window the call hides the current caret, whichever window owns it.
  HideCaret(0);
  EXPECT_FALSE(GetCaretState().visible);
  // Destroying the owner takes the caret with it, so DestroyCaret then finds nothing to destroy.
  DestroyWindow(a);
  EXPECT_EQ(GetCaretState().owner, 0u);
  EXPECT_FALSE(DestroyCaret());
  EXPECT_EQ(GetCaretBlinkTime(), 530u);
}

}  // namespace
