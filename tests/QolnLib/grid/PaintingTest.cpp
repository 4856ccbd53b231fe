// Cell painting through a recording driver: the presets each cell state
// chooses, frames, grid lines, text rectangles, sort and move marks, copied
// outlines, the fixed cells alone, blocks, cell objects and the in-place
// configurator, and the hit-testing walk.
//
// The sheets have one fixed column and row of the default size, so column c
// starts at 21c and row r at 17r; a cell's rectangle ends on its grid line.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "QolnLib/display/vColor.h"
#include "tests/QolnLib/grid/GridTestSupport.h"

namespace {

using Trace = std::vector<std::string>;

std::string Hex(TColor colour) {
  const uint32_t c = uint32_t(VColorToRGB(colour));
  char text[8];
  std::snprintf(text, sizeof text, "%02x%02x%02x", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  return text;
}

class PaintingTest : public ::testing::Test {
protected:
  PaintingTest() : d(t.UseRecordingDriver()), s(t.AddSheet("P")) {
    s.SetGridSize(6, 6);
    s.FixedCols = 1;
    s.FixedRows = 1;
    s.Selections.SetSize(0);
    s.XPos = 5;
    s.YPos = 5;
    t.book.Paint();  // lays the edge caches out
    d.Clear();
  }
  // One cell drawn as painting draws it, and what the driver was asked.
  Trace DrawCell(int col, int row) {
    vPainter<vEngineDisplayDriver> bracket(s.DisplayDriver, t.window.hwnd);
    d.ActivePen = d.ActiveBrush = d.ActiveFont = -1;
    d.Clear();
    vRect<int> r;
    s.Cell2Rect(col, row, r);
    s.DrawCellOwn(col, row, r, -2, nullptr, false);
    return d.calls;
  }
  std::string PaperOf(int brush) { return "paper " + Hex(d.BrushPreset(brush)->color); }
  static Trace Keep(const Trace& calls, std::initializer_list<const char*> prefixes) {
    Trace kept;
    for (const std::string& c : calls)
      for (const char* p : prefixes)
        if (c.rfind(p, 0) == 0) {
          kept.push_back(c);
          break;
        }
    return kept;
  }

  TestBook t;
  RecordingDriver& d;
  vCellEngine& s;
};

TEST_F(PaintingTest, EachCellStateChoosesItsBrushFontAndPaper) {
  struct Case {
    const char* name;
    std::vector<vRect<int>> selections;
    int x, y, marked;
    int col, row;
    Trace presets;  // brushes, fonts and paper asked for
    const char* frame;  // the frame's first pen and side; "" for a scrolling cell
  };
  const std::string window = PaperOf(9), face = PaperOf(8);
  const Case cases[] = {
      {"plain cell", {}, 5, 5, -1, 2, 2, {"brush 9", "font 1", window}, ""},
      {"cursor outside a selection", {}, 2, 2, -1, 2, 2, {"brush 9", "font 1", window}, ""},
      {"selected", {{1, 1, 3, 3}}, 5, 5, -1, 2, 2, {"brush 14", "font 2", PaperOf(14)}, ""},
      {"cursor inside a selection", {{1, 1, 3, 3}}, 2, 2, -1, 2, 2, {"brush 11", "font 3", PaperOf(11)}, ""},
      {"top header", {}, 5, 5, -1, 2, 0, {"brush 8", "font 4", face}, "applypen 1|line 42,0 42,16"},
      {"left header", {}, 5, 5, -1, 0, 2, {"brush 8", "font 4", face}, "applypen 1|line 0,34 20,34"},
      {"corner", {}, 5, 5, -1, 0, 0, {"brush 8"}, "applypen 1|line 20,0 0,0"},
      {"header of a selected column", {{2, 2, 2, 3}}, 5, 5, -1, 2, 0, {"brush 8", "font 5", face},
       "applypen 1|line 60,0 42,0"},
      {"header of a wholly selected column", {{2, 1, 2, 5}}, 5, 5, -1, 2, 0, {"brush 7", "font 6", PaperOf(7)},
       "applypen 3|line 61,0 42,0"},
      {"header of a wholly selected row", {{1, 2, 5, 2}}, 5, 5, -1, 0, 2, {"brush 7", "font 6", PaperOf(7)},
       "applypen 3|line 19,34 0,34"},
      {"header in the cursor's row", {}, 3, 2, -1, 0, 2, {"brush 11", "font 4", PaperOf(11)},
       "applypen 1|line 0,34 20,34"},
      {"header in the cursor's column", {}, 2, 3, -1, 2, 0, {"brush 11", "font 4", PaperOf(11)},
       "applypen 1|line 42,0 42,16"},
      {"header of the marked row", {}, 3, 2, 2, 0, 2, {"brush 12", "font 4", PaperOf(12)},
       "applypen 1|line 0,34 20,34"},
  };
  for (const Case& c : cases) {
    s.Selections.SetSize(0);
    for (const vRect<int>& r : c.selections) s.Selections.Add(r);
    s.XPos = c.x;
    s.YPos = c.y;
    s.YPosOfMarkedLine = c.marked;
    const Trace calls = DrawCell(c.col, c.row);
    EXPECT_EQ(Keep(calls, {"brush", "font", "paper"}), c.presets) << c.name;
    const Trace frame = Keep(calls, {"applypen", "line"});
    const std::string first = frame.size() >= 2 ? frame[0] + "|" + frame[1] : "";
    if (*c.frame) {
      EXPECT_EQ(first, c.frame) << c.name;
    } else {
      EXPECT_EQ(Keep(calls, {"applypen"}), Trace{}) << c.name;
    }
  }
  // Without the cursor switches the headers of the cursor's lines are plain.
  s.AllowFixedCLProect = s.AllowFixedCTProect = false;
  s.XPos = 3;
  s.YPos = 2;
  EXPECT_EQ(Keep(DrawCell(0, 2), {"brush"}), Trace{"brush 8"});
}

TEST_F(PaintingTest, GridLinesAndTheTextRectangleFollowTheGridSwitches) {
  struct Case {
    bool h, v;
    Trace calls;
  };
  const Case cases[] = {
      {true, true, {"pen 8", "line 42,50 62,50", "pen 7", "line 62,34 62,51", "text 42,34,62,50 @44,36 x"}},
      {false, true, {"pen 7", "line 62,34 62,51", "text 42,34,62,51 @44,36 x"}},
      {true, false, {"pen 8", "line 42,50 63,50", "text 42,34,63,50 @44,36 x"}},
      {false, false, {"text 42,34,63,51 @44,36 x"}},
  };
  s.SetCellText(2, 2, zvar("x"));
  for (const Case& c : cases) {
    s.NeedHGrid = c.h;
    s.NeedVGrid = c.v;
    EXPECT_EQ(Keep(DrawCell(2, 2), {"pen", "line", "text"}), c.calls) << c.h << c.v;
  }
  // A selected cell leaves pen 1 active after its grid lines.
  s.NeedHGrid = s.NeedVGrid = true;
  s.Selections.Add(vRect<int>(2, 2, 2, 2));
  EXPECT_EQ(Keep(DrawCell(2, 2), {"pen"}), (Trace{"pen 8", "pen 7", "pen 1"}));
}

TEST_F(PaintingTest, HeaderTextsSitInTheirFramesAndTheCornerHasNone) {
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) s.SetCellText(c, r, zvar("h"));
  EXPECT_EQ(Keep(DrawCell(2, 0), {"text"}), Trace{"text 42,0,62,16 @44,0 h"});
  EXPECT_EQ(Keep(DrawCell(0, 2), {"text"}), Trace{"text 0,35,20,50 @2,35 h"});
  EXPECT_EQ(Keep(DrawCell(0, 0), {"text"}), Trace{});
  s.NoFixedTopText = true;
  EXPECT_EQ(Keep(DrawCell(2, 0), {"text"}), Trace{});
  EXPECT_EQ(Keep(DrawCell(0, 2), {"text"}).size(), 1u);
}

TEST_F(PaintingTest, SortMarksPointByTheOrderAndMoveTargetsAreInverted) {
  s.MarkedCells.data[miSortColumn] = vPoint<int>(2, 0);
  // The 7-pixel box ends 2 pixels inside the header's right edge.
  const auto mark = [this] {
    const Trace calls = DrawCell(2, 0);
    auto from = calls.begin();
    while (from != calls.end() && *from != "pen 6") ++from;
    return Trace(from, calls.end());
  };
  s.SortOrder = 1;
  EXPECT_EQ(mark(), (Trace{"pen 6", "line 53,4 56,11", "lineto 60,4", "lineto 53,4"}));
  s.SortOrder = 2;
  EXPECT_EQ(mark(), (Trace{"pen 6", "line 53,11 56,4", "lineto 60,11", "lineto 53,11"}));
  s.MarkedCells.data[miSortColumn] = vPoint<int>(-1, 0);

  struct Case {
    bool colMoving, rowMoving;
    const char* invert;
  };
  s.MarkedCells.data[miMoveTarget] = vPoint<int>(2, 2);
  for (const Case c : {Case{true, false, "invert 42,34,47,50"}, Case{false, true, "invert 42,34,62,39"},
                       Case{false, false, "invert 42,34,47,39"}}) {
    s.ColMoving = c.colMoving;
    s.RowMoving = c.rowMoving;
    EXPECT_EQ(Keep(DrawCell(2, 2), {"invert"}), Trace{c.invert});
  }
}

TEST_F(PaintingTest, CopiedRangesAreOutlinedWithTheSidesThatShow) {
  s.SetGridSize(40, 6);
  t.book.Paint();
  struct Case {
    int leftCol;
    vRect<int> range;
    Trace sides;
  };
  const Case cases[] = {
      {1, {1, 1, 2, 2},
       {"moveto 21,17", "lineto 61,17", "moveto 61,17", "lineto 61,49", "moveto 61,49", "lineto 21,49",
        "moveto 21,49", "lineto 21,17"}},
      // Begins left of the first scrolling column: no left side.
      {3, {1, 1, 4, 2}, {"moveto 21,17", "lineto 61,17", "moveto 61,17", "lineto 61,49", "moveto 61,49", "lineto 21,49"}},
      // Ends beyond the last visible column: no right side, the bottom runs to the edge.
      {1, {2, 1, 30, 2}, {"moveto 42,17", "lineto 399,17", "moveto 399,49", "lineto 42,49", "moveto 42,49", "lineto 42,17"}},
      // Wholly left of the first scrolling column: nothing.
      {5, {1, 1, 3, 2}, {}},
  };
  s.ShowCopiedRects = true;
  for (const Case& c : cases) {
    s.LeftCol = c.leftCol;
    s.CopiedRects.SetSize(0);
    s.CopiedRects.Add(c.range);
    d.Clear();
    t.book.Paint();
    Trace outline;
    bool after = false;
    for (const std::string& call : d.calls) {
      if (call == "pen 9") after = true;
      if (after && (call.rfind("moveto", 0) == 0 || call.rfind("lineto", 0) == 0)) outline.push_back(call);
    }
    EXPECT_EQ(outline, c.sides) << c.leftCol;
  }
}

TEST_F(PaintingTest, TheBackgroundOutsideTheCellsIsOneLShapedFill) {
  s.SetGridSize(3, 3);  // 63 by 51 pixels in a 400 by 300 window
  d.Clear();
  t.book.Paint();
  // The corner cell's inside first (its frame fills it), then the background.
  EXPECT_EQ(Keep(d.calls, {"fill"}), (Trace{"fill 1,1,20,16", "fill 0,51,400,300", "fill 63,0,400,51"}));
}

TEST_F(PaintingTest, TheFixedCellsAloneWhileALineIsResized) {
  for (bool columns : {true, false}) {
    d.Clear();
    s.PaintFixedFrom(0, columns);
    const Trace texts = Keep(d.calls, {"text"});
    EXPECT_EQ(texts.size(), 5u) << "every fixed cell of the line but the corner";
    for (const std::string& call : texts) {
      int l = 0, top = 0;
      std::sscanf(call.c_str(), "text %d,%d", &l, &top);
      const vPoint<int> cell = s.DetectCellAtMouse(l + 3, top + 3);
      EXPECT_EQ(columns ? cell.x : cell.y, 0) << call;
    }
    // The corner cell's inside, then the background under the fixed columns,
    // or right of the fixed rows.
    EXPECT_EQ(Keep(d.calls, {"fill"}),
              (Trace{"fill 1,1,20,16", columns ? "fill 0,102,21,300" : "fill 126,0,400,17"}));
    EXPECT_EQ(s.Detect.PaintColLimit, INT_MAX);
    EXPECT_EQ(s.Detect.PaintRowLimit, INT_MAX);
  }
}

TEST_F(PaintingTest, ABlockIsDrawnOnlyWhereItCanShow) {
  s.SetGridSize(6, 60);
  t.book.Paint();
  for (int c = 1; c < 4; ++c) s.SetCellText(c, 3, zvar("b"));
  d.Clear();
  s.DrawRectOfCells(1, 3, 3, 1, true);
  EXPECT_EQ(Keep(d.calls, {"text"}).size(), 3u);
  EXPECT_EQ(d.calls.front(), "brush 9");  // the forgotten presets are selected anew
  // Rows far below the visible ones draw nothing.
  d.Clear();
  s.DrawRectOfCells(1, 50, 3, 1, false);
  EXPECT_EQ(d.calls, Trace{});
}

// An object that draws its cells itself and notes what it was given.
class OwnDrawnObject : public vCellObject {
public:
  void OwnerDraw(int col, int row, const vRect<int>&, zvar& text, vCellStateSet& state, bool measure) override {
    seen.push_back(std::to_string(col) + "," + std::to_string(row) + " " + std::string(text.View()) +
                   (state.Contains(csFocused) ? " focused" : "") + (measure ? " measure" : "") +
                   ((StateFlags & kPressed) ? " pressed" : ""));
    if (measure) {
      MeasuredWidth = 33;
      MeasuredHeight = 44;
    }
  }
  std::vector<std::string> seen;
};

TEST_F(PaintingTest, ACellObjectDrawsItsCellsBetweenTheSheetsFrameAndMarks) {
  auto* o = new OwnDrawnObject;
  o->rect = vRect<int>(2, 2, 3, 3);
  o->Engine = &s;
  o->ownerDraw = o->ownerCalc = true;
  o->oFrmt = zvar("%g");  // the object's text is the stored text
  o->postDraw = false;
  s.Objects.Add(o);
  s.SetCellText(3, 3, zvar("=1+1"));
  s.MarkedCells.data[miMoveTarget] = vPoint<int>(3, 3);
  s.XPos = 3;
  s.YPos = 3;
  const Trace calls = DrawCell(3, 3);
  EXPECT_EQ(o->seen, std::vector<std::string>{"3,3 =1+1 focused"});
  EXPECT_EQ(Keep(calls, {"text", "invert"}), Trace{});            // no own text, no marks
  EXPECT_EQ(Keep(calls, {"brush"}), Trace{"brush 9"});            // the frame went first
  o->postDraw = true;
  EXPECT_EQ(Keep(DrawCell(3, 3), {"invert"}).size(), 1u);
  // Measuring takes the object's size.
  vRect<int> r;
  s.Cell2Rect(2, 2, r);
  s.DrawCellOwn(2, 2, r, -2, nullptr, true);
  EXPECT_EQ(s.Detect.MeasuredWidth, 33);
  EXPECT_EQ(s.Detect.MeasuredHeight, 44);
  // Cells outside the object draw themselves.
  EXPECT_EQ(Keep(DrawCell(4, 4), {"text"}).size(), 1u);
}

TEST_F(PaintingTest, TheObjectUnderTheMouseIsDrawnPressedOrReleasedAndListedForRepainting) {
  auto* o = new OwnDrawnObject;
  o->rect = vRect<int>(2, 2, 2, 2);
  o->ownerDraw = true;
  s.Objects.Add(o);
  s.OwnObjectIndex = 0;
  s.OwnObjectCol = s.OwnObjectRow = 2;
  s.Cell2Rect(2, 2, s.OwnObjectRect);
  EXPECT_FALSE(s.DrawLastOwn(45, 40, false));  // it does not follow the mouse
  o->mouseActive = true;
  struct Case {
    int x, y;
    bool released;
    bool pressed;
  };
  for (const Case c : {Case{45, 40, false, true}, Case{45, 40, true, false}, Case{100, 40, false, false}}) {
    s.InvalidRects.SetSize(0);
    s.ReleaseUpdateMatrix();
    o->seen.clear();
    EXPECT_TRUE(s.DrawLastOwn(c.x, c.y, c.released));
    EXPECT_EQ((o->StateFlags & vCellObject::kPressed) != 0, c.pressed) << c.x << c.released;
    EXPECT_EQ(o->seen.size(), 1u);
    ASSERT_EQ(s.InvalidRects.count, 1);
    EXPECT_EQ(s.InvalidRects.data[0], s.OwnObjectRect);
    EXPECT_TRUE(s.IsCellDrawn(2, 2));
  }
  s.OwnObjectIndex = -1;
  EXPECT_FALSE(s.DrawLastOwn(45, 40, false));
}

// A configurator that paints one cell itself and notes every offer.
class OneCellConfigurator : public vInplaceConfigurator {
public:
  bool ShowFromEdit(vCustomInplaceEditEngine*, vCellEngine* sheet, int col, int row, const vRect<int>& rect,
                    const zvar& text, vCellStateSet*, CELLDETECT* detect) override {
    char note[96];
    std::snprintf(note, sizeof note, "%d,%d %d,%d,%d,%d %s%s", col, row, rect.left, rect.top, rect.right, rect.bottom,
                  std::string(text.View()).c_str(), detect && detect->Caching ? (detect->CacheValue ? " cache1" : " cache0") : "");
    offers.push_back(note);
    if (col != 2 || row != 2) return false;
    sheet->DisplayDriver->ActivateBrush(3);
    return true;
  }
  std::vector<std::string> offers;
};

TEST_F(PaintingTest, TheConfiguratorMayPaintACellInsteadOfTheSheet) {
  OneCellConfigurator own;
  s.InplaceConfigurator = &own;
  s.SetCellText(2, 2, zvar("s"));
  const Trace calls = DrawCell(2, 2);
  EXPECT_EQ(Keep(calls, {"text", "line"}), Trace{});
  EXPECT_EQ(own.offers, std::vector<std::string>{"2,2 42,34,62,50 s"});
  // It drew with a preset of its own choice: the next selection is real again.
  EXPECT_EQ(d.ActiveBrush, -1);
  // A cell it declines draws as usual; without grid lines its area takes them in.
  s.NeedHGrid = s.NeedVGrid = false;
  own.offers.clear();
  EXPECT_EQ(Keep(DrawCell(3, 2), {"text"}).size(), 1u);
  EXPECT_EQ(own.offers, std::vector<std::string>{"3,2 63,34,84,51 "});
  s.InplaceConfigurator = s.DefaultInplaceConfigurator.get();
}

TEST_F(PaintingTest, TheConfiguratorsCacheIsFilledCellByCell) {
  OneCellConfigurator own;
  s.InplaceConfigurator = &own;
  s.ChangeColsHidden(true, 1, 1);
  s.CreateRectOfCache(vRect<int>(1, 2, 3, 3), true);
  // Each column's cells are offered with the rectangle of its top cell, hidden ones counted.
  EXPECT_EQ(own.offers, (std::vector<std::string>{"1,2 21,34,41,50  cache1", "1,3 21,34,41,50  cache1",
                                                   "2,2 42,34,62,50  cache1", "2,3 42,34,62,50  cache1",
                                                   "3,2 63,34,83,50  cache1", "3,3 63,34,83,50  cache1"}));
  EXPECT_FALSE(s.Detect.Caching);
  own.offers.clear();
  ObjArray<vRect<int>> ranges;
  ranges.Add(vRect<int>(9, 9, 4, 4));  // normalised and cut to the sheet
  ranges.Add(vRect<int>(7, 0, 8, 1));  // outside: dropped
  s.UpdateRectsOfCache(ranges, true);
  EXPECT_EQ(own.offers, (std::vector<std::string>{"4,4 84,68,104,84  cache0", "4,5 84,68,104,84  cache0",
                                                   "5,4 105,68,125,84  cache0", "5,5 105,68,125,84  cache0"}));
  own.offers.clear();
  vArray<POINT> points;
  points.Add(POINT{5, 1});
  s.CreatePointsOfCache(points, false);
  EXPECT_EQ(own.offers, std::vector<std::string>{"5,1 105,17,125,33  cache0"});
  s.InplaceConfigurator = s.DefaultInplaceConfigurator.get();
}

TEST_F(PaintingTest, TheHitTestingWalkFindsTheCellAndTheBorderUnderAPoint) {
  s.SetGridSize(3, 3);
  t.book.Paint();
  struct Case {
    int x, y;
    bool found;
    int col, row, border;
  };
  const Case cases[] = {
      {52, 42, true, 2, 2, vbHere},  {43, 42, true, 2, 2, vbLeft},    {61, 35, true, 2, 2, vbUpRight},
      {52, 49, true, 2, 2, vbDown},  {10, 8, true, 0, 0, vbHere},     {300, 20, false, -1, 1, 0},
  };
  for (const Case& c : cases) {
    s.Detect.HitFound = false;
    s.Detect.HitCol = s.Detect.HitRow = -1;
    s.Detect.HitX = c.x;
    s.Detect.HitY = c.y;
    d.Clear();
    s.PaintCells(true, false, false);
    EXPECT_EQ(Keep(d.calls, {"text", "line", "fill"}), Trace{}) << "a hit test draws nothing";
    EXPECT_EQ(s.Detect.HitFound, c.found) << c.x << "," << c.y;
    EXPECT_EQ(s.Detect.HitCol, c.col) << c.x << "," << c.y;
    EXPECT_EQ(s.Detect.HitRow, c.row) << c.x << "," << c.y;
    if (c.found) {
      EXPECT_EQ(s.Detect.HitBorder, c.border) << c.x << "," << c.y;
      EXPECT_EQ(s.Detect.HitDX, c.x - s.Detect.HitRect.left);
    }
  }
}

TEST(BorderKinds, APointIsClassifiedByTheEdgesItIsNear) {
  const vRect<int> r(10, 10, 40, 30);
  struct Case {
    int x, y, kind;
  };
  const Case cases[] = {
      {25, 20, vbHere}, {12, 11, vbUpLeft},  {38, 12, vbUpRight}, {39, 29, vbDownRight}, {11, 28, vbDownLeft},
      {8, 20, vbLeft},  {44, 20, vbRight},   {25, 6, vbUp},       {25, 35, vbDown},       {25, 36, vbHere},
      {3, 20, vbHere},  {46, 35, vbHere},
  };
  for (const Case& c : cases) EXPECT_EQ(DetectRectBorder(c.x, c.y, r, 5), c.kind) << c.x << "," << c.y;
  EXPECT_EQ(DetectRectBorder(5, 5, vRect<int>(5, 5, 5, 5), 2), vbPoint);
  EXPECT_EQ(DetectRectBorder(6, 5, vRect<int>(5, 5, 5, 5), 2), vbHere);
}

}  // namespace
