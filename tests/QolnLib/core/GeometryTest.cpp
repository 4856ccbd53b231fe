/*
 * Checks rectangles and points, a set of small enum values packed into bits, and a two-dimensional
 * store built as an array of row arrays. Rectangles are read in two ways: as cell ranges, whose
 * corners may be reversed and whose edges belong to them, and as pixel areas, whose right and
 * bottom edges lie outside. The store tests create cells by asking for them, lay index tables over
 * rows and cells, and then make those orders permanent.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "QolnLib/core/Array2d.h"
#include "QolnLib/core/vArray.h"
#include "QolnLib/core/vPoint.h"
#include "QolnLib/core/vRect.h"
#include "QolnLib/core/vSet.h"
#include "QolnLib/core/zvar.h"

namespace {

using R = vRect<int>;

void ExpectRect(const R& r, int l, int t, int rt, int b) {
  EXPECT_EQ(r.left, l);
  EXPECT_EQ(r.top, t);
  EXPECT_EQ(r.right, rt);
  EXPECT_EQ(r.bottom, b);
}

// The values sit at the byte edges of the set: 7 is the last bit of the first byte, 9 lies in the
// second, and 11 is the last member allowed. 12 is out of range but would still fit the second
// byte, so only a range check can keep it out.
enum Keys : int { kShift = 0, kAlt = 1, kCtrl = 2, kLeft = 7, kRight = 9, kMiddle = 10, kLast = 11, kBeyond = 12 };
using KeySet = vSet<Keys, 0, 11>;

}  // namespace

TEST(vRect, LayoutAndDefaults) {
  static_assert(sizeof(R) == 16);
  static_assert(offsetof(R, left) == 0 && offsetof(R, top) == 4 && offsetof(R, right) == 8 &&
                offsetof(R, bottom) == 12);
  static_assert(std::is_trivially_copyable_v<R> && std::is_trivially_copyable_v<vPoint<int>>);
  ExpectRect(R(), 0, 0, 0, 0);
  const vPoint<int> p;
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);

  // New slots of arrays of them are constructed as zero, also in a buffer
  // that held other values before.
  vArray<R> rects;
  rects.SetSize(3);
  for (int i = 0; i < 3; ++i) rects.data[i] = R(9, 9, 9, 9);
  rects.SetSize(0);
  rects.SetSize(40);
  for (int i = 0; i < 40; ++i) ExpectRect(rects.data[i], 0, 0, 0, 0);
  vArray<vPoint<int>> points;
  points.SetSize(5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(points.data[i], vPoint<int>());
}

TEST(vRect, Normalising) {
  struct Case {
    R in, out;
  };
  // The last case holds the extreme values, where comparing by subtraction would overflow.
  const Case cases[] = {
      {R(5, 1, 2, 3), R(2, 1, 5, 3)},      // left > right
      {R(1, 9, 2, -4), R(1, -4, 2, 9)},    // top > bottom
      {R(7, 8, -7, -8), R(-7, -8, 7, 8)},  // both
      {R(1, 2, 3, 4), R(1, 2, 3, 4)},      // already normal
      {R(3, 3, 3, 3), R(3, 3, 3, 3)},      // equal coordinates
      {R(INT_MAX, INT_MIN, INT_MIN, INT_MAX), R(INT_MIN, INT_MIN, INT_MAX, INT_MAX)},
  };
  for (const Case& c : cases) {
    R out(-1, -1, -1, -1);
    c.in.GetNormalized(out);
    EXPECT_EQ(out, c.out);

    // With source and target the same, both values of a pair must be read before either is
    // written: for 5, 1, 2, 3, storing left = 2 first and then taking the larger of left and right
    // would give 2 instead of 5.
    R same = c.in;  // output is the rectangle itself
    same.GetNormalized(same);
    EXPECT_EQ(same, c.out);

    R set;
    set.SetNormalized(c.in);
    EXPECT_EQ(set, c.out);
    R self = c.in;
    self.SetNormalized(self);
    EXPECT_EQ(self, c.out);
    EXPECT_TRUE(set.IsNormalized());
  }
  EXPECT_FALSE(R(5, 0, 2, 0).IsNormalized());
}

TEST(vRect, ContainsCellsAndPixels) {
  const R cells(10, 10, 0, 0);  // a range stored with its corners reversed
  EXPECT_TRUE(cells.ContainsCell(5, 5));
  EXPECT_TRUE(cells.ContainsCell(0, 10));
  EXPECT_TRUE(cells.ContainsCell(10, 0));
  EXPECT_FALSE(cells.ContainsCell(11, 5));
  EXPECT_FALSE(cells.ContainsCell(5, -1));

  const R pixels(0, 0, 10, 5);  // right and bottom edges are outside
  EXPECT_TRUE(pixels.ContainsPixel(0, 0));
  EXPECT_TRUE(pixels.ContainsPixel(9, 4));
  EXPECT_FALSE(pixels.ContainsPixel(10, 4));
  EXPECT_FALSE(pixels.ContainsPixel(9, 5));
  EXPECT_FALSE(R(3, 3, 3, 3).ContainsPixel(3, 3));
  EXPECT_TRUE(R(3, 3, 3, 3).ContainsCell(3, 3));
}

TEST(vRect, OffsetsStopAtTheLimits) {
  R r(1, 2, 3, 4);
  r.Offset(10, -20);
  EXPECT_EQ(r, R(11, -18, 13, -16));
  // Each coordinate is clamped by itself, so the size is not kept: left INT_MAX - 1 plus 5 and
  // right INT_MAX plus 5 both end at INT_MAX.
  R edge(INT_MAX - 1, INT_MIN + 1, INT_MAX, INT_MIN + 2);
  edge.Offset(5, -5);
  EXPECT_EQ(edge, R(INT_MAX, INT_MIN, INT_MAX, INT_MIN));

  vPoint<int> p(3, -4);
  p.Offset(-3, 4);
  EXPECT_EQ(p, vPoint<int>(0, 0));
  p.Offset(INT_MIN, INT_MAX);
  p.Offset(-1, 1);
  EXPECT_EQ(p, vPoint<int>(INT_MIN, INT_MAX));
  EXPECT_FALSE(vPoint<int>(1, 2) == vPoint<int>(2, 1));
}

TEST(vRect, Intersections) {
  R r;
  // The second range counts as 5, 3, 12, 8; the larger of the left and top values and the smaller
  // of the right and bottom ones then give 5, 3, 10, 8.
  EXPECT_TRUE(r.IntersectCells(R(0, 0, 10, 10), R(12, 8, 5, 3)));  // second one reversed
  EXPECT_EQ(r, R(5, 3, 10, 8));
  EXPECT_TRUE(r.IntersectCells(R(0, 0, 4, 4), R(4, 4, 9, 9)));  // one shared cell
  EXPECT_EQ(r, R(4, 4, 4, 4));
  // Left 5 is greater than right 4, so no cell is shared; the target is reset to zeros instead of
  // keeping the earlier result.
  EXPECT_FALSE(r.IntersectCells(R(0, 0, 4, 4), R(5, 0, 9, 4)));
  EXPECT_EQ(r, R());

  EXPECT_TRUE(r.IntersectPixels(R(0, 0, 10, 10), R(5, 3, 20, 8)));
  EXPECT_EQ(r, R(5, 3, 10, 8));
  EXPECT_FALSE(r.IntersectPixels(R(0, 0, 4, 4), R(4, 0, 9, 4)));  // edges only touch
  EXPECT_EQ(r, R());
  EXPECT_FALSE(r.IntersectPixels(R(10, 0, 0, 10), R(0, 0, 10, 10)));  // unnormalised is empty

  R self(0, 0, 10, 10);  // an operand may be the target
  EXPECT_TRUE(self.IntersectPixels(self, R(2, 2, 30, 30)));
  EXPECT_EQ(self, R(2, 2, 10, 10));
}

TEST(vSet, IncludeExcludeAndEmptiness) {
  static_assert(sizeof(KeySet) == 2);
  static_assert(sizeof(vSet<Keys, 0, 7>) == 1);
  KeySet s;
  EXPECT_TRUE(s.IsEmpty());
  for (Keys k : {kShift, kAlt, kCtrl, kLeft, kRight, kMiddle, kLast}) {
    SCOPED_TRACE(int(k));
    s.Include(k);
    EXPECT_FALSE(s.IsEmpty());
    EXPECT_TRUE(s.Contains(k));
    s.Exclude(k);
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_FALSE(s.Contains(k));
  }

  s << kShift << kRight;
  EXPECT_EQ(s.bytes[0], 0x01);
  EXPECT_EQ(s.bytes[1], 0x02);  // 9 is bit 1 of the second byte
  EXPECT_FALSE(s.Contains(kAlt));
  s >> kShift;
  EXPECT_FALSE(s.IsEmpty());
  KeySet copy = s;
  EXPECT_EQ(copy, s);
  s.Clear();
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_FALSE(copy == s);
}

TEST(vSet, ValuesOutsideTheRangeAreNeverMembers) {
  KeySet s;
  // The enum has a fixed underlying int, so 12 and -1 are valid values to pass and the set itself
  // must ignore them. Unchecked, 12 would set bit 4 of the second byte.
  s.Include(kBeyond);
  s.Include(Keys(-1));
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_FALSE(s.Contains(kBeyond));

  // A set starting past 0 keeps its bytes from First / 8 on.
  vSet<Keys, 8, 15> high;
  static_assert(sizeof(high) == 1);
  high.Include(kRight);
  EXPECT_EQ(high.bytes[0], 0x02);
  high.Include(kLeft);
  EXPECT_EQ(high.bytes[0], 0x02);
}

TEST(Array2d, GrowthStepsTuneTheRowsPresent) {
  Array2d<zvar> empty;
  EXPECT_EQ(empty.rows.flags, 0x0B);
  EXPECT_EQ(empty.SetGrowthSteps(5, 1024, true, true), 0);
  EXPECT_EQ(empty.rows.growStep, 5);
  EXPECT_TRUE(empty.rows.flags & AdaptiveStep);
  CellObjArray<zvar>* row = empty.rows.At(0);  // made later: the defaults
  EXPECT_EQ(row->growStep, 6);
  EXPECT_TRUE(row->flags & AdaptiveStep);

  Array2d<zvar> store;
  store.rows.SetSize(3);
  // The result counts the rows tuned, here 3; for the empty store above it is 0, and only the step
  // of the row array itself changes.
  EXPECT_EQ(store.SetGrowthSteps(2, 100, false, false), 3);
  EXPECT_EQ(store.rows.growStep, 2);
  EXPECT_FALSE(store.rows.flags & AdaptiveStep);
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(store.rows.data[r].growStep, 100);
    EXPECT_FALSE(store.rows.data[r].flags & AdaptiveStep);
  }
}

TEST(Array2d, CellsAreReachedThroughTheCurrentOrders) {
  Array2d<zvar> store;
  *store.GetCell(2, 3) = "far";
  // Asking for cell 2, 3 makes rows 0 to 2 but gives cells only to row 2, where 0 to 3 come into
  // being.
  EXPECT_EQ(store.rows.count, 3);
  EXPECT_EQ(store.rows.data[2].count, 4);
  EXPECT_EQ(store.rows.data[0].count, 0);
  EXPECT_EQ(store.GetCell(2, 3)->View(), "far");

  // Rows ordered by their number of cells, descending; cells of row 2 by text.
  *store.GetCell(2, 0) = "b";
  *store.GetCell(2, 1) = "a";
  *store.GetCell(2, 2) = "c";
  *store.GetCell(1, 0) = "x";
  store.rows.data[2].CreateIndexTable(VSORT_ASCENDING, 0);
  // The rows hold 0, 1 and 4 cells, so descending order shows them as 2, 1, 0. GetCell(0, 0)
  // therefore goes to row 2 and, through that row's table 1, 0, 2, 3, to its cell 1, which is "a".
  store.rows.CreateIndexTable(VSORT_DESCENDING, 0);
  EXPECT_EQ(store.GetCell(0, 0)->View(), "a");
  EXPECT_EQ(store.GetCell(0, 3)->View(), "far");
  EXPECT_EQ(store.GetCell(1, 0)->View(), "x");
  EXPECT_EQ(store.rows.data[2].data[0].View(), "b");  // nothing moved yet

  store.ApplyITableOrder();
  EXPECT_EQ(store.rows.currentTable, -1);
  EXPECT_EQ(store.rows.indexTables, nullptr);
  const CellObjArray<zvar>& first = store.rows.data[0];
  EXPECT_EQ(first.currentTable, -1);
  std::vector<std::string> cells;
  for (int c = 0; c < first.count; ++c) cells.emplace_back(first.data[c].View());
  EXPECT_EQ(cells, (std::vector<std::string>{"a", "b", "c", "far"}));
  EXPECT_EQ(store.rows.data[1].data[0].View(), "x");
  EXPECT_EQ(store.rows.data[2].count, 0);
}

TEST(Array2d, DestroyingAStoreWithTablesFreesEverything) {
  // The leak checker of the test build catches anything left allocated.
  auto store = std::make_unique<Array2d<zvar>>();
  for (int r = 0; r < 20; ++r)
    for (int c = 0; c < 15; ++c) *store->GetCell(r, c) = zvar(std::to_string(r * c).c_str());
  // Number 1 also creates an empty table 0 in each row, so filled and empty tables are both
  // destroyed.
  for (int r = 0; r < 20; ++r) store->rows.data[r].CreateIndexTable(VSORT_DESCENDING, 1);
  store->rows.CreateIndexTable(VSORT_ASCENDING, 0);
  store->rows.autoRecreate = true;
  store->rows.SetClearingValue(CellObjArray<zvar>());
  store.reset();
  SUCCEED();
}
