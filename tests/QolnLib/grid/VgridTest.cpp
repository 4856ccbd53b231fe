// TVGrid through simulated window messages: which of the sheet's input
// operations each message reaches and under which lock (a sheet that records
// its input stands in for the real one), the auto-scroll timer and the
// capture, cursors, the external scroll bars, the popup commands, the
// properties' stored defaults and repainting, fonts, construction.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/rtl/MemoryStream.h"

#include "QolnLib/controls/Vclutil.h"
#include "QolnLib/grid/Vgrid.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Palette.h"
#include "platform/vcl/ScrollBar.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/Streaming.h"
#include "platform/vcl/TypInfo.h"
#include "platform/win32/Clipboard.h"
#include "platform/win32/Cursor.h"
#include "platform/win32/Input.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Paint.h"
#include "tests/QolnLib/display/DriverTestSupport.h"
#include "tests/QolnLib/grid/GridTestSupport.h"
#include "tests/platform/vcl/StdControlsTestSupport.h"

namespace fs = std::filesystem;

namespace {

// A sheet that notes each input operation with the book's lock depths at the
// time ("w1" under the write lock), and answers as the test sets it up.
class RecordingSheet : public vCellEngine {
public:
  // Null until RecordingGrid points it at the fixture's vector, and Note drops entries while it is
  // null. The sheet does not own the vector.
  std::vector<std::string>* log = nullptr;
  bool leaveAnswer = false;  // MouseLeave's "go on scrolling"
  int moveCursorBy = 0;      // KeyDown moves XPos by this much
  bool wheelHandled = false;

  // The shift state is stored in ShiftState by hand because the override replaces the engine's own
  // operation. KeyUp does the same, while DoChar leaves it alone.
  void KeyDown(uint16_t& key, vShiftState& shift, vDirectionSet*) override {
    ShiftState = shift;
    Note("KeyDown " + std::to_string(key));
    // Moving XPos inside the operation lets a test imitate a key that moves the cursor. The grid
    // can see the change only by comparing the position from before and after this call.
    XPos += moveCursorBy;
  }
  void KeyUp(uint16_t& key, vShiftState& shift, vDirectionSet*) override {
    ShiftState = shift;
    Note("KeyUp " + std::to_string(key));
  }
  void DoChar(char32_t c, vShiftState&) override { Note("DoChar " + std::to_string(uint32_t(c))); }
  void MouseDown(int32_t x, int32_t y, vShiftState& shift) override { NoteMouse("MouseDown", x, y, shift); }
  void MouseUp(int32_t x, int32_t y, vShiftState& shift) override { NoteMouse("MouseUp", x, y, shift); }
  void MouseDblClick(int32_t x, int32_t y, vShiftState& shift) override { NoteMouse("MouseDblClick", x, y, shift); }
  void MouseMove(int32_t x, int32_t y, vShiftState& shift) override { NoteMouse("MouseMove", x, y, shift); }
  bool MouseLeave(int32_t x, int32_t y, vShiftState& shift) override {
    NoteMouse("MouseLeave", x, y, shift);
    return leaveAnswer;
  }
  void MouseWheel(vShiftState&, int32_t delta, int32_t x, int32_t y, bool& handled) override {
    Note("MouseWheel " + std::to_string(delta) + " " + std::to_string(x) + "," + std::to_string(y));
    handled = wheelHandled;
  }
  void SetFocus(bool focused) override {
    Focused = focused;
    Note(focused ? "SetFocus on" : "SetFocus off");
  }

private:
  // The flags are added in the fixed order L, R, M, S, C, so an expected string must list them
  // that way. A left press with Shift at 30,40 gives "MouseDown 30,40 L S" before the lock depths
  // are added.
  void NoteMouse(const char* what, int x, int y, const vShiftState& shift) {
    std::string flags;
    if (shift.Contains(vssLeftButton)) flags += " L";
    if (shift.Contains(vssRightButton)) flags += " R";
    if (shift.Contains(vssMiddleButton)) flags += " M";
    if (shift.Contains(vssShift)) flags += " S";
    if (shift.Contains(vssCtrl)) flags += " C";
    Note(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y) + flags);
  }
  // The depths are read while the operation runs, so "w1 r0" means exactly one write lock and no
  // read lock was held at that moment. A sheet without a book is noted with no lock text.
  void Note(const std::string& what) {
    if (!log) return;
    std::string locks;
    if (Book) locks = " w" + std::to_string(Book->WriteDepth) + " r" + std::to_string(Book->ReadDepth);
    log->push_back(what + locks);
  }
};

// Most tests call RecordingGrid, feed the grid with Send or the input simulator, and compare the
// strings in log. Tests of real cell contents add a plain TVGrid instead, which leaves sheet null.
class VgridTest : public stdcontrols_test::FormFixture {
protected:
  // Clears InplaceEdit before the form goes down, because the editing test points it at a local
  // variable that is no editor. The sheet belongs to the book, so this has to happen before the
  // base fixture's teardown.
  void TearDown() override {
    if (sheet) sheet->InplaceEdit = nullptr;
    FormFixture::TearDown();
  }

  // A grid at (20, 20) of the form, its current sheet a recording one.
  TVGrid* RecordingGrid(int width = 300, int height = 200) {
    grid = Add<TVGrid>(20, 20, width, height);
    grid->Sleeper = [](uint32_t) {};
    // The maker is set just for this one CreateSheet call and removed again, so pages created
    // later are ordinary sheets. The static_cast below is valid only because the new sheet is made
    // by this maker and becomes the current one.
    grid->BookEngine->SheetMaker = [] { return std::unique_ptr<vCellEngine>(new RecordingSheet()); };
    grid->CreateSheet("rec", true);
    grid->BookEngine->SheetMaker = nullptr;
    sheet = static_cast<RecordingSheet*>(grid->Sheet());
    sheet->Book = grid->BookEngine;
    // The log is attached before the form is shown and the focus set, then cleared after Pump, so
    // a test starts with an empty log and a focused grid.
    sheet->log = &log;
    ShowForm();
    grid->SetFocus();
    Pump();
    log.clear();
    return grid;
  }
  // SendMessage returns after the handler has run, so a test can check the log on the next line
  // without pumping messages.
  LRESULT Send(UINT msg, WPARAM w = 0, LPARAM l = 0) { return SendMessage(grid->Handle(), msg, w, l); }
  // Packs x into the low word and y into the high word, as mouse messages carry them. A negative
  // coordinate survives as its 16-bit pattern, which the receiver must read back as signed.
  static LPARAM At(int x, int y) { return LPARAM(MAKELONG(x, y)); }
  // Asking does not validate the region or erase the background, so the call can be repeated
  // without changing the answer. Tests call ValidateRect first to be sure that a region found
  // later comes from the step under test.
  bool HasUpdateRegion() {
    RECT r{};
    return GetUpdateRect(grid->Handle(), &r, FALSE) != 0;
  }

  TVGrid* grid = nullptr;
  RecordingSheet* sheet = nullptr;
  std::vector<std::string> log;
};

TEST_F(VgridTest, EachMessageReachesItsInputOperationUnderTheWriteLock) {
  RecordingGrid();
  struct Case {
    UINT msg;
    WPARAM w;
    LPARAM l;
    const char* recorded;
  };
  // Modifier and button flags come from wParam, so the releases sent with 0 are recorded without
  // letters. The character 0x44F is 1103 in decimal, beyond one byte, which shows that it arrives
  // uncut. The recording MouseDown leaves MouseButtonDown alone, so the later move and leave are
  // not taken for a drag.
  const Case cases[] = {
      {WM_KEYDOWN, 'A', 0, "KeyDown 65 w1 r0"},
      {WM_KEYUP, 'A', 0, "KeyUp 65 w1 r0"},
      {WM_CHAR, 0x44F, 0, "DoChar 1103 w1 r0"},
      {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, At(30, 40), "MouseDown 30,40 L S w1 r0"},
      {WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL, At(31, 41), "MouseDown 31,41 R C w1 r0"},
      {WM_MBUTTONDOWN, MK_MBUTTON, At(32, 42), "MouseDown 32,42 M w1 r0"},
      {WM_LBUTTONUP, 0, At(33, 43), "MouseUp 33,43 w1 r0"},
      {WM_RBUTTONUP, 0, At(34, 44), "MouseUp 34,44 w1 r0"},
      {WM_MBUTTONUP, 0, At(35, 45), "MouseUp 35,45 w1 r0"},
      {WM_LBUTTONDBLCLK, MK_LBUTTON, At(36, 46), "MouseDblClick 36,46 L w1 r0"},
      {WM_RBUTTONDBLCLK, MK_RBUTTON, At(37, 47), "MouseDblClick 37,47 R w1 r0"},
      {WM_MBUTTONDBLCLK, MK_MBUTTON, At(38, 48), "MouseDblClick 38,48 M w1 r0"},
      // The ordinary move takes the lock like every other input.
      {WM_MOUSEMOVE, 0, At(50, 60), "MouseMove 50,60 w1 r0"},
      {CM_MOUSELEAVE, 0, At(400, 10), "MouseLeave 400,10 w1 r0"},
      {WM_KILLFOCUS, 0, 0, "SetFocus off w1 r0"},
      {WM_SETFOCUS, 0, 0, "SetFocus on w1 r0"},
  };
  for (const Case& c : cases) {
    log.clear();
    Send(c.msg, c.w, c.l);
    // Exactly one entry is required: a second one would mean that a message ran two operations. It
    // is an ASSERT because the next line reads log[0].
    ASSERT_EQ(log.size(), 1u) << std::hex << c.msg;
    EXPECT_EQ(log[0], c.recorded);
  }
  // The lock is given back after each message.
  EXPECT_EQ(grid->BookEngine->WriteDepth, 0);
}

TEST_F(VgridTest, TheControlAnswersEraseAndSpecialKeysItself) {
  RecordingGrid();
  // A result of 1 tells Windows that the background is dealt with, so it does not erase the window
  // before painting.
  EXPECT_EQ(Send(WM_ERASEBKGND), 1);
  struct Case {
    WPARAM key;
    LRESULT wanted;
  };
  // A nonzero answer claims the key for the control instead of the form's own key handling. Return
  // and ordinary letters get 0, and none of these questions may reach the sheet.
  const Case cases[] = {{VK_BACK, 1}, {VK_TAB, 1},    {VK_MENU, 1},  {VK_LEFT, 1}, {VK_UP, 1},
                        {VK_RIGHT, 1}, {VK_DOWN, 1}, {VK_DELETE, 1}, {VK_RETURN, 0}, {'A', 0}};
  for (const Case& c : cases) EXPECT_EQ(Send(CM_WANTSPECIALKEY, c.key), c.wanted) << c.key;
  EXPECT_TRUE(log.empty());
}

TEST_F(VgridTest, CtrlAloneAndKeysDuringADragStayAwayFromTheSheet) {
  RecordingGrid();
  std::vector<WORD> keyDowns, keyUps;
  grid->OnKeyDown = [&](TObject*, WORD& key, TShiftState) { keyDowns.push_back(key); };
  grid->OnKeyUp = [&](TObject*, WORD& key, TShiftState) { keyUps.push_back(key); };
  // Ctrl pressed alone is dropped before both the sheet and OnKeyDown. The key that follows it
  // reaches both.
  Send(WM_KEYDOWN, VK_CONTROL);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(keyDowns.empty());
  Send(WM_KEYDOWN, 'C');
  EXPECT_EQ(log, std::vector<std::string>{"KeyDown 67 w1 r0"});
  EXPECT_EQ(keyDowns, std::vector<WORD>{'C'});

  // While the left button is held on the sheet only OnKeyDown hears of keys.
  log.clear();
  keyDowns.clear();
  // Set by hand because the recording MouseDown does not set it. The flag alone makes the grid
  // treat the following keys as pressed during a drag.
  sheet->MouseButtonDown = true;
  Send(WM_KEYDOWN, 'X');
  Send(WM_KEYUP, 'X');
  Send(WM_CHAR, 'x');
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(keyDowns, std::vector<WORD>{'X'});
  EXPECT_TRUE(keyUps.empty());
  sheet->MouseButtonDown = false;
}

TEST_F(VgridTest, KeysAndCharactersWaitThroughTheSleeper) {
  RecordingGrid();
  std::vector<uint32_t> waits;
  grid->Sleeper = [&](uint32_t ms) { waits.push_back(ms); };
  Send(WM_KEYDOWN, 'A');
  Send(WM_KEYUP, 'A');
  Send(WM_CHAR, 'a');
  // Three messages give two waits of 1 ms. The list fixes the number and length of the waits, not
  // which of the messages waited.
  EXPECT_EQ(waits, (std::vector<uint32_t>{1, 1}));
}

TEST_F(VgridTest, WheelPositionsAreSignedScreenPointsTurnedIntoClientPixels) {
  RecordingGrid();
  sheet->wheelHandled = true;
  const TPoint origin = grid->ClientToScreen(TPoint(0, 0));
  // Unlike the other mouse messages, the wheel message carries screen coordinates. The delta -120
  // travels as the word 65416 and x = -5 as 65531, so reading either as unsigned would give a
  // large positive number in the log.
  Send(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(SHORT(-120))), At(-5, origin.y + 7));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "MouseWheel -120 " + std::to_string(-5 - origin.x) + ",7 w1 r0");
}

TEST_F(VgridTest, APressOutsideTheSheetAreaDoesNothingNotEvenThePopup) {
  RecordingGrid();
  auto* menu = new TPopupMenu(form.get());
  grid->SetPopupedMenu(menu);
  // The sheet area ends at x = 100 while the control is 300 wide, so the press at x = 150 is
  // inside the window but off the sheet. An empty log also rules out the popup, since a shown menu
  // would take the focus and add "SetFocus off".
  sheet->SetVisualSize(100, 80);
  Send(WM_RBUTTONDOWN, MK_RBUTTON, At(150, 20));
  EXPECT_TRUE(log.empty());
}

TEST_F(VgridTest, ARightClickShowsThePopupAfterAMadeUpReleaseUnlessAnObjectSkipsIt) {
  RecordingGrid();
  auto* menu = new TPopupMenu(form.get());
  int popups = 0;
  menu->OnPopup = [&](TObject*) { ++popups; };
  grid->SetPopupedMenu(menu);
  // The sheet gets a release before the menu opens, otherwise it could go on believing that the
  // button is held while the menu takes the mouse. The made-up release repeats the flags of the
  // press, hence the R in both entries.
  Send(WM_RBUTTONDOWN, MK_RBUTTON, At(40, 30));
  // The shown menu takes the focus.
  EXPECT_EQ(log, (std::vector<std::string>{"MouseDown 40,30 R w1 r0", "MouseUp 40,30 R w1 r0", "SetFocus off w1 r0"}));
  EXPECT_EQ(popups, 1);
  // Closing the menu and giving the focus back restores the starting state, so the second click
  // differs from the first only in SkipPopupMenu.
  menu->CloseMenu();
  grid->SetFocus();
  Pump();

  log.clear();
  sheet->SkipPopupMenu = true;
  Send(WM_RBUTTONDOWN, MK_RBUTTON, At(40, 30));
  EXPECT_EQ(log, std::vector<std::string>{"MouseDown 40,30 R w1 r0"});
  EXPECT_EQ(popups, 1);
}

TEST_F(VgridTest, DraggingOutOfTheControlRunsTheAutoScrollTimerUntilRelease) {
  RecordingGrid();
  // Timers are compared with this starting count, so others that are already running do not
  // disturb the checks.
  const size_t timersBefore = ActiveTimerCount();
  sheet->MouseButtonDown = true;
  // The leave notice during a drag takes the capture and starts the timer.
  Send(CM_MOUSELEAVE);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(GetCapture(), grid->Handle());
  EXPECT_EQ(ActiveTimerCount(), timersBefore + 1);

  // A move outside asks the sheet whether to go on; a point on the left
  // edge counts as outside.
  sheet->leaveAnswer = true;
  // The answer true keeps the timer running, but the capture is given up. From here the ticks
  // carry the scrolling on.
  Send(WM_MOUSEMOVE, MK_LBUTTON, At(0, 50));
  EXPECT_EQ(log, std::vector<std::string>{"MouseLeave 0,50 w1 r0"});
  EXPECT_EQ(GetCapture(), HWND(0));
  EXPECT_EQ(ActiveTimerCount(), timersBefore + 1);

  // Each tick replays a move at the pointer with the left-button flag.
  log.clear();
  const TPoint inside = grid->ClientToScreen(TPoint(60, 70));
  // Moving the simulated pointer may itself send a mouse move, so the log is cleared again before
  // the tick. The tick carries no position, and the grid has to find 60,70 from the pointer.
  sim.MoveTo(POINT{inside.x, inside.y});
  log.clear();
  Send(WM_TIMER, TVGrid::kAutoScrollTimer);
  EXPECT_EQ(log, std::vector<std::string>{"MouseMove 60,70 L w1 r0"});

  // A resize in progress stops the replay.
  log.clear();
  sheet->Sizing = true;
  Send(WM_TIMER, TVGrid::kAutoScrollTimer);
  EXPECT_TRUE(log.empty());
  sheet->Sizing = false;

  // Releasing the button kills the timer.
  Send(WM_LBUTTONUP, 0, At(60, 70));
  EXPECT_EQ(ActiveTimerCount(), timersBefore);

  // A sheet that wants no more scrolling stops the timer too.
  Send(CM_MOUSELEAVE);
  EXPECT_EQ(ActiveTimerCount(), timersBefore + 1);
  sheet->leaveAnswer = false;
  // x = 500 is past the 300 pixel width, so the grid asks the sheet again, and this time the
  // answer is false.
  Send(WM_MOUSEMOVE, MK_LBUTTON, At(500, 50));
  EXPECT_EQ(ActiveTimerCount(), timersBefore);
  sheet->MouseButtonDown = false;
}

TEST_F(VgridTest, TheSheetsCursorKindChoosesTheScreenCursor) {
  RecordingGrid();
  // A new control shows the program's cross.
  EXPECT_EQ(grid->Cursor(), grid->CrossCursor);
  EXPECT_EQ(grid->NormalCursor, grid->CrossCursor);
  EXPECT_GT(grid->CrossCursor, 0);
  EXPECT_EQ(Screen->Cursors(grid->CrossCursor), LoadCursorA(0, "EXCELCROSS"));
  struct Case {
    uint8_t kind;
    TCursor shown;
  };
  // Kind 0 stands last so that it has to bring back the normal cursor from crIBeam. Placed first,
  // it would pass without any change.
  const Case cases[] = {{1, crHSplit}, {2, crVSplit}, {3, crDrag}, {4, crIBeam}, {0, grid->CrossCursor}};
  for (const Case& c : cases) {
    sheet->CursorType = c.kind;
    Send(WM_MOUSEMOVE, 0, At(50, 50));
    EXPECT_EQ(grid->Cursor(), c.shown) << int(c.kind);
  }
}

TEST_F(VgridTest, MiscItemChangedReportsWhatMovedWithinOneSheet) {
  RecordingGrid();
  std::vector<int> items;
  // The handler gathers the reported items. A key that moves XPos by 1 must give a single
  // kChangedXPos entry, and the same key without a move must add nothing.
  grid->OnMiscItemChanged = [&](TObject*, vCellEngine*, vCellEngineChangeItem& item) { items.push_back(item); };
  sheet->moveCursorBy = 1;
  Send(WM_KEYDOWN, VK_RIGHT);
  EXPECT_EQ(items, std::vector<int>{kChangedXPos});
  // Nothing moved: no event.
  sheet->moveCursorBy = 0;
  Send(WM_KEYDOWN, VK_RIGHT);
  EXPECT_EQ(items.size(), 1u);
}

TEST_F(VgridTest, ExternalBarsSpanTheFixedRangeAndFollowTheSheet) {
  // 200 rows in a view 100 pixels high leave most of the sheet out of sight, which is what makes
  // the page smaller than the whole range.
  RecordingGrid(200, 100);
  grid->SetRowCount(200);
  auto* bar = Add<TScrollBar>(240, 20, 16, 100);
  bar->SetKind(sbVertical);
  // The range is fixed whatever the row count, so thumb positions are shares of kScrollBarRange
  // and not row numbers. The sheet's CalcSB methods convert between the two.
  grid->SetScrollBarVert(bar);
  EXPECT_EQ(bar->Min(), 0);
  EXPECT_EQ(bar->Max(), TVGrid::kScrollBarRange);
  EXPECT_EQ(bar->Position(), 0);
  // The page size is checked only after this call, which brings the bar into line with the sheet.
  grid->SyncScrollBars();
  const int page = bar->PageSize();
  EXPECT_EQ(page, sheet->CalcSBPageSize(true, bar->Max(), bar->Min()));
  EXPECT_GT(page, 0);
  EXPECT_LT(page, TVGrid::kScrollBarRange);

  // A line down through the bar moves the first row and the thumb.
  const int top = sheet->TopRow;
  int position = 0;
  // The position goes in as 0 and comes back as the place for the thumb after the scroll. The
  // handler must write it back, or the bar would keep the stale value.
  bar->OnScroll(bar, scLineDown, position);
  EXPECT_EQ(sheet->TopRow, top + 1);
  EXPECT_EQ(position, sheet->CalcSBPosition(true));
  EXPECT_GT(position, 0);
  EXPECT_TRUE(HasUpdateRegion());

  // A freed bar is forgotten.
  delete bar;
  EXPECT_EQ(grid->ScrollBarVert(), nullptr);
}

TEST_F(VgridTest, ThumbTrackingMovesTheFirstCellWithoutRunningOtherMessages) {
  RecordingGrid(200, 100);
  grid->SetRowCount(200);
  auto* bar = Add<TScrollBar>(240, 20, 16, 100);
  grid->SetScrollBarVert(bar);
  ValidateRect(grid->Handle(), nullptr);
  // The posted key acts as a probe: if the tracking ran a message loop of its own, the key would
  // be in the log before Pump is called.
  PostMessage(grid->Handle(), WM_KEYDOWN, 'Q', 0);
  // Half the range should land far down the 200 rows. The check for more than 50 guards against a
  // conversion that agrees with itself but hardly moves.
  int position = TVGrid::kScrollBarRange / 2;
  grid->ScrollBarVertScroll(bar, scTrack, position);
  EXPECT_EQ(sheet->TopRow, sheet->CalcFirstCellBySBPosition(position, true));
  EXPECT_GT(sheet->TopRow, 50);
  EXPECT_TRUE(log.empty());  // the posted key still waits
  EXPECT_TRUE(HasUpdateRegion());
  Pump();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0], "KeyDown 81 w1 r0");
}

TEST_F(VgridTest, ScrollingWhileEditingEndsTheEditingInsteadOfScrolling) {
  RecordingGrid(200, 100);
  grid->SetRowCount(200);
  char editor = 0;  // never touched: the recording sheet handles the Enter key itself
  sheet->InplaceEdit = reinterpret_cast<vCustomInplaceEditEngine*>(&editor);
  const int top = sheet->TopRow;
  int position = 0;
  // With an editor set, the scroll request is turned into key 13, Enter, sent to the sheet under
  // the write lock. The first row must stay where it was. The sender may be null here, as no bar
  // is attached.
  grid->ScrollBarVertScroll(nullptr, scLineDown, position);
  EXPECT_EQ(log, std::vector<std::string>{"KeyDown 13 w1 r0"});
  EXPECT_EQ(sheet->TopRow, top);
  sheet->InplaceEdit = nullptr;
}

TEST_F(VgridTest, PopupItemsGetTheCommandsOfTheirTags) {
  RecordingGrid();
  auto* menu = new TPopupMenu(form.get());
  struct Item {
    int32_t tag;
    TMenuItem* item;
  };
  std::vector<Item> items;
  bool ownClicked = false;
  // The handlers are swapped when the menu is assigned, so the items must be in the menu before
  // SetPopupedMenu. Tags 100 and 105 lose their own handler to a grid command, while 300 is no
  // command tag and keeps it.
  for (int32_t tag : {100, 105, 300}) {
    auto* item = new TMenuItem(menu);
    item->Tag = tag;
    item->OnClick = [&](TObject*) { ownClicked = true; };
    menu->Items()->Add(item);
    items.push_back({tag, item});
  }
  grid->SetPopupedMenu(menu);
  EXPECT_EQ(grid->PopupedMenu(), menu);
  items[2].item->OnClick(items[2].item);
  EXPECT_TRUE(ownClicked);  // 300 keeps its own
  ownClicked = false;
  // The count checked below is 2 before and after these clicks: the sheet made by the constructor
  // and the recording one.
  items[0].item->OnClick(items[0].item);
  items[1].item->OnClick(items[1].item);
  EXPECT_FALSE(ownClicked);
  // Creating a page on a grid that lists no other grid does nothing.
  EXPECT_EQ(grid->BookEngine->SheetCount(), 2);
  // Null keeps the menu; freeing the menu forgets it.
  grid->SetPopupedMenu(nullptr);
  EXPECT_EQ(grid->PopupedMenu(), menu);
  delete menu;
  EXPECT_EQ(grid->PopupedMenu(), nullptr);
}

TEST_F(VgridTest, ClipboardCommandsAndNumberingSwitchesReachTheSheet) {
  // The clipboard outlives a single test, so it is emptied both before use and at the end.
  ResetClipboard();
  grid = Add<TVGrid>(20, 20, 300, 200);
  ShowForm();
  vCellEngine& s = *grid->Sheet();
  s.SetGridSize(3, 3);
  s.FixedCols = s.FixedRows = 0;
  s.SetCellText(0, 0, zvar("a0"));
  s.SetCellText(1, 0, zvar("b0"));
  s.Selections.SetSize(0);
  // The rectangle is left, top, right, bottom with both ends included, so it covers a0 and b0 in
  // row 0. The copy separates columns with a tab and ends the row with CR LF.
  s.Selections.Add(vRect<int>{0, 0, 1, 0});
  auto* menu = new TPopupMenu(form.get());
  std::vector<TMenuItem*> items;
  for (int32_t tag : {kGridCopyTag, kGridCutTag, kGridPasteTag}) {
    auto* item = new TMenuItem(menu);
    item->Tag = tag;
    menu->Items()->Add(item);
    items.push_back(item);
  }
  grid->SetPopupedMenu(menu);
  items[0]->OnClick(items[0]);
  std::string text;
  ASSERT_TRUE(GetClipboardText(&text));
  EXPECT_EQ(text, "a0\tb0\r\n");
  items[1]->OnClick(items[1]);  // cut empties the cells it copied
  EXPECT_EQ(Text(s, 0, 0), "");
  // The two copied cells pasted from column 1 fill columns 1 and 2 of row 1, which just fits the 3
  // by 3 grid.
  s.XPos = 1;
  s.YPos = 1;
  items[2]->OnClick(items[2]);  // pasted at the cursor
  EXPECT_EQ(Text(s, 1, 1), "a0");
  EXPECT_EQ(Text(s, 2, 1), "b0");
  ResetClipboard();

  // Lists the names of the sheet's objects in stored order. Each numbering switch shows up as one
  // named object, and turning one off must leave the other in place.
  auto names = [&] {
    std::string all;
    for (int i = 0; i < s.Objects.itemPtrs.count; ++i) all += std::string(s.Objects.itemPtrs.data[i]->name.c_str()) + " ";
    return all;
  };
  grid->SetLeftNumerate(true);
  grid->SetTopNumerate(true);
  EXPECT_TRUE(grid->GetLeftNumerate());
  EXPECT_EQ(names(), "LeftNumerator TopNumerator ");
  grid->SetLeftNumerate(false);
  EXPECT_EQ(names(), "TopNumerator ");
}

TEST_F(VgridTest, AFormsSavedStateKeepsTheGridsBookUnderItsName) {
  // The process id keeps test runs at the same time apart. The directory is removed first because
  // an id can come round again with old files left behind.
  const fs::path dir = fs::temp_directory_path() / ("orvt_vgrid_state_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string path = (dir / "state.pak").string();
  grid = Add<TVGrid>(20, 20, 300, 200);
  grid->SetName("gridPrices");
  ShowForm();
  vCellEngine& s = *grid->Sheet();
  s.SetGridSize(4, 3);
  s.SetCellText(1, 1, zvar("kept"));
  grid->CreateSheet("second", false);
  // Builds a fresh configuration for each operation on the same path, so the load can take its
  // data only from the file and not from an object kept since the save.
  auto run = [&](SimpleSaveConfig::OPERATION op) {
    SimpleSaveConfig config;
    config.path = path.c_str();
    config.controls.Add(new SimpleSaveConfig::CONTROLENTRY(grid, "prices|ActiveItem"));
    return config.Do(op);
  };
  ASSERT_TRUE(run(SimpleSaveConfig::save));
  // Both the text and the size are changed after saving, so the load has to bring back 4 columns
  // from 2 as well as the text. The checks fetch the sheet from the grid again, since loading may
  // put other sheet objects in the book.
  grid->Sheet()->SetCellText(1, 1, zvar("changed"));
  grid->Sheet()->SetGridSize(2, 2);
  ASSERT_TRUE(run(SimpleSaveConfig::load));
  EXPECT_EQ(grid->BookEngine->SheetCount(), 2);
  ASSERT_NE(grid->Sheet(), nullptr);
  EXPECT_EQ(grid->Sheet()->ColCount, 4);
  EXPECT_EQ(Text(*grid->Sheet(), 1, 1), "kept");
  fs::remove_all(dir);
}

TEST_F(VgridTest, PageCommandsOfAListerWorkOnTheListedBook) {
  auto* listed = Add<TVGrid>(20, 20, 300, 150);
  auto* lister = Add<TVGrid>(20, 180, 300, 30);
  // The link is made from the listed side and must appear on the lister as ListedGrid. The page
  // commands are then called on the lister but count sheets in the listed book: 1, refused delete
  // 1, create 2, copy 3, delete 2.
  listed->SetSheetLister(lister);
  ASSERT_EQ(lister->ListedGrid, listed);
  ASSERT_EQ(listed->BookEngine->SheetCount(), 1);
  // A single sheet is never deleted.
  lister->hDeletePage(nullptr);
  EXPECT_EQ(listed->BookEngine->SheetCount(), 1);
  lister->hCreatePage(nullptr);
  ASSERT_EQ(listed->BookEngine->SheetCount(), 2);
  EXPECT_STREQ(listed->Sheet()->Name.c_str(), "Лист1");
  // Three columns differ from the 10 of a new sheet, so finding 3 after the copy shows that it was
  // taken from the current page.
  listed->SetColCount(3);
  lister->hCreatePageCopyClick(nullptr);
  ASSERT_EQ(listed->BookEngine->SheetCount(), 3);
  EXPECT_EQ(listed->GetColCount(), 3);
  lister->hDeletePage(nullptr);
  EXPECT_EQ(listed->BookEngine->SheetCount(), 2);
  EXPECT_EQ(lister->BookEngine->SheetCount(), 1);  // the lister's own book is left alone
  // The page commands are the lister's: the listed grid's own do nothing.
  listed->hCreatePage(nullptr);
  EXPECT_EQ(listed->BookEngine->SheetCount(), 2);
  // Freeing the lister unlinks it.
  delete lister;
  EXPECT_EQ(listed->SheetLister(), nullptr);
  EXPECT_EQ(listed->BookEngine->SheetLister, nullptr);
}

TEST_F(VgridTest, ANewControlReadsItsStoredDefaults) {
  grid = Add<TVGrid>(20, 20, 300, 200);
  const TClassInfo* info = TVGrid::StaticClass();
  int checked = 0;
  for (const TPropInfo* p : info->Properties()) {
    // Inherited properties, those without a stored default and sets are skipped. A value equal to
    // its default is left out when a component is stored, so a new control that starts with
    // another value would read back wrongly.
    if (p->DeclaringClass() != info || !p->HasDefault() || p->Kind() == tkSet) continue;
    EXPECT_EQ(p->GetOrdinal(*grid), p->Default()) << p->Name().c_str();
    ++checked;
  }
  // The lower bound keeps the loop from passing by checking almost nothing, for example if
  // defaults vanished from the property table.
  EXPECT_GE(checked, 35);
  for (const char* colour : {"ColorOfSelection", "ColorOfFocus", "ColorOfOutBk", "ColorOfBk", "ColorOfVGrid",
                             "ColorOfHGrid"})
    EXPECT_FALSE(info->FindProperty(colour)->HasDefault()) << colour;
  for (const char* event : {"OnClickCell", "OnMiscItemChanged", "OnMouseWheelCell", "OnPageChanging"})
    EXPECT_EQ(info->FindProperty(event)->Kind(), tkMethod) << event;
}

TEST_F(VgridTest, WritesThatShowRepaintAndTheOthersDoNot) {
  RecordingGrid();
  struct Case {
    const char* name;
    void (*write)(TVGrid&);
    bool repaints;
  };
  // The order of the rows matters, because an "unchanged" row repeats the value written by the row
  // before it. DefaultCellH repaints even when equal because it is applied to the rows again. By
  // the last row the grid has 12 columns, so column 99 is refused.
  const Case cases[] = {
      {"NeedHGrid", [](TVGrid& g) { g.SetNeedHGrid(false); }, true},
      {"NeedHGrid unchanged", [](TVGrid& g) { g.SetNeedHGrid(false); }, false},
      {"AllowFixedLProect", [](TVGrid& g) { g.SetAllowFixedLProect(false); }, true},
      {"XPos", [](TVGrid& g) { g.SetXPos(3); }, true},
      {"ColCount", [](TVGrid& g) { g.SetColCount(12); }, true},
      {"DefaultCellH unchanged", [](TVGrid& g) { g.SetDefaultCellH(g.GetDefaultCellH()); }, true},
      {"ColorOfBk", [](TVGrid& g) { g.SetColorOfBk(0x123456); }, true},
      {"ColorOfBk unchanged", [](TVGrid& g) { g.SetColorOfBk(0x123456); }, false},
      {"LineSelect", [](TVGrid& g) { g.SetLineSelect(true); }, false},
      {"AllowHorzMoving", [](TVGrid& g) { g.SetAllowHorzMoving(true); }, false},
      {"AllowEdit", [](TVGrid& g) { g.SetAllowEdit(false); }, false},
      {"LeftCol out of range", [](TVGrid& g) { g.SetLeftCol(99); }, false},
  };
  for (const Case& c : cases) {
    // Clears what the previous write left to be painted, so the region found afterwards belongs to
    // this row alone.
    ValidateRect(grid->Handle(), nullptr);
    c.write(*grid);
    EXPECT_EQ(HasUpdateRegion(), c.repaints) << c.name;
  }
  EXPECT_EQ(grid->GetColorOfBk(), 0x123456);
  EXPECT_FALSE(grid->GetAllowEdit());
}

TEST_F(VgridTest, FirstCellAndFixedCountsAcceptTheirWholeRange) {
  RecordingGrid();
  // One more than the column count is refused and the old value 0 stays. The count itself is
  // accepted, so a grid may consist of fixed columns alone.
  grid->SetFixedCols(grid->GetColCount() + 1);
  EXPECT_EQ(grid->GetFixedCols(), 0);
  grid->SetFixedCols(grid->GetColCount());
  EXPECT_EQ(grid->GetFixedCols(), grid->GetColCount());
  grid->SetFixedRows(-1);
  EXPECT_EQ(grid->GetFixedRows(), 0);
  grid->SetFixedRows(2);
  EXPECT_EQ(grid->GetFixedRows(), 2);
  // Below the fixed rows the first row is not taken.
  grid->SetTopRow(1);
  EXPECT_GE(grid->GetTopRow(), 2);
}

TEST_F(VgridTest, DefaultCellHeightGoesToEveryRowEvenWhenEqual) {
  RecordingGrid();
  // Gives row 2 its own height, so writing the unchanged default has something to undo. A setter
  // that returned early on an equal value would leave the 40 in place.
  sheet->ChangeRowsHeight(40, 2, 3);
  ASSERT_EQ(sheet->RowHeight(2), 40);
  grid->SetDefaultCellH(grid->GetDefaultCellH());
  for (int row = 0; row < sheet->RowCount; ++row) EXPECT_EQ(sheet->RowHeight(row), grid->GetDefaultCellH()) << row;
  grid->SetDefaultCellW(33);
  EXPECT_EQ(grid->GetDefaultCellW(), 33);
  EXPECT_EQ(sheet->ColWidth(5), 33);
}

TEST_F(VgridTest, WithoutACurrentSheetReadsAreNeutralAndWritesDropped) {
  grid = Add<TVGrid>(20, 20, 300, 200);
  // The pointer is kept so that the sheet can be selected again at the end. Its 10 columns and its
  // horizontal grid then show that the writes were dropped and did not reach the unselected sheet.
  vCellEngine* kept = grid->BookEngine->SelectedSheet;
  grid->BookEngine->SelectedSheet = nullptr;
  grid->SetColCount(30);
  grid->SetNeedHGrid(false);
  EXPECT_EQ(grid->GetColCount(), 0);
  EXPECT_FALSE(grid->GetNeedVGrid());
  EXPECT_EQ(grid->GetDefaultCellH(), 0);
  EXPECT_EQ(grid->GetColorOfBk(), 0);
  // Input without a sheet must return without a crash and leave the write depth at 0.
  Send(WM_KEYDOWN, 'A');
  Send(WM_LBUTTONDOWN, MK_LBUTTON, At(10, 10));
  EXPECT_EQ(grid->BookEngine->WriteDepth, 0);
  grid->BookEngine->SelectedSheet = kept;
  EXPECT_EQ(grid->GetColCount(), 10);
  EXPECT_TRUE(grid->GetNeedHGrid());
}

TEST_F(VgridTest, FontsReachTheDriversPresetsAndTheOwnObjectsStay) {
  grid = Add<TVGrid>(20, 20, 300, 200);
  VCLDisplayDriver& driver = *grid->BookEngine->DisplayDriver;
  TFont given;
  given.SetName("Courier New");
  given.SetSize(14);
  const AnsiString ownName = grid->FontOfDefault()->Name();
  // The assigned font goes into the driver's preset 1, while the grid's own font object keeps its
  // name.
  grid->SetFontOfDefault(&given);
  EXPECT_STREQ(driver.FontPreset(1)->faceName.AsAnsiString().c_str(), "Courier New");
  EXPECT_EQ(driver.FontPreset(1)->size, 14);
  EXPECT_EQ(grid->FontOfDefault()->Name(), ownName);
  // After Loaded a change of an own font object reaches its preset.
  struct Case {
    TFont* font;
    int preset;
  };
  const Case cases[] = {{grid->FontOfSelected(), 2}, {grid->FontOfSelectedFocused(), 3},
                        {grid->FontOfFixNormal(), 4}, {grid->FontOfFixBold(), 5},
                        {grid->FontOfFixInvBold(), 6}, {grid->FontOfDefault(), 1}};
  // Sizes run from 21 to 26, different for each case, so a change that went to the wrong preset
  // leaves the expected one with another size.
  int size = 20;
  for (const Case& c : cases) {
    c.font->SetSize(++size);
    EXPECT_EQ(driver.FontPreset(c.preset)->size, size) << c.preset;
  }
}

TEST_F(VgridTest, TheDesignSampleComesOnlyWithTheFlag) {
  auto* plain = new TVGrid(form.get());
  EXPECT_EQ(plain->Sheet()->CellAt(1, 1)->AsAnsiString(), AnsiString(""));
  auto* sample = new TVGrid(form.get(), true);
  vCellEngine& s = *sample->Sheet();
  EXPECT_STREQ(s.CellAt(1, 1)->AsAnsiString().c_str(), "abc");
  EXPECT_STREQ(s.CellAt(2, 3)->AsAnsiString().c_str(), "23");
  EXPECT_STREQ(s.CellAt(3, 3)->AsAnsiString().c_str(), "33");
  EXPECT_STREQ(s.CellAt(4, 3)->AsAnsiString().c_str(), "V44");
  EXPECT_EQ(s.XPos, 4);
  EXPECT_EQ(s.YPos, 3);
  // Three cells in row 3, columns 2 to 4. The sample puts the same strip into the selections, the
  // copied rectangles and the extra rectangles.
  const vRect<int> strip(2, 3, 4, 3);
  for (ObjArray<vRect<int>>* list : {&s.Selections, &s.CopiedRects, &s.ExtraRects}) {
    ASSERT_EQ(list->count, 1);
    EXPECT_EQ(list->data[0], strip);
  }
  EXPECT_TRUE(sample->ComponentState().Contains(csDesigning));
}

TEST_F(VgridTest, ConstructionMakesTheBookAndItsFirstSheet) {
  // Made with plain new, not with Add, so these checks see what the constructor does by itself.
  // The form owns the grid and frees it.
  grid = new TVGrid(form.get());
  // The owner, a windowed control, became the parent.
  EXPECT_EQ(grid->Parent(), form.get());
  ASSERT_NE(grid->BookEngine, nullptr);
  EXPECT_EQ(grid->BookEngine->SheetCount(), 1);
  EXPECT_STREQ(grid->Sheet()->Name.c_str(), "...");
  EXPECT_EQ(grid->BookEngine->InformedObject, &grid->Informator);
  EXPECT_EQ(grid->Informator.Owner, grid);
  EXPECT_TRUE(grid->ControlStyle().Contains(csOpaque));
  EXPECT_EQ(grid->ChangedXPos, 2147483647);
  // Loaded hands the book the window and the size, and may run again.
  grid->SetBounds(10, 10, 222, 111);
  grid->Loaded();
  grid->Loaded();
  EXPECT_EQ(grid->BookEngine->CanvasSet.WindowHandle, grid->Handle());
  EXPECT_EQ(grid->BookEngine->VisualWidth, 222);
  EXPECT_EQ(grid->Sheet()->VisualHeight, 111);
  // The window-handle question of the engines is answered with the control's window.
  grid->Informator.IntArg1 = 0;
  grid->Informator.SendCommandArg(ceGetWindowHandle, nullptr);
  EXPECT_EQ(HWND(grid->Informator.IntArg1), grid->Handle());
  // The control sits on the library's palette page.
  Vgrid::Register();
  const std::vector<TClass> page = PaletteComponents("Qoln");
  EXPECT_NE(std::find(page.begin(), page.end(), TVGrid::StaticClass()), page.end());
}

TEST_F(VgridTest, AResizeReachesTheBookAndOnResize) {
  RecordingGrid();
  int resized = 0;
  grid->OnResize = [&](TObject*) { ++resized; };
  // The message carries the width in the low word and the height in the high word. OnResize must
  // fire once, even though both the book and the sheet take the new size.
  Send(WM_SIZE, 0, At(250, 120));
  EXPECT_EQ(grid->BookEngine->VisualWidth, 250);
  EXPECT_EQ(sheet->VisualHeight, 120);
  EXPECT_EQ(resized, 1);
}

TEST_F(VgridTest, AClickByProgramRunsDownAndUpOrADoubleClick) {
  RecordingGrid();
  vShiftState shift = ShiftStateOf({vssLeftButton});
  // A single click runs press and release at the same point with the same flags. With true as the
  // last argument, the double click runs alone, with no press or release around it.
  grid->DoMouseClick(12, 13, shift, false);
  grid->DoMouseClick(14, 15, shift, true);
  EXPECT_EQ(log, (std::vector<std::string>{"MouseDown 12,13 L w1 r0", "MouseUp 12,13 L w1 r0",
                                           "MouseDblClick 14,15 L w1 r0"}));
}

}  // namespace

namespace {

TEST_F(VgridTest, AFilledSheetIsWrittenAsAPicture) {
  grid = Add<TVGrid>(10, 10, 380, 260);
  grid->SetColCount(8);
  grid->SetRowCount(14);
  grid->SetFixedCols(1);
  grid->SetFixedRows(1);
  grid->SetDefaultCellW(56);
  grid->SetDefaultCellH(18);
  vCellEngine& s = *grid->Sheet();
  const char* heads[] = {"", "Host", "Hits", "(hidden)", "Bytes", "Pages", "Visits", "Share"};
  for (int c = 0; c < 8; ++c) s.SetCellText(c, 0, zvar(heads[c]));
  for (int r = 1; r < 14; ++r) {
    s.SetCellText(0, r, zvar(std::to_string(r).c_str()));
    s.SetCellText(1, r, zvar(("host" + std::to_string(r)).c_str()));
    // The formula gives varied but repeatable numbers, so the picture is the same on each run. For
    // row 2 and column 3 it is 74 % 40 = 34.
    for (int c = 2; c < 8; ++c) s.SetCellText(c, r, zvar(std::to_string(r * 37 % (c * 11 + 7)).c_str()));
  }
  s.ChangeColsHidden(true, 3, 3);
  s.Selections.SetSize(0);
  // Covers columns 2 to 4 and rows 3 to 6, with the cursor on its first cell. Cell 4,5, tested at
  // the end, is therefore selected without being the cursor's cell.
  s.Selections.Add(vRect<int>(2, 3, 4, 6));
  s.XPos = 2;
  s.YPos = 3;
  grid->SetColorOfSelection(RGB(170, 200, 255));
  ShowForm();
  grid->SetFocus();
  grid->Invalidate();
  Pump();
  HDC dc = GetDC(form->Handle());
  EXPECT_TRUE(SaveScreenshot(dc, "vgrid.png"));
  ReleaseDC(form->Handle(), dc);
  // The hidden column takes no pixels: "Bytes" follows "Hits" directly.
  vRect<int> hits, bytes;
  s.Cell2Rect(2, 0, hits);
  s.Cell2Rect(4, 0, bytes);
  // Right edges belong to the cell, so a neighbour starts one pixel further on. Any width left to
  // hidden column 3 would widen that gap.
  EXPECT_EQ(bytes.left, hits.right + 1);
  // A selected cell off the cursor shows the selection colour.
  vRect<int> selected;
  s.Cell2Rect(4, 5, selected);
  // The pixel lies two in from the corner, to stay off the cell's border.
  EXPECT_EQ(stdcontrols_test::ShownColour(grid, selected.left + 2, selected.top + 2), RGB(170, 200, 255));
}

}  // namespace

namespace {

TEST_F(VgridTest, MovingTheMarkedRowRedrawsTheOldAndNewRowAtOnce) {
  grid = Add<TVGrid>(10, 10, 300, 200);
  grid->SetFixedCols(1);
  vCellEngine& s = *grid->Sheet();
  // With no selection and the cursor in row 1, rows 4 and 6 start with the same plain look and can
  // be compared with one colour.
  s.Selections.SetSize(0);
  s.XPos = s.YPos = 1;
  ShowForm();
  Pump();
  const COLORREF marked = RGB(255, 240, 160);
  s.SetColorOfMarkedLine(marked);
  // The fixed cell of the marked row shows its colour.
  auto shownAt = [&](int row) {
    vRect<int> r;
    s.Cell2Rect(0, row, r);
    return stdcontrols_test::ShownColour(grid, r.left + 3, r.top + 3);
  };
  // Taken before any row is marked. It must differ from the marking colour, or the later
  // comparisons would prove nothing.
  const COLORREF plain = shownAt(4);
  ASSERT_NE(plain, marked);
  ValidateRect(grid->Handle(), nullptr);
  grid->SetYPosOfMarkedLine(4);
  EXPECT_FALSE(HasUpdateRegion());  // drawn at once, not invalidated
  EXPECT_EQ(shownAt(4), marked);
  EXPECT_EQ(shownAt(6), plain);
  // Moving the mark has to draw two rows: 4 goes back to plain and 6 takes the colour. There is no
  // Pump before the pixels are read, so drawing that was merely put off would fail here.
  grid->SetYPosOfMarkedLine(6);
  EXPECT_EQ(shownAt(4), plain);
  EXPECT_EQ(shownAt(6), marked);
  EXPECT_EQ(grid->BookEngine->WriteDepth, 0);
}

}  // namespace

namespace {

TEST_F(VgridTest, AListerForgetsAListedGridThatIsFreed) {
  auto* listed = Add<TVGrid>(20, 20, 300, 150);
  auto* lister = Add<TVGrid>(20, 180, 300, 30);
  listed->SetSheetLister(lister);
  ASSERT_EQ(lister->BookEngine->ListedBook, listed->BookEngine);
  // The link exists twice, between the grids and between their books. Both must be cleared, as
  // either would otherwise point at a freed object.
  delete listed;
  EXPECT_EQ(lister->ListedGrid, nullptr);
  EXPECT_EQ(lister->BookEngine->ListedBook, nullptr);
  // Its page commands now find no book to work on.
  lister->hCreatePage(nullptr);
  EXPECT_EQ(lister->BookEngine->SheetCount(), 1);
}

TEST_F(VgridTest, TwoGridsNeverListEachOther) {
  auto* a = Add<TVGrid>(20, 20, 300, 100);
  auto* b = Add<TVGrid>(20, 130, 300, 100);
  a->SetSheetLister(b);
  // Refused because b already lists a, and accepting it would close a circle. Naming a grid as its
  // own lister is refused too and leaves the existing link to b, whereas null does remove the
  // link.
  b->SetSheetLister(a);
  EXPECT_EQ(b->SheetLister(), nullptr);
  a->SetSheetLister(a);
  EXPECT_EQ(a->SheetLister(), b);
  a->SetSheetLister(nullptr);
  EXPECT_EQ(b->ListedGrid, nullptr);
  EXPECT_EQ(a->BookEngine->SheetLister, nullptr);
}

}  // namespace

namespace {

TEST_F(VgridTest, AStoredGridReadsBackWithItsSettings) {
  // The reader creates a component from the class name in the stream, so the class must be
  // registered before ReadComponent can make one.
  RegisterClass<TVGrid>();
  // An untouched grid must store none of the listed settings, since they equal their defaults.
  // ColorOfBk has no stored default and is therefore written.
  auto* plain = Add<TVGrid>(0, 0, 200, 100);
  const std::string text(ComponentToText(plain).c_str());
  for (const char* absent : {"NeedHGrid", "AllowEdit", "ColCount", "DefaultCellW", "FixedRows"})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent << "\n" << text;
  EXPECT_NE(text.find("ColorOfBk"), std::string::npos);

  auto* tuned = Add<TVGrid>(0, 110, 200, 100);
  tuned->SetColCount(20);
  tuned->SetRowCount(30);
  tuned->SetFixedCols(2);
  tuned->SetFixedRows(1);
  tuned->SetNeedHGrid(false);
  tuned->SetAllowEdit(false);
  tuned->SetDefaultCellW(40);
  tuned->SetColorOfBk(0x102030);
  TMemoryStream stream;
  WriteComponent(stream, tuned);
  // Writing leaves the position at the end of the stream, so it is set back to the start for
  // reading.
  stream.SetPosition(0);
  auto* read = static_cast<TVGrid*>(ReadComponent(stream, nullptr, form.get()));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetColCount(), 20);
  EXPECT_EQ(read->GetRowCount(), 30);
  EXPECT_EQ(read->GetFixedCols(), 2);
  EXPECT_EQ(read->GetFixedRows(), 1);
  EXPECT_FALSE(read->GetNeedHGrid());
  EXPECT_FALSE(read->GetAllowEdit());
  EXPECT_EQ(read->GetDefaultCellW(), 40);
  EXPECT_EQ(read->GetColorOfBk(), 0x102030);
  EXPECT_EQ(read->Cursor(), read->CrossCursor);
}

}  // namespace

namespace {

TEST_F(VgridTest, RealInputReachesTheSheetThroughTheMessageLoop) {
  RecordingGrid();
  ValidateRect(grid->Handle(), nullptr);
  sim.Click(grid->Handle(), 44, 55, MouseButton::Left, kModShift);
  Pump();
  sim.KeyPress('B');
  Pump();
  // Moves are left out because how many the simulated pointer produces is not the point here. The
  // remaining entries are compared with their order, which shows Shift going down before the click
  // and up after it.
  std::vector<std::string> inputs;
  for (const std::string& entry : log)
    if (entry.rfind("MouseMove", 0) != 0) inputs.push_back(entry);
  // The Shift held around the click is a key of its own.
  EXPECT_EQ(inputs, (std::vector<std::string>{"KeyDown 16 w1 r0", "MouseDown 44,55 L S w1 r0",
                                              "MouseUp 44,55 S w1 r0", "KeyUp 16 w1 r0", "KeyDown 66 w1 r0",
                                              "DoChar 98 w1 r0", "KeyUp 66 w1 r0"}));
  // One wheel notch arrives as a delta of 120. Only the last entry is checked, because moving the
  // pointer to 70,80 may log moves first.
  sheet->wheelHandled = true;
  log.clear();
  sim.MoveTo(grid->Handle(), 70, 80);
  sim.Wheel(1);
  Pump();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "MouseWheel 120 70,80 w1 r0");
}

}  // namespace
