// Cell objects placed on a sheet: replacing by name and appending, the
// numerators, the objects made by name, overlap pairs, nesting, moving,
// selecting and the range extremes.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "QolnLib/grid/vCellCrArrayObject.h"
#include "QolnLib/grid/vCellImgDrawerObject.h"
#include "QolnLib/grid/vCellNumeratorObject.h"
#include "tests/QolnLib/grid/GridTestSupport.h"

namespace {

// Checks how a sheet keeps its cell objects: their order in the list, the ranges they cover, the
// parents worked out from those ranges, and the searches over them. Each test starts with a fresh
// book holding one sheet, and Place puts plain objects on it. Objects are then addressed by list
// index, through ObjectAt and ParentIndex. An index holds only while the list stays as it is,
// since placing under a name already in use drops the old object and appends the new one. Ranges
// include both corners, so a single cell has equal ones.
class PlacementTest : public ::testing::Test {
protected:
  PlacementTest() : s(t.AddSheet("O")) {}

  // Nothing here deletes the object: it is handed to the sheet by PlaceObject. Without a type it
  // keeps the TypeName it was constructed with, whereas an empty string counts as a type and is
  // set.
  vCellObject* Place(const char* name, vRect<int> rect, const char* type = nullptr) {
    auto* o = new vCellObject;
    o->name = name;
    o->rect = rect;
    o->Engine = &s;
    if (type) o->TypeName = type;
    s.PlaceObject(o);
    return o;
  }
  // Each name is followed by a space, the last one too, so the expected texts end in a space.
  std::string Names() {
    std::string names;
    for (int i = 0; i < s.Objects.itemPtrs.count; ++i) names += std::string(s.Objects.itemPtrs.data[i]->name.c_str()) + " ";
    return names;
  }
  static std::vector<int> Values(const vArray<int>& a) { return std::vector<int>(a.data, a.data + a.count); }

  // Must stay in front of s: members are initialised in the order of their declaration, and s
  // refers to a sheet made by this book.
  TestBook t;
  vCellEngine& s;
};

TEST_F(PlacementTest, PlacingReplacesByNameAndAppends) {
  std::vector<std::string> removed, added;
  s.Objects.onRemove = [&](vCellObject* o) { removed.emplace_back(o->name.c_str()); };
  s.Objects.onAdd = [&](vCellObject* o) { added.emplace_back(o->name.c_str()); };
  Place("A", {0, 0, 0, 0});
  vCellObject* oldB = Place("B", {1, 1, 1, 1});
  Place("C", {2, 2, 2, 2});
  EXPECT_EQ(Names(), "A B C ");
  vCellObject* newB = Place("B", {3, 3, 3, 3});
  EXPECT_EQ(Names(), "A C B ");  // the new one comes last
  EXPECT_EQ(removed, std::vector<std::string>{"B"});
  EXPECT_EQ(added, (std::vector<std::string>{"A", "B", "C", "B"}));
  // Place allocates the new object before the sheet lets go of the old one, so the addresses
  // differ even if the old one is freed. The old pointer is only compared, not followed.
  EXPECT_NE(oldB, newB);
  EXPECT_EQ(s.ObjectAt(2)->rect, vRect<int>(3, 3, 3, 3));
  Place("b", {4, 4, 4, 4});  // names compare with case
  EXPECT_EQ(Names(), "A C B b ");
}

TEST_F(PlacementTest, NumeratorsAreMadeAnewAndRemoved) {
  s.SetGridSize(10, 10);
  s.FixedCols = s.FixedRows = 1;
  s.SetLeftNumerate(true, 0);
  Place("X", {5, 5, 5, 5});
  // The numerator made first stood before X. Setting it again makes a new one, which is appended,
  // so X now comes first.
  s.SetLeftNumerate(true, 3);
  EXPECT_EQ(Names(), "X LeftNumerator ");
  auto* left = dynamic_cast<vCellNumeratorObject*>(s.ObjectAt(1));
  ASSERT_NE(left, nullptr);
  EXPECT_TRUE(left->isVertical);
  EXPECT_EQ(left->numberShift, 3);
  EXPECT_EQ(left->Engine, &s);
  // Column 0 from the first non-fixed row to the last row, not one beyond.
  EXPECT_EQ(left->rect, vRect<int>(0, 1, 0, 9));
  EXPECT_TRUE(s.LeftNumerate);

  s.SetTopNumerate(true, 0);
  auto* top = dynamic_cast<vCellNumeratorObject*>(s.ObjectAt(2));
  ASSERT_NE(top, nullptr);
  EXPECT_FALSE(top->isVertical);
  EXPECT_EQ(std::string(top->name.c_str()), "TopNumerator");
  EXPECT_EQ(top->rect, vRect<int>(1, 0, 9, 0));
  // The range queries see no cell beyond the sheet.
  vArray<int> found;
  // In a grid of ten by ten the last index is 9, so these cells lie one beyond the ends of the two
  // numerators. Both searches append to the same list, and one count covers them.
  s.FindDataOwnersObj(vPoint<int>(0, 10), found);
  s.FindDataOwnersObj(vPoint<int>(10, 0), found);
  EXPECT_EQ(found.count, 0);

  s.SetLeftNumerate(false, 0);
  s.SetTopNumerate(false, 0);
  EXPECT_EQ(Names(), "X ");
  EXPECT_FALSE(s.LeftNumerate || s.TopNumerate);
  s.LeftNumerate = true;
  s.SetLeftNumerate(false, 0);  // none there: only the flag
  EXPECT_FALSE(s.LeftNumerate);
  EXPECT_EQ(Names(), "X ");
}

TEST_F(PlacementTest, ShowingASheetMakesItsNumeratorsAnewForItsSize) {
  // Setting the flag alone makes no object. The numerator appears when ApplyProperty shows the
  // sheet.
  s.LeftNumerate = true;
  s.SetGridSize(4, 7);
  t.book.Paint();  // the driver then knows its window
  t.book.ApplyProperty(true);
  ASSERT_EQ(Names(), "LeftNumerator ");
  EXPECT_EQ(s.ObjectAt(0)->rect.bottom, 6);
  s.SetGridSize(4, 3);
  t.book.ApplyProperty(true);
  // The numerator ends at the last row, 7 - 1 = 6 before and 3 - 1 = 2 now, and follows the new
  // size only after ApplyProperty has run again.
  EXPECT_EQ(s.ObjectAt(0)->rect.bottom, 2);
}

TEST_F(PlacementTest, AParameterArrayTakesItsDescriptionRangeColourAndPath) {
  vRect<int> range(1, 2, 3, 4);
  // The semicolon inside the quotes of info belongs to the value and does not end the field.
  s.CreateCrArrayObject(zvar("P"), zvar("type=INT16;size=2;unit='mV';info='x;y';"), 0x00FF00, zvar("/a"), &range);
  auto* p = dynamic_cast<vCellCrArrayObject*>(s.ObjectAt(0));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->aParams.type, ZVAR::INT16);
  EXPECT_EQ(p->aParams.size, 2);
  EXPECT_EQ(p->aParams.unit, AnsiString("mV"));
  EXPECT_EQ(p->aParams.info, AnsiString("x;y"));
  EXPECT_TRUE(p->aParams.canbeInterpolated);
  EXPECT_EQ(p->aParams.name, AnsiString("P"));
  EXPECT_EQ(p->rect, range);
  EXPECT_EQ(p->color, 0x00FF00);
  EXPECT_EQ(std::string(p->path.View()), "/a");

  // What the description leaves out is empty or 0; the range is the first
  // selection, or nothing without one.
  s.Selections.SetSize(0);
  s.Selections.Add(vRect<int>(2, 2, 5, 5));
  s.Selections.Add(vRect<int>(7, 7, 8, 8));
  // With no range given, the first of the two selections is used and the second ignored. The flag
  // is written out here because the array above shows that it is true when left out.
  s.CreateCrArrayObject(zvar("Q"), zvar("canbeInterpolated=false;"), 0, zvar(), nullptr);
  auto* q = dynamic_cast<vCellCrArrayObject*>(s.ObjectAt(1));
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->aParams.type, ZVAR::DEFAULTTYPE);
  EXPECT_EQ(q->aParams.size, 0);
  EXPECT_TRUE(q->aParams.unit.IsEmpty());
  EXPECT_FALSE(q->aParams.canbeInterpolated);
  EXPECT_EQ(q->rect, vRect<int>(2, 2, 5, 5));
  s.Selections.SetSize(0);
  s.CreateCrArrayObject(zvar("R"), zvar(""), 0, zvar(), nullptr);
  EXPECT_EQ(s.ObjectAt(2)->rect, vRect<int>(0, 0, 0, 0));
}

TEST_F(PlacementTest, ImageDrawersOverARangeOrOneCell) {
  vRect<int> range(1, 1, 2, 3);
  s.CreateExtDrawRange(range, zvar("D"));
  EXPECT_NE(dynamic_cast<vCellImgDrawerObject*>(s.ObjectAt(0)), nullptr);
  EXPECT_EQ(s.ObjectAt(0)->rect, range);
  s.SetCellText(4, 4, zvar("old"));
  // An empty text leaves the cell as it is, while the next call has a text and overwrites it. Both
  // use the name E, so the second drawer replaces the first.
  s.CreateExtDrawCell(4, 4, zvar("E"), zvar(""));
  EXPECT_EQ(Text(s, 4, 4), "old");
  s.CreateExtDrawCell(4, 4, zvar("E"), zvar("{#hbar}"));
  EXPECT_EQ(Text(s, 4, 4), "{#hbar}");
  EXPECT_EQ(Names(), "D E ");
  // Column 40 is outside the ten columns. The object is placed there all the same, and the grid
  // does not grow to reach it.
  s.CreateExtDrawCell(40, 4, zvar("F"), zvar("far"));
  EXPECT_EQ(s.ObjectAt(2)->rect, vRect<int>(40, 4, 40, 4));
  EXPECT_EQ(s.ColCount, 10);
}

TEST_F(PlacementTest, OverlapPairsByTypeMask) {
  Place("A", {0, 0, 2, 2}, "kindA");
  Place("B", {2, 2, 4, 4}, "kindB");  // shares the corner cell (2, 2)
  Place("C", {5, 0, 6, 1}, "kindA");  // beside A, sharing nothing
  Place("D", {3, 0, 4, 1}, "kindA");  // columns 3-4 against A's 0-2: adjacent
  struct Case {
    const char* mask;
    bool found;
    std::vector<std::string> pairs;
  };
  // The mask is held against the second object of a pair: "kindB" gives only A,B and "kindA" only
  // B,A, while a mask that fits both types reports the overlap once from each side.
  const Case cases[] = {
      {"*", true, {"A,B", "B,A"}},
      {"kindB", true, {"A,B"}},
      {"kind?", true, {"A,B", "B,A"}},
      {"kindA", true, {"B,A"}},
      {"other", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(s.IsObjectsIntersect(zvar(c.mask), nullptr), c.found) << c.mask;
    FOBJLIST<zvar> pairs;
    pairs.AddCopy(zvar("kept"));  // the list is appended to
    EXPECT_EQ(s.IsObjectsIntersect(zvar(c.mask), &pairs), c.found) << c.mask;
    std::vector<std::string> got;
    for (auto* n = pairs.first; n; n = n->next) got.emplace_back(n->item->View());
    std::vector<std::string> want{"kept"};
    want.insert(want.end(), c.pairs.begin(), c.pairs.end());
    EXPECT_EQ(got, want) << c.mask;
  }
  // An empty mask matches an empty type name; an inverted range shares nothing.
  Place("E", {1, 1, 1, 1}, "");
  EXPECT_TRUE(s.IsObjectsIntersect(zvar(""), nullptr));
  s.Objects.DeleteAll();
  // The left column 3 lies right of the right column 1. If the corners were swapped into order,
  // the range would cover G's cell and the two would overlap.
  Place("F", {3, 3, 1, 1});
  Place("G", {2, 2, 2, 2});
  EXPECT_FALSE(s.IsObjectsIntersect(zvar("*"), nullptr));
}

TEST_F(PlacementTest, ParentsAreTheInnermostEnclosersInAnyListOrder) {
  const vRect<int> a(0, 0, 9, 9), b(1, 1, 5, 5), c(2, 2, 3, 3);
  // The order must start sorted, because next_permutation stops after the last arrangement in
  // sequence. From 0, 1, 2 it goes through all six.
  std::vector<int> order{0, 1, 2};
  do {
    s.Objects.DeleteAll();
    const vRect<int> rects[3] = {a, b, c};
    const char* names[3] = {"A", "B", "C"};
    for (int i : order) Place(names[i], rects[i]);
    s.TuneParents();
    auto parentOf = [&](const char* name) -> std::string {
      for (int i = 0; i < s.Objects.itemPtrs.count; ++i) {
        vCellObject* o = s.Objects.itemPtrs.data[i];
        // ParentIndex is a place in the list and changes with the order of placing, so it is
        // turned into a name that can be compared across the orders.
        if (o->name == name) return o->ParentIndex < 0 ? "-" : s.ObjectAt(o->ParentIndex)->name.c_str();
      }
      return "?";
    };
    EXPECT_EQ(parentOf("A"), "-");
    EXPECT_EQ(parentOf("B"), "A");
    EXPECT_EQ(parentOf("C"), "B");
  } while (std::next_permutation(order.begin(), order.end()));

  // Two objects over the same range: the earlier is the parent, never both.
  s.Objects.DeleteAll();
  Place("X", {1, 1, 2, 2});
  Place("Y", {1, 1, 2, 2});
  // Cleared on purpose, to show that TuneParents sets the sheet pointer again as well as the
  // parents.
  s.ObjectAt(0)->Engine = nullptr;
  s.TuneParents();
  EXPECT_EQ(s.ObjectAt(0)->ParentIndex, -1);
  EXPECT_EQ(s.ObjectAt(1)->ParentIndex, 0);
  EXPECT_EQ(s.ObjectAt(0)->Engine, &s);
}

TEST_F(PlacementTest, MovingShiftsTheListedObjectsAndSkipsBadIndexes) {
  Place("A", {0, 0, 1, 1});
  Place("B", {3, 3, 3, 3});
  Place("C", {0, 0, 5, 5});
  vArray<int> which;
  // Of the three objects only 0 to 2 are valid, so 7 and -1 must be passed over. The others shift
  // by the difference of the two points, two columns and one row, and A goes from 0,0,1,1 to
  // 2,1,3,2.
  for (int i : {0, 2, 7, -1}) which.Add(i);
  s.MoveObjects(vPoint<int>(0, 0), vPoint<int>(2, 1), which);
  EXPECT_EQ(s.ObjectAt(0)->rect, vRect<int>(2, 1, 3, 2));
  EXPECT_EQ(s.ObjectAt(1)->rect, vRect<int>(3, 3, 3, 3));
  EXPECT_EQ(s.ObjectAt(2)->rect, vRect<int>(2, 1, 7, 6));
  EXPECT_EQ(s.ObjectAt(1)->ParentIndex, 2);  // the parents are worked out again
}

TEST_F(PlacementTest, FindingObjectsByCellByAreaAndTheirExtremes) {
  int least = 0, greatest = 0;
  s.GetMinMaxObjYPos(least, greatest);
  // Without objects the limits come back reversed, least above greatest, so a caller must check
  // for that before using them as a range.
  EXPECT_EQ(least, INT_MAX);
  EXPECT_EQ(greatest, -INT_MAX);
  Place("A", {1, 2, 4, 6});
  Place("B", {3, 0, 3, 3});
  Place("C", {8, 8, 9, 9});
  vArray<int> found;
  found.Add(99);  // appended to, not emptied
  s.FindDataOwnersObj(vPoint<int>(3, 2), found);
  EXPECT_EQ(Values(found), (std::vector<int>{99, 0, 1}));
  // A and B both cover this cell, and the one earlier in the list is given.
  EXPECT_EQ(s.OwnerOfCell(3, 2), 0);
  vArray<int> inside;
  s.SelectObjects(vRect<int>(0, 0, 4, 6), inside);
  // A reaches exactly to the corner 4,6 of the area and still counts as inside. C lies outside.
  EXPECT_EQ(Values(inside), (std::vector<int>{0, 1}));
  s.GetMinMaxObjYPos(least, greatest);
  // The top of B gives 0 and the bottom of C gives 9. For the columns below, the left edge of A
  // gives 1.
  EXPECT_EQ(least, 0);
  EXPECT_EQ(greatest, 9);
  s.GetMinMaxObjXPos(least, greatest);
  EXPECT_EQ(least, 1);
  EXPECT_EQ(greatest, 9);
}

}  // namespace
