/*
 * Checks the three integer collections: a key set, a keyed counter, and a table of per-key records
 * with a sorted view beside it. The tests add keys and read the parallel arrays in insertion
 * order, or sort and read the rows through the accessors. Sorting moves the keys and counts of the
 * counter, but for the records it fills a separate view that the row accessors follow while keys
 * and records stay put. Names come through globalParseHelper and globalAddressTextProvider, which
 * are shared by the whole process, so a test that sets one puts the old value back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "FakeStatisticsEngine.h"
#include "app/statistics/AddressText.h"
#include "app/statistics/vIntCollection.h"

namespace {

template <class C>
std::vector<int> Keys(const C& c) { return std::vector<int>(c.keys.data, c.keys.data + c.keys.count); }

std::vector<int> Counts(const vIntCollection2& c) { return std::vector<int>(c.counts.data, c.counts.data + c.counts.count); }

}  // namespace

TEST(IntCollectionTest, EmptyCollectionsOfEveryClass) {
  vIntCollection a(nullptr);
  vIntCollection2 b(nullptr);
  vIntCollection3 c(nullptr);
  for (vIntCollection* x : std::vector<vIntCollection*>{&a, &b, &c}) {
    EXPECT_EQ(x->GetCount(), 0);
    EXPECT_EQ(x->GetSummaryValue(), 0.0L);
    EXPECT_TRUE(x->IsAscending());
  }
  c.Sort();
  EXPECT_EQ(c.sortedStats.count, 0);
}

TEST(IntCollectionTest, KeySetAddsEachKeyOnceAndReturnsItsElement) {
  vIntCollection c(nullptr);
  // Two keys fit in the first allocation of six, so the elements do not move and the two pointers
  // may be compared.
  auto* first = static_cast<int32_t*>(c.AddKey(40));
  c.AddKey(7);
  auto* again = static_cast<int32_t*>(c.AddKey(40));
  EXPECT_EQ(again, first);
  EXPECT_EQ(*again, 40);
  EXPECT_EQ(Keys(c), (std::vector<int>{40, 7}));
  EXPECT_EQ(c.GetSummaryValue(), 2.0L);
  EXPECT_EQ(c.GetItemCount(0), 0);
  EXPECT_EQ(c.GetItemCount2(1), 0);
  c.Clear();
  EXPECT_EQ(c.GetCount(), 0);
}

// Capacity goes from six to nine on the seventh key: the later growth is smaller than the first
// block.
TEST(IntCollectionTest, KeysGrowBySixAtATime) {
  vIntCollection c(nullptr);
  c.AddKey(1);
  EXPECT_EQ(c.keys.capacity, 6);
  for (int k = 2; k <= 7; ++k) c.AddKey(k);
  EXPECT_EQ(c.keys.capacity, 9);
}

TEST(IntCollectionTest, CountsAreCountedAndSortedAscending) {
  vIntCollection2 c(nullptr);
  EXPECT_EQ(*c.AddKeyCount(5), 1);
  c.AddKey(9);
  EXPECT_EQ(*c.AddKeyCount(5), 2);
  EXPECT_EQ(Keys(c), (std::vector<int>{5, 9}));
  EXPECT_EQ(Counts(c), (std::vector<int>{2, 1}));
  c.Sort();
  EXPECT_EQ(Keys(c), (std::vector<int>{9, 5}));
  EXPECT_EQ(c.GetItemCount(0), 1);
  EXPECT_EQ(c.GetItemCount2(1), 2);
  EXPECT_TRUE(c.IsAscending());
}

// As 7 and 31 share no factor, the counts are 1 to 31 with no repeat and the sorted order is
// unambiguous: key 5 is added 35 % 31 + 1 = 5 times and must land at row 4.
TEST(IntCollectionTest, CountsSortWithManyKeys) {
  vIntCollection2 c(nullptr);
  // Key k is counted (k * 7) % 31 + 1 times: 31 distinct counts.
  for (int k = 0; k < 31; ++k)
    for (int n = 0; n < (k * 7) % 31 + 1; ++n) c.AddKey(k);
  c.Sort();
  ASSERT_EQ(c.GetCount(), 31);
  for (int i = 0; i < 31; ++i) {
    EXPECT_EQ(c.GetItemCount(i), i + 1);
    // Recomputes the count from the key in the same slot, which fails if the sort moves counts
    // without their keys.
    EXPECT_EQ((c.keys.data[i] * 7) % 31 + 1, c.counts.data[i]);
  }
}

TEST(IntCollectionTest, CountMergeAddsTheOtherRowsCount) {
  vIntCollection2 here(nullptr), there(nullptr);
  for (int i = 0; i < 4; ++i) here.AddKey(7);
  for (int i = 0; i < 3; ++i) there.AddKey(7);
  there.AddKey(8);
  // The second argument is a row of the source, not a key: row 0 is key 7, whose 3 joins the 4
  // already here, and row 1 is key 8, which is new and brings its 1.
  here.AddItemFrom(&there, 0);
  here.AddItemFrom(&there, 1);
  EXPECT_EQ(Keys(here), (std::vector<int>{7, 8}));
  EXPECT_EQ(Counts(here), (std::vector<int>{7, 1}));

  vIntCollection2 empty(nullptr);
  empty.AddItemFrom(&there, 0);
  EXPECT_EQ(Keys(empty), (std::vector<int>{7}));
  EXPECT_EQ(Counts(empty), (std::vector<int>{3}));
}

TEST(IntCollectionTest, FindItemFromGivesThePositionOrMinusOne) {
  vIntCollection here(nullptr), there(nullptr);
  here.AddKey(3);
  here.AddKey(4);
  there.AddKey(4);
  there.AddKey(5);
  int pos = 99;
  EXPECT_TRUE(here.FindItemFrom(&there, 0, &pos));
  EXPECT_EQ(pos, 1);
  EXPECT_FALSE(here.FindItemFrom(&there, 1, &pos));
  EXPECT_EQ(pos, -1);
  here.AddItemFrom(&there, 1);
  EXPECT_EQ(Keys(here), (std::vector<int>{3, 4, 5}));
}

TEST(IntCollectionTest, DeleteItemsRemovesKeysAndCounts) {
  vIntCollection2 c(nullptr);
  for (int k : {1, 2, 3, 4, 5}) c.AddKey(k);
  c.AddKey(4);
  c.DeleteItems(3, 2);  // last below first: nothing
  EXPECT_EQ(c.GetCount(), 5);
  // Both ends are included: positions 1 and 2 hold keys 2 and 3. The counts shift along with the
  // keys, so key 4 keeps its 2.
  c.DeleteItems(1, 2);
  EXPECT_EQ(Keys(c), (std::vector<int>{1, 4, 5}));
  EXPECT_EQ(Counts(c), (std::vector<int>{1, 2, 1}));
}

TEST(IntCollectionTest, RecordsStartAtZeroAndAreReturnedAgainUnchanged) {
  vIntCollection3 c(nullptr);
  vIntMultiStat* s = c.AddKeyStat(10);
  EXPECT_EQ(s->hits, 0);
  EXPECT_EQ(s->visitors, 0);
  EXPECT_EQ(s->outBytes, 0);
  EXPECT_EQ(s->inBytes, 0);
  EXPECT_EQ(s->countryId, 0);
  s->visitors = 4;
  EXPECT_EQ(c.AddKeyStat(10), s);
  EXPECT_EQ(s->visitors, 4);
  EXPECT_EQ(c.GetCount(), 1);
}

TEST(IntCollectionTest, SortedViewOrdersRowsByVisitorsAndLeavesRecordsInPlace) {
  ScopedFakeEngine engine;
  vIntCollection3 c(nullptr);
  c.kind = 13;
  const int keys[] = {10, 20, 30};
  const int visitors[] = {3, 1, 2};
  for (int i = 0; i < 3; ++i) {
    vIntMultiStat* s = c.AddKeyStat(keys[i]);
    // The hit and byte figures are multiples of the visitor number, so each column shows which
    // record a row reads: key 20 with 1 visitor becomes row 0 with 10 hits, 100 and 1000 bytes.
    s->visitors = visitors[i];
    s->hits = visitors[i] * 10;
    s->outBytes = visitors[i] * 100;
    s->inBytes = visitors[i] * 1000;
    s->countryId = keys[i] + 1;
  }
  EXPECT_EQ(c.GetItemText(0), "os10");  // record order before the sort
  c.Sort();
  ASSERT_EQ(c.sortedStats.count, 3);
  const char* texts[] = {"os20", "os30", "os10"};
  const char* infos[] = {"country21", "country31", "country11"};
  const int sortedKeys[] = {20, 30, 10};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(c.GetItemText(i), texts[i]);
    EXPECT_EQ(c.GetItemCount2(i), i + 1);
    EXPECT_EQ(c.GetItemCount(i), (i + 1) * 10);
    EXPECT_EQ(c.GetItemOutBytes(i), (i + 1) * 100);
    EXPECT_EQ(c.GetItemInBytes(i), (i + 1) * 1000);
    EXPECT_EQ(c.GetItemInfo(i), infos[i]);
    EXPECT_EQ(c.RowKey(i), sortedKeys[i]);
  }
  EXPECT_EQ(Keys(c), (std::vector<int>{10, 20, 30}));
  EXPECT_EQ(c.stats.data[0].visitors, 3);
  EXPECT_TRUE(c.IsAscending());
  c.Clear();
  EXPECT_EQ(c.GetCount(), 0);
  EXPECT_EQ(c.stats.count, 0);
  EXPECT_EQ(c.sortedStats.count, 0);
}

// A new record may move the records; the rows fall back to record order
// instead of reading through a stale view.
TEST(IntCollectionTest, NewRecordAfterSortDropsTheView) {
  vIntCollection3 c(nullptr);
  // Visitors fall from 6 to 1 as k rises, so sorted row 0 shows 1 and record 0 shows 6, which
  // tells the view from record order.
  for (int k = 0; k < 6; ++k) c.AddKeyStat(k)->visitors = 6 - k;
  c.Sort();
  EXPECT_EQ(c.GetItemCount2(0), 1);
  for (int k = 6; k < 40; ++k) c.AddKeyStat(k)->visitors = 100 + k;
  EXPECT_EQ(c.sortedStats.count, 0);
  ASSERT_EQ(c.GetCount(), 40);
  EXPECT_EQ(c.GetItemCount2(0), 6);
  EXPECT_EQ(c.GetItemCount2(39), 139);
  c.Sort();
  EXPECT_EQ(c.GetItemCount2(0), 1);
  EXPECT_EQ(c.GetItemCount2(39), 139);
}

TEST(IntCollectionTest, DeleteItemsOfASortedViewKeepsRowsAndViewInStep) {
  vIntCollection3 c(nullptr);
  const int visitors[] = {5, 1, 4, 2, 3};
  for (int k = 0; k < 5; ++k) c.AddKeyStat(100 + k)->visitors = visitors[k];
  c.Sort();
  // DeleteItems takes row positions of the view, which runs 101, 103, 104, 102, 100. The keys keep
  // record order, so afterwards row 0 is key 104 while the first stored key is 100.
  c.DeleteItems(0, 1);  // the rows with 1 and 2 visitors: keys 101 and 103
  ASSERT_EQ(c.GetCount(), 3);
  ASSERT_EQ(c.sortedStats.count, 3);
  EXPECT_EQ(Keys(c), (std::vector<int>{100, 102, 104}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(c.GetItemCount2(i), i + 3);
  EXPECT_EQ(c.RowKey(0), 104);

  vIntCollection3 plain(nullptr);
  for (int k = 0; k < 4; ++k) plain.AddKeyStat(k)->hits = k;
  plain.DeleteItems(1, 2);
  EXPECT_EQ(Keys(plain), (std::vector<int>{0, 3}));
  EXPECT_EQ(plain.GetItemCount(1), 3);
}

// Every class gives back its arrays' spare room and keeps its rows, sorted
// view included; keys added afterwards are found as before.
TEST(IntCollectionTest, ShrinkToFitKeepsEveryRow) {
  vIntCollection keysOnly(nullptr);
  vIntCollection2 counted(nullptr);
  vIntCollection3 recorded(nullptr);
  for (int i = 0; i < 1000; ++i) {
    keysOnly.AddKey(i * 7);
    counted.AddKeyCount(i % 300);
    // Keys 0 to 199 come up three times and 200 to 399 twice, which gives 400 different sums, so
    // the sorted order has no ties. Key 200 comes first with 200 + 600 = 800.
    recorded.AddKeyStat(i % 400)->visitors += i;
  }
  recorded.Sort();
  const std::vector<int> counts = Counts(counted);
  std::vector<int> sortedKeys;
  for (int i = 0; i < recorded.GetCount(); ++i) sortedKeys.push_back(recorded.RowKey(i));
  vIntCollection* const all[] = {&keysOnly, &counted, &recorded};
  for (vIntCollection* c : all) {
    c->ReleaseKeyIndex();
    c->ShrinkToFit();
    EXPECT_EQ(c->keys.capacity, c->keys.count);
  }
  EXPECT_EQ(counted.counts.capacity, counted.counts.count);
  EXPECT_EQ(recorded.stats.capacity, recorded.stats.count);
  EXPECT_EQ(recorded.sortedStats.capacity, recorded.sortedStats.count);
  EXPECT_EQ(keysOnly.GetCount(), 1000);
  EXPECT_EQ(keysOnly.FindKey(7 * 999), 999);
  EXPECT_EQ(Counts(counted), counts);
  for (int i = 0; i < recorded.GetCount(); ++i) EXPECT_EQ(recorded.RowKey(i), sortedKeys[size_t(i)]) << i;
  // Key 299 came up 3 times in the 1000 adds and now gives 4; it has to be found again after the
  // shrinking, not added as a second row.
  EXPECT_EQ(*counted.AddKeyCount(299), counts[299] + 1);
  keysOnly.AddKey(1);
  EXPECT_EQ(keysOnly.FindKey(1), 1000);
}

TEST(IntCollectionTest, RecordMergeAddsTheKeyWithoutFigures) {
  vIntCollection3 here(nullptr), there(nullptr);
  there.AddKeyStat(9)->hits = 50;
  // Only the key is carried over; unlike the merge of counts, the 50 hits stay behind.
  here.AddItemFrom(&there, 0);
  ASSERT_EQ(here.GetCount(), 1);
  EXPECT_EQ(here.keys.data[0], 9);
  EXPECT_EQ(here.GetItemCount(0), 0);
}

struct KeyNameCase {
  int kind;
  int key;
  const char* text;
};

class KeyNameTest : public ::testing::TestWithParam<KeyNameCase> {};

// The two functions must agree: one takes the engine from globalParseHelper, the other is handed
// it.
TEST_P(KeyNameTest, NamesAKeyByTheCollectionsKind) {
  ScopedFakeEngine engine;
  const KeyNameCase& p = GetParam();
  EXPECT_EQ(GetIntKeyName(p.kind, p.key), p.text);
  EXPECT_EQ(KeyToText(&engine.fake, p.kind, p.key), p.text);
}

// Kinds 8, 11, 12, 13 and 14 ask the engine, kind 30 writes the key as an address, and the other
// kinds tried here have no names for integer keys. The fake knows engines 0 to 2, so -1 and 3 are
// just outside.
INSTANTIATE_TEST_SUITE_P(Cases, KeyNameTest,
                         ::testing::Values(KeyNameCase{8, 1, "engine1"}, KeyNameCase{8, -1, "Unknown"},
                                           KeyNameCase{8, 3, "Unknown"}, KeyNameCase{11, 4, "bot4"},
                                           KeyNameCase{12, 44, "country44"}, KeyNameCase{13, 2, "os2"},
                                           KeyNameCase{14, 0, "browser0"},
                                           KeyNameCase{30, int(0xC0A80101u), "192.168.1.1"},
                                           KeyNameCase{0, 5, "UNKNOWN TYPE"}, KeyNameCase{5, 5, "UNKNOWN TYPE"},
                                           KeyNameCase{17, 5, "UNKNOWN TYPE"}),
                         [](const ::testing::TestParamInfo<KeyNameCase>& info) {
                           // Test names may hold only letters, digits and underscores, so a minus
                           // sign becomes a word, as in Kind8KeyMinus1. Widening to 64 bits lets
                           // even the smallest int be negated without overflow.
                           const int key = info.param.key;
                           return "Kind" + std::to_string(info.param.kind) + "Key" + (key < 0 ? "Minus" : "") +
                                  std::to_string(key < 0 ? -int64_t(key) : key);
                         });

TEST(IntCollectionTest, SubCollectionKindNamesEveryRowUnknownType) {
  vIntCollection2 c(nullptr);
  c.AddKey(3);
  EXPECT_EQ(c.GetItemText(0), "UNKNOWN TYPE");
}

TEST(IntCollectionTest, WithoutAnEngineNamedKindsSayUnknown) {
  vStatisticsEngine* saved = globalParseHelper;
  globalParseHelper = nullptr;
  // Country names need an engine; an address is written from the key alone.
  EXPECT_EQ(GetIntKeyName(12, 3), "Unknown");
  EXPECT_EQ(GetIntKeyName(30, 0x01020304), "1.2.3.4");
  globalParseHelper = saved;
}

TEST(IntCollectionTest, IPToTextWritesTheMostSignificantOctetFirst) {
  EXPECT_EQ(IPToText((192u << 24) | (168u << 16) | (1u << 8) | 1u), "192.168.1.1");
  EXPECT_EQ(IPToText(0xFFFFFFFFu), "255.255.255.255");
  EXPECT_EQ(IPToText(0), "0.0.0.0");
}

TEST(IntCollectionTest, RowAccessorsOutsideTheRowsReadAsEmpty) {
  vIntCollection3 c(nullptr);
  c.AddKeyStat(1)->hits = 3;
  EXPECT_EQ(c.GetItemCount(5), 0);
  EXPECT_EQ(c.GetItemCount(-1), 0);
  EXPECT_TRUE(c.GetItemText(2).IsEmpty());
  vIntCollection2 d(nullptr);
  EXPECT_EQ(d.GetItemCount(0), 0);
}

namespace {

class OneAddressProvider : public vAddressTextProvider {
public:
  bool GetAddressText(uint32_t key, AnsiString& text) override {
    // After false the row falls back to the dotted form of the key, as the second host shows.
    if (key != 0xF0000001u) return false;
    text = "2001:db8::1";
    return true;
  }
};

}  // namespace

TEST(IntCollectionTest, HostsShowTheRealTextOfASubstituteKey) {
  OneAddressProvider provider;
  vAddressTextProvider* saved = globalAddressTextProvider;
  globalAddressTextProvider = &provider;
  vIntCollection3 hosts(nullptr);
  hosts.kind = 30;
  hosts.AddKeyStat(int32_t(0xF0000001u));
  hosts.AddKeyStat(int32_t(0x0A000001u));
  EXPECT_EQ(hosts.GetItemText(0), "2001:db8::1");
  EXPECT_EQ(hosts.GetItemText(1), "10.0.0.1");
  // The provider is a local, so the global must stop pointing at it before the test returns.
  globalAddressTextProvider = saved;
}
