/*
 * Tests a linked list whose items are texts, and a search by name where the name is given as such
 * a text. Searches walk the nodes and leave the list's cursor and cached position behind as state,
 * so the checks inside a test depend on the order of the calls before them.
 */
#include <gtest/gtest.h>

#include "FOBJLISTTestItems.h"
#include "QolnLib/core/FOBJLIST.h"
#include "QolnLib/core/zvar.h"

TEST(FobjListZvar, ContainsComparesBytesAndLeavesCacheOnLastVisited) {
  FOBJLIST<zvar> list;
  zvar probe("x");
  EXPECT_FALSE(list.Contains(probe));
  list.AddCopy(zvar("Apple"));
  list.AddCopy(zvar("pear"));
  list.AddCopy(zvar(""));
  list.AddCopy(zvar("plum"));
  EXPECT_TRUE(list.Contains(zvar("pear")));
  EXPECT_EQ(list.cachedIndex, 1);
  EXPECT_EQ(list.cursor, list.cachedNode);
  EXPECT_FALSE(list.Contains(zvar("apple")));  // case counts
  // A search without a match has passed all four nodes, so the cache rests on index 3.
  EXPECT_EQ(list.cachedIndex, 3);
  EXPECT_FALSE(list.Contains(zvar("pea")));
  EXPECT_TRUE(list.Contains(zvar("")));
  EXPECT_TRUE(list.Contains(zvar()));  // a text without buffer is empty too
}

TEST(FobjListZvar, AddCopyHoldsItsOwnText) {
  FOBJLIST<zvar> list;
  zvar a("first");
  list.AddCopy(a);
  a = "changed";
  EXPECT_EQ(*list.First(), "first");
  EXPECT_EQ(list.cursor, list.last);
}

TEST(FobjListZvar, JoinUsesTheTexts) {
  FOBJLIST<zvar> list;
  EXPECT_EQ(list.Join(","), "");
  list.AddCopy(zvar("a"));
  EXPECT_EQ(list.Join(","), "a");
  list.AddCopy(zvar());
  list.AddCopy(zvar("c d"));
  EXPECT_EQ(list.Join(", "), "a, , c d");
}

TEST(FobjListZvar, FindByNameGivenAsText) {
  FOBJLIST<listtest::Item> list;
  listtest::Fill(list, 3);
  zvar wanted("n1");
  ASSERT_NE(list.FindByName(wanted), nullptr);
  EXPECT_EQ(list.cursor->item->number, 1);
  EXPECT_EQ(list.FindByName(zvar("N1")), nullptr);
  EXPECT_EQ(list.cursor->item->number, 1);  // put back
  list.DeleteAll();
}
