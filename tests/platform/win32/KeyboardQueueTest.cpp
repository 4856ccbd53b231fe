// Keys and text in the queue, fed as a display back end feeds them: a letter
// key's press (marked as one whose text the desktop sends), then that text
// as an event of its own, then the release.
#include <utility>

#include "platform/win32/DesktopEvents.h"
#include "platform/win32/InputQueue.h"
#include "tests/platform/win32/WindowTestSupport.h"

namespace {

constexpr std::initializer_list<UINT> kKeys = {WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSCHAR};

void DesktopKey(BYTE vk, char32_t text) {
  FeedKey(vk, true, true);
  FeedChar(uint32_t(text));
  FeedKey(vk, false, true);
}

std::u32string CharsOf(const MessageLog& log, HWND hwnd) {
  std::u32string text;
  for (const Logged& e : log.Of(hwnd, {WM_CHAR})) text += char32_t(e.wParam);
  return text;
}

class KeyboardQueueTest : public WindowSystemTest {
protected:
  void SetUp() override {
    WindowSystemTest::SetUp();
    form = TopLevel(0, 0, 300, 200);
    edit = Child(form, 0, 0, 100, 20);
    Settle();
    SetFocus(edit);
    Settle();
  }
  HWND form = 0, edit = 0;
};

// A key-down whose handling opens a box and waits in the box's own loop (a
// menu item chosen by its letter): the text of that key is not the box's.
// It goes to the window the key-down went to, or nowhere when that window
// went away (the menu closed as it chose the item). The text may come with
// the key (both read from the desktop at once) or only once the box's loop
// reads the desktop again.
TEST_F(KeyboardQueueTest, TheTextOfAKeyGoesWhereItsKeyDownWentNotToTheBoxItOpened) {
  struct Case {
    const char* name;
    bool keyWindowCloses;
    bool textComesLate;
  } cases[] = {
      {"text with the key, key's window stays", false, false},
      {"text with the key, key's window closes", true, false},
      {"text read in the box's loop, key's window stays", false, true},
      {"text read in the box's loop, key's window closes", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The window the key goes to: the edit, or a menu that holds the keyboard.
    HWND menu = c.keyWindowCloses ? TopLevel(10, 10, 80, 60) : 0;
    const HWND keyWindow = menu ? menu : edit;
    SetFocus(keyWindow);
    Settle();
    HWND box = 0, button = 0;
    std::u32string boxGotInItsLoop;
    log.handlers[WM_KEYDOWN] = [&](HWND hwnd, WPARAM key, LPARAM) {
      if (hwnd != keyWindow || key != 'N' || box) return LRESULT(0);
      if (menu) DestroyWindow(menu);
      box = TopLevel(50, 50, 120, 80);
      button = Child(box, 10, 10, 60, 20);
      SetFocus(button);
      if (c.textComesLate) FeedChar('n');
      // The box's loop: what arrives now is the box's to answer.
      const size_t from = log.entries.size();
      ProcessPendingMessages();
      for (size_t i = from; i < log.entries.size(); ++i)
        if (const Logged& e = log.entries[i]; e.message == WM_CHAR && (e.hwnd == box || e.hwnd == button))
          boxGotInItsLoop += char32_t(e.wParam);
      return LRESULT(0);
    };
    FeedKey('N', true, true);
    if (!c.textComesLate) FeedChar('n');
    FeedKey('N', false, true);
    ProcessPendingMessages();
    ASSERT_NE(box, 0u);
    EXPECT_EQ(boxGotInItsLoop, U"");
    EXPECT_EQ(CharsOf(log, button), U"");
    EXPECT_EQ(CharsOf(log, edit), c.keyWindowCloses ? U"" : U"n");
    // The box still answers the next key.
    log.Clear();
    DesktopKey('Y', 'y');
    ProcessPendingMessages();
    EXPECT_EQ(CharsOf(log, button), U"y");
    log.handlers.clear();
    DestroyWindow(box);
    SetFocus(edit);
    Settle();
  }
}

// Keys typed without text of their own in between (Escape, Tab) keep
// following the keyboard: only text is tied to its key.
TEST_F(KeyboardQueueTest, KeysAfterAKeyThatMovedTheKeyboardFollowIt) {
  HWND other = Child(form, 0, 30, 100, 20);
  Settle();
  log.handlers[WM_KEYDOWN] = [&](HWND hwnd, WPARAM key, LPARAM) {
    if (hwnd == edit && key == 'A') SetFocus(other);
    return LRESULT(0);
  };
  DesktopKey('A', 'a');
  DesktopKey('B', 'b');
  ProcessPendingMessages();
  EXPECT_EQ(CharsOf(log, edit), U"a");
  EXPECT_EQ(CharsOf(log, other), U"b");
  std::vector<std::pair<UINT, WPARAM>> seen;
  for (const Logged& e : log.Of(other, kKeys)) seen.emplace_back(e.message, e.wParam);
  EXPECT_EQ(seen, (std::vector<std::pair<UINT, WPARAM>>{
                      {WM_KEYUP, 'A'}, {WM_KEYDOWN, 'B'}, {WM_CHAR, 'b'}, {WM_KEYUP, 'B'}}));
}

// Escape closes a dialog, and letters typed right after it wait in the
// queue. Whatever happens between the dialog's going and the keyboard's
// return to the main window (the loop reads more input, the desktop reads
// more keys, the desktop reports for a moment that no window of the program
// has the keyboard), every letter reaches the main window's edit, in order.
TEST_F(KeyboardQueueTest, LettersTypedAheadOfADialogsClosingAllReachTheWindowThatGetsTheKeyboardBack) {
  struct Case {
    const char* name;
    bool destroyed;        // else hidden
    bool loopRunsInGap;    // the program reads its queue while no window has the keyboard
    int typedInGap;        // letters the back end reads only while the dialog is going
    bool desktopLetsGo;    // the desktop says no window of the program has the keyboard, then gives it to the main window
  } cases[] = {
      {"all typed ahead, dialog destroyed", true, false, 0, false},
      {"dialog hidden, the loop runs before the keyboard is back", false, true, 0, false},
      {"dialog destroyed, letters read while it goes", true, true, 3, false},
      {"dialog hidden, some letters read while it goes", false, true, 2, false},
      {"the desktop lets go of the keyboard for a moment", true, false, 0, true},
  };
  const std::u32string letters = U"abcd";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND dialog = TopLevel(40, 40, 200, 100);
    HWND field = Child(dialog, 0, 0, 100, 20);
    SetFocus(field);
    Settle();
    ASSERT_EQ(GetActiveWindow(), dialog);
    const size_t ahead = letters.size() - size_t(c.typedInGap);
    auto typeLetters = [&](size_t from, size_t to) {
      for (size_t i = from; i < to; ++i) DesktopKey(BYTE('A' + (letters[i] - U'a')), letters[i]);
    };
    // The main window's activation gives its edit the keyboard, as a form's does.
    log.handlers[WM_ACTIVATE] = [&](HWND hwnd, WPARAM state, LPARAM) {
      if (hwnd == form && LOWORD(state) != WA_INACTIVE) SetFocus(edit);
      return LRESULT(0);
    };
    log.handlers[WM_KEYDOWN] = [&](HWND hwnd, WPARAM key, LPARAM) {
      if (hwnd != field || key != VK_ESCAPE) return LRESULT(0);
      if (c.destroyed) DestroyWindow(dialog);
      else ShowWindow(dialog, SW_HIDE);
      EXPECT_EQ(GetActiveWindow(), 0u);
      typeLetters(ahead, letters.size());
      if (c.loopRunsInGap) ProcessPendingMessages();
      SetActiveWindow(form);
      if (c.desktopLetsGo) {
        FeedActivation(0);
        ProcessPendingMessages();
        FeedActivation(form);
      }
      return LRESULT(0);
    };
    FeedKey(VK_ESCAPE, true, false);
    FeedKey(VK_ESCAPE, false, false);
    typeLetters(0, ahead);
    ProcessPendingMessages();
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(CharsOf(log, edit), letters);
    std::vector<WPARAM> downs;
    for (const Logged& e : log.Of(edit, {WM_KEYDOWN})) downs.push_back(e.wParam);
    EXPECT_EQ(downs, (std::vector<WPARAM>{'A', 'B', 'C', 'D'}));
    log.handlers.clear();
    if (IsWindow(dialog)) DestroyWindow(dialog);
    Settle();
  }
}

// Letters typed into the edit just before the desktop gives the keyboard to
// another program reach the edit as typed, before the keyboard's return
// does anything: the form's activation gives the edit the keyboard, and the
// edit selects its text then (as an edit does), which a letter still
// waiting would replace. Whether the loop reads its queue while the
// keyboard is away or the keyboard comes back first, and however often the
// loop runs, the edit's text is what was typed.
TEST_F(KeyboardQueueTest, KeysTypedBeforeTheKeyboardLeftReachTheirWindowBeforeItsReturn) {
  struct Case {
    const char* name;
    bool loopRunsWhileAway;
    bool editClosesWhileAway;  // then the keys go to the window that gets the keyboard back
  } cases[] = {
      {"the keyboard comes back before the loop reads a key", false, false},
      {"the loop reads the keys while the keyboard is away", true, false},
      {"the edit they were typed to is gone when the keyboard comes back", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND field = Child(form, 0, 30, 100, 20);
    Settle();
    SetActiveWindow(form);
    SetFocus(field);
    Settle();
    std::u32string text = U"site-";  // what the field holds
    bool selected = false;
    log.handlers[WM_ACTIVATE] = [&](HWND hwnd, WPARAM state, LPARAM) {
      if (hwnd == form && LOWORD(state) != WA_INACTIVE) SetFocus(IsWindow(field) ? field : edit);
      return LRESULT(0);
    };
    log.handlers[WM_SETFOCUS] = [&](HWND hwnd, WPARAM, LPARAM) {
      if (hwnd == field) selected = true;
      return LRESULT(0);
    };
    log.handlers[WM_CHAR] = [&](HWND hwnd, WPARAM ch, LPARAM) {
      if (hwnd == field) text = (std::exchange(selected, false) ? U"" : text) + char32_t(ch);
      return LRESULT(0);
    };
    log.Clear();
    for (char32_t letter : U"abc") {
      if (letter) DesktopKey(BYTE('A' + (letter - U'a')), letter);
    }
    FeedActivation(0);
    if (c.loopRunsWhileAway) ProcessPendingMessages();
    if (c.editClosesWhileAway) DestroyWindow(field);
    FeedActivation(form);
    ProcessPendingMessages();
    EXPECT_EQ(GetActiveWindow(), form);
    if (c.editClosesWhileAway) {
      EXPECT_EQ(GetFocus(), edit);
      EXPECT_EQ(CharsOf(log, edit), U"abc");
    } else {
      EXPECT_EQ(GetFocus(), field);
      EXPECT_EQ(text, U"site-abc");
      EXPECT_TRUE(selected) << "the keyboard's return gave the field the keyboard last";
    }
    log.handlers.clear();
    if (IsWindow(field)) DestroyWindow(field);
    SetFocus(edit);
    Settle();
  }
}

// A mouse press ends a key's tie to its window: text the desktop sends after
// it (an input method's) is no text of that key, and goes where the keyboard
// is, as the press moved it. The press may be a plain click or the second
// click of a double click.
TEST_F(KeyboardQueueTest, TextAfterAMousePressGoesWhereTheKeyboardIsNotWithTheKeyBefore) {
  HWND other = Child(form, 0, 30, 100, 20, 0, kDblClickClass);
  Settle();
  RECT r{};
  GetWindowRect(other, &r);
  const POINT at{r.left + 5, r.top + 5};
  // The double click first: its second click leaves no click to pair with.
  for (const bool doubleClick : {true, false}) {
    SCOPED_TRACE(doubleClick ? "the second click of a double click" : "a click");
    SetFocus(edit);
    FeedMouseMove(at);
    if (doubleClick) {
      FeedMouseButton(MouseButton::Left, true);
      FeedMouseButton(MouseButton::Left, false);
    }
    ProcessPendingMessages();
    DesktopKey('A', 'a');
    ProcessPendingMessages();
    ASSERT_EQ(GetFocus(), edit);
    // The press gives the other window the keyboard.
    log.handlers[doubleClick ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN] = [&](HWND hwnd, WPARAM, LPARAM) {
      if (hwnd == other) SetFocus(other);
      return LRESULT(0);
    };
    FeedMouseButton(MouseButton::Left, true);
    FeedMouseButton(MouseButton::Left, false);
    ProcessPendingMessages();
    ASSERT_EQ(GetFocus(), other);
    log.Clear();
    FeedChar(0x00E9);
    ProcessPendingMessages();
    EXPECT_EQ(CharsOf(log, edit), U"");
    EXPECT_EQ(CharsOf(log, other), U"\u00E9");
    log.handlers.clear();
    Settle();
  }
}

// While no window has the keyboard, waiting keys are no work: the loop may
// sleep until the keyboard comes back, and then they come out in order.
TEST_F(KeyboardQueueTest, KeysWaitingForAWindowToTakeThemLeaveTheQueueIdle) {
  SetActiveWindow(0);
  ASSERT_EQ(GetFocus(), 0u);
  Settle();
  DesktopKey('Q', 'q');
  EXPECT_EQ(HIWORD(GetQueueStatus(QS_INPUT)), 0u);
  MSG msg;
  EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE));
  // Posted messages still come through.
  PostMessage(form, WM_USER, 0, 0);
  EXPECT_EQ(ProcessPendingMessages(), 1u);
  SetActiveWindow(form);
  SetFocus(edit);
  EXPECT_NE(HIWORD(GetQueueStatus(QS_INPUT)), 0u);
  ProcessPendingMessages();
  EXPECT_EQ(CharsOf(log, edit), U"q");
}

}  // namespace
