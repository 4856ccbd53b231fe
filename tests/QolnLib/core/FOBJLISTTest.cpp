/*
 * Exercises a doubly linked list that owns its items and remembers two places: a cursor, moved by
 * walking, searching and most changes, and a cached index with its node, which serves repeated
 * access by index. The two move separately, so the tests set them apart on purpose and then check
 * both after each kind of operation. Structural checks go through Consistent and Names, while
 * counters of live items show that each removal deletes an item once. The last part repeats the
 * ownership checks for items that hold their list node in their own memory.
 */
#include "QolnLib/core/FOBJLIST.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "FOBJLISTTestItems.h"

using listtest::Consistent;
using listtest::Fill;
using listtest::Item;
using listtest::Names;
using Strings = std::vector<std::string>;

namespace {

// Reads through GetItem, so it can move the cursor and the cache just as GetItem does. A missing
// item becomes "(null)", which lets a string comparison fail with a readable message. The pointer
// belongs to the item's name and must not be kept after the item is deleted.
const char* NameAt(FOBJLIST<Item>& list, int i) {
  Item* it = list.GetItem(i);
  return it ? it->name.c_str() : "(null)";
}

// The counter starts at zero for each test and must be back at zero in TearDown. Lists local to a
// test body are destroyed before that, so the check covers their destructors too.
class ListFixture : public ::testing::Test {
protected:
  void SetUp() override { listtest::liveItems = 0; }
  void TearDown() override { EXPECT_EQ(listtest::liveItems, 0) << "items leaked or deleted twice"; }
};

using FobjList = ListFixture;

}  // namespace

// Calls that need a node must accept a list without one, including deletions at index 0, and must
// leave both ends, the cursor and the cache unset.
TEST_F(FobjList, EmptyListAnswersNullAndChangesNothing) {
  FOBJLIST<Item> list;
  EXPECT_EQ(list.First(), nullptr);
  EXPECT_EQ(list.Next(), nullptr);
  EXPECT_EQ(list.Prev(), nullptr);
  EXPECT_EQ(list.GetItem(0), nullptr);
  EXPECT_EQ(list.FindByName("x"), nullptr);
  EXPECT_EQ(list.FindObject("", 0), nullptr);
  EXPECT_TRUE(list.Join(",").IsEmpty());
  list.DeleteAll();
  list.Sort();
  list.DeleteRange(0, 0);
  list.Delete(0);
  list.DeleteCurrent();
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.first, nullptr);
  EXPECT_EQ(list.last, nullptr);
  EXPECT_EQ(list.cursor, nullptr);
  EXPECT_EQ(list.cachedIndex, FOBJLIST<Item>::kNoCache);
}

// Add puts the cursor on the new last node. AddFirst sets it just when the list was empty: "b"
// gets the cursor, and "a" placed before it does not take it away.
TEST_F(FobjList, AddMovesCursorAddFirstOnlyInEmptyList) {
  FOBJLIST<Item> list;
  list.AddFirst(new Item("b"));
  ASSERT_NE(list.cursor, nullptr);
  EXPECT_EQ(list.cursor->item->name, "b");
  list.AddFirst(new Item("a"));
  EXPECT_EQ(list.cursor->item->name, "b");  // stays
  list.Add(new Item("c"));
  EXPECT_EQ(list.cursor, list.last);
  EXPECT_EQ(Names(list), (Strings{"a", "b", "c"}));
  list.Add(nullptr);  // refused: every node holds an item
  EXPECT_EQ(list.count, 3);
  EXPECT_TRUE(Consistent(list));
}

TEST_F(FobjList, AddResetsCache) {
  FOBJLIST<Item> list;
  Fill(list, 4);
  list.GetItem(2);
  EXPECT_EQ(list.cachedIndex, 2);
  list.Add(new Item("x"));
  EXPECT_LT(list.cachedIndex, 0);
  list.GetItem(2);
  list.AddFirst(new Item("y"));
  EXPECT_LT(list.cachedIndex, 0);
  // The list is now y, n0, n1, n2, n3, x. Had the cache still paired index 2 with n2, index 3
  // would have led to n3.
  EXPECT_EQ(NameAt(list, 3), std::string("n2"));
}

TEST_F(FobjList, IterationWalksBothWaysAndFallsOffTheEnds) {
  FOBJLIST<Item> list;
  Fill(list, 3);
  std::string seen;
  for (Item* it = list.First(); it; it = list.Next()) seen += it->name.c_str();
  EXPECT_EQ(seen, "n0n1n2");
  // Running off the end clears the cursor, so Prev cannot step back in from there; a new walk has
  // to set the cursor first.
  EXPECT_EQ(list.cursor, nullptr);
  EXPECT_EQ(list.Prev(), nullptr);  // no cursor: nothing
  // The walk above left no cached index, so this call is a miss and puts the cursor on n2, ready
  // for walking back.
  list.GetItem(2);
  EXPECT_EQ(list.Prev()->name, "n1");
  EXPECT_EQ(list.Prev()->name, "n0");
  EXPECT_EQ(list.Prev(), nullptr);
  EXPECT_EQ(list.cursor, nullptr);
}

// A miss moves the cursor to the node found, but a hit returns the cached item and leaves the
// cursor alone. Here Next takes the cursor to n4, the second request for index 3 is a hit, and the
// following Next gives n5, not n4. Code that mixes GetItem with Next must allow for this.
TEST_F(FobjList, GetItemCacheHitLeavesCursor) {
  FOBJLIST<Item> list;
  Fill(list, 8);
  EXPECT_STREQ(NameAt(list, 3), "n3");
  EXPECT_EQ(list.Next()->name, "n4");
  EXPECT_STREQ(NameAt(list, 3), "n3");  // from the cache
  EXPECT_EQ(list.cursor->item->name, "n4");
  EXPECT_EQ(list.Next()->name, "n5");
}

TEST_F(FobjList, GetItemAtEndsAndBeyond) {
  FOBJLIST<Item> list;
  Fill(list, 5);
  list.GetItem(2);
  auto* cursorBefore = list.cursor;
  // With five items, 5 is the first index past the end. A refused index, too large or negative,
  // changes neither the cursor nor the cache.
  EXPECT_EQ(list.GetItem(5), nullptr);
  EXPECT_EQ(list.GetItem(-1), nullptr);
  EXPECT_EQ(list.cursor, cursorBefore);
  EXPECT_EQ(list.cachedIndex, 2);
  EXPECT_STREQ(NameAt(list, 4), "n4");
  EXPECT_EQ(list.cursor, list.last);
  EXPECT_EQ(list.cachedIndex, 4);
  EXPECT_EQ(list.cachedNode, list.last);
  EXPECT_STREQ(NameAt(list, 0), "n0");
  EXPECT_EQ(list.cachedNode, list.first);
}

TEST_F(FobjList, GetItemFindsEveryIndexFromAnyCacheState) {
  FOBJLIST<Item> list;
  Fill(list, 23);
  // The fixed seed repeats the same sequence of indexes on each run, so a failure can be
  // reproduced.
  std::mt19937 rng(7);
  for (int step = 0; step < 3000; ++step) {
    const int i = int(rng() % 25);  // a few beyond the end
    const int cacheBefore = list.cachedIndex;
    Item* it = list.GetItem(i);
    if (i >= list.count) {
      EXPECT_EQ(it, nullptr);
      EXPECT_EQ(list.cachedIndex, cacheBefore);
      continue;
    }
    ASSERT_NE(it, nullptr);
    EXPECT_EQ(it->number, i);
    EXPECT_EQ(list.cachedIndex, i);
    // On a hit the cursor may be elsewhere, because the Next at the end of an earlier step moved
    // it without the cache. Cursor and cached node are therefore compared after a miss alone.
    if (i != cacheBefore) {
      EXPECT_EQ(list.cursor, list.cachedNode);
    }
    ASSERT_TRUE(Consistent(list));
    if (rng() % 5 == 0) list.Next();  // moves the cursor, not the cache
  }
}

// Deleting index 2 of n0 to n4 moves the cursor back to n1, while the cache stays at index 2 and
// now holds n3, the node that slid into that place. Repeated deletion at one index thus needs no
// new search.
TEST_F(FobjList, DeleteKeepsIndexInCacheWithFollowingNode) {
  FOBJLIST<Item> list;
  Fill(list, 5);
  list.Delete(2);
  EXPECT_EQ(Names(list), (Strings{"n0", "n1", "n3", "n4"}));
  EXPECT_EQ(list.cursor->item->name, "n1");
  EXPECT_EQ(list.cachedIndex, 2);
  EXPECT_EQ(list.cachedNode->item->name, "n3");
  EXPECT_TRUE(Consistent(list));
  // The same index again hits the cache while the cursor is elsewhere: the
  // node at the index goes, not the cursor's.
  list.Delete(2);
  EXPECT_EQ(Names(list), (Strings{"n0", "n1", "n4"}));
  EXPECT_TRUE(Consistent(list));
}

// At the ends one neighbour is missing. Without a following node the cache is dropped, and without
// a previous node the cursor becomes null; the other of the two still moves to the neighbour that
// exists.
TEST_F(FobjList, DeleteLastOrFirstNode) {
  FOBJLIST<Item> list;
  Fill(list, 5);
  list.Delete(4);
  EXPECT_LT(list.cachedIndex, 0);
  EXPECT_EQ(list.cursor, list.last);
  EXPECT_EQ(list.last->item->name, "n3");
  list.Delete(0);
  EXPECT_EQ(list.cursor, nullptr);
  EXPECT_EQ(list.cachedIndex, 0);
  EXPECT_EQ(list.first->item->name, "n1");
  EXPECT_EQ(list.first->prev, nullptr);
  list.Delete(7);  // outside the list: nothing
  list.Delete(-1);
  EXPECT_EQ(Names(list), (Strings{"n1", "n2", "n3"}));
  EXPECT_TRUE(Consistent(list));
}

TEST_F(FobjList, DeleteCurrentMovesCursorBack) {
  FOBJLIST<Item> list;
  Fill(list, 4);
  list.FindByName("n2");
  list.DeleteCurrent();
  // The cursor steps back to n1 so that the next call to Next reaches n3 without skipping it.
  // After deletion of the first node there is nothing to step back to, and Next returns null
  // instead of starting at the new first node.
  EXPECT_EQ(list.cursor->item->name, "n1");
  EXPECT_EQ(list.Next()->name, "n3");
  EXPECT_LT(list.cachedIndex, 0);
  list.First();
  list.DeleteCurrent();
  EXPECT_EQ(list.cursor, nullptr);
  EXPECT_EQ(list.Next(), nullptr);
  list.DeleteCurrent();  // no cursor: nothing
  EXPECT_EQ(Names(list), (Strings{"n1", "n3"}));
  EXPECT_TRUE(Consistent(list));
}

TEST_F(FobjList, DeleteRangeEdges) {
  struct Case {
    int from, to;
    Strings left;
  };
  // Both bounds are inclusive, so {1, 3} removes three items and {0, 0} removes one. A range
  // partly outside is cut, as {3, 99} removes n3 and n4, but one wholly before the list removes
  // nothing.
  const Case cases[] = {
      {2, 1, {"n0", "n1", "n2", "n3", "n4"}},  // to < from
      {5, 5, {"n0", "n1", "n2", "n3", "n4"}},  // from = count
      {0, 4, {}},
      {1, 3, {"n0", "n4"}},
      {0, 0, {"n1", "n2", "n3", "n4"}},
      {4, 4, {"n0", "n1", "n2", "n3"}},
      {3, 99, {"n0", "n1", "n2"}},  // cut to the end
      {-2, 1, {"n2", "n3", "n4"}},  // cut to the start
      {-3, -1, {"n0", "n1", "n2", "n3", "n4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to));
    FOBJLIST<Item> list;
    Fill(list, 5);
    list.GetItem(2);
    // A range that removes nothing must keep the cache at index 2, while a real removal clears
    // both cursor and cache.
    const bool changes = c.left.size() != 5;
    list.DeleteRange(c.from, c.to);
    EXPECT_EQ(Names(list), c.left);
    EXPECT_TRUE(Consistent(list));
    if (changes) {
      EXPECT_EQ(list.cursor, nullptr);
      EXPECT_LT(list.cachedIndex, 0);
    } else {
      EXPECT_EQ(list.cachedIndex, 2);
    }
    if (!c.left.empty()) {
      // Asking for the last remaining index makes the list search again after the removal, which
      // would expose a stale node or count.
      EXPECT_STREQ(NameAt(list, int(c.left.size()) - 1), c.left.back().c_str());
    }
  }
}

TEST_F(FobjList, FindByNameExactAndCursorBehaviour) {
  FOBJLIST<Item> list;
  list.Add(new Item("Alpha"));
  list.Add(new Item("beta"));
  list.Add(new Item("beta", 2));
  // Index 1 is cached and the cursor is then sent back to the start, so the checks below can tell
  // which of the two FindByName changes.
  list.GetItem(1);
  list.First();
  Item* found = list.FindByName("beta");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->number, 0);  // the first of two
  EXPECT_EQ(list.cursor->item, found);
  EXPECT_EQ(list.cachedIndex, 1);  // cache untouched
  list.First();
  EXPECT_EQ(list.FindByName("alpha"), nullptr);  // case counts
  // A failed search ends with the cursor where it was before, not null as after a walk past the
  // end.
  EXPECT_EQ(list.cursor, list.first);           // put back
}

// A name that isn't empty is compared with the names, and an empty one switches to the numbers. An
// item whose own name is empty can therefore not be found by that name: the call with "" and 10
// gives "a", not the second item.
TEST_F(FobjList, FindObjectByNameOrNumberBothWays) {
  FOBJLIST<Item> list;
  list.Add(new Item("a", 10));
  list.Add(new Item("", 20));
  list.Add(new Item("c", 10));
  list.Add(new Item("d", 30));
  EXPECT_EQ(list.FindObject("c", 0)->name, "c");
  EXPECT_EQ(list.FindObject("", 10)->name, "a");  // empty name: numbers
  auto* third = list.first->next->next;
  // Number 10 occurs at "a" and "c". Starting at the third node finds "c" itself, and starting at
  // the last node and going backwards also meets "c" before "a".
  EXPECT_EQ(list.FindObject("", 10, false, third)->name, "c");   // start included
  EXPECT_EQ(list.FindObject("", 10, true, list.last)->name, "c");  // towards first
  EXPECT_EQ(list.FindObject("d", 0, true, third), nullptr);
  list.First();
  EXPECT_EQ(list.FindObject("", 99), nullptr);
  EXPECT_EQ(list.cursor, list.first);  // not touched
}

// These searches return nodes and take their start from the caller, so they can run in the middle
// of a walk. The start node itself is examined, a null start gives null, and a match on the wrong
// side of the start is not found.
TEST_F(FobjList, NodeSearchesTouchNeitherCursorNorCache) {
  FOBJLIST<Item> list;
  Fill(list, 6);
  list.GetItem(4);
  auto* cursorBefore = list.cursor;
  auto* n2 = list.FindNodeByName("n2", list.first);
  ASSERT_NE(n2, nullptr);
  EXPECT_EQ(n2->item->number, 2);
  EXPECT_EQ(list.FindNodeByName("n1", n2), nullptr);
  EXPECT_EQ(list.FindNodeByNameBack("n1", n2)->item->number, 1);
  EXPECT_EQ(list.FindNodeByNumber(5, n2)->item->name, "n5");
  EXPECT_EQ(list.FindNodeByNumberBack(2, n2), n2);
  EXPECT_EQ(list.FindNodeByNumberBack(5, n2), nullptr);
  EXPECT_EQ(list.FindNodeByNumber(1, nullptr), nullptr);
  EXPECT_EQ(list.cursor, cursorBefore);
  EXPECT_EQ(list.cachedIndex, 4);
}

TEST_F(FobjList, SortIsStableAndEndsOnLast) {
  FOBJLIST<Item> list;
  // Items are named by position, so the order among equal keys can be read off: key 1 belongs to
  // i1, i3 and i7, which must stay in that sequence behind i5 with key 0.
  const int keys[] = {3, 1, 2, 1, 3, 0, 2, 1};
  for (int i = 0; i < 8; ++i) list.Add(new Item(("i" + std::to_string(i)).c_str(), i, keys[i]));
  list.GetItem(3);
  list.Sort();
  EXPECT_EQ(Names(list), (Strings{"i5", "i1", "i3", "i7", "i2", "i6", "i0", "i4"}));
  EXPECT_EQ(list.cursor, list.last);
  EXPECT_LT(list.cachedIndex, 0);
  EXPECT_TRUE(Consistent(list));
  // Descending by a caller's order, equal keys still in their order.
  list.Sort([](const Item& a, const Item& b) { return a.key < b.key; });
  EXPECT_EQ(Names(list), (Strings{"i0", "i4", "i2", "i6", "i1", "i3", "i7", "i5"}));
}

// Prev clears the cursor while index 0 stays cached. A sort of a longer list would put the cursor
// on the last node and drop the cache, so both values show that a single node is left alone.
TEST_F(FobjList, SortOfOneNodeTouchesNothing) {
  FOBJLIST<Item> list;
  list.Add(new Item("only"));
  list.GetItem(0);
  list.Prev();
  list.Sort();
  EXPECT_EQ(list.cursor, nullptr);
  EXPECT_EQ(list.cachedIndex, 0);
}

TEST_F(FobjList, SortMatchesStableSortOnLargeLists) {
  std::mt19937 rng(11);
  for (int n : {2, 3, 17, 1000, 4097}) {
    FOBJLIST<Item> list;
    std::vector<std::pair<int, int>> expect;  // key, number
    for (int i = 0; i < n; ++i) {
      // Keys run from 0 to 49, so 1000 items share each key about twenty times. The number records
      // the insertion position, and comparing it shows equal keys that changed places.
      const int k = int(rng() % 50);
      list.Add(new Item("x", i, k));
      expect.emplace_back(k, i);
    }
    std::stable_sort(expect.begin(), expect.end(), [](auto& a, auto& b) { return a.first < b.first; });
    list.Sort();
    ASSERT_TRUE(Consistent(list));
    int i = 0;
    for (auto* p = list.first; p; p = p->next, ++i) ASSERT_EQ(p->item->number, expect[size_t(i)].second) << n;
  }
}

TEST_F(FobjList, JoinNamesWithSeparatorAndKeepsCursor) {
  FOBJLIST<Item> list;
  EXPECT_EQ(list.Join(", "), "");
  list.Add(new Item("one"));
  EXPECT_EQ(list.Join(", "), "one");
  list.Add(new Item("two"));
  list.Add(new Item(""));
  list.Add(new Item("four"));
  list.GetItem(1);
  auto* cursorBefore = list.cursor;
  // An empty name still takes its place between two separators. The join leaves the cursor and
  // cache alone, so it may be called during a walk.
  EXPECT_EQ(list.Join(", "), "one, two, , four");
  EXPECT_EQ(list.cursor, cursorBefore);
  EXPECT_EQ(list.cachedIndex, 1);
}

TEST_F(FobjList, TextListsJoinTheirTexts) {
  FOBJLIST<AnsiString> list;
  list.AddCopy(AnsiString("a"));
  AnsiString b("b");
  list.AddCopy(b);
  b = "changed";  // the list holds its own copy
  EXPECT_EQ(list.Join("|"), "a|b");
}

// Called through the base class, Clear resets the list's own name and number but keeps its nodes
// and items; emptying the list is the work of DeleteAll.
TEST_F(FobjList, ClearOfTheRootKeepsTheNodes) {
  FOBJLIST<Item> list;
  Fill(list, 3);
  list.name = "list";
  list.number = 4;
  FOBJECT& root = list;
  root.Clear();
  EXPECT_TRUE(list.name.IsEmpty());
  EXPECT_EQ(list.number, 0);
  EXPECT_EQ(list.count, 3);
  EXPECT_EQ(listtest::liveItems, 3);
}

TEST_F(FobjList, EveryRemovalDeletesItsItemsOnce) {
  {
    FOBJLIST<Item> list;
    Fill(list, 10);
    list.Delete(3);
    EXPECT_EQ(listtest::liveItems, 9);
    list.First();
    list.DeleteCurrent();
    EXPECT_EQ(listtest::liveItems, 8);
    // Eight items are left and the inclusive range 2 to 5 removes four of them, which leaves four.
    list.DeleteRange(2, 5);
    EXPECT_EQ(listtest::liveItems, 4);
    list.DeleteAll();
    EXPECT_EQ(listtest::liveItems, 0);
    Fill(list, 5);  // refilled after emptying; the destructor deletes these
  }
  EXPECT_EQ(listtest::liveItems, 0);
}

// An inner list is itself a named item, so the outer list can find and join by inner names.
// Deleting one inner list takes its four items along, from 12 to 8.
TEST_F(FobjList, ListsOfListsOwnAllTheWayDown) {
  {
    FOBJLIST<FOBJLIST<Item>> outer;
    for (int i = 0; i < 3; ++i) {
      auto* inner = new FOBJLIST<Item>;
      inner->name = ("inner" + std::to_string(i)).c_str();
      Fill(*inner, 4);
      outer.Add(inner);
    }
    EXPECT_EQ(listtest::liveItems, 12);
    EXPECT_EQ(outer.FindByName("inner1")->count, 4);
    EXPECT_EQ(outer.Join(";"), "inner0;inner1;inner2");
    outer.Delete(1);
    EXPECT_EQ(listtest::liveItems, 8);
  }
  EXPECT_EQ(listtest::liveItems, 0);
  // Deleting a list through a FOBJECT pointer relies on a virtual destructor in the base.
  std::unique_ptr<FOBJECT> asRoot(new FOBJLIST<Item>);
  Fill(static_cast<FOBJLIST<Item>&>(*asRoot), 3);
  asRoot.reset();  // through the root: the list's items go too
  EXPECT_EQ(listtest::liveItems, 0);
}

TEST_F(FobjList, NodeOwnsWhatItHolds) {
  {
    FLISTOBJECT<Item> node;
    EXPECT_TRUE(node.owns);
    node.SetItem(new Item("a"));
    node.SetItem(new Item("b"));  // a is deleted
    EXPECT_EQ(listtest::liveItems, 1);
    // Setting the item a node already holds must not delete it first, or the node would be left
    // with a dangling pointer.
    node.SetItem(node.item);  // the same item again stays
    EXPECT_EQ(listtest::liveItems, 1);
  }
  EXPECT_EQ(listtest::liveItems, 0);
  Item kept("kept");
  {
    FLISTOBJECT<Item> borrowed;
    // The item lives on the stack here, so a node that owned it would delete memory that did not
    // come from new.
    borrowed.owns = false;
    borrowed.SetItem(&kept);
  }
  EXPECT_EQ(listtest::liveItems, 1);  // kept is still alive
}

TEST_F(FobjList, MoveItemRelinksTheNodeAndKeepsTheEndsRight) {
  struct Case {
    int from, to;
    Strings expected;
  };
  // Four items named as Fill names them; see the first row for the start order.
  FOBJLIST<Item> probe;
  Fill(probe, 4);
  const Strings start = Names(probe);
  probe.DeleteAll();
  auto order = [&](std::initializer_list<int> idx) {
    Strings s;
    for (int i : idx) s.push_back(start[size_t(i)]);
    return s;
  };
  // The target counts positions before the move, and the node goes in front of the one that stood
  // there: {0, 3} leaves the item at index 2. Neighbours are the exception, since {0, 1} by that
  // rule would change nothing but exchanges the two.
  const Case cases[] = {
      {0, 0, order({0, 1, 2, 3})},   // to = from: nothing
      {0, 1, order({1, 0, 2, 3})},   // next neighbour: exchange
      {3, 4, order({0, 1, 2, 3})},   // last with "next": nothing
      {2, 1, order({0, 2, 1, 3})},   // previous neighbour: exchange
      {0, 3, order({1, 2, 0, 3})},   // before the node that stood at 3
      {3, 0, order({3, 0, 1, 2})},   // to the front
      {1, 9, order({0, 2, 3, 1})},   // past the end: appended
      {-1, 2, order({0, 1, 2, 3})},  // from outside: nothing
      {4, 0, order({0, 1, 2, 3})},
      {1, -1, order({0, 1, 2, 3})},  // negative to: nothing
  };
  for (const Case& c : cases) {
    FOBJLIST<Item> list;
    Fill(list, 4);
    list.GetItem(2);  // a cache that a move must not leave stale
    list.MoveItem(c.from, c.to);
    EXPECT_EQ(Names(list), c.expected) << c.from << " -> " << c.to;
    EXPECT_TRUE(Consistent(list)) << c.from << " -> " << c.to;
    EXPECT_STREQ(NameAt(list, 2), c.expected[2].c_str());
  }
}

TEST_F(FobjList, TakeFirstHandsTheItemToTheCaller) {
  FOBJLIST<Item> list;
  EXPECT_EQ(list.TakeFirst(), nullptr);
  Fill(list, 3);
  list.GetItem(1);
  std::unique_ptr<Item> taken(list.TakeFirst());
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->name, "n0");
  EXPECT_EQ(Names(list), (Strings{"n1", "n2"}));
  EXPECT_TRUE(Consistent(list));
  // Index 1 was cached for n1 before the first node left. It now means n2, so a cache kept
  // unchanged would give the wrong item.
  EXPECT_STREQ(NameAt(list, 1), "n2");
  EXPECT_EQ(listtest::liveItems, 3);  // taken, not deleted
  // The next item is taken before reset deletes the one held so far, and the last one is deleted
  // when the pointer goes out of scope.
  taken.reset(list.TakeFirst());
  taken.reset(list.TakeFirst());
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.first, nullptr);
  EXPECT_EQ(list.last, nullptr);
}

namespace {

using listtest::RoomyItem;

// Collects the keys in order and checks the structure on the way: back links, last node, count,
// and that each node lies in the room its own item provides. For an empty list prev stays null,
// which must match last.
std::vector<int> Keys(const FOBJLIST<RoomyItem>& list) {
  std::vector<int> out;
  const FLISTOBJECT<RoomyItem>* prev = nullptr;
  for (auto* n = list.first; n; prev = n, n = n->next) {
    EXPECT_EQ(n->prev, prev);
    EXPECT_EQ(static_cast<void*>(n), FObjListNodeRoom(*n->item));
    out.push_back(n->item->key);
  }
  EXPECT_EQ(list.last, prev);
  EXPECT_EQ(int(out.size()), list.count);
  return out;
}

}  // namespace

// Nodes kept in their items' memory: every way of removing an item frees it
// once with its node, and an item released from its node may join a list
// again (the sanitizer build sees any node used after its item went).
TEST_F(FobjList, NodesInTheirItemsMemoryGoWithTheirItems) {
  // These items have a counter of their own, which the fixture does not reset.
  RoomyItem::live = 0;
  {
    FOBJLIST<RoomyItem> list;
    for (int k : {5, 3, 8, 1, 9, 2, 7}) list.Add(new RoomyItem(k));
    list.AddFirst(new RoomyItem(6));
    EXPECT_EQ(Keys(list), (std::vector<int>{6, 5, 3, 8, 1, 9, 2, 7}));
    list.Delete(1);
    list.First();
    list.DeleteCurrent();
    EXPECT_EQ(RoomyItem::live, 6);
    // At this point the keys are 3, 8, 1, 9, 2, 7, so positions 1 and 2 are 8 and 1.
    list.DeleteRange(1, 2);
    EXPECT_EQ(Keys(list), (std::vector<int>{3, 9, 2, 7}));
    list.Sort();
    EXPECT_EQ(Keys(list), (std::vector<int>{2, 3, 7, 9}));
    std::unique_ptr<RoomyItem> taken(list.TakeFirst());
    EXPECT_EQ(taken->key, 2);
    list.Add(taken.release());  // a new node in the same room
    EXPECT_EQ(Keys(list), (std::vector<int>{3, 7, 9, 2}));
    // Released from its node (the node goes, the item stays) and added again.
    RoomyItem* kept = list.first->item;
    // Clearing the pointer first leaves the node nothing to delete, so Delete removes just the
    // node. The item must be saved beforehand and must outlive its node, whose memory is part of
    // it; once the node is gone, the room can be used again by Add.
    list.first->item = nullptr;
    list.Delete(0);
    list.Add(kept);
    EXPECT_EQ(Keys(list), (std::vector<int>{7, 9, 2, 3}));
    EXPECT_EQ(RoomyItem::live, 4);
    list.DeleteAll();
    EXPECT_EQ(RoomyItem::live, 0);
    list.Add(new RoomyItem(1));  // the destructor deletes this one
  }
  EXPECT_EQ(RoomyItem::live, 0);
}
