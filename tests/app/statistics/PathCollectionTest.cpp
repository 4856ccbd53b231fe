#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "app/statistics/PathPieces.h"
#include "app/statistics/PathsCountedAside.h"
#include "app/statistics/vPathCollection.h"
#include "app/statistics/vStrCollection.h"

namespace {

// The rows as the report reads them: text and count in position order.
std::vector<std::pair<std::string, int>> RowsOf(vCustomCollection& c) {
  std::vector<std::pair<std::string, int>> rows;
  for (int i = 0; i < c.GetCount(); ++i) rows.emplace_back(c.GetItemText(i).str(), c.GetItemCount(i));
  return rows;
}

}  // namespace

TEST(PathCollectionTest, TextsComeBackWhateverTheirPieces) {
  // Empty pieces, a lone page, '*' at either end, a long page and many pages.
  const std::vector<std::string> texts = {
      "/a.html*/b.html", "/a.html", "*", "**", "*/a.html", "/a.html*", "/a.html**/b.html",
      std::string(70000, 'x') + "*/a.html", "/p1*/p2*/p3*/p4*/p5*/p6*/p7*/p8*/p9*/p1*/p2",
  };
  vPathCollection paths(nullptr);
  for (const std::string& t : texts) paths.CountItem(t);
  // 200 more pages, so page numbers take two bytes.
  for (int i = 0; i < 200; ++i) paths.CountItem("/n" + std::to_string(i) + "*/a.html");
  ASSERT_EQ(paths.GetCount(), int(texts.size()) + 200);
  for (size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(paths.GetItemText(int(i)).str(), texts[i]) << i;
    EXPECT_EQ(paths.FindItem(texts[i]), int(i)) << i;
  }
  EXPECT_EQ(paths.Text(int(texts.size()) + 199), "/n199*/a.html");
  EXPECT_EQ(paths.FindItem("/b.html*/a.html"), -1);
  EXPECT_EQ(paths.FindItem("/unknown*/a.html"), -1);
  EXPECT_EQ(paths.GetItemText(-1).str(), "");
  EXPECT_EQ(paths.GetItemText(paths.GetCount()).str(), "");
}

// Rows whose page numbers fill several blocks, one of them longer than a
// block, come back and are found again: as they come, after the look-up is
// made afresh from the rows alone, and once the rows' spare room is gone.
TEST(PathCollectionTest, RowsAcrossManyBlocksAreFoundAgain) {
  std::vector<std::string> texts;
  for (int i = 0; i < 30000; ++i) texts.push_back("/p" + std::to_string(i % 700) + "*/q" + std::to_string(i));
  std::string longest;
  for (int i = 0; i < 40000; ++i) longest += (i ? "*/p" : "/p") + std::to_string(i % 500);
  texts.insert(texts.begin() + 15000, longest);
  vPathCollection paths(nullptr);
  for (const std::string& t : texts) paths.CountItem(t);
  const auto expectAll = [&](const char* when) {
    ASSERT_EQ(paths.GetCount(), int(texts.size())) << when;
    for (size_t i = 0; i < texts.size(); i += 97) {
      EXPECT_EQ(paths.Text(int(i)), texts[i]) << when << ' ' << i;
      EXPECT_EQ(paths.FindItem(texts[i]), int(i)) << when << ' ' << i;
    }
    EXPECT_EQ(paths.Text(15000), longest) << when;
    EXPECT_EQ(paths.FindItem(longest), 15000) << when;
    EXPECT_EQ(paths.Text(int(texts.size()) - 1), texts.back()) << when;
  };
  expectAll("counted");
  paths.ReleaseLookup();
  paths.ShrinkToFit();
  expectAll("looked up afresh");
  paths.CountItem(longest, 2);
  paths.CountItem(texts.back());
  EXPECT_EQ(paths.GetCount(), int(texts.size()));
  EXPECT_EQ(paths.GetItemCount(15000), 3);
  EXPECT_EQ(paths.GetItemCount(int(texts.size()) - 1), 2);
}

TEST(PathCollectionTest, EqualTextsMakeOneRowAndAnEmptyTextNone) {
  vPathCollection paths(nullptr);
  paths.CountItem("/a*/b");
  paths.CountItem("");
  paths.CountItem("/a*/b", 3);
  paths.CountItem("/a*/c");
  EXPECT_EQ(RowsOf(paths), (std::vector<std::pair<std::string, int>>{{"/a*/b", 4}, {"/a*/c", 1}}));
  EXPECT_EQ(paths.GetSummaryValue(), 2);
  EXPECT_EQ(paths.GetItemCount2(0), 0);
  EXPECT_EQ(paths.GetItemOutBytes(0), 0);
  EXPECT_EQ(paths.GetItemInfo(0).str(), "");
  paths.Clear();
  EXPECT_EQ(paths.GetCount(), 0);
  EXPECT_EQ(paths.FindItem("/a*/b"), -1);
  paths.CountItem("/a*/b");
  EXPECT_EQ(RowsOf(paths), (std::vector<std::pair<std::string, int>>{{"/a*/b", 1}}));
}

// Counted and sorted alike, the two collections give the same rows in the
// same places, ties of count and length included.
TEST(PathCollectionTest, CountsAndSortsAsAStringCollection) {
  std::mt19937 random(7);
  vPathCollection paths(nullptr);
  vStrCollection texts(nullptr);
  for (int i = 0; i < 5000; ++i) {
    std::string path = "/p" + std::to_string(random() % 40);
    for (unsigned n = random() % 4; n > 0; --n) path += "*/p" + std::to_string(random() % 40);
    paths.CountItem(path);
    texts.CountItem(path);
  }
  ASSERT_EQ(RowsOf(paths), RowsOf(texts));
  paths.Sort();
  texts.Sort();
  EXPECT_EQ(RowsOf(paths), RowsOf(texts));
  // Found at their sorted places, and counted on there.
  const std::string last = paths.Text(paths.GetCount() - 1);
  EXPECT_EQ(paths.FindItem(last), paths.GetCount() - 1);
  paths.CountItem(last);
  EXPECT_EQ(paths.GetItemCount(paths.GetCount() - 1), texts.GetItemCount(texts.GetCount() - 1) + 1);
}

// Paths whose pieces another numbering has numbered (in another order, and
// with pages the collection has never met) count as their texts do, mixed
// with paths counted by text; each such page is looked up once.
TEST(PathCollectionTest, PathsGivenByTheirPiecesNumberedElsewhereCountAsTheirTexts) {
  const std::vector<std::string> texts = {
      "/a*/b", "/c*/a*/b", "/a*/b", "**", "/a*/a*/a", "/new*/a", "/c*/a*/b", "*/b*",
  };
  PathPieces elsewhere;
  for (const char* page : {"/z", "/c", "/b", "", "/new", "/a"}) elsewhere.Number(page);
  vPathCollection byText(nullptr), byPieces(nullptr);
  std::vector<uint32_t> pages;
  for (size_t i = 0; i < texts.size(); ++i) {
    byText.CountItem(texts[i], int32_t(i % 3) + 1);
    if (i % 4 == 3) {
      byPieces.CountItem(texts[i], int32_t(i % 3) + 1);  // by text now and then
      continue;
    }
    std::vector<uint32_t> pieces;
    PathPieces::ForEach(texts[i], [&](std::string_view piece) {
      pieces.push_back(elsewhere.Number(piece));
      return true;
    });
    byPieces.CountItem(texts[i], pieces, elsewhere, pages, int32_t(i % 3) + 1);
  }
  EXPECT_EQ(RowsOf(byPieces), RowsOf(byText));
  for (const std::string& t : texts) EXPECT_EQ(byPieces.FindItem(t), byText.FindItem(t)) << t;
  // "/z" is in no path: it never got a number here.
  ASSERT_GT(pages.size(), 0u);
  EXPECT_EQ(pages[0], vPathCollection::kNotNumbered);
  // An empty text makes no row, whatever its pieces.
  const std::vector<uint32_t> none;
  byPieces.CountItem("", none, elsewhere, pages);
  EXPECT_EQ(byPieces.GetCount(), byText.GetCount());
}

TEST(PathCollectionTest, MergesAndFindsRowsOfAnotherPathCollection) {
  vPathCollection day1(nullptr), day2(nullptr);
  day1.kind = 15;
  day1.CountItem("/a*/b", 2);
  day1.CountItem("/a*/c");
  day2.CountItem("/a*/c", 5);
  std::unique_ptr<vCustomCollection> merged(day1.CreateInstance());
  EXPECT_EQ(merged->kind, 15);
  for (vPathCollection* day : {&day1, &day2})
    for (int r = 0; r < day->GetCount(); ++r) merged->AddItemFrom(day, r);
  EXPECT_EQ(RowsOf(*merged), (std::vector<std::pair<std::string, int>>{{"/a*/b", 2}, {"/a*/c", 6}}));
  int at = -1;
  EXPECT_TRUE(day2.FindItemFrom(merged.get(), 1, &at));
  EXPECT_EQ(at, 0);
  EXPECT_FALSE(day2.FindItemFrom(merged.get(), 0, &at));
  EXPECT_FALSE(day2.FindItemFrom(merged.get(), 2, &at));
  vStrCollection other(nullptr);
  other.CountItem("/a*/b");
  merged->AddItemFrom(&other, 0);
  EXPECT_EQ(merged->GetItemCount(0), 2);
  merged->DeleteItems(0, 0);
  EXPECT_EQ(RowsOf(*merged), (std::vector<std::pair<std::string, int>>{{"/a*/c", 6}}));
}

TEST(PathPieces, CountOfIsHowManyPiecesForEachGives) {
  for (const char* path : {"/a", "/a*/b", "*", "**", "/a**/b", "*/a*", "/a*/b*/c*/d", "/no-star-here.html"}) {
    size_t given = 0;
    PathPieces::ForEach(path, [&](std::string_view) {
      ++given;
      return true;
    });
    EXPECT_EQ(PathPieces::CountOf(path), given) << path;
  }
}

// Pieces are numbered in the order they first come, each text once, whatever
// its length; a piece not kept is not found, and Clear starts the numbers over.
TEST(PathPieces, NumbersEachTextOnceInOrderOfFirstComing) {
  PathPieces pieces;
  std::vector<std::string> texts = {"", "/a", "/a.html", "/b.html", std::string(300, 'x'), std::string(8, 'y'),
                                    std::string(16, 'y'), std::string("/a\0b", 4)};
  // Enough texts that the table grows several times, many sharing all but
  // their last bytes.
  for (int i = 0; i < 5000; ++i) texts.push_back("/page/" + std::to_string(i) + ".html");
  for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(pieces.Number(texts[i]), uint32_t(i)) << texts[i];
  for (size_t i = texts.size(); i-- > 0;) {
    EXPECT_EQ(pieces.Number(texts[i]), uint32_t(i)) << texts[i];
    uint32_t found = 99999;
    ASSERT_TRUE(pieces.Find(texts[i], found)) << texts[i];
    EXPECT_EQ(found, uint32_t(i));
    EXPECT_EQ(pieces.Text(found), texts[i]);
  }
  uint32_t found = 0;
  for (const char* absent : {"/c", "/a.htm", "/a.html ", "/page/5000.html"}) EXPECT_FALSE(pieces.Find(absent, found)) << absent;
  pieces.Clear();
  EXPECT_FALSE(pieces.Find("/a", found));
  EXPECT_EQ(pieces.Number("/b.html"), 0u);
  EXPECT_EQ(pieces.Number("/a"), 1u);
}

// A text read through Text stays where it is while many more, long ones
// among them, are kept after it.
TEST(PathPieces, ATextReadStaysValidWhileOthersAreKept) {
  PathPieces pieces;
  const std::string first = "/first/page.html";
  ASSERT_EQ(pieces.Number(first), 0u);
  const std::string_view held = pieces.Text(0);
  std::vector<std::string_view> views;
  for (int i = 0; i < 20000; ++i) {
    const std::string text = (i % 1000 == 0 ? std::string(70000, 'z') : "/page/") + std::to_string(i);
    views.push_back(pieces.Text(pieces.Number(text)));
  }
  EXPECT_EQ(held, first);
  EXPECT_EQ(held.data(), pieces.Text(0).data());
  for (int i = 0; i < 20000; i += 999)
    EXPECT_EQ(views[size_t(i)], (i % 1000 == 0 ? std::string(70000, 'z') : "/page/") + std::to_string(i));
}

// Paths counted aside make the rows, counts and order that counting each at
// once makes, across many batches, with a path longer than a batch among them.
TEST(PathsCountedAside, CountsAsCountingAtOnceDoes) {
  std::vector<std::string> given;
  for (int i = 0; i < 20000; ++i)
    given.push_back("/p" + std::to_string(i % 977) + "*/q" + std::to_string(i % 13) + "*/r" + std::to_string(i % 7));
  given.insert(given.begin() + 5000, std::string(100000, 'x') + "*/a");
  given.push_back("/only*/once");
  vPathCollection atOnce(nullptr), aside(nullptr);
  for (const std::string& p : given) atOnce.CountItem(p);
  {
    PathsCountedAside counter(&aside);
    for (const std::string& p : given) counter.Add(p);
    counter.Finish();
    counter.Finish();  // a second Finish has nothing left to wait for
  }
  EXPECT_EQ(RowsOf(aside), RowsOf(atOnce));
  // Given as the numbers of their pieces (empty ones included), joined again
  // in the copy: the same rows.
  PathPieces numbering;
  vPathCollection byPieces(nullptr);
  {
    PathsCountedAside counter(&byPieces);
    std::vector<uint32_t> pieces;
    for (const std::string& p : given) {
      pieces.clear();
      PathPieces::ForEach(p, [&](std::string_view piece) {
        pieces.push_back(numbering.Number(piece));
        return true;
      });
      counter.Add(pieces, numbering);
    }
    counter.Finish();
  }
  EXPECT_EQ(RowsOf(byPieces), RowsOf(atOnce));
  // Nothing given, nothing counted.
  vPathCollection none(nullptr);
  PathsCountedAside idle(&none);
  idle.Finish();
  EXPECT_EQ(none.GetCount(), 0);
}
