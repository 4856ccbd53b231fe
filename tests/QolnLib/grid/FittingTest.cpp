// Widths and heights fitted to cell texts, measured with the fixed-metrics
// test face: 8 pixels a character, 16 high, so a cell asks for 8n + 4 by 18.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/TestFixedFont.h"
#include "tests/QolnLib/grid/GridTestSupport.h"

namespace {

struct FittedSheet {
  FittedSheet() : s(t.AddSheet("M")) { t.UseFixedFace(); }
  void Measure(int col, int row, bool minimizeH = false) {
    vPainter<vEngineDisplayDriver> painter(s.DisplayDriver, t.window.hwnd);
    s.DisplayDriver->ActiveFont = -1;  // a new bracket's device context has no preset selected
    s.MeasureCellValue(col, row, true, false, minimizeH, vCellEngine::FitLimits(), -2);
  }
  TestBook t;
  vCellEngine& s;
};

struct FitCase {
  int chars;      // the cell's text: this many letters
  int width;      // the column's width before
  int wantWidth;  // and after
};

TEST(Fitting, AMeasuredCellWidensItsColumnWithinTheLimits) {
  const FitCase cases[] = {
      {1500, 20, 10000},  // 12004 pixels asked: held at the greatest width
      {0, 2, 5},          // 4 asked: raised to the least width
      {3, 2, 28},
      {3, 60, 60},  // wider than the content: kept
      {10, 84, 84},
  };
  for (const FitCase& c : cases) {
    FittedSheet f;
    f.s.SetCellText(1, 1, zvar(std::string(size_t(c.chars), 'w').c_str()));
    f.s.ChangeColsWidth(c.width, 1, 1);
    f.Measure(1, 1);
    EXPECT_EQ(f.s.Detect.MeasuredWidth, kTestFixedAdvance * c.chars + 4) << c.chars;
    EXPECT_EQ(f.s.ColWidth(1), c.wantWidth) << c.chars;
    EXPECT_EQ(f.s.RowHeight(1), kTestFixedHeight + 2) << c.chars;
  }
}

TEST(Fitting, RowsShrinkToTheirContentOnlyWhenAsked) {
  FittedSheet f;
  f.s.SetCellText(1, 1, zvar("ab"));
  f.s.ChangeRowsHeight(40, 1, 1);
  f.Measure(1, 1);
  EXPECT_EQ(f.s.RowHeight(1), 40);
  f.Measure(1, 1, true);
  EXPECT_EQ(f.s.RowHeight(1), 18);
}

TEST(Fitting, HeaderCellsAskForMoreRoom) {
  FittedSheet f;
  f.s.FixedRows = 1;
  f.s.SetCellText(2, 0, zvar("Привет"));  // six letters, twelve bytes
  f.Measure(2, 0);
  EXPECT_EQ(f.s.Detect.MeasuredWidth, 6 * kTestFixedAdvance + 10);
}

TEST(Fitting, EachColumnOfARangeTakesItsOwnWidestCell) {
  FittedSheet f;
  f.s.SetCellText(1, 1, zvar("abcdefgh"));  // 68
  f.s.SetCellText(1, 3, zvar("ab"));
  f.s.SetCellText(2, 2, zvar("abc"));  // 28
  f.s.ChangeColsWidth(100, 2, 2);
  f.s.AutocorrectCellsSizeInRange(vRect<int>(3, 1, 1, 3), true, false);
  EXPECT_EQ(f.s.ColWidth(1), 68);
  EXPECT_EQ(f.s.ColWidth(2), 28);  // narrowed: the earlier column's maximum is not carried over
  EXPECT_EQ(f.s.ColWidth(3), 4);   // empty cells: 4, not held at the least width
  EXPECT_EQ(f.t.book.CanvasSet.PaintDepth, 0);
}

TEST(Fitting, TheLastColumnIsFittedWhenTheSheetAsksForIt) {
  FittedSheet f;
  f.s.SetGridSize(3, 3);
  f.s.AutoResizeLastColumn = true;
  f.s.DoAutocorrectCellsSize();
  EXPECT_EQ(f.s.ColWidth(2), 20 + 400 - 63);
}

}  // namespace
