// Keys and text in the queue, fed as a display back end feeds them: a letter
// key's press (marked as one whose text the desktop sends), then that text
// as an event of its own, then the release.
#include "platform/win32/InputQueue.h"
#include "tests/platform/win32/WindowTestSupport.h"

namespace {

constexpr std::initializer_list<UINT> kKeys = {WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSCHAR};

void DesktopKeyDown(BYTE vk, char32_t text) {
  FeedKey(vk, true, true);
  FeedChar(uint32_t(text));
}

void DesktopKey(BYTE vk, char32_t text) {
  DesktopKeyDown(vk, text);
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

}  // namespace
