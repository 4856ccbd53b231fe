// Rows found by VName and columns by head: positioning, selecting, listing,
// deleting, hiding, filling rows, headed columns and the book's refresh.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/QolnLib/grid/GridTestSupport.h"

namespace {

using Names = std::vector<std::string>;

// A sheet of records: heads "id", "name", "town" in row 0, VNames k1.. on
// the data rows.
class NamedRowsTest : public ::testing::Test {
protected:
  NamedRowsTest() : s(t.AddSheet("R")) {
    s.SetGridSize(3, 6);
    s.FixedRows = 1;
    s.SetRowValues(0, 0, zvar("id;name;town"), false, ';');
    const char* rows[] = {"1;Ann;Oslo", "2;Bob;Rome", "3;Cy;Oslo", "4;Di;Bonn", "5;Ed;Rome"};
    for (int r = 1; r < 6; ++r) {
      s.SetRowValues(r, 0, zvar(rows[r - 1]), false, ';');
      s.RowVNames.data[r] = AnsiString(("k" + std::to_string(r)).c_str());
    }
  }
  static FOBJLIST<zvar>* List(std::initializer_list<const char*> items) {
    auto* l = new FOBJLIST<zvar>;
    for (const char* i : items) l->AddCopy(zvar(i));
    return l;
  }
  static Names Texts(FOBJLIST<zvar>& l) {
    Names n;
    for (int i = 0; i < l.count; ++i) n.push_back(l.GetItem(i)->c_str());
    return n;
  }
  std::vector<vRect<int>> Selected() { return std::vector<vRect<int>>(s.Selections.data, s.Selections.data + s.Selections.count); }

  TestBook t;
  vCellEngine& s;
};

TEST_F(NamedRowsTest, HeadsFindColumnsAndUnknownHeadsTouchNothing) {
  EXPECT_EQ(std::string(s.GetItemByHead(zvar("town"), 2).View()), "Rome");
  s.YPos = 3;
  EXPECT_EQ(std::string(s.GetItemByHead(zvar("name"), -1).View()), "Cy");
  EXPECT_EQ(std::string(s.GetItemByHead(zvar("zip"), 2).View()), "");
  s.SetItemByHead(zvar("zip"), zvar("X"), 2);
  EXPECT_EQ(Text(s, 0, 2), "2");
  s.SetItemByHead(zvar("town"), zvar("Paris"), -1);
  s.SetItemByHead(zvar("town"), zvar("Nowhere"), 99);
  EXPECT_EQ(Text(s, 2, 3), "Paris");
}

TEST_F(NamedRowsTest, PositioningByValueOrVName) {
  s.Selections.Add(vRect<int>(0, 1, 2, 4));
  EXPECT_TRUE(s.SetPosToItemC(zvar("Di"), 1, true));
  EXPECT_EQ(vPoint<int>(s.XPos, s.YPos), vPoint<int>(1, 4));
  EXPECT_EQ(Selected(), (std::vector<vRect<int>>{vRect<int>(1, 4, 1, 4)}));
  EXPECT_TRUE(s.SetPosToVNamed(zvar("k2"), false));
  EXPECT_EQ(vPoint<int>(s.XPos, s.YPos), vPoint<int>(1, 2));
  s.Selections.Add(vRect<int>(0, 0, 2, 2));
  EXPECT_FALSE(s.SetPosToVNamed(zvar("nobody"), true));
  EXPECT_EQ(vPoint<int>(s.XPos, s.YPos), vPoint<int>(1, 2));
  EXPECT_EQ(Selected(), (std::vector<vRect<int>>{vRect<int>(1, 2, 1, 2)}));
}

TEST_F(NamedRowsTest, SelectingAndListingRows) {
  std::unique_ptr<FOBJLIST<zvar>> oslo(List({"Oslo"}));
  s.SelectItemsByColumn(*oslo, 2, 1, 5);
  EXPECT_EQ(Selected(), (std::vector<vRect<int>>{vRect<int>(2, 1, 2, 1), vRect<int>(2, 3, 2, 3)}));
  FOBJLIST<zvar> first;
  s.GetListOfSelectedInColumn(first, 1, 0, 6);
  EXPECT_EQ(Texts(first), (Names{"Ann"}));  // one value only
  FOBJLIST<zvar> keys;
  s.GetListOfVNamesSelected(keys, -1, -1);
  EXPECT_EQ(Texts(keys), (Names{"k1", "k3"}));

  s.LineSelect = true;
  std::unique_ptr<FOBJLIST<zvar>> names(List({"k2", "k5", "k5"}));
  s.SelectItemsByVNames(*names, 0, 5);
  // k5 matched twice: taken in and out again.
  EXPECT_EQ(Selected(), (std::vector<vRect<int>>{vRect<int>(0, 2, 2, 2)}));
  s.LineSelect = false;
  s.SelectItemsByVNames(*names, 0, 2);
  EXPECT_EQ(Selected(), (std::vector<vRect<int>>{vRect<int>(0, 2, 0, 2)}));
  s.AllowMultiSelect = false;
  s.SelectItemsByVNames(*oslo, 0, 5);
  EXPECT_EQ(Selected().size(), 1u);
}

TEST_F(NamedRowsTest, DeletingByVNameTakesAdjacentDuplicatesToo) {
  s.RowVNames.data[2] = "dup";
  s.RowVNames.data[3] = "dup";
  s.RowVNames.data[5] = "dup";
  s.DeleteByVName(zvar("dup"), 1, 3);
  EXPECT_EQ(s.RowCount, 4);
  EXPECT_EQ(Column(s, 1, 1), (Names{"Ann", "Di", "Ed"}));  // the one past the range stays
  s.DeleteByVName(zvar("dup"), -1, -1);
  EXPECT_EQ(Column(s, 1, 1), (Names{"Ann", "Di"}));
}

TEST_F(NamedRowsTest, HidingByVNamesFollowsTheShownOrder) {
  s.RowVNames.data[4] = "k2";  // a second k2: only the first is hidden
  ObjArray<zvar> names;
  names.Add(zvar("k2"));
  s.HideByVNames(names, true);
  EXPECT_TRUE(s.IsRowHidden(2));
  EXPECT_FALSE(s.IsRowHidden(4));
  s.HideByVNames(names, false);
  // With the rows shown in another order, the row hidden is the one named.
  s.AllowHorzMoving = true;
  s.InitHorzMovingSystem(true);
  s.MoveRow(5, 1);  // shows k5 at row 1
  ObjArray<zvar> k5;
  k5.Add(zvar("k5"));
  s.HideByVNames(k5, true);
  EXPECT_TRUE(s.IsRowHidden(1));
  EXPECT_EQ(Text(s, 1, 1), "Ed");
  for (int r = 2; r < 6; ++r) EXPECT_FALSE(s.IsRowHidden(r)) << r;
}

TEST_F(NamedRowsTest, RowValuesSkipHiddenColumnsAndDropWhatDoesNotFit) {
  s.SetRowValues(1, 2, zvar("a;b;c"), false, ';');
  EXPECT_EQ(Text(s, 2, 1), "a");
  s.ChangeColsHidden(true, 1, 1);
  s.SetRowValues(2, 0, zvar("x;\"y;z\";w"), true, ';');
  EXPECT_EQ(Text(s, 0, 2), "x");
  EXPECT_EQ(Text(s, 1, 2), "Bob");
  EXPECT_EQ(Text(s, 2, 2), "\"y;z\"");
}

TEST_F(NamedRowsTest, TheBookRefreshesRowsByVName) {
  s.RowVNames.data[4] = "k2";
  t.book.RefreshRowByVName(zvar("k2"), zvar("20;Bea;Pisa"), true);
  EXPECT_EQ(Text(s, 1, 2), "Bea");
  EXPECT_EQ(Text(s, 1, 4), "Di");
  t.book.RefreshRowByVName(zvar("k2"), zvar("21;Bo"), false);
  EXPECT_EQ(Text(s, 1, 2), "Bo");
  EXPECT_EQ(Text(s, 1, 4), "Bo");
  EXPECT_EQ(Text(s, 2, 4), "Bonn");
}

TEST(HeadedColumns, ColumnsFromADescriptionWithSortButtons) {
  TestBook t;
  t.UseFixedFace();
  vCellEngine& s = t.AddSheet("H");
  s.CreateHeadedColumns(zvar("Name of the visitor;40;200;SORTBUTTON;TVGLEFT1|Id;30;80;-;|bad;1"), true, 1);
  // One column per entry; the entry of two pieces fills none.
  EXPECT_EQ(s.ColCount, 3);
  EXPECT_EQ(s.RowCount, 1);
  EXPECT_EQ(s.FixedCols, 1);
  EXPECT_EQ(vPoint<int>(s.XPos, s.YPos), vPoint<int>(0, 1));
  EXPECT_EQ(Text(s, 0, 0), "Name of the visitor");
  EXPECT_EQ(Text(s, 1, 0), "Id");
  ASSERT_EQ(s.Objects.count, 1);
  auto* b = static_cast<vCellButtonObject*>(s.Objects.itemPtrs.data[0]);
  EXPECT_STREQ(b->name.c_str(), "btnSort0");
  EXPECT_EQ(b->kind, cbkVSort);
  EXPECT_STREQ(b->imgName.c_str(), "TVGLEFT1");
  // Grown to the head's need within its limits.
  EXPECT_GE(s.ColWidth(0), 40);
  EXPECT_LE(s.ColWidth(0), 200);
  EXPECT_GT(s.ColWidth(0), 20);
  EXPECT_EQ(s.ColWidth(1), 20);  // a head narrower than its column changes nothing
  // Appending keeps what is there.
  s.CreateHeadedColumns(zvar("Town;10;100;x;"), false, 1);
  EXPECT_EQ(s.ColCount, 4);
  EXPECT_EQ(Text(s, 3, 0), "Town");
  EXPECT_EQ(Text(s, 0, 0), "Name of the visitor");
  // Reset removes the objects.
  s.CreateHeadedColumns(zvar("A;10;100;x;"), true, 0);
  EXPECT_EQ(s.ColCount, 1);
  EXPECT_EQ(s.Objects.count, 0);
  // The default on a new sheet: one column, one row, no head.
  vCellEngine& plain = t.AddSheet("P");
  plain.CreateHeadedColumns(zvar(""), true, 0);
  EXPECT_EQ(plain.ColCount, 1);
  EXPECT_EQ(plain.RowCount, 1);
  EXPECT_EQ(Text(plain, 0, 0), "");
}

TEST(NamedRows, ANewSheetHasEmptyVNamesAndAParser) {
  TestBook t;
  vCellEngine& s = t.AddSheet("N");
  EXPECT_EQ(s.RowVNames.count, s.RowCount);
  for (int r = 0; r < s.RowCount; ++r) EXPECT_TRUE(s.GetRowVName(r).IsEmpty());
  EXPECT_TRUE(s.GetRowVName(99).IsEmpty());
  EXPECT_NE(s.Parser, nullptr);
}

}  // namespace
