// The window system under a display back end: what the driver is told (kinds,
// stacking, activation, capture, clipboard text), what the desktop feeds back
// (close requests, placements, activation, exposes) without the driver hearing
// its own change again, the desktop's frames, and input the desktop types.
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/DesktopEvents.h"
#include "platform/win32/Drawing.h"
#include "platform/win32/InputSimulator.h"
#include "platform/win32/WindowDriver.h"
#include "tests/platform/win32/WindowTestSupport.h"

namespace {

// A back end that shows nothing and writes what it is told into a list of short strings, in call
// order. Tests compare the whole list when order and extra calls matter, or search it with Told.
class DesktopDriver : public WindowDriver {
public:
  std::vector<std::string> events;
  std::string desktopText;  // what another program put on the desktop's clipboard
  // Must be set before the windows are created if the test expects client areas without a drawn
  // frame.
  bool frames = false;

  SIZE ScreenSize() const override { return {1024, 768}; }
  bool DrawsFrames() const override { return frames; }
  bool HasNativeInput() const override { return true; }
  void WindowShown(HWND, bool visible) override { events.push_back(visible ? "shown" : "hidden"); }
  void WindowMoved(HWND, const RECT& r) override {
    // The size is printed instead of the right and bottom edges: a rectangle 70,80,370,200 is
    // logged as "moved 70,80 300x120".
    events.push_back("moved " + std::to_string(r.left) + "," + std::to_string(r.top) + " " +
                     std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top));
  }
  void WindowRestacked(HWND) override { events.push_back("restacked"); }
  void ActiveWindowChanged(HWND h) override { events.push_back(h ? "active" : "inactive"); }
  void CaptureChanged(HWND h) override { events.push_back(h ? "capture" : "release"); }
  void Present(HWND, const RECT& r) override {
    events.push_back("present " + std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top));
  }
  void ClipboardTextSet(std::string_view utf8) override {
    events.push_back("clipboard " + std::string(utf8));
    // Keeps the text as a real desktop would, so a later paste finds the program's own text there
    // and has to recognise it.
    desktopText = utf8;
  }
  bool DesktopClipboardText(std::string* utf8) override {
    // Empty stands for a desktop with no text to offer, and the caller's string is left untouched.
    if (desktopText.empty()) return false;
    *utf8 = desktopText;
    return true;
  }
  // Returns at once. The tests pump the queue themselves, so nothing here may block.
  void WaitForEvents(int64_t) override {}
  void Wake() override {}
};

class DesktopDriverTest : public WindowSystemTest {
protected:
  void SetUp() override {
    WindowSystemTest::SetUp();
    auto made = std::make_unique<DesktopDriver>();
    // The raw pointer is taken before ownership moves to the window system. It is good for looking
    // at the driver until TearDown replaces it.
    driver = made.get();
    SetWindowDriver(std::move(made));
  }
  void TearDown() override {
    // The base fixture goes first, while the driver is still installed, so calls made during its
    // cleanup still have a live target.
    WindowSystemTest::TearDown();
    SetWindowDriver(nullptr);
  }
  // A visible form with the desktop's kind of frame (caption, sizing border).
  HWND Form(int x, int y, int w, int h) {
    HWND hwnd = CreateWindowExA(0, kTestClass, "form", WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, w, h, 0, 0, 0, nullptr);
    made_.push_back(hwnd);
    return hwnd;
  }
  HWND Popup(WindowKind kind, int x, int y) {
    HWND hwnd = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kTestClass, "", WS_POPUP | WS_BORDER, x, y, 80, 60,
                                0, 0, 0, nullptr);
    // The window is created hidden and gets its kind before it is shown, because showing it is
    // already a moment when the activation could move.
    SetWindowKind(hwnd, kind);
    ShowWindow(hwnd, SW_SHOW);
    made_.push_back(hwnd);
    return hwnd;
  }
  bool Told(const std::string& event) const {
    // Matches the whole string at any position, so a misspelt event would make an EXPECT_FALSE
    // pass. Copy the exact format from the driver above.
    return std::find(driver->events.begin(), driver->events.end(), event) != driver->events.end();
  }
  DesktopDriver* driver = nullptr;
};

TEST_F(DesktopDriverTest, TheDriverHearsShowingStackingActivationAndCapture) {
  HWND a = Form(10, 10, 200, 100);
  HWND b = Form(50, 50, 200, 100);
  Settle();
  // Drops the events from creating both forms. The second form is now on top and active, which is
  // why raising and activating the first one each produce an event.
  driver->events.clear();
  BringWindowToTop(a);
  SetActiveWindow(a);
  SetCapture(a);
  ReleaseCapture();
  // The two flags keep this to a single "moved" event, with no restacking or activation beside it.
  SetWindowPos(b, 0, 70, 80, 300, 120, SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(b, SW_HIDE);
  // Comparing the full list also proves that nothing else was reported, for example no activation
  // change when the inactive form is hidden.
  EXPECT_EQ(driver->events, (std::vector<std::string>{"restacked", "active", "capture", "release",
                                                      "moved 70,80 300x120", "hidden"}));
}

TEST_F(DesktopDriverTest, MenusListsAndHintsNeverTakeTheActivation) {
  HWND form = Form(10, 10, 300, 200);
  HWND edit = Child(form, 10, 10, 50, 20);
  SetFocus(edit);
  ASSERT_EQ(GetActiveWindow(), form);
  for (WindowKind kind : {WindowKind::PopupMenu, WindowKind::DropDown, WindowKind::Hint}) {
    SCOPED_TRACE(int(kind));
    HWND popup = Popup(kind, 40, 40);
    EXPECT_EQ(GetActiveWindow(), form);
    // The keys go into the menu, yet the form keeps its active caption.
    SetFocus(popup);
    EXPECT_EQ(GetFocus(), popup);
    EXPECT_EQ(GetActiveWindow(), form);
    // A click normally activates the window under it, so the message it queues must be pumped
    // before the check means anything.
    InputSimulator().Click(popup, 5, 5);
    ProcessPendingMessages();
    EXPECT_EQ(GetActiveWindow(), form);
    // SetActiveWindow returns the window that was active before. The popup is refused, so the form
    // is both the answer and still active.
    EXPECT_EQ(SetActiveWindow(popup), form);
    EXPECT_EQ(GetActiveWindow(), form);
    // Moves the focus off the popup before it is destroyed, so each round starts from the same
    // state.
    SetFocus(edit);
    DestroyWindow(popup);
  }
  EXPECT_EQ(log.Count(form, WM_ACTIVATE), 1u);  // only the first activation
}

TEST_F(DesktopDriverTest, APlacementByTheDesktopReachesTheWindowButNotTheDriverAgain) {
  HWND form = Form(10, 10, 200, 100);
  Settle();
  driver->events.clear();
  // Left, top, right, bottom: the form goes to 30,40 with a size of 300 by 200.
  FeedWindowPlaced(form, RECT{30, 40, 330, 240});
  RECT r{};
  GetWindowRect(form, &r);
  EXPECT_EQ(r.left, 30);
  EXPECT_EQ(r.bottom, 240);
  auto sizes = log.Of(form, {WM_SIZE});
  ASSERT_EQ(sizes.size(), 1u);
  RECT client{};
  GetClientRect(form, &client);
  // WM_SIZE carries the client width in its low word, not the window width. The layer draws the
  // frame here, so the client is narrower than 300.
  EXPECT_EQ(LOWORD(sizes[0].lParam), client.right);
  EXPECT_GT(client.right, 280);
  EXPECT_EQ(log.Count(form, WM_MOVE), 1u);
  EXPECT_FALSE(Told("moved 30,40 300x200"));
  // The window is repainted at its new size.
  EXPECT_TRUE(GetUpdateRect(form, nullptr, FALSE));

  // A window that keeps a least size sets it while it is placed: the driver hears that one.
  log.handlers[WM_WINDOWPOSCHANGED] = [](HWND h, WPARAM w, LPARAM l) {
    const auto* wp = reinterpret_cast<const WINDOWPOS*>(l);
    // The nested call sends this message again with a width of 150, which fails the test and ends
    // the recursion.
    if (wp->cx < 150) SetWindowPos(h, 0, 0, 0, 150, wp->cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return DefWindowProc(h, WM_WINDOWPOSCHANGED, w, l);
  };
  // The desktop asks for 100 by 200 and the handler widens that to 150 while the placement is
  // still under way. The 100 wide rectangle is the desktop's own and is not echoed. The 150 wide
  // one is the window's wish, so the driver has to hear it.
  FeedWindowPlaced(form, RECT{30, 40, 130, 240});
  EXPECT_TRUE(Told("moved 30,40 150x200"));
  EXPECT_FALSE(Told("moved 30,40 100x200"));
}

TEST_F(DesktopDriverTest, TheCloseButtonAsksTheWindowUnlessADialogHoldsIt) {
  HWND form = Form(10, 10, 200, 100);
  log.handlers[WM_CLOSE] = [](HWND, WPARAM, LPARAM) { return LRESULT(0); };  // a form that asks first
  Settle();
  // A disabled form is what a modal dialog leaves behind it, and a close request for it is dropped
  // without a WM_CLOSE.
  EnableWindow(form, FALSE);
  FeedCloseRequest(form);
  ProcessPendingMessages();
  EXPECT_EQ(log.Count(form, WM_CLOSE), 0u);
  EnableWindow(form, TRUE);
  FeedCloseRequest(form);
  ProcessPendingMessages();
  EXPECT_EQ(log.Count(form, WM_CLOSE), 1u);
  EXPECT_TRUE(IsWindow(form));
  // Without the handler the message reaches the default processing, which destroys the window.
  log.handlers.erase(WM_CLOSE);
  FeedCloseRequest(form);
  ProcessPendingMessages();
  EXPECT_FALSE(IsWindow(form));
}

TEST_F(DesktopDriverTest, ActivationFromTheDesktopIsNotToldBackAndADisabledFormPassesItOn) {
  HWND main = Form(10, 10, 300, 200);
  HWND dialog = Form(60, 60, 150, 100);
  Settle();
  driver->events.clear();
  // The dialog was created last and is active, so this is a real change and not a repeat of the
  // current state.
  FeedActivation(main);
  EXPECT_EQ(GetActiveWindow(), main);
  EXPECT_FALSE(Told("active"));
  FeedActivation(0);  // another program took the keyboard
  EXPECT_EQ(GetActiveWindow(), 0u);
  EXPECT_EQ(GetFocus(), 0u);
  EXPECT_FALSE(Told("inactive"));
  // Clicking the form under a modal dialog brings the dialog, and the driver raises it.
  EnableWindow(main, FALSE);
  // The layer settles on another window than the desktop named. The two now disagree, so this time
  // the driver must be told.
  FeedActivation(main);
  EXPECT_EQ(GetActiveWindow(), dialog);
  EXPECT_TRUE(Told("active"));
  EnableWindow(main, TRUE);
}

TEST_F(DesktopDriverTest, AnExposeShowsTheKeptPixelsAgain) {
  HWND form = Form(10, 10, 200, 100);
  Settle();
  driver->events.clear();
  FeedExpose(form, RECT{0, 0, 40, 30});
  // One present of the exposed part and nothing more: the pixels come from the kept surface.
  EXPECT_EQ(driver->events, (std::vector<std::string>{"present 40x30"}));
}

TEST_F(DesktopDriverTest, TheDesktopDrawsTheFramesOfFormsOnly) {
  // Set before the windows are made, so that their client areas are worked out under this rule
  // from the start.
  driver->frames = true;
  HWND form = Form(10, 10, 200, 100);
  HWND bordered = Child(form, 5, 5, 50, 40, WS_BORDER);
  HWND list = Popup(WindowKind::DropDown, 20, 20);
  RECT outer{}, inner{};
  GetWindowRect(form, &outer);
  GetClientRect(form, &inner);
  // The desktop's frame lies outside the window rectangle, so client and window have the same
  // size. AdjustWindowRectEx likewise adds no caption and leaves the top at 0.
  EXPECT_EQ(inner.right, outer.right - outer.left);
  EXPECT_EQ(inner.bottom, outer.bottom - outer.top);
  RECT adjusted{0, 0, 100, 50};
  AdjustWindowRectEx(&adjusted, WS_OVERLAPPEDWINDOW, FALSE, 0);
  EXPECT_EQ(adjusted.top, 0);
  GetClientRect(bordered, &inner);
  // Children and popups keep the border the layer draws, one pixel on each side: 50 becomes 48
  // here, and the 80 wide list becomes 78.
  EXPECT_EQ(inner.right, 48);
  GetClientRect(list, &inner);
  EXPECT_EQ(inner.right, 78);
}

TEST_F(DesktopDriverTest, ClipboardTextMeetsTheDesktopAtCopyAndPaste) {
  ASSERT_TRUE(SetClipboardText("Привет 日本"));
  EXPECT_TRUE(Told("clipboard Привет 日本"));
  std::string text;
  ASSERT_TRUE(GetClipboardText(&text));
  EXPECT_EQ(text, "Привет 日本");  // the desktop still shows the program's own text

  // Written straight to the field, as another program would do it, so the text last copied by the
  // program is now out of date.
  driver->desktopText = "from another program";
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  ASSERT_TRUE(GetClipboardText(&text));
  EXPECT_EQ(text, "from another program");
  // Taking over foreign text also ends the program's ownership of the clipboard.
  EXPECT_EQ(GetClipboardOwner(), 0u);
  // Copied again in the program, its own text wins over the old desktop text.
  ASSERT_TRUE(SetClipboardText("mine"));
  ASSERT_TRUE(GetClipboardText(&text));
  EXPECT_EQ(text, "mine");
}

TEST_F(DesktopDriverTest, LineEndsAreCrLfInTheProgramAndLfOnTheDesktop) {
  struct Case {
    const char* desktop;  // what another program offers
    const char* taken;    // what the program reads
  };
  // CR LF, a lone LF and a lone CR each count as one line end and become CR LF. The mixed case has
  // CR LF, LF, CR and CR in a row, so four line ends come out.
  const Case in[] = {
      {"one\ntwo", "one\r\ntwo"},
      {"a\tb\nc\td\n", "a\tb\r\nc\td\r\n"},
      {"mac\rlines\r", "mac\r\nlines\r\n"},
      {"already\r\nright\r\n", "already\r\nright\r\n"},
      {"mixed\r\n\n\r\rend", "mixed\r\n\r\n\r\n\r\nend"},
      {"\n", "\r\n"},
      {"no line end", "no line end"},
  };
  for (const Case& c : in) {
    SCOPED_TRACE(c.desktop);
    driver->desktopText = c.desktop;
    std::string text;
    ASSERT_TRUE(GetClipboardText(&text));
    EXPECT_EQ(text, c.taken);
    driver->desktopText = "something else";  // the next case is new text again
    ASSERT_TRUE(GetClipboardText(&text));
  }
  // The columns keep their meaning but the direction turns round: the second is copied by the
  // program and the first is what the desktop must receive.
  const Case out[] = {
      {"a\tb\nc\td\n", "a\tb\r\nc\td\r\n"},
      {"one\ntwo", "one\ntwo"},
      {"x\ny", "x\ry"},
      {"", ""},
  };
  for (const Case& c : out) {
    SCOPED_TRACE(c.taken);
    ASSERT_TRUE(SetClipboardText(c.taken));
    EXPECT_EQ(driver->desktopText, c.desktop);
    // Reading back what the desktop was given is the program's own text, unchanged.
    std::string text;
    ASSERT_TRUE(GetClipboardText(&text));
    // The lone CR shows the difference. The desktop holds "x\ny", which would be read as "x\r\ny"
    // if it were taken for foreign text, yet "x\ry" comes back.
    EXPECT_EQ(text, c.taken);
  }
}

TEST_F(DesktopDriverTest, KeysWhoseTextTheDesktopSendsMakeNoSecondCharacter) {
  HWND form = Form(10, 10, 200, 100);
  SetFocus(form);
  Settle();
  struct Case {
    BYTE vk;
    bool desktopText;
    std::vector<WPARAM> chars;
  } cases[] = {
      {'A', false, {'a'}},       // typed through the simulator: the fixed layout gives it
      {'A', true, {0x0444}},     // a Russian layout: the desktop says "ф"
      {VK_RETURN, false, {'\r'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vk);
    log.Clear();
    // The last argument says that the text of this key arrives separately. The layer then makes no
    // character of its own, and the FeedChar below supplies the one expected.
    FeedKey(c.vk, true, c.desktopText);
    if (c.desktopText) FeedChar(0x0444);
    FeedKey(c.vk, false, c.desktopText);
    ProcessPendingMessages();
    std::vector<WPARAM> got;
    for (const Logged& e : log.Of(form, {WM_CHAR})) got.push_back(e.wParam);
    EXPECT_EQ(got, c.chars);
    // The key message itself must arrive in every case. Just the character is held back.
    EXPECT_EQ(log.Count(form, WM_KEYDOWN), 1u);
  }
}

TEST_F(DesktopDriverTest, LeavingEveryWindowTellsTheLastOneOnce) {
  HWND form = Form(10, 10, 200, 100);
  Settle();
  // The leave needs a window to have been entered first, and 50,50 lies inside the form. The
  // second leave finds no window left to tell.
  FeedMouseMove(POINT{50, 50});
  FeedMouseLeave();
  FeedMouseLeave();
  ProcessPendingMessages();
  EXPECT_EQ(log.Count(form, WM_MOUSELEAVE), 1u);
}

TEST_F(DesktopDriverTest, AChildShownAgainRepaintsItsFrameDownThroughItsChildren) {
  HWND form = Form(10, 10, 300, 200);
  HWND sheet = Child(form, 10, 10, 200, 150, WS_CLIPCHILDREN);
  HWND memo = Child(sheet, 10, 10, 100, 80, WS_BORDER | WS_VSCROLL);
  Settle();
  // Hiding the sheet does not touch the memo's own visible state, so the memo's repaint must come
  // from the sheet being shown again.
  ShowWindow(sheet, SW_HIDE);
  ProcessPendingMessages();
  log.Clear();
  ShowWindow(sheet, SW_SHOW);
  ProcessPendingMessages();
  // The border and scroll bar lie outside the client area, so WM_PAINT alone would leave them
  // missing. Exactly one of each message also rules out a double repaint.
  EXPECT_EQ(log.Count(memo, WM_NCPAINT), 1u);
  EXPECT_EQ(log.Count(memo, WM_PAINT), 1u);
}

}  // namespace
