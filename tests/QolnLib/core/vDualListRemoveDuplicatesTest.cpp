/*
 * Checks that removing duplicates from a list of texts keeps the first of each, preserves order
 * and reports every removed item through the callback. Small literal cases fix the contract, and
 * random lists are compared with a slow reference that marks duplicates by direct comparison.
 * Other tests look at the tag left in each item's searchPos, a sixteen-bit hash that can only
 * suggest equality, so the bytes must still decide. A last test runs the same rules on a large
 * list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "QolnLib/core/Optimum.h"
#include "QolnLib/core/vDualList.h"
#include "QolnLib/core/zvar.h"

using Strings = std::vector<std::string>;

namespace {

struct Texts {
  vDualList<zvar> list;
  Strings removed;
  std::vector<int32_t> removedTags;

  // The callback captures this, so a Texts must stay where it was built; a copy's callback would
  // still write into the first object. Text and tag are copied out during the call because the
  // item may not live beyond it.
  explicit Texts(const Strings& texts) {
    for (const auto& t : texts) list.Add(new zvar(t));
    list.onRemove = [this](zvar* z) {
      removed.emplace_back(z->View());
      removedTags.push_back(z->searchPos);
    };
  }
  Strings Kept() const {
    Strings out;
    for (int i = 0; i < list.count; ++i) out.emplace_back(list.itemPtrs.data[i]->View());
    return out;
  }
};

// The marking of the duplicate removal, done the slow way: for each first
// occurrence, every later equal text in list order.
Strings SlowRemovalOrder(const Strings& texts, Strings* kept) {
  std::vector<bool> marked(texts.size(), false);
  Strings order;
  for (size_t p = 0; p < texts.size(); ++p) {
    if (marked[p]) continue;
    for (size_t q = p + 1; q < texts.size(); ++q)
      if (!marked[q] && texts[q] == texts[p]) {
        marked[q] = true;
        order.push_back(texts[q]);
      }
  }
  for (size_t p = 0; p < texts.size(); ++p)
    if (!marked[p]) kept->push_back(texts[p]);
  return order;
}

int32_t TagOf(const std::string& s) {
  // Hashes the terminator too, hence size + 1, then keeps the low sixteen bits as a signed number:
  // 0xFFFF becomes -1.
  return int32_t(int16_t(uint16_t(GetHashCode(s.c_str(), unsigned(s.size() + 1)))));
}

}  // namespace

TEST(DualListRemoveDuplicates, KeepsFirstOccurrences) {
  struct Case {
    Strings in, kept, removed;
  };
  const Case cases[] = {
      {{"a", "b", "a", "a", "c"}, {"a", "b", "c"}, {"a", "a"}},
      {{"a", "a", "a", "b"}, {"a", "b"}, {"a", "a"}},
      {{"Log.txt", "log.txt"}, {"Log.txt", "log.txt"}, {}},  // case counts
      {{"", "x", ""}, {"", "x"}, {""}},
      {{}, {}, {}},
      {{"only"}, {"only"}, {}},
      // Grouped by first occurrence, in list order within a group.
      {{"x", "y", "y", "x", "z", "x", "y"}, {"x", "y", "z"}, {"x", "x", "y", "y"}},
  };
  for (const Case& c : cases) {
    Texts t(c.in);
    t.list.RemoveDuplicates();
    EXPECT_EQ(t.Kept(), c.kept);
    EXPECT_EQ(t.removed, c.removed);
    EXPECT_EQ(t.list.itemPtrs.count, t.list.count);
    EXPECT_EQ(t.list.cursor, nullptr);
  }
}

TEST(DualListRemoveDuplicates, ReportsPositionsOnce) {
  // The reported items are the ones that stood at positions 2 and 3.
  Texts t({"a", "b", "a", "a", "c"});
  zvar* at2 = t.list.itemPtrs.data[2];
  zvar* at3 = t.list.itemPtrs.data[3];
  std::vector<zvar*> seen;
  // Replaces the recorder installed by Texts. The pointers are only compared by address
  // afterwards, never followed.
  t.list.onRemove = [&](zvar* z) { seen.push_back(z); };
  t.list.RemoveDuplicates();
  EXPECT_EQ(seen, (std::vector<zvar*>{at2, at3}));
}

TEST(DualListRemoveDuplicates, TagsHoldSignedHashWithTerminator) {
  Texts t({"abc", "abc", "", "zz~~"});
  t.list.RemoveDuplicates();
  ASSERT_EQ(t.list.count, 3);
  EXPECT_EQ(t.list.itemPtrs.data[0]->searchPos, 1105);  // 4 bytes of "abc" and its terminator
  EXPECT_EQ(t.list.itemPtrs.data[1]->searchPos, 0);
  EXPECT_EQ(t.list.itemPtrs.data[2]->searchPos, TagOf("zz~~"));
  // INT_MAX lies outside the tag range of -32768 to 32767, so a marked item cannot match a live
  // tag.
  EXPECT_EQ(t.removedTags, (std::vector<int32_t>{INT_MAX}));  // marked before deletion
}

TEST(DualListRemoveDuplicates, NegativeTagsAndEmptyTextsWithoutBuffer) {
  // A text whose hash has the top bit set gets a negative tag.
  std::string high;
  for (int c = 'a'; c <= 'z' && high.empty(); ++c)
    for (int d = 'a'; d <= 'z'; ++d) {
      std::string s{char(c), char(d), 'q'};
      if (TagOf(s) < 0) {
        high = s;
        break;
      }
    }
  ASSERT_FALSE(high.empty());
  vDualList<zvar> list;
  list.Add(new zvar(high.c_str()));
  // Comes before the empty text that has a buffer, so the HasBuffer check below tells which of the
  // two equal items survived.
  list.Add(new zvar());  // no buffer
  list.Add(new zvar(""));
  list.RemoveDuplicates();
  ASSERT_EQ(list.count, 2);
  EXPECT_EQ(list.itemPtrs.data[0]->searchPos, TagOf(high));
  EXPECT_LT(list.itemPtrs.data[0]->searchPos, 0);
  EXPECT_FALSE(list.itemPtrs.data[1]->HasBuffer());
  EXPECT_EQ(list.itemPtrs.data[1]->searchPos, 0);
}

TEST(DualListRemoveDuplicates, EqualTagsDifferentBytesAreKept) {
  // Find two different texts of one length with the same 16-bit tag.
  std::vector<std::string> byTag(65536);
  std::string a, b;
  // Six-digit numbers keep all names at sixteen characters. With 65536 possible tags, a collision
  // must come by the 65537th name.
  for (int i = 100000; i < 1000000 && a.empty(); ++i) {
    const std::string s = "access" + std::to_string(i) + ".log";
    // The cast to unsigned turns a negative tag into a valid index, so -1 uses slot 65535.
    std::string& slot = byTag[size_t(uint16_t(TagOf(s)))];
    if (!slot.empty()) {
      a = slot;
      b = s;
    } else {
      slot = s;
    }
  }
  ASSERT_FALSE(a.empty());
  Texts t({a, b, a, b});
  t.list.RemoveDuplicates();
  EXPECT_EQ(t.Kept(), (Strings{a, b}));
  EXPECT_EQ(t.removed, (Strings{a, b}));
}

TEST(DualListRemoveDuplicates, MatchesTheMarkingOnRandomLists) {
  // The fixed seed repeats the same lists on each run. Lengths from 0 to 299 over at most 60 names
  // include short lists as well as many repeats.
  std::mt19937 rng(17);
  for (int round = 0; round < 40; ++round) {
    const int n = int(rng() % 300);
    const int distinct = 1 + int(rng() % 60);
    Strings in;
    for (int i = 0; i < n; ++i) in.push_back("/var/log/f" + std::to_string(rng() % uint32_t(distinct)) + ".log");
    Strings kept;
    const Strings order = SlowRemovalOrder(in, &kept);
    Texts t(in);
    t.list.RemoveDuplicates();
    ASSERT_EQ(t.Kept(), kept);
    ASSERT_EQ(t.removed, order);
  }
}

TEST(DualListRemoveDuplicates, LargeFileListKeepsOrder) {
  // 200000 names, every one present twice, the second half shuffled.
  const int n = 100000;
  vDualList<zvar> list;
  for (int i = 0; i < n; ++i) list.Add(new zvar(("/srv/logs/access." + std::to_string(i) + ".log").c_str()));
  std::vector<int> order(n);
  for (int i = 0; i < n; ++i) order[size_t(i)] = i;
  // The shuffled order may differ between standard libraries, but the result does not depend on
  // it: all first occurrences stand in the ordered half, so item i must keep name i.
  std::shuffle(order.begin(), order.end(), std::mt19937(1));
  for (int i : order) list.Add(new zvar(("/srv/logs/access." + std::to_string(i) + ".log").c_str()));
  int reports = 0;
  list.onRemove = [&](zvar*) { ++reports; };
  list.RemoveDuplicates();
  ASSERT_EQ(list.count, n);
  EXPECT_EQ(reports, n);
  // Sampling every 997th item gives 101 comparisons spread over the whole list.
  for (int i = 0; i < n; i += 997) EXPECT_EQ(list.itemPtrs.data[i]->View(), "/srv/logs/access." + std::to_string(i) + ".log");
  EXPECT_EQ(list.itemPtrs.count, n);
}
