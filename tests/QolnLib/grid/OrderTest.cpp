// The display order: moving columns and rows through index tables, saving
// and restoring the order, and sorting that keeps every row whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QolnLib/grid/vCellEngineArrays.h"
#include "tests/QolnLib/grid/GridTestSupport.h"

namespace {

using Texts = std::vector<std::string>;
using Codes = std::vector<int>;

// Row 0 holds the column's number, so the display order of columns reads off it.
Texts HeadRow(vCellEngine& s) {
  Texts t;
  for (int c = 0; c < s.ColCount; ++c) t.push_back(Text(s, c, 0));
  return t;
}

vCellEngine& Numbered(TestBook& t, int cols) {
  vCellEngine& s = t.AddSheet("O");
  s.SetGridSize(cols, 3);
  for (int c = 0; c < cols; ++c) s.SetCellText(c, 0, zvar(std::to_string(c).c_str()));
  return s;
}

struct MoveCase {
  int from, to;
  Texts shown;
  int editColAfter;  // EditCol starts at 2
};

TEST(Order, MovingAColumnPutsItBeforeTheTarget) {
  const MoveCase cases[] = {
      {2, 3, {"0", "1", "2", "3", "4", "5"}, 2},  // already in place
      {2, 5, {"0", "1", "3", "4", "2", "5"}, 4},
      {5, 2, {"0", "1", "5", "2", "3", "4"}, 2},
      {2, 0, {"2", "0", "1", "3", "4", "5"}, 0},
      {0, 9, {"1", "2", "3", "4", "5", "0"}, 2},  // beyond the end: appended
      {3, 3, {"0", "1", "2", "3", "4", "5"}, 2},
      {-1, 2, {"0", "1", "2", "3", "4", "5"}, 2},
  };
  for (const MoveCase& c : cases) {
    TestBook t;
    vCellEngine& s = Numbered(t, 6);
    s.ChangeColsWidth(44, 2, 2);
    s.AllowVertMoving = true;
    s.InitVertMovingSystem(true);
    s.EditCol = 2;
    s.MoveColumn(c.from, c.to);
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
    EXPECT_EQ(HeadRow(s), c.shown);
    EXPECT_EQ(s.EditCol, c.editColAfter);
    for (int col = 0; col < 6; ++col) EXPECT_EQ(s.ColWidth(col), Text(s, col, 0) == "2" ? 44 : 20);
  }
}

TEST(Order, WithoutTheMovingSystemNothingMoves) {
  TestBook t;
  vCellEngine& s = Numbered(t, 4);
  s.MoveColumn(0, 3);
  s.AllowVertMoving = true;  // switched on without its tables
  s.MoveColumn(0, 3);
  EXPECT_EQ(HeadRow(s), (Texts{"0", "1", "2", "3"}));
  s.AllowHorzMoving = false;
  s.MoveRow(0, 2);
  EXPECT_EQ(Column(s, 0), (Texts{"0", "", ""}));
  // Writing the tables' entries needs the tables.
  s.ApplyCellIndex(0, 3);
  EXPECT_EQ(HeadRow(s), (Texts{"0", "1", "2", "3"}));
}

TEST(Order, TheOrderAndHiddenFlagsCanBeTakenAndRestored) {
  TestBook t;
  vCellEngine& s = Numbered(t, 5);
  s.AllowVertMoving = true;
  s.InitVertMovingSystem(true);
  s.MoveColumn(4, 1);
  s.ChangeColsHidden(true, 2, 2);  // the shown column 2 is stored column 1
  vArray<unsigned int> order;
  vArray<bool> hidden;
  s.GetOrderAndHideStateX(order, hidden, false);
  ASSERT_EQ(order.count, 5);
  EXPECT_EQ(order.data[1], 4u);
  ASSERT_EQ(hidden.count, 5);
  EXPECT_TRUE(hidden.data[1]);

  s.InitVertMovingSystem(false);  // back to storage order, moves gone
  s.UnhideAllColsRows(true, false);
  EXPECT_EQ(HeadRow(s), (Texts{"0", "1", "2", "3", "4"}));
  s.GetOrderAndHideStateX(order, hidden, true);
  EXPECT_EQ(HeadRow(s), (Texts{"0", "4", "1", "2", "3"}));
  EXPECT_TRUE(s.IsColHidden(2));
  vArray<unsigned int> none;
  s.GetOrderAndHideStateX(none, hidden, true);
  EXPECT_EQ(HeadRow(s), (Texts{"0", "1", "2", "3", "4"}));

  // Rows: every column and every row array follows.
  s.ChangeRowsHeight(30, 2, 2);
  vArray<unsigned int> rows;
  for (unsigned int r : {2u, 0u, 1u}) rows.Add(r);
  vArray<bool> rowsHidden;
  s.GetOrderAndHideStateY(rows, rowsHidden, true);
  EXPECT_EQ(Column(s, 3), (Texts{"", "3", ""}));
  EXPECT_EQ(s.RowHeight(0), 30);
  vArray<unsigned int> back;
  s.GetOrderAndHideStateY(back, rowsHidden, false);
  EXPECT_EQ(back.count, 3);
  EXPECT_EQ(back.data[0], 2u);
}

// A sheet of records: a fixed header row, then one row per record, each with
// a name, a number, a height, a hidden flag and a row name of its own.
struct Record {
  const char* name;
  const char* number;
};

vCellEngine& Records(TestBook& t, const std::vector<Record>& records) {
  vCellEngine& s = t.AddSheet("R");
  s.SetGridSize(3, int(records.size()) + 1);
  s.FixedRows = 1;
  s.SetCellText(0, 0, zvar("head"));
  for (size_t i = 0; i < records.size(); ++i) {
    const int r = int(i) + 1;
    s.SetCellText(0, r, zvar(records[i].name));
    s.SetCellText(1, r, zvar(records[i].number));
    s.SetCellText(2, r, zvar(("tag" + std::to_string(i)).c_str()));
    *vGridDetail::Shown(s.RowHeights, r) = int16_t(10 + i);
    *vGridDetail::Shown(s.RowVNames, r) = AnsiString(records[i].number);
  }
  return s;
}

const std::vector<Record> kRecords = {
    {"banana", "1"}, {"Ёлка", "2"}, {"apple", "3"}, {"Zebra", "4"}, {"Яблоко", "5"},
    {"äpfel", "6"},  {"Apple", "7"}, {"zebra", "8"}, {"ёж", "9"},     {"Éclair", "10"},
};
// Case folded first, lower case first among equals, then the code points.
const Texts kAscending = {"apple", "Apple", "banana", "zebra", "Zebra", "äpfel", "Éclair", "Яблоко", "ёж", "Ёлка"};

// Every row still carries its own number, tag, height and row name.
void ExpectRowsWhole(vCellEngine& s) {
  for (int r = 1; r < s.RowCount; ++r) {
    const std::string name = Text(s, 0, r);
    size_t i = 0;
    while (i < kRecords.size() && name != kRecords[i].name) ++i;
    ASSERT_LT(i, kRecords.size()) << name;
    EXPECT_EQ(Text(s, 1, r), kRecords[i].number) << name;
    EXPECT_EQ(Text(s, 2, r), "tag" + std::to_string(i)) << name;
    EXPECT_EQ(s.RowHeight(r), int(10 + i)) << name;
    EXPECT_EQ(std::string(vGridDetail::Shown(s.RowVNames, r)->c_str()), kRecords[i].number) << name;
  }
}

TEST(Order, SortingInStorageKeepsRowsWhole) {
  for (VSORTORDER order : {VSORT_ASCENDING, VSORT_DESCENDING}) {
    TestBook t;
    vCellEngine& s = Records(t, kRecords);
    s.RowHidden.data[3] = true;  // "apple"
    t.informer.Clear();
    s.VSort(0, order);
    Texts expected = kAscending;
    if (order == VSORT_DESCENDING) expected.assign(kAscending.rbegin(), kAscending.rend());
    EXPECT_EQ(Column(s, 0, 1), expected);
    EXPECT_EQ(Text(s, 0, 0), "head");
    ExpectRowsWhole(s);
    for (int r = 1; r < s.RowCount; ++r) EXPECT_EQ(s.IsRowHidden(r), Text(s, 0, r) == "apple");
    EXPECT_EQ(s.SortOrder, order);
    EXPECT_EQ(t.informer.Codes(), (Codes{ceSorted, ceChange}));
    EXPECT_EQ(t.informer.events[0].arg1, 0);
    EXPECT_EQ(t.informer.events[0].arg2, order);
  }
}

TEST(Order, SortingThroughTablesMovesIndexesOnly) {
  TestBook t;
  vCellEngine& s = Records(t, kRecords);
  s.AllowHorzMoving = true;
  s.InitHorzMovingSystem(true);
  s.VSort(0, VSORT_ASCENDING);
  EXPECT_EQ(Column(s, 0, 1), kAscending);
  ExpectRowsWhole(s);
  // Storage is untouched; the next sort starts from the shown order.
  EXPECT_EQ(std::string(s.Values.rows.data[0].data[1].View()), "banana");
  s.VSort(1, VSORT_DESCENDING);  // by number, as text
  EXPECT_EQ(Column(s, 1, 1), (Texts{"9", "8", "7", "6", "5", "4", "3", "2", "10", "1"}));
  ExpectRowsWhole(s);
  // A sort by a number column after a move still keeps rows whole.
  s.MoveRow(1, 5);
  ExpectRowsWhole(s);
}

TEST(Order, ASortThatCannotSortStillReports) {
  TestBook t;
  vCellEngine& s = Records(t, kRecords);
  s.AllowHorzMoving = true;  // without tables: nothing to reorder
  t.informer.Clear();
  s.VSort(0, VSORT_ASCENDING);
  EXPECT_EQ(Column(s, 0, 1)[0], "banana");
  EXPECT_EQ(t.informer.Codes(), (Codes{ceSorted, ceChange}));
  // No order but 1 or 2 sorts; a column that does not exist does nothing.
  s.AllowHorzMoving = false;
  t.informer.Clear();
  s.VSort(0, 7);
  EXPECT_EQ(Column(s, 0, 1)[0], "banana");
  EXPECT_EQ(s.SortOrder, 7);
  EXPECT_EQ(t.informer.Codes(), (Codes{ceSorted, ceChange}));
  t.informer.Clear();
  for (int col : {-1, 3}) s.VSort(col, VSORT_ASCENDING);
  EXPECT_TRUE(t.informer.events.empty());
}

TEST(Order, FoldingTheOrderKeepsWhatIsShown) {
  TestBook t;
  vCellEngine& s = Records(t, kRecords);
  s.AllowHorzMoving = true;
  s.AllowVertMoving = true;
  s.InitHorzMovingSystem(true);
  s.InitVertMovingSystem(true);
  s.VSort(0, VSORT_DESCENDING);
  s.MoveColumn(2, 0);
  Texts before;
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < s.RowCount; ++r) before.push_back(Text(s, c, r));
  s.ApplyITableOrder();
  Texts after;
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < s.RowCount; ++r) after.push_back(Text(s, c, r));
  EXPECT_EQ(after, before);
  EXPECT_EQ(std::string(s.Values.rows.data[0].data[0].View()), "");  // the tag column, stored first now
}

}  // namespace
