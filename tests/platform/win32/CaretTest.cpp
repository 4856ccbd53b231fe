// The caret as the window system draws it: inverted into the owner's pixels
// while shown, blinking by the owner's timer, out of the way while a window
// paints, and never leaving a trace on what was painted over it.
#include <gtest/gtest.h>

#include "platform/win32/Drawing.h"
#include "tests/platform/win32/WindowTestSupport.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

class CaretTest : public WindowSystemTest {
protected:
  void SetUp() override {
    WindowSystemTest::SetUp();
    w = TopLevel(0, 0, 40, 30);
    Fill(w, RECT{0, 0, 40, 30}, kWhite);
  }

  static void Fill(HWND hwnd, const RECT& r, COLORREF colour) {
    HDC dc = GetDC(hwnd);
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    ReleaseDC(hwnd, dc);
  }

  static COLORREF At(HWND hwnd, int x, int y) {
    HDC dc = GetDC(hwnd);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(hwnd, dc);
    return c;
  }

  // How many pixels of the client rectangle have the colour.
  static int Count(HWND hwnd, const RECT& r, COLORREF colour) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += At(hwnd, x, y) == colour;
    return n;
  }

  HWND w = 0;
};

TEST_F(CaretTest, ShownCaretInvertsItsRectangleAndHidingPutsThePixelsBack) {
  ASSERT_TRUE(CreateCaret(w, 0, 2, 10));
  SetCaretPos(5, 3);
  EXPECT_EQ(Count(w, RECT{0, 0, 40, 30}, kBlack), 0);  // a new caret starts hidden
  ShowCaret(w);
  EXPECT_TRUE(GetCaretState().drawn);
  EXPECT_EQ(Count(w, RECT{5, 3, 7, 13}, kBlack), 20);
  EXPECT_EQ(Count(w, RECT{0, 0, 40, 30}, kBlack), 20);
  SetCaretPos(20, 10);  // moving takes it along
  EXPECT_EQ(Count(w, RECT{5, 3, 7, 13}, kWhite), 20);
  EXPECT_EQ(Count(w, RECT{20, 10, 22, 20}, kBlack), 20);
  HideCaret(w);
  EXPECT_FALSE(GetCaretState().drawn);
  EXPECT_EQ(Count(w, RECT{0, 0, 40, 30}, kWhite), 40 * 30);
  ShowCaret(w);
  DestroyCaret();
  EXPECT_EQ(Count(w, RECT{0, 0, 40, 30}, kWhite), 40 * 30);
}

TEST_F(CaretTest, BlinksByTheOwnersTimerAtTheWindowsPace) {
  ManualTickClock clock;
  CreateCaret(w, 0, 1, 8);
  ShowCaret(w);
  struct Step {
    uint64_t advance;
    bool drawn;
  };
  // 530 ms on, 530 off; a move starts the period again with the caret on.
  for (const Step& s : {Step{529, true}, Step{1, false}, Step{530, true}, Step{530, false}}) {
    clock.Advance(s.advance);
    ProcessPendingMessages();
    EXPECT_EQ(GetCaretState().drawn, s.drawn) << clock.Now();
    EXPECT_EQ(At(w, 0, 0), s.drawn ? kBlack : kWhite);
  }
  SetCaretPos(0, 0);
  EXPECT_TRUE(GetCaretState().drawn);

  // A pace of the window's own leaves the program's alone.
  ASSERT_TRUE(SetWindowCaretBlinkTime(w, 200));
  EXPECT_EQ(GetWindowCaretBlinkTime(w), 200u);
  EXPECT_EQ(GetCaretBlinkTime(), 530u);
  clock.Advance(200);
  ProcessPendingMessages();
  EXPECT_FALSE(GetCaretState().drawn);
  SetWindowCaretBlinkTime(w, 0);
  EXPECT_EQ(GetWindowCaretBlinkTime(w), 530u);

  // A blink time of INFINITE keeps the caret on.
  SetCaretBlinkTime(0xFFFFFFFFu);
  EXPECT_TRUE(GetCaretState().drawn);
  clock.Advance(5000);
  ProcessPendingMessages();
  EXPECT_TRUE(GetCaretState().drawn);
  SetCaretBlinkTime(530);
  DestroyCaret();
  EXPECT_EQ(ActiveTimerCount(), 0u);
}

// Left alone, a caret blinks for a while, then stays on and its timer
// stops, so an idle window sleeps; moving or showing it blinks it again.
TEST_F(CaretTest, ACaretLeftAloneStopsBlinkingOnAndBlinksAgainWhenMoved) {
  ManualTickClock clock;
  CreateCaret(w, 0, 1, 8);
  ShowCaret(w);
  bool sawOff = false;
  for (uint64_t t = 0; t + 530 < kCaretTimeoutMs; t += 530) {
    clock.Advance(530);
    ProcessPendingMessages();
    sawOff |= !GetCaretState().drawn;
  }
  EXPECT_TRUE(sawOff) << "it never blinked";
  clock.Advance(530);
  ProcessPendingMessages();
  EXPECT_TRUE(GetCaretState().drawn);
  EXPECT_EQ(At(w, 0, 0), kBlack);
  EXPECT_EQ(ActiveTimerCount(), 0u) << "the window still wakes";
  clock.Advance(10 * kCaretTimeoutMs);
  ProcessPendingMessages();
  EXPECT_TRUE(GetCaretState().drawn);

  struct Wake {
    const char* how;
    void (*wake)(HWND);
  } wakes[] = {
      {"moved", [](HWND) { SetCaretPos(2, 0); }},
      {"hidden and shown", [](HWND h) { HideCaret(h); ShowCaret(h); }},
  };
  for (const Wake& k : wakes) {
    SCOPED_TRACE(k.how);
    k.wake(w);
    EXPECT_EQ(ActiveTimerCount(), 1u);
    clock.Advance(530);
    ProcessPendingMessages();
    EXPECT_FALSE(GetCaretState().drawn);
    clock.Advance(2 * kCaretTimeoutMs);
    ProcessPendingMessages();
    EXPECT_TRUE(GetCaretState().drawn);
    EXPECT_EQ(ActiveTimerCount(), 0u);
  }
  DestroyCaret();
}

TEST_F(CaretTest, PaintingHidesTheCaretAndWhatWasPaintedOverItStays) {
  CreateCaret(w, 0, 2, 10);
  SetCaretPos(4, 4);
  ShowCaret(w);
  log.handlers[WM_PAINT] = [&](HWND hwnd, WPARAM, LPARAM) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    EXPECT_EQ(GetPixel(dc, 4, 4), kWhite);  // out of the way while painting
    HBRUSH red = CreateSolidBrush(kRed);
    FillRect(dc, &ps.rcPaint, red);
    DeleteObject(red);
    EndPaint(hwnd, &ps);
    return LRESULT(0);
  };
  InvalidateRect(w, nullptr, FALSE);
  UpdateWindow(w);
  // Shown again over the new pixels: red inverted is aqua.
  EXPECT_EQ(At(w, 4, 4), RGB(0, 255, 255));
  EXPECT_EQ(At(w, 6, 4), kRed);

  // Drawing over a shown caret without hiding it: erasing leaves that drawing alone.
  Fill(w, RECT{0, 0, 40, 9}, kWhite);
  HideCaret(w);
  EXPECT_EQ(Count(w, RECT{4, 4, 6, 9}, kWhite), 10);
  EXPECT_EQ(Count(w, RECT{4, 9, 6, 14}, kRed), 10);
}

TEST_F(CaretTest, ChildCaretStaysInsideTheChildAndGoesWithIt) {
  HWND child = Child(w, 10, 10, 10, 10);
  Fill(child, RECT{0, 0, 10, 10}, kWhite);
  CreateCaret(child, 0, 4, 20);
  SetCaretPos(8, 2);
  ShowCaret(child);
  EXPECT_EQ(Count(w, RECT{0, 0, 40, 30}, kBlack), 2 * 8);  // cut at the child's right and bottom
  EXPECT_EQ(At(w, 18, 12), kBlack);
  EXPECT_EQ(At(w, 20, 12), kWhite);
  DestroyWindow(child);
  EXPECT_EQ(GetCaretState().owner, 0u);
  EXPECT_EQ(Count(w, RECT{0, 0, 40, 30}, kBlack), 0);
  EXPECT_EQ(ActiveTimerCount(), 0u);
}

}  // namespace
