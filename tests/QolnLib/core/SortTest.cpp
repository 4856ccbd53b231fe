/*
 * Runs the index, text and paired sorts over generated and hand-written input and checks order,
 * completeness, the treatment of equal entries and that awkward shapes finish. Index sorts start
 * from an Identity table and leave the values in place; ExpectOrdered then reads the values
 * through the sorted table. The paired sort moves keys and tags together, so tags that start as
 * Identity tell where each key stood before. Random input comes from fixed seeds, so a failure can
 * be repeated.
 */
#include "QolnLib/core/QuickSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "QolnLib/core/zvar.h"

namespace {

std::vector<int> Identity(int n) {
  std::vector<int> v(static_cast<size_t>(n));
  std::iota(v.begin(), v.end(), 0);
  return v;
}

enum class Shape { Random, Sorted, Reversed, AllEqual, FewDistinct, OrganPipe };

// The same shape, n and seed give the same values. Random covers negative keys too, since large
// generator values wrap in the cast to int. FewDistinct yields only -2 to 1. OrganPipe rises and
// falls: n = 10 gives 0 1 2 3 4 5 4 3 2 1.
std::vector<int> Make(Shape shape, int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<int> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    switch (shape) {
      case Shape::Random: v[size_t(i)] = int(rng()); break;
      case Shape::Sorted: v[size_t(i)] = i; break;
      case Shape::Reversed: v[size_t(i)] = n - i; break;
      case Shape::AllEqual: v[size_t(i)] = 42; break;
      case Shape::FewDistinct: v[size_t(i)] = int(rng() % 4) - 2; break;
      case Shape::OrganPipe: v[size_t(i)] = std::min(i, n - i); break;
    }
  }
  return v;
}

// Checks that idx is a permutation of 0..n-1 ordering values as asked.
void ExpectOrdered(const std::vector<int>& values, const std::vector<int>& idx, bool descending) {
  ASSERT_EQ(idx.size(), values.size());
  std::vector<bool> seen(values.size(), false);
  for (int i : idx) {
    // With the sizes equal, n entries that are all in range and all different must be a
    // permutation. The range has to be tested before seen is indexed. A failed ASSERT leaves this
    // helper only; the calling test goes on.
    ASSERT_TRUE(i >= 0 && size_t(i) < values.size() && !seen[size_t(i)]) << i;
    seen[size_t(i)] = true;
  }
  for (size_t k = 1; k < idx.size(); ++k) {
    const int a = values[size_t(idx[k - 1])], b = values[size_t(idx[k])];
    ASSERT_TRUE(descending ? a >= b : a <= b) << "at " << k;
  }
}

std::vector<std::string> Texts(const std::vector<zvar>& v) {
  std::vector<std::string> out;
  for (const zvar& z : v) out.emplace_back(z.View());
  return out;
}

std::vector<zvar> Zvars(const std::vector<std::string>& v) {
  std::vector<zvar> out;
  for (const std::string& s : v) out.emplace_back(s.c_str());
  return out;
}

using S = std::vector<std::string>;

// The plain quicksort the sorts follow, with no guards: used to show the
// guards leave its results alone (equal keys included) on ordinary input.
void PlainIndexSort(const int* values, int* idx, int lo, int hi) {
  // lo and hi are both inclusive, so an empty range has hi = lo - 1 and falls through here
  // untouched. Up to 10 entries go through insertion sort, whose strict comparison stops at an
  // equal key and so keeps equal entries in their order.
  if (hi - lo + 1 <= 10) {
    for (int k = lo + 1; k <= hi; ++k) {
      const int held = idx[k];
      int j = k - 1;
      while (j >= lo && values[idx[j]] > values[held]) {
        idx[j + 1] = idx[j];
        --j;
      }
      idx[j + 1] = held;
    }
    return;
  }
  const int pivot = values[idx[lo]];
  // The left scan runs past keys equal to the pivot, the right scan stops on them. The right scan
  // needs no bound because the pivot itself waits at lo. When all keys are equal, i runs off the
  // end and j stays at hi, so each call sheds a single entry.
  int i = lo + 1, j = hi;
  for (;;) {
    while (i <= j && !(values[idx[i]] > pivot)) ++i;
    while (values[idx[j]] > pivot) --j;
    if (j <= i) break;
    std::swap(idx[i], idx[j]);
  }
  // j now stands on the last entry not above the pivot. Swapping it with lo puts the pivot on its
  // final place, so neither recursive call includes it.
  std::swap(idx[lo], idx[j]);
  if (j - 1 > lo) PlainIndexSort(values, idx, lo, j - 1);
  if (hi > j + 1) PlainIndexSort(values, idx, j + 1, hi);
}

}  // namespace

TEST(QuickSortIndex, OrdersEveryShapeAndSize) {
  for (Shape shape : {Shape::Random, Shape::Sorted, Shape::Reversed, Shape::AllEqual, Shape::FewDistinct,
                      Shape::OrganPipe}) {
    // Sizes 10, 11 and 12 lie around the limit of 10 up to which PlainIndexSort uses insertion
    // sort; 0 and 1 have nothing to order.
    for (int n : {0, 1, 2, 3, 10, 11, 12, 17, 100, 1000, 5000}) {
      SCOPED_TRACE(testing::Message() << "shape " << int(shape) << " n " << n);
      const std::vector<int> values = Make(shape, n, unsigned(n));
      std::vector<int> asc = Identity(n), desc = Identity(n);
      QuickSortIndexAsc(values.data(), n, asc.data(), 0);
      QuickSortIndexDesc(values.data(), n, desc.data(), 0);
      ExpectOrdered(values, asc, false);
      ExpectOrdered(values, desc, true);
    }
  }
}

TEST(QuickSortIndex, BaseCountsPositionsFromTheWholeColumn) {
  // A column whose first two entries stay in front: its tail is sorted with
  // positions that still count from the column's start.
  const std::vector<int> column = {100, 200, 5, 1, 4, 2, 3, 9, 8, 7, 6, 0, 11, 10};
  std::vector<int> idx = Identity(int(column.size()));
  // Both pointers skip two entries, while the table part still holds 2 to 13; the base of 2 makes
  // up for the difference. Entry 11 stands for tail element 9, which is column[11] = 0, the
  // smallest of the tail, so 11 follows the untouched 0 and 1.
  QuickSortIndexAsc(column.data() + 2, int(column.size()) - 2, idx.data() + 2, 2);
  EXPECT_EQ(idx, (std::vector<int>{0, 1, 11, 3, 5, 6, 4, 2, 10, 9, 8, 7, 13, 12}));
}

TEST(QuickSortIndex, UnsignedTablesSortLikeSignedOnes) {
  const std::vector<int> values = Make(Shape::Random, 300, 7);
  std::vector<unsigned> table(300);
  std::iota(table.begin(), table.end(), 0u);
  std::vector<int> idx = Identity(300);
  QuickSortIndexAsc(values.data(), 300, table.data(), 0);
  QuickSortIndexAsc(values.data(), 300, idx.data(), 0);
  EXPECT_TRUE(std::equal(table.begin(), table.end(), idx.begin()));
}

TEST(QuickSortIndex, KeepsThePlainQuicksortsResultsOnOrdinaryInput) {
  // Many equal keys, so the order among them shows which swaps were made.
  for (int n : {400, 5000}) {
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
      std::mt19937 rng(seed);
      std::vector<int> values(static_cast<size_t>(n));
      // For n = 400 the keys come from 0 to 49, about eight entries for each key; for n = 5000
      // they come from 0 to 624.
      for (int& v : values) v = int(rng() % unsigned(n / 8));
      std::vector<int> ours = Identity(n), plain = Identity(n);
      QuickSortIndexAsc(values.data(), n, ours.data(), 0);
      PlainIndexSort(values.data(), plain.data(), 0, n - 1);
      EXPECT_EQ(ours, plain) << "n " << n << " seed " << seed;
    }
  }
}

TEST(QuickSortIndex, ShortRangesKeepEqualEntriesInOrder) {
  // Ten entries are still a short range. The descending order is not the ascending one read
  // backwards: the 2s come out as 0, 2, 4, 6, 8 in both.
  const std::vector<int> values = {2, 1, 2, 1, 2, 1, 2, 1, 2, 1};
  std::vector<int> asc = Identity(10), desc = Identity(10);
  QuickSortIndexAsc(values.data(), 10, asc.data(), 0);
  QuickSortIndexDesc(values.data(), 10, desc.data(), 0);
  EXPECT_EQ(asc, (std::vector<int>{1, 3, 5, 7, 9, 0, 2, 4, 6, 8}));
  EXPECT_EQ(desc, (std::vector<int>{0, 2, 4, 6, 8, 1, 3, 5, 7, 9}));
}

TEST(QuickSortIndex, AMillionEqualOrSortedEntriesFinish) {
  // The plain quicksort would recurse a million deep here and compare about
  // 5e11 times.
  for (Shape shape : {Shape::AllEqual, Shape::Sorted, Shape::Reversed}) {
    // No time is measured; coming back at all is the point, and ExpectOrdered checks the result.
    // The 5e11 above is 1000000 * 999999 / 2, one shrinking pass per entry.
    SCOPED_TRACE(int(shape));
    const int n = shape == Shape::AllEqual ? 1000000 : 300000;
    const std::vector<int> values = Make(shape, n, 1);
    std::vector<int> idx = Identity(n);
    QuickSortIndexAsc(values.data(), n, idx.data(), 0);
    ExpectOrdered(values, idx, false);
  }
}

TEST(QuickSortIndex, NotANumberSortsAfterEveryNumber) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Comparisons with NaN are false both ways, so by > alone NaN would tie with 1 and with 7, which
  // do not tie with each other. No consistent order follows from that, so the sort has to give NaN
  // a place of its own. Twelve entries also take the input past the short-range limit.
  const std::vector<double> values = {3, nan, -1, 2, nan, 0, 7, -5, nan, 1, 4, 6};
  std::vector<int> idx = Identity(int(values.size()));
  QuickSortIndexAsc(values.data(), int(values.size()), idx.data(), 0);
  std::vector<double> shown;
  for (int i : idx) shown.push_back(values[size_t(i)]);
  for (size_t k = 0; k < 9; ++k) EXPECT_EQ(shown[k], double(std::vector<int>{-5, -1, 0, 1, 2, 3, 4, 6, 7}[k]));
  // NaN is not equal to itself, so EXPECT_EQ could not confirm these three.
  for (size_t k = 9; k < 12; ++k) EXPECT_TRUE(std::isnan(shown[k]));
}

TEST(QuickSortIndex, BadArgumentsChangeNothing) {
  // The table starts in the wrong order for 5, 6, so a sort that ran in spite of the bad argument
  // would turn it into 0, 1 and be noticed.
  std::vector<int> idx = {1, 0};
  const int values[] = {5, 6};
  QuickSortIndexAsc(values, -3, idx.data(), 0);
  QuickSortIndexAsc<int, int>(nullptr, 2, idx.data(), 0);
  QuickSortIndexAsc<int, int>(values, 2, nullptr, 0);
  EXPECT_EQ(idx, (std::vector<int>{1, 0}));
}

TEST(TextSort, FollowsTheLocaleOrder) {
  // Case folded first, lower case before upper case, then bytes; UTF-8
  // letters fold too, and sort after ASCII by their bytes.
  const S sorted = {"", "a", "A", "apple", "Apple", "b", "B", "Banana", "café", "Café", "cafés", "z", "éclair", "Éclair"};
  // No two of these texts tie, so there is one right result whatever the shuffle did, and the
  // descending sort must give its exact reverse. Folding outranks case: Café comes before cafés
  // because the folded café is the shorter prefix.
  std::vector<std::string> shuffled = sorted;
  std::mt19937 rng(3);
  std::shuffle(shuffled.begin(), shuffled.end(), rng);

  std::vector<zvar> texts = Zvars(shuffled);
  QuickSortAsc(texts.data(), int(texts.size()));
  EXPECT_EQ(Texts(texts), sorted);

  QuickSortDesc(texts.data(), int(texts.size()));
  EXPECT_EQ(Texts(texts), S(sorted.rbegin(), sorted.rend()));

  std::vector<zvar> values = Zvars(shuffled);
  std::vector<int> idx = Identity(int(values.size()));
  QuickSortIndexAsc(values.data(), int(values.size()), idx.data(), 0);
  S shown;
  for (int i : idx) shown.emplace_back(values[size_t(i)].View());
  EXPECT_EQ(shown, sorted);
  EXPECT_EQ(Texts(values), shuffled);  // the index sort never moves a text
}

TEST(TextSort, ComparisonIsAStrictWeakOrder) {
  // Together with the text added below this makes 14 texts and 14 * 14 * 14 = 2744 triples. They
  // include case pairs, accented letters and a byte that never occurs in valid UTF-8, so the
  // comparison has to stay consistent on malformed text as well.
  std::vector<zvar> texts = Zvars({"", "a", "A", "ab", "aB", "Ab", "b", "é", "É", "e", "E", "a b", "a\xff"});
  texts.emplace_back();  // without buffer
  auto gt = [](const zvar& x, const zvar& y) { return vSortOrder<zvar>::Greater(x, y); };
  for (const zvar& x : texts) {
    EXPECT_FALSE(gt(x, x)) << x.View();
    for (const zvar& y : texts) {
      EXPECT_FALSE(gt(x, y) && gt(y, x));
      // Two texts tie when neither is greater. A strict weak order needs ties to be transitive
      // too: if x ties with y and y with z, x must tie with z. Otherwise the result would depend
      // on which pairs the sort happened to compare.
      const bool eqXY = !gt(x, y) && !gt(y, x);
      for (const zvar& z : texts) {
        if (gt(x, y) && gt(y, z)) {
          EXPECT_TRUE(gt(x, z));
        }
        const bool eqYZ = !gt(y, z) && !gt(z, y);
        if (eqXY && eqYZ) {
          EXPECT_TRUE(!gt(x, z) && !gt(z, x));
        }
      }
    }
  }
}

TEST(TextSort, TextWithoutBufferSortsAsEmpty) {
  std::vector<zvar> texts = Zvars({"b", "", "a"});
  texts.emplace_back();
  texts.insert(texts.begin(), zvar());
  ASSERT_FALSE(texts.front().HasBuffer());
  QuickSortAsc(texts.data(), int(texts.size()));
  // A zvar without buffer and one holding an empty text both read as "" here, so the three leading
  // entries cannot be told apart.
  const S got = Texts(texts);
  EXPECT_EQ(got, (S{"", "", "", "a", "b"}));
}

TEST(TextSort, ShortRangesKeepEqualTextsInOrder) {
  std::vector<zvar> texts = Zvars({"b", "x", "a", "x", "x", "c"});
  for (int i = 0; i < 6; ++i) texts[size_t(i)].searchPos = i;  // tags stay with places, not texts
  std::vector<int> idx = Identity(6);
  QuickSortIndexAsc(texts.data(), 6, idx.data(), 0);
  EXPECT_EQ(idx, (std::vector<int>{2, 0, 5, 1, 3, 4}));
  QuickSortAsc(texts.data(), 6);
  EXPECT_EQ(Texts(texts), (S{"a", "b", "c", "x", "x", "x"}));
  // The text "a" came from slot 2 to slot 0, yet slot 0 still has searchPos 0. The sort moves the
  // texts and not the whole zvar, so a search position must not be expected to follow its text.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(texts[size_t(i)].searchPos, i);
}

TEST(TextSort, LongArraysAndManyEqualTexts) {
  std::mt19937 rng(11);
  std::vector<std::string> words;
  for (int i = 0; i < 3000; ++i) {
    std::string w;
    // Lengths 0 to 3 over four letters allow at most 1 + 4 + 16 + 64 = 85 different words, so 3000
    // words repeat heavily, and many more differ only in case.
    const int len = int(rng() % 4);
    for (int k = 0; k < len; ++k) w += "aAbB"[rng() % 4];
    words.push_back(w);
  }
  std::vector<zvar> texts = Zvars(words);
  QuickSortAsc(texts.data(), int(texts.size()));
  for (size_t k = 1; k < texts.size(); ++k)
    ASSERT_FALSE(vSortOrder<zvar>::Greater(texts[k - 1], texts[k])) << k;
  S got = Texts(texts), want = words;
  // std::sort orders these strings by bytes, not by the locale order under test. It only brings
  // both lists into one common order so that they compare as multisets.
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want);  // nothing lost or duplicated

  std::vector<zvar> same(100000, zvar("same"));
  QuickSortDesc(same.data(), int(same.size()));
  EXPECT_TRUE(std::all_of(same.begin(), same.end(), [](const zvar& z) { return z == "same"; }));
}

TEST(QuickSortPaired, TagsTravelWithTheirKeys) {
  int keys[] = {3, 1, 2};
  int tags[] = {30, 10, 20};
  QuickSortPaired(keys, 3, tags);
  EXPECT_EQ(std::vector<int>(keys, keys + 3), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(std::vector<int>(tags, tags + 3), (std::vector<int>{10, 20, 30}));
}

TEST(QuickSortPaired, LongInputStaysParallel) {
  for (Shape shape : {Shape::Random, Shape::FewDistinct, Shape::Sorted, Shape::Reversed}) {
    for (int n : {11, 12, 500, 20000}) {
      SCOPED_TRACE(testing::Message() << "shape " << int(shape) << " n " << n);
      std::vector<int> keys = Make(shape, n, 5), original = keys;
      std::vector<int> tags = Identity(n);  // each tag names its key's old place
      QuickSortPaired(keys.data(), n, tags.data());
      ASSERT_TRUE(std::is_sorted(keys.begin(), keys.end()));
      // Each key must be the one that stood at the place its tag names. Among equal keys the tags
      // may come in any order, so this holds whether or not the sort is stable.
      for (int k = 0; k < n; ++k) ASSERT_EQ(keys[size_t(k)], original[size_t(tags[size_t(k)])]);
      std::sort(tags.begin(), tags.end());
      ASSERT_EQ(tags, Identity(n));
    }
  }
}

TEST(QuickSortPaired, SignedKeysAndEqualRuns) {
  // The smallest int is written as a subtraction because 2147483648 does not fit an int. With both
  // extremes present, comparing by subtraction would overflow. The extremes occur once each, at
  // places 7 and 6, so their tags are certain; the tags of the equal 5s are left open.
  int keys[] = {5, -1, 5, 0, -7, 5, 2147483647, -2147483647 - 1, 0, 5, 1, 5};
  int tags[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  QuickSortPaired(keys, 12, tags);
  EXPECT_EQ(std::vector<int>(keys, keys + 12),
            (std::vector<int>{-2147483647 - 1, -7, -1, 0, 0, 1, 5, 5, 5, 5, 5, 2147483647}));
  EXPECT_EQ(tags[0], 7);
  EXPECT_EQ(tags[11], 6);
}

TEST(QuickSortPaired, AMillionEqualKeysFinish) {
  const int n = 1000000;
  std::vector<int> keys(size_t(n), 7);
  std::vector<int> tags = Identity(n);
  QuickSortPaired(keys.data(), n, tags.data());
  EXPECT_TRUE(std::all_of(keys.begin(), keys.end(), [](int k) { return k == 7; }));
  ExpectOrdered(keys, tags, false);  // the tags are still each place once
}

TEST(QuickSortPaired, WithoutTagsOrWithBadCounts) {
  // Eleven keys are one more than a short range, so the null tags are met beyond the insertion
  // sort as well.
  int keys[] = {2, 9, 1, 8, 3, 7, 4, 6, 5, 0, -1};
  QuickSortPaired(keys, 11, nullptr);
  EXPECT_TRUE(std::is_sorted(std::begin(keys), std::end(keys)));
  QuickSortPaired(nullptr, 5, nullptr);
  // These two are out of order, so a negative count that was not rejected could show as a swap.
  int one[] = {4, 3};
  QuickSortPaired(one, -1, nullptr);
  EXPECT_EQ(one[0], 4);
}
