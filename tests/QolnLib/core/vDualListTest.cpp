/*
 * Checks a linked list that keeps an array of item pointers beside its nodes, so that position i
 * of the array is the item of node i. The tests change a list by adding, deleting or assigning,
 * then walk links and array together and compare counts, callbacks, cache and cursor with what is
 * expected. Items carry names or keys taken from their starting position, so the survivors show
 * which positions were removed. The shared fixture zeroes a counter of live items before a test
 * and expects zero after it, which makes a leaked or twice deleted item fail the test that caused
 * it.
 */
#include "QolnLib/core/vDualList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "FOBJLISTTestItems.h"

using listtest::Consistent;
using listtest::Item;
using listtest::Names;
using Strings = std::vector<std::string>;

namespace {

// Names follow the starting position (n0, n1, ...), so a later list of names shows which positions
// went. The list takes over the new items and deletes them.
void Fill(vDualList<Item>& list, int n) {
  for (int i = 0; i < n; ++i) list.Add(new Item(("n" + std::to_string(i)).c_str(), i));
}

// Entry i of the index is the item of node i, and the counts agree.
::testing::AssertionResult IndexMatches(const vDualList<Item>& list) {
  // The counts are compared before the walk, because the loop reads data[i] once for every node
  // and would run past the valid entries if the list were longer than the index.
  if (list.itemPtrs.count != list.count)
    return ::testing::AssertionFailure() << "index count " << list.itemPtrs.count << ", list count " << list.count;
  int i = 0;
  for (auto* p = list.first; p; p = p->next, ++i)
    if (list.itemPtrs.data[i] != p->item) return ::testing::AssertionFailure() << "entry " << i << " is stale";
  return Consistent(list);
}

// Records the names the callbacks hear, checking each item is still alive.
struct Recorder {
  Strings added, removed;
  // The callbacks hold the recorder and the list by reference. Several tests declare the recorder
  // after the list, so it is destroyed first; that works only because the list's destructor does
  // not call onRemove.
  void Attach(vDualList<Item>& list) {
    list.onAdd = [this, &list](Item* it) {
      EXPECT_EQ(list.itemPtrs.data[list.count - 1], it);  // the index is updated first
      added.push_back(it->name.c_str());
    };
    // The name is copied into a string here, while the item still exists, because the item is
    // deleted after the callback.
    list.onRemove = [this](Item* it) { removed.push_back(it->name.c_str()); };
  }
};

vSimpleArray<int> Positions(std::initializer_list<int> ps) {
  vSimpleArray<int> a;
  for (int p : ps) a.Add(p);
  return a;
}

class DualFixture : public ::testing::Test {
protected:
  // The counter is static and shared by all tests, so a leftover from an earlier test would
  // otherwise be blamed on this one.
  void SetUp() override { listtest::liveItems = 0; }
  // Runs after the test body has returned, when its local lists are already destroyed, so any item
  // still counted has no owner left.
  void TearDown() override { EXPECT_EQ(listtest::liveItems, 0) << "items leaked or deleted twice"; }
};

using DualList = DualFixture;

}  // namespace

TEST_F(DualList, NewListIsEmptyWithUnsetCallbacks) {
  vDualList<Item> list;
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.itemPtrs.count, 0);
  EXPECT_EQ(list.itemPtrs.capacity, 0);
  EXPECT_FALSE(list.onAdd);
  EXPECT_FALSE(list.onRemove);
  list.DeleteAll();  // nothing to report, nothing allocated
  EXPECT_EQ(list.itemPtrs.capacity, 0);
}

// A full index grows to the new count plus 127. The first item gives 1 + 127 = 128 entries, which
// last until item 129 asks for 129 + 127 = 256. Item 1000 fits in the 1024 entries that item 897
// caused.
TEST_F(DualList, IndexGrowsToCountPlus127) {
  vDualList<Item> list;
  struct Step {
    int items, capacity;
  };
  const Step steps[] = {{1, 128},   {128, 128}, {129, 256}, {256, 256},
                        {257, 384}, {384, 384}, {385, 512}, {1000, 1024}};
  // Carried over from step to step: the same list keeps growing by one item at a time, so the
  // capacities show the real sequence of growths and not one large request.
  int have = 0;
  for (const Step& s : steps) {
    while (have < s.items) list.Add(new Item("x", have++));
    EXPECT_EQ(list.itemPtrs.count, s.items);
    EXPECT_EQ(list.itemPtrs.capacity, s.capacity) << s.items << " items";
  }
  EXPECT_TRUE(IndexMatches(list));
  // Add leaves the cursor on the node it appended.
  EXPECT_EQ(list.cursor, list.last);
  // Both ends count, so this removes 900 items and leaves 100 in an index with room for 1024.
  list.DeleteRange(0, 899);
  EXPECT_EQ(list.itemPtrs.capacity, 1024);  // never shrinks
  list.DeleteAll();
  EXPECT_EQ(list.itemPtrs.count, 0);
  EXPECT_EQ(list.itemPtrs.capacity, 0);  // freed
}

TEST_F(DualList, CallbacksInOrder) {
  vDualList<Item> list;
  Recorder rec;
  rec.Attach(list);
  Fill(list, 3);
  EXPECT_EQ(rec.added, (Strings{"n0", "n1", "n2"}));
  list.DeleteAll();
  EXPECT_EQ(rec.removed, (Strings{"n0", "n1", "n2"}));
  EXPECT_EQ(list.cursor, nullptr);
}

TEST_F(DualList, DestructorDoesNotReport) {
  // Declared outside the block because it is read after the list is gone.
  Recorder rec;
  {
    vDualList<Item> list;
    rec.Attach(list);
    Fill(list, 3);
  }
  EXPECT_TRUE(rec.removed.empty());
}

TEST_F(DualList, DeleteRangeReportsAndRebuilds) {
  struct Case {
    int from, to;
    Strings removed, left;
  };
  const Case cases[] = {
      {2, 1, {}, {"n0", "n1", "n2", "n3"}},
      {4, 4, {}, {"n0", "n1", "n2", "n3"}},  // first = count
      {1, 3, {"n1", "n2", "n3"}, {"n0"}},
      {0, 0, {"n0"}, {"n1", "n2", "n3"}},
      {2, 50, {"n2", "n3"}, {"n0", "n1"}},  // cut to the list
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to));
    vDualList<Item> list;
    Fill(list, 4);
    Recorder rec;
    rec.Attach(list);
    list.DeleteRange(c.from, c.to);
    EXPECT_EQ(rec.removed, c.removed);
    EXPECT_EQ(Names(list), c.left);
    EXPECT_TRUE(IndexMatches(list));
    // The cursor may have stood on a deleted node, so a call that removes something has to clear
    // it. For ranges that remove nothing the cursor is left unchecked.
    if (!c.removed.empty()) {
      EXPECT_EQ(list.cursor, nullptr);
    }
  }
}

// Removing 3 and then 1 from n0..n4 reports n3 before n1, in the order given. The caller's array
// is used as working space and is overwritten, so a caller that still needs the positions must
// keep its own copy.
TEST_F(DualList, DeletePositionsTakesPositionsBeforeTheCall) {
  vDualList<Item> list;
  Fill(list, 5);
  Recorder rec;
  rec.Attach(list);
  vSimpleArray<int> pos = Positions({3, 1});
  list.DeletePositions(pos);
  EXPECT_EQ(rec.removed, (Strings{"n3", "n1"}));
  EXPECT_EQ(Names(list), (Strings{"n0", "n2", "n4"}));
  EXPECT_TRUE(IndexMatches(list));
  EXPECT_EQ(list.cursor, nullptr);
  EXPECT_EQ(pos.data[0], INT_MAX);  // scratch: acted-on entries retired
  EXPECT_EQ(pos.data[1], INT_MAX);
  // The cache is where deleting one at a time leaves it: the position of the
  // last deletion, holding the node that moved in.
  EXPECT_EQ(list.cachedIndex, 2);
  EXPECT_EQ(list.cachedNode->item->name, "n4");
}

TEST_F(DualList, DeletePositionsEdges) {
  struct Case {
    std::vector<int> positions;
    Strings removed, left;
  };
  // Reports follow the order of the array, so {4, 0} is heard as n4, n0. INT_MAX is also the mark
  // for an entry already dealt with, so as an input it has to count as outside the list, as
  // INT_MIN does.
  const Case cases[] = {
      {{}, {}, {"n0", "n1", "n2", "n3", "n4"}},
      {{0, 1, 2, 3, 4}, {"n0", "n1", "n2", "n3", "n4"}, {}},
      {{4, 0}, {"n4", "n0"}, {"n1", "n2", "n3"}},
      {{2, 3}, {"n2", "n3"}, {"n0", "n1", "n4"}},                  // neighbours
      {{7, -1, 1}, {"n1"}, {"n0", "n2", "n3", "n4"}},              // outside the list: ignored
      {{2, 2}, {"n2"}, {"n0", "n1", "n3", "n4"}},                  // given twice: once
      {{INT_MAX, INT_MIN}, {}, {"n0", "n1", "n2", "n3", "n4"}},
  };
  for (const Case& c : cases) {
    vDualList<Item> list;
    Fill(list, 5);
    Recorder rec;
    rec.Attach(list);
    vSimpleArray<int> pos;
    for (int p : c.positions) pos.Add(p);
    list.DeletePositions(pos);
    EXPECT_EQ(rec.removed, c.removed);
    EXPECT_EQ(Names(list), c.left);
    EXPECT_TRUE(IndexMatches(list));
    // Checked for every row, including the empty array and the rows where no position is valid:
    // the cursor that Fill left on the last node is cleared even when nothing is deleted.
    EXPECT_EQ(list.cursor, nullptr);
  }
}

TEST_F(DualList, DeletePositionsMatchesOneAtATime) {
  // The fixed seed makes a failing round come back on the next run.
  std::mt19937 rng(3);
  for (int round = 0; round < 50; ++round) {
    const int n = 1 + int(rng() % 40);
    vDualList<Item> list;
    Fill(list, n);
    std::vector<int> chosen;
    for (int i = 0; i < n; ++i)
      if (rng() % 3 == 0) chosen.push_back(i);
    // The order of the positions must not affect which items survive, so they are handed over
    // shuffled.
    std::shuffle(chosen.begin(), chosen.end(), rng);
    // The expected names are worked out without the list: the name of an item is its starting
    // position, so whatever was not chosen must remain, in the old order.
    Strings expect;
    for (int i = 0; i < n; ++i)
      if (std::find(chosen.begin(), chosen.end(), i) == chosen.end()) expect.push_back("n" + std::to_string(i));
    vSimpleArray<int> pos;
    for (int p : chosen) pos.Add(p);
    list.DeletePositions(pos);
    ASSERT_EQ(Names(list), expect);
    ASSERT_TRUE(IndexMatches(list));
  }
}

namespace {

using listtest::RoomyItem;

// Keys through the links, checked against the index, the links both ways
// and the cache; -1 ends the index part when they disagree.
std::vector<int> RoomyState(const vDualList<RoomyItem>& list) {
  std::vector<int> out;
  const FLISTOBJECT<RoomyItem>* prev = nullptr;
  int i = 0;
  for (auto* n = list.first; n; prev = n, n = n->next, ++i) {
    // The bound on i is tested before data[i] is read, so a short index yields the mark instead of
    // a read beyond it. Keys start at 0 in these tests, so the negative marks cannot be taken for
    // keys.
    if (n->prev != prev || i >= list.itemPtrs.count || list.itemPtrs.data[i] != n->item) return out.push_back(-1), out;
    // The mark -2 means that the cache names this position but holds another node.
    if (list.cachedIndex == i && list.cachedNode != n) return out.push_back(-2), out;
    out.push_back(n->item->key);
  }
  // The mark -3 follows the keys when the walk was sound but the last node or one of the counts
  // disagrees with it.
  if (list.last != prev || list.count != i || list.itemPtrs.count != i) out.push_back(-3);
  return out;
}

}  // namespace

// Deleting ascending positions through the items' own nodes leaves the list,
// its index, cache and cursor as DeletePositions does, for any choice; a call
// it does not fit (positions out of order, repeated or outside, a removal
// hook) is DeletePositions' own.
TEST_F(DualList, DeleteAscendingEndsAsDeletePositions) {
  // This item type has its own counter, which the fixture neither resets nor checks, so the test
  // does both itself.
  RoomyItem::live = 0;
  std::mt19937 rng(5);
  struct Case {
    const char* name;
    // Takes the list length, because each round uses a new length and the positions depend on it.
    std::function<std::vector<int>(int n)> positions;
    bool hook;
  };
  // Picks each position with a chance of one in three, so the choice can also be empty. It draws
  // from the same generator as the rounds.
  const auto some = [&](int n) {
    std::vector<int> chosen;
    for (int i = 0; i < n; ++i)
      if (rng() % 3 == 0) chosen.push_back(i);
    return chosen;
  };
  // Short lists sharpen some rows. With n = 1, "given twice" becomes {0, 0, 0} and "outside"
  // becomes {-1, 0, 1}, where only the middle entry is valid.
  const Case cases[] = {
      {"a third, ascending", some, false},
      {"all", [](int n) { std::vector<int> all(size_t(n), 0); std::iota(all.begin(), all.end(), 0); return all; }, false},
      {"the last only", [](int n) { return std::vector<int>{n - 1}; }, false},
      {"the first only", [](int) { return std::vector<int>{0}; }, false},
      {"none", [](int) { return std::vector<int>{}; }, false},
      {"out of order", [&](int n) { auto c = some(n); std::reverse(c.begin(), c.end()); return c; }, false},
      {"given twice", [](int n) { return std::vector<int>{0, n / 2, n / 2}; }, false},
      {"outside", [](int n) { return std::vector<int>{-1, n / 2, n}; }, false},
      {"with a removal hook", some, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int round = 0; round < 20; ++round) {
      const int n = 1 + int(rng() % 40);
      const std::vector<int> chosen = c.positions(n);
      vDualList<RoomyItem> fast, plain;
      for (vDualList<RoomyItem>* list : {&fast, &plain})
        for (int i = 0; i < n; ++i) list->Add(new RoomyItem(i));
      std::vector<int> heardFast, heardPlain;
      if (c.hook) {
        fast.onRemove = [&](RoomyItem* it) { heardFast.push_back(it->key); };
        plain.onRemove = [&](RoomyItem* it) { heardPlain.push_back(it->key); };
      }
      // Two arrays are needed because DeletePositions overwrites the one it is given.
      vSimpleArray<int> a, b;
      for (int p : chosen) {
        a.Add(p);
        b.Add(p);
      }
      fast.DeleteAscending(a);
      plain.DeletePositions(b);
      ASSERT_EQ(RoomyState(fast), RoomyState(plain));
      EXPECT_EQ(fast.cachedIndex, plain.cachedIndex);
      // The lists own different nodes, so the cached nodes are compared by key, with -1 for no
      // cached node.
      EXPECT_EQ(fast.cachedNode ? fast.cachedNode->item->key : -1, plain.cachedNode ? plain.cachedNode->item->key : -1);
      EXPECT_EQ(fast.cursor, nullptr);
      EXPECT_EQ(plain.cursor, nullptr);
      EXPECT_EQ(heardFast, heardPlain);
      // Both lists are still alive here, so the live items must be exactly those they hold. A
      // removed item that was not deleted would make the total too large.
      EXPECT_EQ(fast.count + plain.count, RoomyItem::live);
    }
  }
  EXPECT_EQ(RoomyItem::live, 0);
}

// Calls qualified with the base class change only the links. From n0, n1, n2 the three calls lead
// to early, n0, n2, late, four nodes beside an index that still counts three. UpdateIndex reads
// the nodes again from the first one and clears the cursor; four entries fit the old 128, so the
// buffer stays.
TEST_F(DualList, UpdateIndexRepairsAfterPlainListOperations) {
  vDualList<Item> list;
  Fill(list, 3);
  list.FOBJLIST<Item>::Add(new Item("late"));
  list.FOBJLIST<Item>::AddFirst(new Item("early"));
  list.FOBJLIST<Item>::Delete(2);
  EXPECT_FALSE(IndexMatches(list));
  list.UpdateIndex(list.itemPtrs);
  EXPECT_TRUE(IndexMatches(list));
  EXPECT_EQ(list.cursor, nullptr);
  EXPECT_EQ(list.itemPtrs.capacity, 128);

  // Any list with an array beside it; a larger target keeps its buffer.
  FOBJLIST<Item> plain;
  listtest::Fill(plain, 2);
  vArray<Item*> target;
  target.SetSize(10);
  vDualList<Item>::UpdateIndex(plain, target);
  EXPECT_EQ(target.count, 2);
  EXPECT_EQ(target.capacity, 10);
  EXPECT_EQ(target.data[1], plain.last->item);
  EXPECT_EQ(plain.cursor, nullptr);
}

TEST_F(DualList, RemovalsThroughTheBaseAreStillReportedCorrectly) {
  vDualList<Item> list;
  Fill(list, 4);
  list.FOBJLIST<Item>::Delete(0);  // index now stale
  Recorder rec;
  rec.Attach(list);
  // The index still begins with the deleted n0, while the nodes are n1, n2, n3. The items to
  // report therefore have to come from the nodes; taken from the index, the callback would get a
  // pointer to a deleted item.
  list.DeleteRange(0, 1);
  EXPECT_EQ(rec.removed, (Strings{"n1", "n2"}));
  EXPECT_TRUE(IndexMatches(list));
}

TEST_F(DualList, AssignMakesOwnedCopies) {
  vDualList<Item> source;
  Fill(source, 3);
  vDualList<Item> target;
  target.Add(new Item("old"));
  Recorder rec;
  rec.Attach(target);
  target.Assign(source);
  EXPECT_EQ(rec.removed, (Strings{"old"}));
  EXPECT_EQ(rec.added, (Strings{"n0", "n1", "n2"}));
  EXPECT_EQ(Names(target), (Strings{"n0", "n1", "n2"}));
  EXPECT_TRUE(IndexMatches(target));
  EXPECT_NE(target.itemPtrs.data[0], source.itemPtrs.data[0]);
  target.itemPtrs.data[0]->name = "changed";
  EXPECT_EQ(Names(source), (Strings{"n0", "n1", "n2"}));
  // Three originals and three copies. The item named old was deleted when the target was emptied.
  EXPECT_EQ(listtest::liveItems, 6);
  target.Assign(target);  // itself: unchanged
  EXPECT_EQ(Names(target), (Strings{"changed", "n1", "n2"}));
}

TEST_F(DualList, IndexStaysConsistentUnderMixedOperations) {
  std::mt19937 rng(5);
  vDualList<Item> list;
  int made = 0;
  for (int step = 0; step < 2000; ++step) {
    switch (rng() % 5) {
      case 0:
      case 1:
        list.Add(new Item("x", made++));
        break;
      case 2:
        // Guards the remainder below, which would divide by zero on an empty list.
        if (list.count > 0) {
          // The range may reach up to two positions past the end, which also exercises the cut at
          // the end of the list.
          const int a = int(rng() % uint32_t(list.count));
          list.DeleteRange(a, a + int(rng() % 3));
        }
        break;
      case 3: {
        vSimpleArray<int> pos;
        // The list does not change while positions are picked, so they all refer to the same
        // state. The same position can come up more than once.
        for (int k = 0; k < 3 && list.count > 0; ++k) pos.Add(int(rng() % uint32_t(list.count)));
        list.DeletePositions(pos);
        break;
      }
      case 4:
        if (list.count > 0) list.GetItem(int(rng() % uint32_t(list.count)));
        break;
    }
    ASSERT_TRUE(IndexMatches(list)) << "step " << step;
  }
  // Items removed along the way must be gone already, not only when the list is destroyed.
  EXPECT_EQ(listtest::liveItems, list.count);
}
