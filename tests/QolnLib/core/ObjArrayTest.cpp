/*
 * Exercises an array that can be shown in several sort orders without moving its elements. An
 * index table lists, for each place shown, the index of the element that belongs there;
 * currentTable picks the table that GetOrderedIndex and GetOrderedItem read, and -1 means the
 * stored order. CreateIndexTable fills a table and makes it current, Changed marks the tables out
 * of date or, with autoRecreate, rebuilds them, and ApplyITableOrder moves the elements for good
 * and drops the tables. The last test covers the cell arrays, which give new number slots the
 * value zero.
 */
#include "QolnLib/core/ObjArray.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "QolnLib/core/vRect.h"
#include "QolnLib/core/zvar.h"
#include "platform/rtl/AnsiString.h"

// Every member of the text instances must compile.
template class ObjArray<zvar>;
template class CellObjArray<zvar>;
template class ObjArray<CellObjArray<zvar> >;
template class CellObjArray<int>;

namespace {

void Fill(ObjArray<zvar>& a, std::initializer_list<const char*> texts) {
  for (const char* t : texts) a.Add(zvar(t));
}

std::vector<std::string> Texts(const ObjArray<zvar>& a) {
  std::vector<std::string> out;
  for (int i = 0; i < a.count; ++i) out.emplace_back(a.data[i].View());
  return out;
}

// Needs existing tables: indexTables is null before the first CreateIndexTable and again after
// ApplyITableOrder. The length is the table's own count, which can differ from that of the array.
std::vector<unsigned> Table(const ObjArray<zvar>& a, int table) {
  const auto& t = a.indexTables->data[table];
  return std::vector<unsigned>(t.data, t.data + t.count);
}

// The texts as shown through the current table.
std::vector<std::string> Shown(ObjArray<zvar>& a) {
  std::vector<std::string> out;
  // Reads by place, which can extend a table that is too short; hence the array is not const.
  for (int i = 0; i < a.count; ++i) out.emplace_back(a.GetOrderedItem(i)->View());
  return out;
}

using V = std::vector<unsigned>;
using S = std::vector<std::string>;

}  // namespace

TEST(ObjArray, StartsWithoutTablesAndCopiesElementWise) {
  ObjArray<zvar> a;
  EXPECT_EQ(a.flags, 0x0B);
  EXPECT_EQ(a.growStep, 6);
  EXPECT_EQ(a.currentTable, -1);
  EXPECT_FALSE(a.autoRecreate);
  EXPECT_FALSE(a.tablesOutOfDate);
  EXPECT_EQ(a.indexTables, nullptr);
  static_assert(std::is_same_v<decltype(a.currentTable), int32_t>);
  static_assert(std::is_base_of_v<vArray<zvar>, ObjArray<zvar>>);
}

TEST(ObjArray, IndexTableOrdersWithoutMovingElements) {
  struct Case {
    VSORTORDER order;
    V table;
  };
  // Entry i names the element shown at place i: for b, a, c the ascending order a, b, c is 1, 0, 2
  // and the descending one 2, 0, 1. Order 0 leaves the identity.
  for (const Case& c : {Case{1, {1, 0, 2}}, Case{2, {2, 0, 1}}, Case{0, {0, 1, 2}}}) {
    SCOPED_TRACE(int(c.order));
    ObjArray<zvar> a;
    Fill(a, {"b", "a", "c"});
    a.CreateIndexTable(c.order, 0);
    EXPECT_EQ(Table(a, 0), c.table);
    EXPECT_EQ(a.indexTables->data[0].sortOrder, c.order);
    EXPECT_EQ(a.currentTable, 0);
    EXPECT_EQ(Texts(a), (S{"b", "a", "c"}));
  }
}

TEST(ObjArray, ReadsThroughTheCurrentTable) {
  ObjArray<zvar> a;
  Fill(a, {"pear", "Apple", "fig", "apple", "Fig"});
  EXPECT_EQ(Shown(a), (S{"pear", "Apple", "fig", "apple", "Fig"}));
  a.CreateIndexTable(VSORT_ASCENDING, 0);
  EXPECT_EQ(Shown(a), (S{"apple", "Apple", "fig", "Fig", "pear"}));
  a.CreateIndexTable(VSORT_DESCENDING, 1);
  EXPECT_EQ(Shown(a), (S{"pear", "Fig", "fig", "Apple", "apple"}));
  a.currentTable = 0;
  EXPECT_EQ(Shown(a), (S{"apple", "Apple", "fig", "Fig", "pear"}));
}

TEST(ObjArray, CreatingAHigherTableMakesTheOnesBelowEmpty) {
  ObjArray<zvar> a;
  Fill(a, {"b", "a", "c"});
  // Table 2 is asked for while none exists, so 0 and 1 are made too, with no entries and sort
  // order 0.
  a.CreateIndexTable(VSORT_ASCENDING, 2);
  ASSERT_NE(a.indexTables, nullptr);
  EXPECT_EQ(a.indexTables->count, 3);
  EXPECT_EQ(a.currentTable, 2);
  for (int t : {0, 1}) {
    EXPECT_EQ(a.indexTables->data[t].count, 0);
    EXPECT_EQ(a.indexTables->data[t].sortOrder, 0);
  }
  EXPECT_EQ(Table(a, 2), (V{1, 0, 2}));
  EXPECT_TRUE(a.indexTables->data[2].flags & Growable);
}

TEST(ObjArray, NegativeTableNumberChangesNothing) {
  ObjArray<zvar> a;
  Fill(a, {"b", "a"});
  a.CreateIndexTable(VSORT_ASCENDING, -1);
  EXPECT_EQ(a.indexTables, nullptr);
  EXPECT_EQ(a.currentTable, -1);
}

TEST(ObjArray, OrderedIndexExtendsTheTableWithIdentityEntries) {
  ObjArray<zvar> a;
  Fill(a, {"c", "b", "a"});
  a.CreateIndexTable(VSORT_ASCENDING, 0);
  EXPECT_EQ(a.GetOrderedIndex(1), 1u);
  // The table has three entries, so places 3, 4 and 5 are appended, each naming itself.
  EXPECT_EQ(a.GetOrderedIndex(5), 5u);
  EXPECT_EQ(Table(a, 0), (V{2, 1, 0, 3, 4, 5}));
  // Within the spare capacity the table's count grows without a new buffer.
  const unsigned* buffer = a.indexTables->data[0].data;
  // Shortens the table by hand: entries 4 and 5 must be written again, and the unchanged pointer
  // shows that no new buffer was needed.
  a.indexTables->data[0].count = 4;
  EXPECT_EQ(a.GetOrderedIndex(5), 5u);
  EXPECT_EQ(a.indexTables->data[0].data, buffer);
}

TEST(ObjArray, OrderedIndexWithoutTableIsThePlaceItself) {
  ObjArray<zvar> a;
  EXPECT_EQ(a.GetOrderedIndex(7), 7u);
}

TEST(ObjArray, OrderedItemPastTheTableExtendsTheArray) {
  ObjArray<zvar> a;
  Fill(a, {"b", "a"});
  a.CreateIndexTable(VSORT_ASCENDING, 0);
  // Place 3 lies past the two entries 1, 0. The table grows to 1, 0, 2, 3 and the array grows to
  // four elements, so that index 3 exists.
  zvar* item = a.GetOrderedItem(3);
  EXPECT_EQ(a.count, 4);
  EXPECT_EQ(item, &a.data[3]);
  EXPECT_EQ(Table(a, 0), (V{1, 0, 2, 3}));
}

TEST(ObjArray, OrderedItemWithoutTableIsAt) {
  ObjArray<zvar> a;
  // Without Growable the empty array cannot make element 0, so the access throws, and what is
  // thrown is a plain string pointer.
  a.flags &= uint8_t(~Growable);
  const char* caught = nullptr;
  try {
    a.GetOrderedItem(0);
  } catch (const char* text) {
    caught = text;
  }
  EXPECT_STREQ(caught, "Index out of range");
}

TEST(ObjArray, ApplyingTheTableMakesTheOrderPermanent) {
  ObjArray<zvar> a;
  Fill(a, {"A", "B", "C"});
  // VSORT_NONE gives an identity table to edit by hand. Entries 1, 2, 0 form a cycle: place 0
  // takes B, place 1 takes C, and place 2 needs A, which has already been replaced at place 0
  // unless it was kept aside.
  a.CreateIndexTable(VSORT_NONE, 0);
  auto& t = a.indexTables->data[0];
  t.data[0] = 1;
  t.data[1] = 2;
  t.data[2] = 0;
  a.ApplyITableOrder();
  EXPECT_EQ(Texts(a), (S{"B", "C", "A"}));
  EXPECT_EQ(a.indexTables, nullptr);
  EXPECT_EQ(a.currentTable, -1);

  a.ApplyITableOrder();  // no current table: nothing
  EXPECT_EQ(Texts(a), (S{"B", "C", "A"}));
}

TEST(ObjArray, ApplyingASortedTableSortsTheElements) {
  ObjArray<zvar> a;
  Fill(a, {"kiwi", "Apple", "date", "apple", "cherry", "banana", "Banana", "fig", "grape", "lime", "lemon", "mango"});
  a.CreateIndexTable(VSORT_ASCENDING, 0);
  const S shown = Shown(a);
  a.ApplyITableOrder();
  EXPECT_EQ(Texts(a), shown);
  EXPECT_EQ(Texts(a), (S{"apple", "Apple", "banana", "Banana", "cherry", "date", "fig", "grape", "kiwi", "lemon",
                         "lime", "mango"}));
}

TEST(ObjArray, ApplyingAShorterTableKeepsTheTail) {
  ObjArray<zvar> a;
  Fill(a, {"c", "b", "a"});
  a.CreateIndexTable(VSORT_ASCENDING, 0);  // 2, 1, 0
  a.Add(zvar("z"));                        // into spare capacity: the table stays 3 long
  a.Add(zvar("y"));
  ASSERT_EQ(a.indexTables->data[0].count, 3);
  a.ApplyITableOrder();
  EXPECT_EQ(Texts(a), (S{"a", "b", "c", "z", "y"}));
}

TEST(ObjArray, ApplyingAnOutOfDateTableStaysInsideTheElements) {
  ObjArray<zvar> a;
  Fill(a, {"A", "B", "C", "D"});
  a.CreateIndexTable(VSORT_NONE, 0);
  auto& t = a.indexTables->data[0];
  t.data[0] = 3;  // repeats 3, skips 0
  t.data[1] = 3;
  t.data[2] = 1;
  t.data[3] = 9;  // past the end: the place keeps its element
  EXPECT_EQ(a.GetOrderedItem(0)->View(), "D");
  a.ApplyITableOrder();
  // Places 0 and 1 both receive D, place 2 receives B and place 3 keeps D, so A and C are lost. A
  // table that is not a permutation loses elements when applied.
  EXPECT_EQ(Texts(a), (S{"D", "D", "B", "D"}));
}

TEST(ObjArray, ChangesMarkTheTablesOutOfDate) {
  ObjArray<zvar> a;
  Fill(a, {"b", "a", "c"});
  a.CreateIndexTable(VSORT_ASCENDING, 0);
  EXPECT_FALSE(a.tablesOutOfDate);

  a.Delete(0, 1);
  EXPECT_TRUE(a.tablesOutOfDate);
  EXPECT_EQ(Table(a, 0), (V{1, 0, 2}));  // unchanged, one entry longer than the array

  a.RecreateIndexTables();
  EXPECT_FALSE(a.tablesOutOfDate);
  EXPECT_EQ(Table(a, 0), (V{0, 1}));  // a, c

  a.tablesOutOfDate = false;
  ASSERT_LT(a.count, a.capacity);
  a.Add(zvar("d"));  // spare capacity: no Changed
  EXPECT_FALSE(a.tablesOutOfDate);
  a.tablesOutOfDate = true;
  a.Add(zvar("e"));
  EXPECT_TRUE(a.tablesOutOfDate);
}

TEST(ObjArray, ChangedWithoutTablesMarksNothing) {
  ObjArray<zvar> a;
  Fill(a, {"b", "a"});
  a.Delete(0, 1);
  EXPECT_FALSE(a.tablesOutOfDate);
}

TEST(ObjArray, RecreatingLeavesTheLastTableCurrent) {
  ObjArray<zvar> a;
  Fill(a, {"b", "a", "c"});
  a.CreateIndexTable(VSORT_DESCENDING, 1);
  a.CreateIndexTable(VSORT_ASCENDING, 0);
  EXPECT_EQ(a.currentTable, 0);
  a.InsertSpace(0, 1);
  *a.At(0) = "0";
  // The elements are now 0, b, a, c, which gives 0, 2, 1, 3 ascending and 3, 1, 2, 0 descending.
  // The rebuild leaves table 1 current although 0 was before, so a caller who wants the earlier
  // order must select it again.
  a.RecreateIndexTables();
  EXPECT_EQ(a.currentTable, 1);
  EXPECT_EQ(Table(a, 0), (V{0, 2, 1, 3}));
  EXPECT_EQ(Table(a, 1), (V{3, 1, 2, 0}));
}

TEST(ObjArray, AutoRecreateRebuildsOnEveryChange) {
  ObjArray<zvar> a;
  Fill(a, {"b", "a", "c"});
  a.CreateIndexTable(VSORT_ASCENDING, 0);
  a.autoRecreate = true;
  a.Delete(1, 1);  // b, c
  EXPECT_FALSE(a.tablesOutOfDate);
  EXPECT_EQ(Table(a, 0), (V{0, 1}));
  a.InsertSpace(0, 1);
  a.data[0] = "a";
  // Writing through data goes unnoticed by the array, so the rebuild has to be asked for once the
  // text is in place.
  a.Changed();
  EXPECT_EQ(Shown(a), (S{"a", "b", "c"}));
}

TEST(ObjArray, TextAndAnsiStringOrdersDiffer) {
  ObjArray<zvar> texts;
  Fill(texts, {"Banana", "apple"});
  texts.CreateIndexTable(VSORT_ASCENDING, 0);
  EXPECT_EQ(Table(texts, 0), (V{1, 0}));  // apple before Banana

  ObjArray<AnsiString> bytes;
  bytes.Add(AnsiString("apple"));
  bytes.Add(AnsiString("Banana"));
  // Byte order puts B, 66, below a, 97, so the capital letter comes first; the text order above
  // goes by letter before case.
  bytes.CreateIndexTable(VSORT_ASCENDING, 0);
  auto& t = bytes.indexTables->data[0];
  EXPECT_EQ(V(t.data, t.data + t.count), (V{1, 0}));  // Banana before apple
}

TEST(ObjArray, ElementTypesOrderByTheirKeys) {
  ObjArray<vRect<int>> rects;  // by the first coordinate
  rects.Add(vRect<int>(5, 0, 0, 0));
  rects.Add(vRect<int>(-3, 9, 9, 9));
  rects.Add(vRect<int>(1, -9, 0, 0));
  rects.CreateIndexTable(VSORT_ASCENDING, 0);
  auto& rt = rects.indexTables->data[0];
  EXPECT_EQ(V(rt.data, rt.data + rt.count), (V{1, 2, 0}));

  ObjArray<CellObjArray<zvar>> rows;  // by their number of cells
  // Each pointer from At is used at once, as the next call may move the rows to a new buffer.
  rows.At(0)->SetSize(3);
  rows.At(1)->SetSize(1);
  rows.At(2)->SetSize(2);
  rows.CreateIndexTable(VSORT_DESCENDING, 0);
  auto& wt = rows.indexTables->data[0];
  EXPECT_EQ(V(wt.data, wt.data + wt.count), (V{0, 2, 1}));

  ObjArray<short> shorts;  // signed
  for (short s : {short(3), short(-2), short(0)}) shorts.Add(s);
  // Signed comparison gives -2, 0, 3; read as unsigned, -2 would be 65534 and come last.
  shorts.CreateIndexTable(VSORT_ASCENDING, 0);
  auto& st = shorts.indexTables->data[0];
  EXPECT_EQ(V(st.data, st.data + st.count), (V{1, 2, 0}));

  ObjArray<bool> flags;
  for (bool f : {true, false, true, false}) flags.Add(f);
  flags.CreateIndexTable(VSORT_DESCENDING, 0);
  auto& ft = flags.indexTables->data[0];
  EXPECT_EQ(V(ft.data, ft.data + ft.count), (V{0, 2, 1, 3}));
}

namespace {
struct Unordered {  // like the report-table column settings: no order at all
  int value = 0;
};
}  // namespace

TEST(ObjArray, ATypeWithoutOrderKeepsTheIdentity) {
  ObjArray<Unordered> a;
  for (int v : {3, 1, 2}) a.Add(Unordered{v});
  // This must also compile for a type without comparison operators; asking for ascending order
  // then changes nothing.
  a.CreateIndexTable(VSORT_ASCENDING, 0);
  auto& t = a.indexTables->data[0];
  EXPECT_EQ(V(t.data, t.data + t.count), (V{0, 1, 2}));
}

TEST(ObjArray, CopyingAnElementBringsItsTables) {
  ObjArray<CellObjArray<zvar>> rows;
  CellObjArray<zvar>* row = rows.At(0);
  row->Add(zvar("b"));
  row->Add(zvar("a"));
  row->CreateIndexTable(VSORT_ASCENDING, 0);
  row->autoRecreate = true;

  rows.SetCapacity(50);  // reallocates: every row is copied into the new buffer
  // The earlier row pointer points into the buffer given up by SetCapacity, so it has to be
  // fetched again.
  row = &rows.data[0];
  ASSERT_NE(row->indexTables, nullptr);
  EXPECT_EQ(row->currentTable, 0);
  EXPECT_TRUE(row->autoRecreate);
  EXPECT_EQ(row->GetOrderedItem(0)->View(), "a");
  EXPECT_EQ(row->data[0].View(), "b");

  // A source without tables leaves the target's tables but gives its number.
  CellObjArray<zvar> plain;
  plain.Add(zvar("x"));
  rows.data[0] = plain;
  EXPECT_NE(rows.data[0].indexTables, nullptr);
  EXPECT_EQ(rows.data[0].currentTable, -1);
  EXPECT_EQ(rows.data[0].data[0].View(), "x");
}

TEST(ObjArray, CopyIsIndependent) {
  ObjArray<zvar> a;
  Fill(a, {"b", "a"});
  a.CreateIndexTable(VSORT_ASCENDING, 0);
  ObjArray<zvar> b(a);
  b.indexTables->data[0].data[0] = 1;
  b.data[0] = "changed";
  EXPECT_EQ(a.indexTables->data[0].data[0], 1u);
  EXPECT_EQ(a.data[0].View(), "b");
  EXPECT_EQ(b.indexTables->data[0].data[1], 0u);
}

TEST(CellObjArray, NumberCellsReadAsZero) {
  CellObjArray<int> ints;
  ASSERT_TRUE(ints.HasClearingValue());
  EXPECT_EQ(*ints.GetClearingValue(), 0);
  EXPECT_TRUE(ints.flags & InitNewSlots);
  EXPECT_EQ(*ints.At(4), 0);
  *ints.At(2) = 7;
  EXPECT_EQ(*ints.At(3), 0);

  // Slots a deletion left behind, and spare capacity from Add, come back as 0.
  ints.Delete(1, -1);
  // A count of -1 deletes up to the end. The twenty nines at places 1 to 20 are dropped that way,
  // and At(10) then reuses the same slots, which must not read 9.
  for (int i = 0; i < 20; ++i) ints.Add(9);
  ints.Delete(1, -1);
  // Growth has to stay inside the buffer that held the nines, or the check would prove nothing.
  ASSERT_GT(ints.capacity, 10);
  EXPECT_EQ(*ints.At(10), 0);
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(ints.data[i], 0) << i;

  CellObjArray<double> reals;
  EXPECT_EQ(*reals.At(3), 0.0);

  CellObjArray<zvar> texts;
  EXPECT_FALSE(texts.HasClearingValue());
  EXPECT_EQ(texts.flags, 0x0B);
}
