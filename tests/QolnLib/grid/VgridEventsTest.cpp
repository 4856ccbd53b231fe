// A TVGrid's event sink and its sheet lister: each engine event reaches the
// control's events with its arguments and the handlers' answers go back;
// scripted mouse and key messages through the message loop select, resize,
// move, page, wheel and auto-scroll, heard as the control's events; a lister
// grid follows the listed grid's sheets and switches them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "QolnLib/grid/Vgrid.h"
#include "platform/vcl/ScrollBar.h"
#include "platform/win32/Input.h"
#include "platform/win32/InputSimulator.h"
#include "platform/win32/Timers.h"
#include "tests/QolnLib/display/DriverTestSupport.h"
#include "tests/QolnLib/grid/GridTestSupport.h"
#include "tests/platform/vcl/StdControlsTestSupport.h"

namespace {

using Log = std::vector<std::string>;
using Rects = std::vector<vRect<int>>;

// Joins the numbers with commas, so {1, 2} gives "1,2". A bool passed in shows as 0 or 1, which is
// how the cols flag appears in the log.
std::string Args(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += (s.empty() ? "" : ",") + std::to_string(v);
  return s;
}

// Puts grids on a real form and drives them with simulated input, while time stands still until a
// test advances the clock. The handlers write what they hear to one log, so a test can compare
// both the events and their order.
class VgridEventsTest : public stdcontrols_test::FormFixture {
protected:
  // A grid of 8 columns and 40 rows with one fixed column and row, every
  // event of it noted in log.
  TVGrid* Grid(int left = 10, int top = 10, int width = 300, int height = 200) {
    TVGrid* g = Add<TVGrid>(left, top, width, height);
    // Replaces the grid's waiting with nothing, so that the tests do not spend real time on it.
    g->Sleeper = [](uint32_t) {};
    g->SetColCount(8);
    g->SetRowCount(40);
    g->SetFixedCols(1);
    g->SetFixedRows(1);
    return g;
  }
  // Connects the logging handlers. They read allowSizing, allowMoving and allowPage when an event
  // arrives, so a test can start refusing halfway through without connecting them again.
  void Listen(TVGrid* g) {
    g->OnClick = [this](TObject*) { log.push_back("OnClick"); };
    g->OnClickCell = [this](TObject*, vCellEngine*, int x, int y) { log.push_back("OnClickCell " + Args({x, y})); };
    g->OnDblClickCell = [this](TObject*, vCellEngine*, int x, int y) {
      log.push_back("OnDblClickCell " + Args({x, y}));
    };
    // Makes one handler for each event name. The name is kept as a bare pointer, which is fine for
    // the string literals passed here because they live as long as the program.
    const auto mouse = [this](const char* name) {
      return [this, name](TObject*, vCellEngine*, TMouseButton b, TShiftState, int X, int Y, int cx, int cy) {
        log.push_back(std::string(name) + " " + Args({int(b), X, Y, cx, cy}));
      };
    };
    g->OnMouseDownCell = mouse("OnMouseDownCell");
    g->OnMouseUpCell = mouse("OnMouseUpCell");
    g->OnSizingEnd = mouse("OnSizingEnd");
    g->OnMovingEnd = mouse("OnMovingEnd");
    g->OnSizingBegin = [this](TObject*, vCellEngine*, TMouseButton, TShiftState, bool cols, bool& allow, int X, int Y,
                              int cx, int cy) {
      log.push_back("OnSizingBegin " + Args({cols, X, Y, cx, cy}));
      allow = allowSizing;
    };
    g->OnMovingBegin = [this](TObject*, vCellEngine*, TMouseButton, TShiftState, bool cols, bool& allow, int X, int Y,
                              int cx, int cy) {
      log.push_back("OnMovingBegin " + Args({cols, X, Y, cx, cy}));
      allow = allowMoving;
    };
    g->OnChange = [this](TObject*, vCellEngine*) { log.push_back("OnChange"); };
    g->OnKeyDownCell = [this](TObject*, vCellEngine*, WORD& key, TShiftState) {
      log.push_back("OnKeyDownCell " + std::to_string(key));
    };
    g->OnPageChange = [this](TObject*, vCellEngine* s) { log.push_back("OnPageChange " + std::string(s->Name.c_str())); };
    g->OnPageChanging = [this](TObject*, vCellEngine*, bool& allow) {
      log.push_back("OnPageChanging");
      allow = allowPage;
    };
  }
  // The point holds only for the current scroll position, widths and order of columns, so it has
  // to be asked for again after any of these changes.
  vPoint<int> Centre(TVGrid* g, int col, int row) {
    vRect<int> r;
    g->Sheet()->Cell2Rect(col, row, r);
    return vPoint<int>((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  void ClickCell(TVGrid* g, int col, int row, unsigned mods = kModNone) {
    const vPoint<int> p = Centre(g, col, row);
    sim.Click(g->Handle(), p.x, p.y, MouseButton::Left, mods);
    Pump();
    clock.Advance(1000);  // the next click is no double click
  }
  // Only the entries starting with one of the names.
  Log Only(std::initializer_list<const char*> names) const {
    Log kept;
    // A name must match up to the end of the entry or up to a space, so "OnClick" does not pick up
    // "OnClickCell 2,3". The break keeps an entry from being added twice when several names are
    // given.
    for (const std::string& e : log)
      for (const char* n : names)
        if (e.rfind(n, 0) == 0 && (e.size() == std::string(n).size() || e[std::string(n).size()] == ' ')) {
          kept.push_back(e);
          break;
        }
    return kept;
  }
  Rects Selection(TVGrid* g) const {
    const vCellEngine* s = g->Sheet();
    return Rects(s->Selections.data, s->Selections.data + s->Selections.count);
  }

  // Stands in for the system's ticks: double clicks and timers depend on how far a test advances
  // it, not on how fast the test runs.
  ManualTickClock clock;
  Log log;
  bool allowSizing = true;
  bool allowMoving = true;
  bool allowPage = true;
};

TEST_F(VgridEventsTest, EachEngineEventReachesItsHandlersWithItsArguments) {
  TVGrid* g = Grid();
  Listen(g);
  // Takes one handler away again, so that the double click case below shows what happens to an
  // event nobody listens to.
  g->OnDblClickCell = nullptr;
  TVGrid::EventInformator& inf = g->Informator;
  vCellEngine* s = g->Sheet();
  // The mouse events take their button from this state; the left button shows as the leading 0 in
  // the expected entries.
  s->ShiftState = ShiftStateOf({vssLeftButton});
  struct Case {
    int code;
    Log heard;
  };
  // The sink's arguments 1 and 2 are the cell and 3 and 4 the mouse position, and the handlers get
  // the position first: hence "0,3,4,1,2". In the two begin events the first number is the cols
  // flag instead, 1 for a column and 0 for a row.
  const Case cases[] = {
      {ceClickCell, {"OnClick", "OnClickCell 1,2"}},
      {ceMouseDownCell, {"OnMouseDownCell 0,3,4,1,2"}},
      {ceMouseUpCell, {"OnMouseUpCell 0,3,4,1,2"}},
      {ceSizingBeginCol, {"OnSizingBegin 1,3,4,1,2"}},
      {ceSizingBeginRow, {"OnSizingBegin 0,3,4,1,2"}},
      {ceSizingEnd, {"OnSizingEnd 0,3,4,1,2"}},
      {ceMovingBeginRow, {"OnMovingBegin 0,3,4,1,2"}},
      {ceMovingBeginCol, {"OnMovingBegin 1,3,4,1,2"}},
      {ceMovingEnd, {"OnMovingEnd 0,3,4,1,2"}},
      {ceChange, {"OnChange"}},
      {ceKeyDownCell, {"OnKeyDownCell 1"}},
      {cePageChange, {"OnPageChange ..."}},
      {cePageChanging, {"OnPageChanging"}},
      {ceDblClickCell, {}},  // no handler: nothing, and yes
      {ceSorted, {}},
      {ceSheetDeleting, {}},
      {ceSheetCreated, {}},
      {99, {}},
  };
  for (const Case& c : cases) {
    log.clear();
    // Set anew in every round because the sink also returns answers in these fields; a key event,
    // for one, writes the key back to IntArg1.
    inf.IntArg1 = 1;
    inf.IntArg2 = 2;
    inf.IntArg3 = 3;
    inf.IntArg4 = 4;
    EXPECT_TRUE(inf.SendCommandArg(c.code, s)) << c.code;
    EXPECT_EQ(log, c.heard) << c.code;
  }
  // The window to paint into, and the control itself.
  inf.IntArg1 = 0;
  // The answer comes back in IntArg1 as a number and is cast to a window handle; the control
  // itself comes back in PtrArg.
  inf.SendCommandArg(ceGetWindowHandle, nullptr);
  EXPECT_EQ(HWND(inf.IntArg1), g->Handle());
  inf.SendCommandArg(ceGetHost, s);
  EXPECT_EQ(inf.PtrArg, g);
  EXPECT_EQ(inf.GetVarValue("anything", nullptr, false), AnsiString());
}

TEST_F(VgridEventsTest, HandlersAnswerThroughTheirReferences) {
  TVGrid* g = Grid();
  TVGrid::EventInformator& inf = g->Informator;
  vCellEngine* s = g->Sheet();
  // Without handlers nothing is refused.
  for (int code = 0; code <= 24; ++code) EXPECT_TRUE(inf.SendCommandArg(code, code == 23 ? nullptr : s)) << code;

  g->OnSizingBegin = [](TObject*, vCellEngine*, TMouseButton, TShiftState, bool, bool& allow, int, int, int, int) {
    allow = false;
  };
  // Both events have the same signature, so one refusing handler serves for sizing and moving.
  g->OnMovingBegin = g->OnSizingBegin;
  g->OnPageChanging = [](TObject*, vCellEngine*, bool& allow) { allow = false; };
  g->OnAllowChangeCell = [](TObject*, vCellEngine*, bool& allow, int cx, int) { allow = cx != 5; };
  // An allow of false from the handler becomes the return value of the call, which is what the
  // engine gets as the refusal.
  for (int code : {ceSizingBeginCol, ceSizingBeginRow, ceMovingBeginRow, ceMovingBeginCol, cePageChanging})
    EXPECT_FALSE(inf.SendCommandArg(code, s)) << code;
  // The handler refuses column 5 only, so the two calls show that the column is taken from IntArg1
  // and that the answer is formed anew each time.
  inf.IntArg1 = 5;
  EXPECT_FALSE(inf.SendCommandArg(ceAllowChangeCell, s));
  inf.IntArg1 = 4;
  EXPECT_TRUE(inf.SendCommandArg(ceAllowChangeCell, s));

  g->OnKeyDownCell = [](TObject*, vCellEngine*, WORD& key, TShiftState) { key = 0; };
  // The handler's key replaces the whole argument, not just its low part: clearing it gives 0, and
  // in the key-up case below 0x10041 reaches the handler as 0x41 and returns as 0x42 with the
  // upper bits gone.
  inf.IntArg1 = 0x10041;  // only the low 16 bits are the key
  inf.SendCommandArg(ceKeyDownCell, s);
  EXPECT_EQ(inf.IntArg1, 0);
  g->OnKeyUpCell = [](TObject*, vCellEngine*, WORD& key, TShiftState) { key = WORD(key + 1); };
  inf.IntArg1 = 0x10041;
  inf.SendCommandArg(ceKeyUpCell, s);
  EXPECT_EQ(inf.IntArg1, 0x42);

  // The text goes in and out through TextArg: the handler's change of "typed" to "typed!" must be
  // there after the call.
  g->OnApplyEditText = [](TObject*, vCellEngine*, AnsiString& text, bool& allow, int, int) {
    text = text + "!";
    allow = true;
  };
  inf.TextArg = "typed";
  EXPECT_TRUE(inf.SendCommandArg(ceApplyEditText, s));
  EXPECT_STREQ(inf.TextArg.c_str(), "typed!");
  // The starting value separates a handler that was given an empty text from one that was not
  // called at all.
  std::string seen = "unset";
  g->OnApplyClpText = [&seen](TObject*, vCellEngine*, AnsiString& text, bool& allow, int, int) {
    seen = text.c_str();
    allow = false;
  };
  inf.TextArg = "not for the handler";
  EXPECT_FALSE(inf.SendCommandArg(ceApplyClpText, s));
  EXPECT_EQ(seen, "");

  TPoint at;
  g->OnMouseWheelCell = [&at](TObject*, vCellEngine*, TShiftState, int, const TPoint& pos, bool& handled) {
    at = pos;
    handled = true;
  };
  // IntArg1 and IntArg2 carry the position in, and IntArg1 then carries handled out. The 1 at the
  // end is therefore the answer that has replaced the 70.
  inf.IntArg1 = 70;
  inf.IntArg2 = 80;
  EXPECT_TRUE(inf.SendCommandArg(ceMouseWheelCell, s));
  EXPECT_EQ(at.x, 70);
  EXPECT_EQ(at.y, 80);
  EXPECT_EQ(inf.IntArg1, 1);
}

// Setting TopRow directly does not move the bar, as the last part of the test shows, so each
// change of the bar here comes from the event that was sent.
TEST_F(VgridEventsTest, ChangesPagesCellChecksAndTheWheelBringTheBarsInStepWithoutHandlers) {
  TVGrid* g = Grid();
  g->SetRowCount(300);
  auto* bar = Add<TScrollBar>(330, 10, 16, 200);
  bar->SetKind(sbVertical);
  g->SetScrollBarVert(bar);
  vCellEngine* s = g->Sheet();
  // The top row differs for each code, 20, 50, 80 and 110, so a bar left at the previous position
  // would be noticed.
  int row = 20;
  for (int code : {ceChange, cePageChange, ceAllowChangeCell, ceMouseWheelCell}) {
    s->TopRow = row;
    row += 30;
    EXPECT_TRUE(g->Informator.SendCommandArg(code, s)) << code;
    EXPECT_EQ(bar->Position(), s->CalcSBPosition(true)) << code;
    EXPECT_GT(bar->Position(), 0) << code;
  }
  // Other codes leave the bar alone.
  const int shown = bar->Position();
  s->TopRow = 200;
  g->Informator.SendCommandArg(ceClickCell, s);
  EXPECT_EQ(bar->Position(), shown);
}

TEST_F(VgridEventsTest, ClicksThroughTheMessageLoopSelectAndRaiseOnClickBeforeOnClickCell) {
  TVGrid* g = Grid();
  Listen(g);
  ShowForm();
  // One click gives four entries, and both click events are already in the log before the
  // mouse-down event of the same press.
  ClickCell(g, 2, 3);
  EXPECT_EQ(Only({"OnClick", "OnClickCell", "OnMouseDownCell", "OnMouseUpCell"}),
            (Log{"OnClick", "OnClickCell 2,3",
                 "OnMouseDownCell 0," + Args({Centre(g, 2, 3).x, Centre(g, 2, 3).y}) + ",2,3",
                 "OnMouseUpCell 0," + Args({Centre(g, 2, 3).x, Centre(g, 2, 3).y}) + ",2,3"}));
  // Shift stretches the last rectangle from its anchor (2, 3) to the clicked cell, while Ctrl
  // below adds a rectangle of its own.
  ClickCell(g, 4, 5, kModShift);
  EXPECT_EQ(Selection(g), (Rects{{2, 3, 4, 5}}));
  ClickCell(g, 6, 7, kModCtrl);
  EXPECT_EQ(Selection(g), (Rects{{2, 3, 4, 5}, {6, 7, 6, 7}}));
  // Ctrl on a row header splits the row out of the rectangle holding it.
  ClickCell(g, 0, 4, kModCtrl);
  // Row 4 is taken out of {2, 3, 4, 5}. The parts, row 3 and row 5, are added at the end, so the
  // rectangle that was second is now first.
  EXPECT_EQ(Selection(g), (Rects{{6, 7, 6, 7}, {2, 3, 4, 3}, {2, 5, 4, 5}}));
  // The corner selects everything and, pressed again, nothing.
  ClickCell(g, 0, 0);
  EXPECT_EQ(Selection(g), (Rects{{1, 1, 7, 39}}));
  ClickCell(g, 0, 0);
  EXPECT_EQ(Selection(g), Rects{});
  // A depth of 0 shows that every write bracket opened during the clicks has been closed again.
  EXPECT_EQ(g->BookEngine->WriteDepth, 0);
}

TEST_F(VgridEventsTest, AColumnDraggedByItsEdgeIsResizedAndHeldAtZero) {
  TVGrid* g = Grid();
  Listen(g);
  ShowForm();
  vCellEngine* s = g->Sheet();
  vRect<int> header;
  s->Cell2Rect(2, 0, header);
  const int width = s->ColWidth(2);
  // The press falls on the right edge of header 2, where it grips the edge for sizing instead of
  // selecting; 12 pixels of travel become 12 pixels of width.
  sim.Drag(g->Handle(), POINT{header.right, 8}, POINT{header.right + 12, 8});
  Pump();
  EXPECT_EQ(s->ColWidth(2), width + 12);
  // One begin, one end and one change for the whole drag, however many mouse moves it consisted
  // of.
  EXPECT_EQ(Only({"OnSizingBegin", "OnSizingEnd", "OnChange"}).size(), 3u);
  EXPECT_EQ(Only({"OnSizingBegin"})[0], "OnSizingBegin 1," + Args({header.right, 8, 2, 0}));
  // The edge has moved with the new width, so its position has to be read again before the next
  // grip.
  s->Cell2Rect(2, 0, header);
  // The target x = 2 lies left of the column's own left edge, which would give a negative width;
  // the width stops at 0.
  sim.Drag(g->Handle(), POINT{header.right, 8}, POINT{2, 8});
  Pump();
  EXPECT_EQ(s->ColWidth(2), 0);
  // A handler that refuses keeps the width.
  allowSizing = false;
  // Column 3 is used now because column 2 has no width left. The refusal comes from the handler's
  // allow, so the same kind of drag must leave the width alone.
  s->Cell2Rect(3, 0, header);
  const int before = s->ColWidth(3);
  sim.Drag(g->Handle(), POINT{header.right, 8}, POINT{header.right + 30, 8});
  Pump();
  EXPECT_EQ(s->ColWidth(3), before);
}

TEST_F(VgridEventsTest, AColumnAndARowAreMovedWithTheirMarks) {
  TVGrid* g = Grid();
  // In the click test a press on a header acts on the selection; here it has to start a move.
  g->SetAllowFixedSelect(false);
  g->SetAllowVertMoving(true);
  g->SetAllowHorzMoving(true);
  Listen(g);
  ShowForm();
  vCellEngine* s = g->Sheet();
  // Row 1 gets the column names and column 1 the row names, so that a moved line can be recognised
  // by its text. Cell (1, 1) is written by both loops and ends up as "r1".
  for (int c = 0; c < 8; ++c) s->SetCellText(c, 1, zvar(("c" + std::to_string(c)).c_str()));
  for (int r = 0; r < 40; ++r) s->SetCellText(1, r, zvar(("r" + std::to_string(r)).c_str()));
  const vPoint<int> from = Centre(g, 2, 0), to = Centre(g, 5, 2);
  // Press, move and release are sent one by one instead of as a single drag, because the marks
  // exist only while the button is down.
  sim.MoveTo(g->Handle(), from.x, from.y);
  sim.Press();
  Pump();
  EXPECT_TRUE(s->ColMoving);
  EXPECT_EQ(s->MarkedCells.data[miMoveSource], vPoint<int>(2, 0));
  sim.MoveTo(g->Handle(), to.x, to.y);
  Pump();
  // The pointer is over row 2, but the mark for a column move stays in header row 0.
  EXPECT_EQ(s->MarkedCells.data[miMoveTarget], vPoint<int>(5, 0));
  sim.Release();
  Pump();
  EXPECT_EQ(s->MarkedCells.data[miMoveTarget].x, -1);
  EXPECT_EQ(Text(*s, 4, 1), "c2");  // it lands before the column it was dropped on
  // The leading 1 in OnMovingBegin is the cols flag, while the leading 0 in OnMovingEnd is the
  // left mouse button. The end reports the cell under the pointer, (5, 2), and not the marked
  // header.
  EXPECT_EQ(Only({"OnMovingBegin", "OnMovingEnd", "OnChange"}),
            (Log{"OnMovingBegin 1," + Args({from.x, from.y, 2, 0}), "OnMovingEnd 0," + Args({to.x, to.y, 5, 2}),
                 "OnChange"}));
  // Moved towards the start, row 6 takes position 2 itself and the old row 2 slides to 3. The
  // column above moved the other way and so ended one place before its target.
  sim.Drag(g->Handle(), POINT{Centre(g, 0, 6).x, Centre(g, 0, 6).y}, POINT{Centre(g, 3, 2).x, Centre(g, 3, 2).y});
  Pump();
  EXPECT_EQ(Text(*s, 1, 2), "r6");
  EXPECT_EQ(Text(*s, 1, 3), "r2");
}

TEST_F(VgridEventsTest, PageDownTheWheelAndKeysReachTheSheet) {
  TVGrid* g = Grid();
  Listen(g);
  ShowForm();
  // Key presses go to the window with the focus, so without this the page down would not reach the
  // grid.
  g->SetFocus();
  Pump();
  vCellEngine* s = g->Sheet();
  ClickCell(g, 2, 2);
  // The visible range is read from Detect straight after a paint, so that rows is the number of
  // fully visible rows at the moment the key is pressed.
  s->PaintCells(false, true, false);
  int cols = 0, rows = 0;
  s->CalcActualVisibleCAndR(
      vRect<int>(s->Detect.ScrollStartCol, s->Detect.ScrollStartRow, s->Detect.LastVisibleCol, s->Detect.LastVisibleRow),
      cols, rows);
  sim.KeyPress(VK_NEXT);
  Pump();
  // Page down moves the cursor by one screenful: with 10 full rows it would go from row 2 to row
  // 12.
  EXPECT_EQ(s->YPos, 2 + rows);
  EXPECT_EQ(Only({"OnKeyDownCell"}).back(), "OnKeyDownCell 34");
  // Taken after the key press, because page down may itself have scrolled the sheet.
  const int top = s->TopRow;
  sim.MoveTo(g->Handle(), 100, 100);
  sim.Wheel(-1);
  Pump();
  EXPECT_EQ(s->TopRow, top + 1);
  EXPECT_EQ(s->YPos, 3 + rows);
  // The wheel takes the cursor one row further but leaves the selection in the row that page down
  // reached.
  EXPECT_EQ(Selection(g), (Rects{{2, 2 + rows, 2, 2 + rows}}));
}

TEST_F(VgridEventsTest, ADragOutsideScrollsOnTheTimerTowardsThePointer) {
  TVGrid* g = Grid();
  ShowForm();
  vCellEngine* s = g->Sheet();
  const vPoint<int> start = Centre(g, 3, 5);
  sim.MoveTo(g->Handle(), start.x, start.y);
  // The button stays down until the release near the end; the scrolling on the timer is part of
  // this drag.
  sim.Press();
  Pump();
  // Below the control: a step down on each tick of the timer.
  sim.MoveTo(g->Handle(), start.x, 260);
  Pump();
  // Leaving the control may already move the cursor, so the ticks are counted from the row it has
  // now.
  const int afterLeave = s->YPos;
  EXPECT_GE(afterLeave, 5);
  for (int i = 0; i < 3; ++i) {
    // One millisecond more than the delay makes the timer due exactly once a round, so three
    // rounds give three steps.
    clock.Advance(s->AutoScrollDelay + 1);
    Pump();
  }
  EXPECT_EQ(s->YPos, afterLeave + 3);
  // The selection grows with the cursor, from the pressed row 5 to the row now reached, and stays
  // in column 3.
  EXPECT_EQ(Selection(g), (Rects{{3, 5, 3, afterLeave + 3}}));
  // Right of the control: sideways.
  sim.MoveTo(g->Handle(), 400, start.y);
  Pump();
  clock.Advance(s->AutoScrollDelay + 1);
  Pump();
  EXPECT_GT(s->XPos, 3);
  sim.Release();
  Pump();
  const int stopped = s->YPos;
  // Many times the delay passes after the release; if the timer were still running, YPos would
  // have moved on.
  clock.Advance(1000);
  Pump();
  EXPECT_EQ(s->YPos, stopped);
}

TEST_F(VgridEventsTest, AListerFollowsTheSheetsAndSwitchesThem) {
  TVGrid* listed = Grid(10, 10, 300, 150);
  TVGrid* lister = Add<TVGrid>(10, 170, 300, 24);
  Listen(listed);
  // From here the lister's own sheet becomes a strip of one row that shows the sheet names of the
  // listed grid.
  listed->SetSheetLister(lister);
  vCellEngine* strip = lister->Sheet();
  // Two fixed columns hold the two buttons, so the sheet with index i has its name in column i +
  // 2. The columns and clicks used below follow from this.
  EXPECT_EQ(strip->FixedCols, 2);
  EXPECT_EQ(strip->FixedRows, 0);
  EXPECT_FALSE(strip->AllowColSizing);
  // The fixed columns hold the movement buttons; the names get tabs.
  ASSERT_GE(strip->Objects.count, 2);
  EXPECT_STREQ(strip->Objects.itemPtrs.data[0]->name.c_str(), "btnToLeft");
  EXPECT_STREQ(strip->Objects.itemPtrs.data[1]->name.c_str(), "btnToRight");
  EXPECT_EQ(strip->Objects.itemPtrs.data[1]->rect, vRect<int>(1, 0, 1, 0));
  // Reads the strip afresh at each call and skips the button columns, so the result follows sheets
  // being added and deleted.
  const auto names = [&] {
    std::vector<std::string> n;
    for (int c = strip->FixedCols; c < strip->ColCount; ++c) n.push_back(Text(*strip, c, 0));
    return n;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"..."}));
  listed->CreateSheet("Two", true);
  listed->CreateSheet("Three", false);
  listed->BookEngine->CheckBookProp(false);
  EXPECT_EQ(names(), (std::vector<std::string>{"...", "Two", "Three"}));
  // "Two" has index 1 and so stands in column 3; the cursor there marks it as the selected sheet,
  // while "Three" was created without being selected.
  EXPECT_EQ(strip->XPos, 3);
  listed->BookEngine->DeleteSheet(zvar("..."));
  EXPECT_EQ(names(), (std::vector<std::string>{"Two", "Three"}));

  // A click on a name in the lister switches the listed grid, asking first.
  ShowForm();
  log.clear();
  // After the deletion "Two" is in column 2 and "Three" in column 3, so this click asks for a
  // sheet that is not yet selected.
  ClickCell(lister, 3, 0);
  EXPECT_STREQ(listed->Sheet()->Name.c_str(), "Three");
  EXPECT_EQ(Only({"OnPageChanging", "OnPageChange"}), (Log{"OnPageChanging", "OnPageChange Three"}));
  // Now the handler refuses, so the click on "Two" must leave the listed grid on "Three".
  allowPage = false;
  ClickCell(lister, 2, 0);
  EXPECT_STREQ(listed->Sheet()->Name.c_str(), "Three");
  // Two grids never list each other.
  lister->SetSheetLister(listed);
  EXPECT_EQ(lister->SheetLister(), nullptr);
}

TEST_F(VgridEventsTest, AReplacedListerForgetsTheGridAndEitherDestructionOrderIsClean) {
  // Both orders run in full, because each grid holds a pointer to the other and whichever goes
  // first has to clear the one left behind.
  for (const bool listedFirst : {true, false}) {
    TVGrid* listed = Grid(10, 10, 300, 100);
    TVGrid* first = Add<TVGrid>(10, 120, 300, 24);
    TVGrid* second = Add<TVGrid>(10, 150, 300, 24);
    listed->SetSheetLister(first);
    // The link exists twice, between the grids and between their books, and both halves must be
    // cleared in the lister that is replaced.
    listed->SetSheetLister(second);
    EXPECT_EQ(first->ListedGrid, nullptr);
    EXPECT_EQ(first->BookEngine->ListedBook, nullptr);
    EXPECT_EQ(second->ListedGrid, listed);
    if (listedFirst) {
      delete listed;
      EXPECT_EQ(second->ListedGrid, nullptr);
      EXPECT_EQ(second->BookEngine->ListedBook, nullptr);
      for (TVGrid* l : {first, second}) l->BookEngine->CheckBookProp(false);  // no freed book reached
      delete second;
    } else {
      delete second;
      EXPECT_EQ(listed->SheetLister(), nullptr);
      EXPECT_EQ(listed->BookEngine->SheetLister, nullptr);
      // Creating a sheet would normally update the lister; with the lister deleted this must work
      // without reaching for it.
      listed->CreateSheet("More", true);
      listed->BookEngine->CheckBookProp(false);
      delete listed;
    }
    // The replaced lister still has a working book of its own in either order. It is deleted in
    // each round, so the next one starts without leftover grids.
    first->BookEngine->CheckBookProp(false);
    delete first;
  }
}

TEST_F(VgridEventsTest, AGridWithSelectionsAMoveMarkAndItsListerIsWrittenAsAPicture) {
  TVGrid* listed = Grid(10, 10, 390, 230);
  TVGrid* lister = Add<TVGrid>(10, 246, 390, 22);
  listed->SetDefaultCellW(44);
  listed->SetAllowFixedSelect(false);
  listed->SetAllowVertMoving(true);
  listed->SetColorOfSelection(RGB(170, 200, 255));
  vCellEngine* s = listed->Sheet();
  const char* heads[] = {"", "Host", "Hits", "Pages", "Bytes", "Visits", "Share", "Days"};
  for (int c = 0; c < 8; ++c) s->SetCellText(c, 0, zvar(heads[c]));
  for (int r = 1; r < 40; ++r) {
    s->SetCellText(0, r, zvar(std::to_string(r).c_str()));
    // The numbers are computed rather than random, so that each run gives the same picture: row 2,
    // column 1 shows 74 % 18 = 2.
    for (int c = 1; c < 8; ++c) s->SetCellText(c, r, zvar(std::to_string(r * 37 % (c * 11 + 7)).c_str()));
  }
  listed->CreateSheet("Referrers", false);
  listed->CreateSheet("Robots", false);
  listed->SetSheetLister(lister);
  ShowForm();
  // Builds three rectangles: the click and the Shift click make {1, 2, 2, 4}, and each Ctrl click
  // adds a single cell.
  ClickCell(listed, 1, 2);
  ClickCell(listed, 2, 4, kModShift);
  ClickCell(listed, 4, 6, kModCtrl);
  ClickCell(listed, 5, 8, kModCtrl);
  // A column move in progress: the press on header 3, the mouse over column 6.
  const vPoint<int> from = Centre(listed, 3, 0), over = Centre(listed, 6, 5);
  sim.MoveTo(listed->Handle(), from.x, from.y);
  // The button stays down until after the picture has been saved, since the move mark goes away
  // when it is released.
  sim.Press();
  Pump();
  sim.MoveTo(listed->Handle(), over.x, over.y);
  Pump();
  // Stops the test here if no move is in progress, as the picture would then lack the mark it is
  // meant to show.
  ASSERT_EQ(s->MarkedCells.data[miMoveTarget], vPoint<int>(6, 0));
  EXPECT_EQ(Selection(listed), (Rects{{1, 2, 2, 4}, {4, 6, 4, 6}, {5, 8, 5, 8}}));
  // Both grids are repainted and the messages handled before the form's pixels are read; otherwise
  // the picture could show an earlier state.
  listed->Invalidate();
  lister->Invalidate();
  Pump();
  HDC dc = GetDC(form->Handle());
  EXPECT_TRUE(SaveScreenshot(dc, "vgrid_selections_lister.png"));
  ReleaseDC(form->Handle(), dc);
  // The move target shows in the marking colour, a selected cell in the selection colour.
  vRect<int> cell;
  s->Cell2Rect(4, 6, cell);
  // Samples two pixels in from the corner of the selected cell (4, 6), clear of its very edge, and
  // expects the selection colour set at the start.
  EXPECT_EQ(stdcontrols_test::ShownColour(listed, cell.left + 2, cell.top + 2), RGB(170, 200, 255));
  sim.Release();
  Pump();
}

}  // namespace
