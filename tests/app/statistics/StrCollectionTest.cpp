#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "QolnLib/core/Optimum.h"
#include "app/statistics/vOptStr.h"
#include "app/statistics/vStrCollection.h"

namespace {

// Pairs of distinct texts with one 16-bit hash, found by search so the test
// does not depend on hand-worked arithmetic.
std::vector<std::pair<std::string, std::string>> CollidingPairs(size_t wanted) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::vector<std::string> seen(65536);
  for (int a = 'a'; a <= 'z' && pairs.size() < wanted; ++a)
    for (int b = '!'; b <= '~' && pairs.size() < wanted; ++b)
      for (int c = '0'; c <= '9' && pairs.size() < wanted; ++c) {
        const std::string t{char(a), char(b), char(c)};
        std::string& slot = seen[GetHashCode(t.data(), 3) & 0xFFFF];
        if (slot.empty())
          slot = t;
        else
          pairs.emplace_back(slot, t);
      }
  return pairs;
}

// FindItem as the plain scan of the index answers it.
int ScanPosition(vStrCollection& c, std::string_view text, int32_t hash) {
  for (int i = 0; i < c.rows.itemPtrs.count; ++i) {
    const vOneStrCollectionItem* r = c.rows.itemPtrs.data[i];
    if (int32_t(r->hash) == hash && r->text.view() == text) return i;
  }
  return -1;
}

int FindPosition(vStrCollection& c, std::string_view text, int32_t hash) {
  int pos = -1;
  return c.FindItem(text, hash, &pos) ? pos : -1;
}

std::vector<std::string> Texts(vStrCollection& c) {
  std::vector<std::string> out;
  for (int i = 0; i < c.GetCount(); ++i) out.push_back(c.GetItemText(i).str());
  return out;
}

}  // namespace

TEST(StrCollectionTest, NewCollectionIsEmpty) {
  vStrCollection c(nullptr);
  EXPECT_EQ(c.GetCount(), 0);
  EXPECT_EQ(c.GetSummaryValue(), 0.0L);
  EXPECT_TRUE(c.IsAscending());
  EXPECT_EQ(c.summaryChart, 0);
  EXPECT_EQ(c.rows.itemPtrs.capacity, 0);
}

TEST(StrCollectionTest, TextsCompareByTheirBytes) {
  vStrCollection c(nullptr);
  c.CountItem("/Index.html");
  c.CountItem("/index.html");
  c.CountItem("/index.html");
  ASSERT_EQ(c.GetCount(), 2);
  EXPECT_EQ(c.GetItemCount(0), 1);
  EXPECT_EQ(c.GetItemCount(1), 2);
  EXPECT_EQ(c.GetSummaryValue(), 2.0L);
  EXPECT_EQ(c.Item(1)->hash, int16_t(StatTextHash("/index.html")));
  EXPECT_EQ(c.CountItem(""), nullptr);
  EXPECT_EQ(c.GetCount(), 2);
}

TEST(StrCollectionTest, TwoTextsWithOneHashStayApart) {
  const auto pairs = CollidingPairs(1);
  ASSERT_EQ(pairs.size(), 1u);
  const auto& [a, b] = pairs[0];
  const int32_t h = StatTextHash(a);
  ASSERT_EQ(h, StatTextHash(b));
  vStrCollection c(nullptr);
  c.CountItem(a);
  c.CountItem(b);
  c.CountItem(b);
  ASSERT_EQ(c.GetCount(), 2);
  int pos = -1;
  EXPECT_EQ(c.FindItem(a, h, &pos)->count, 1);
  EXPECT_EQ(pos, 0);
  EXPECT_EQ(c.FindItem(b, h, &pos)->count, 2);
  EXPECT_EQ(pos, 1);
  // The stored hash must match as well as the text.
  pos = 77;
  EXPECT_EQ(c.FindItem(a, h + 1, &pos), nullptr);
  EXPECT_EQ(pos, 77);
}

// Texts of one length and one stored hash that differ in a single byte, at
// any place, are told apart; short and long texts, small and large collections.
TEST(StrCollectionTest, TextsDifferingInOneByteAreToldApart) {
  for (size_t length = 1; length <= 40; ++length) {
    SCOPED_TRACE(length);
    vStrCollection c(nullptr);
    std::vector<std::string> texts{std::string(length, 'a')};
    for (size_t at = 0; at < length; ++at) {
      std::string t(length, 'a');
      t[at] = 'b';
      texts.push_back(t);
    }
    for (const std::string& t : texts) c.rows.Add(new vOneStrCollectionItem(AnsiString(t), 7));
    for (size_t i = 0; i < texts.size(); ++i) {
      EXPECT_EQ(FindPosition(c, texts[i], 7), int(i)) << texts[i];
      EXPECT_EQ(ScanPosition(c, texts[i], 7), int(i)) << texts[i];
    }
    EXPECT_EQ(FindPosition(c, std::string(length, 'c'), 7), -1);
  }
}

// A large collection answers through its lookup table; every answer must be
// the one the scan gives, through appends, sorting, direct appends of
// duplicate texts, deletion and in-place rewrites.
TEST(StrCollectionTest, LargeCollectionAnswersAsTheScanDoes) {
  const auto pairs = CollidingPairs(300);
  ASSERT_EQ(pairs.size(), 300u);
  vStrCollection c(nullptr);
  std::vector<std::string> texts;
  for (size_t i = 0; i < pairs.size(); ++i) {
    texts.push_back(pairs[i].first);
    texts.push_back(pairs[i].second);
    texts.push_back("/page/" + std::to_string(i));
  }
  for (size_t i = 0; i < texts.size(); ++i)
    for (size_t n = 0; n <= i % 4; ++n) c.CountItem(texts[i]);
  ASSERT_EQ(c.GetCount(), int(texts.size()));

  auto checkAll = [&]() {
    for (const std::string& t : texts) {
      const int32_t h = StatTextHash(t);
      ASSERT_EQ(FindPosition(c, t, h), ScanPosition(c, t, h)) << t;
      ASSERT_EQ(FindPosition(c, t, h ^ 1), -1) << t;
    }
    EXPECT_EQ(FindPosition(c, "/absent", StatTextHash("/absent")), -1);
  };
  checkAll();
  for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(c.FindItem(texts[i], StatTextHash(texts[i]))->count, int(i % 4) + 1);

  c.Sort();
  checkAll();
  for (int i = 1; i < c.GetCount(); ++i) EXPECT_LE(c.GetItemCount(i - 1), c.GetItemCount(i));

  // Rows appended after the sort, among them a duplicate text put in directly:
  // the first position wins, as in the scan.
  c.CountItem("/late");
  c.rows.Add(new vOneStrCollectionItem(AnsiString(texts[5]), StatTextHash(texts[5]), 100));
  texts.push_back("/late");
  checkAll();
  EXPECT_NE(c.FindItem(texts[5], StatTextHash(texts[5]))->count, 100);

  c.DeleteItems(10, 400);
  checkAll();

  // A text rewritten in place is found under its new text once told.
  vOneStrCollectionItem* r = c.Item(3);
  const std::string old = r->text.str();
  r->text = "/rewritten";
  r->hash = int16_t(StatTextHash("/rewritten"));
  c.RowsChanged();
  texts.push_back("/rewritten");
  checkAll();
  EXPECT_EQ(FindPosition(c, "/rewritten", StatTextHash("/rewritten")), 3);
  EXPECT_EQ(FindPosition(c, old, StatTextHash(old)), ScanPosition(c, old, StatTextHash(old)));

  c.RenameItem(c.Item(7), "/renamed");
  texts.push_back("/renamed");
  checkAll();
  EXPECT_EQ(FindPosition(c, "/renamed", StatTextHash("/renamed")), 7);
  EXPECT_EQ(c.Item(7)->hash, int16_t(StatTextHash("/renamed")));

  c.Clear();
  EXPECT_EQ(c.GetCount(), 0);
  EXPECT_EQ(FindPosition(c, texts[0], StatTextHash(texts[0])), -1);
  for (int i = 0; i < 100; ++i) c.CountItem(texts[size_t(i)]);
  checkAll();
}

TEST(StrCollectionTest, SortOrdersByCountThenLongerTextFirst) {
  vStrCollection c(nullptr);
  const std::pair<const char*, int> rows[] = {{"ab", 5}, {"c", 2}, {"def", 5}};
  for (auto [t, n] : rows) c.CountItem(t, n);
  c.Sort();
  EXPECT_EQ(Texts(c), (std::vector<std::string>{"c", "def", "ab"}));
  // The list keeps the order the rows were made in.
  EXPECT_EQ(c.rows.first->item->text, "ab");
  c.CountItem("zz");
  EXPECT_EQ(Texts(c), (std::vector<std::string>{"c", "def", "ab", "zz"}));
}

TEST(StrCollectionTest, CompareStrItemsCases) {
  vOneStrCollectionItem a(AnsiString("aa"), 0, 3), b(AnsiString("b"), 0, 3), c(AnsiString("cc"), 0, 4);
  EXPECT_EQ(CompareStrItems(&c, &a), 1);
  EXPECT_EQ(CompareStrItems(&a, &c), -1);
  EXPECT_EQ(CompareStrItems(&b, &a), 1);  // equal counts: the shorter text is greater
  EXPECT_EQ(CompareStrItems(&a, &b), -1);
  vOneStrCollectionItem d(AnsiString("dd"), 0, 3);
  EXPECT_EQ(CompareStrItems(&a, &d), 0);
}

TEST(StrCollectionTest, DeleteItemsRemovesListPositionsAndUndoesTheSort) {
  vStrCollection c(nullptr);
  c.CountItem("a", 3);
  c.CountItem("b", 1);
  c.CountItem("c", 2);
  c.CountItem("d", 4);
  c.Sort();
  EXPECT_EQ(Texts(c), (std::vector<std::string>{"b", "c", "a", "d"}));
  c.DeleteItems(2, 1);
  EXPECT_EQ(c.GetCount(), 4);
  c.DeleteItems(1, 2);  // "b" and "c" in the order the rows were made
  EXPECT_EQ(Texts(c), (std::vector<std::string>{"a", "d"}));
}

TEST(StrCollectionTest, ClearDeletesRowsWithTheirInfoAndSubCollection) {
  vStrCollection c(nullptr);
  c.kind = 9;
  c.title = "Search phrases";
  vOneStrCollectionItem* r = c.CountItem("phrase");
  r->info = std::make_unique<AnsiString>("engine0");
  r->AddSubKey(0);
  r->AddSubKey(2);
  r->AddSubKey(0);
  EXPECT_EQ(c.GetItemCount2(0), 2);
  EXPECT_EQ(c.GetItemInfo(0), "engine0");
  EXPECT_EQ(r->subCollection->module, nullptr);
  EXPECT_EQ(r->subCollection->kind, 0);
  EXPECT_EQ(r->subCollection->GetItemCount(0), 2);
  c.Clear();
  EXPECT_EQ(c.GetCount(), 0);
  EXPECT_EQ(c.kind, 9);
  EXPECT_EQ(c.title, "Search phrases");
  EXPECT_EQ(c.summaryChart, 0);
}

TEST(StrCollectionTest, RowWithoutSubCollectionOrInfo) {
  vStrCollection c(nullptr);
  vOneStrCollectionItem* r = c.CountItem("/x");
  EXPECT_EQ(c.GetItemCount2(0), 0);
  EXPECT_TRUE(c.GetItemInfo(0).IsEmpty());
  EXPECT_EQ(c.GetItemOutBytes(0), 0);
  r->bytes = 5000000000LL;
  EXPECT_EQ(c.GetItemOutBytes(0), 5000000000LL);
  EXPECT_EQ(c.GetItemInBytes(0), 0);  // the untouched total
  r->SortSubCollection();             // nothing to sort
  r->AddSubKey(5);
  r->AddSubKey(4);
  r->AddSubKey(4);
  r->SortSubCollection();
  EXPECT_EQ(r->subCollection->keys.data[1], 4);
}

TEST(StrCollectionTest, MergeAddsOnlyTheCount) {
  vStrCollection here(nullptr), there(nullptr);
  vOneStrCollectionItem* mine = here.CountItem("/a", 1);
  mine->bytes = 10;
  vOneStrCollectionItem* other = there.CountItem("/a", 4);
  other->bytes = 99;
  other->info = std::make_unique<AnsiString>("info");
  other->AddSubKey(1);
  vOneStrCollectionItem* fresh = there.CountItem("/b", 6);
  fresh->bytes = 7;
  fresh->info = std::make_unique<AnsiString>("x");
  fresh->pageKind = 3;

  here.AddItemFrom(&there, 0);
  here.AddItemFrom(&there, 1);
  ASSERT_EQ(here.GetCount(), 2);
  EXPECT_EQ(here.GetItemCount(0), 5);
  EXPECT_EQ(here.GetItemOutBytes(0), 10);
  EXPECT_EQ(here.GetItemCount2(0), 0);
  const vOneStrCollectionItem* b = here.Item(1);
  EXPECT_EQ(b->text, "/b");
  EXPECT_EQ(b->count, 6);
  EXPECT_EQ(b->hash, int16_t(StatTextHash("/b")));
  EXPECT_EQ(b->bytes, 0);
  EXPECT_EQ(b->info, nullptr);
  EXPECT_EQ(b->pageKind, 0);
  EXPECT_EQ(b->subCollection, nullptr);
}

TEST(StrCollectionTest, MergeOfAnEmptyTextAddsNothing) {
  vStrCollection here(nullptr), there(nullptr);
  there.rows.Add(new vOneStrCollectionItem(AnsiString(), 0, 3));
  here.AddItemFrom(&there, 0);
  EXPECT_EQ(here.GetCount(), 0);
}

TEST(StrCollectionTest, FindItemFromUsesTheOtherRowsTextAndHash) {
  vStrCollection here(nullptr), there(nullptr);
  here.CountItem("/x");
  here.CountItem("/y");
  there.CountItem("/y");
  there.CountItem("/z");
  int pos = -5;
  EXPECT_TRUE(here.FindItemFrom(&there, 0, &pos));
  EXPECT_EQ(pos, 1);
  pos = -5;
  EXPECT_FALSE(here.FindItemFrom(&there, 1, &pos));
  EXPECT_EQ(pos, -5);
}

TEST(StrCollectionTest, RowAccessorsOutsideTheRowsReadAsEmpty) {
  vStrCollection c(nullptr);
  c.CountItem("/x");
  EXPECT_TRUE(c.GetItemText(1).IsEmpty());
  EXPECT_EQ(c.GetItemCount(-1), 0);
  EXPECT_EQ(c.GetItemCount2(3), 0);
}

TEST(StrCollectionTest, AKeyMadeOnceCountsAsItsText) {
  // Small and large collections (the large ones look up through their table).
  for (int rows : {5, 300}) {
    vStrCollection byText(nullptr), byKey(nullptr);
    for (int round = 0; round < 3; ++round)
      for (int i = 0; i < rows; ++i) {
        const std::string text = "/page/" + std::to_string(i % (rows / 2 + 1));
        byText.CountItem(text);
        const vStrCollection::Key key = vStrCollection::MakeKey(text);
        EXPECT_EQ(key.hash, StatTextHash(text));
        byKey.CountItem(key, 1);
      }
    ASSERT_EQ(byText.GetCount(), byKey.GetCount());
    for (int i = 0; i < byText.GetCount(); ++i) {
      EXPECT_EQ(byText.GetItemText(i), byKey.GetItemText(i));
      EXPECT_EQ(byText.GetItemCount(i), byKey.GetItemCount(i));
      EXPECT_EQ(byText.Item(i)->hash, byKey.Item(i)->hash);
    }
    EXPECT_EQ(byKey.CountItem(vStrCollection::MakeKey("")), nullptr);
    EXPECT_NE(byKey.FindItem(vStrCollection::MakeKey("/page/1")), nullptr);
    EXPECT_EQ(byKey.FindItem(vStrCollection::MakeKey("/nowhere")), nullptr);
  }
}

// Counting through a key adds to the row the scan finds, for texts of every
// length up to past two 16-byte words that differ in one byte, in small
// collections and in ones that look up through their table; also once a
// text was appended twice behind the collection's back.
TEST(StrCollectionTest, CountingAKeyAddsToTheRowTheScanFinds) {
  for (size_t length : {1, 3, 4, 7, 8, 15, 16, 17, 31, 32, 33, 40}) {
    for (size_t extraRows : {0, 40}) {
      SCOPED_TRACE(std::to_string(length) + " " + std::to_string(extraRows));
      vStrCollection c(nullptr);
      for (size_t i = 0; i < extraRows; ++i) c.CountItem("/other/" + std::to_string(i));
      std::vector<std::string> texts{std::string(length, 'a')};
      for (size_t at = 0; at < length; ++at) {
        std::string t(length, 'a');
        t[at] = 'b';
        texts.push_back(t);
      }
      for (const std::string& t : texts) c.CountItem(t);
      for (size_t round = 0; round < 2; ++round)
        for (size_t i = 0; i < texts.size(); ++i) {
          const vStrCollection::Key key = vStrCollection::MakeKey(texts[i]);
          vOneStrCollectionItem* row = c.CountItem(key, int32_t(i) + 1);
          ASSERT_NE(row, nullptr);
          EXPECT_EQ(row, c.Item(ScanPosition(c, texts[i], key.hash)));
          EXPECT_EQ(row->count, 1 + int32_t(round + 1) * (int32_t(i) + 1));
        }
      EXPECT_EQ(c.GetCount(), int(extraRows + texts.size()));
      c.CountItem(vStrCollection::MakeKey(std::string(length, 'c')), 1);
      EXPECT_EQ(c.GetCount(), int(extraRows + texts.size() + 1));

      // A second row of the first text, put in directly: the first keeps counting.
      const int32_t hash = StatTextHash(texts[0]);
      c.rows.Add(new vOneStrCollectionItem(AnsiString(texts[0]), hash, 100));
      vOneStrCollectionItem* first = c.Item(ScanPosition(c, texts[0], hash));
      EXPECT_EQ(c.CountItem(vStrCollection::MakeKey(texts[0]), 1), first);
      EXPECT_EQ(c.CountItem(vStrCollection::MakeKey(texts[0]), 1), first);
      EXPECT_EQ(c.Item(c.GetCount() - 1)->count, 100);
    }
  }
}

// A row of another collection remembers where its text was counted here:
// the next counting goes to the row the scan finds, through every change
// that may move, remove or rename rows, in small collections and in ones
// that look up through their table.
TEST(StrCollectionTest, CountingFromATwinAddsToTheRowTheScanFinds) {
  using Change = void (*)(vStrCollection&);
  const std::vector<std::pair<const char*, Change>> changes{
      {"none", [](vStrCollection&) {}},
      {"new rows", [](vStrCollection& c) { c.CountItem("/new"); }},
      {"sort", [](vStrCollection& c) { c.Sort(); }},
      {"delete", [](vStrCollection& c) { c.DeleteItems(0, 1); }},
      {"rename", [](vStrCollection& c) { c.RenameItem(c.Item(0), "/renamed"); }},
      {"rows changed", [](vStrCollection& c) { c.RowsChanged(); }},
      {"clear", [](vStrCollection& c) { c.Clear(); }},
  };
  for (int extraRows : {0, 40}) {
    for (const auto& [name, change] : changes) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(extraRows));
      vStrCollection range(nullptr), day(nullptr);
      for (int i = 0; i < extraRows; ++i) day.CountItem("/other/" + std::to_string(i));
      const std::vector<std::string> texts{"/a", "/b", "/a-much-longer-page-name-than-sixteen.html"};
      for (int round = 0; round < 3; ++round) {
        if (round == 2) change(day);
        for (const std::string& text : texts) {
          const vStrCollection::Key key = vStrCollection::MakeKey(text);
          vOneStrCollectionItem* anchor = range.CountItem(key);
          ASSERT_NE(anchor, nullptr);
          const int before = ScanPosition(day, text, key.hash);
          const int32_t count = before < 0 ? 0 : day.Item(before)->count;
          vOneStrCollectionItem* row = day.CountTwin(key, *anchor);
          ASSERT_NE(row, nullptr);
          EXPECT_EQ(row, day.Item(ScanPosition(day, text, key.hash)));
          EXPECT_EQ(row->count, count + 1);
          EXPECT_EQ(row->text.view(), text);
        }
      }
      // The rows remember the day: another collection is looked up afresh.
      vStrCollection other(nullptr);
      EXPECT_NE(other.Stamp(), day.Stamp());
      const vStrCollection::Key key = vStrCollection::MakeKey(texts[0]);
      vOneStrCollectionItem* row = other.CountTwin(key, *range.CountItem(key));
      EXPECT_EQ(row, other.Item(0));
      EXPECT_EQ(row->count, 1);
    }
  }
}
