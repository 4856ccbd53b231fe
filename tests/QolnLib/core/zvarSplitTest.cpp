/*
 * Checks how a text is cut into pieces at separators, how matches in it are replaced, and how its
 * quoted sections are found. Most tests are tables: a row gives the text, the options and the
 * expected result. The text is built with a chosen searchPos in many of them, so that a helper
 * which moves that position or alters its source is caught. Pieces are appended to a list or array
 * and read back as plain strings, after a check that their buffers are exactly filled and
 * terminated.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QolnLib/core/FOBJLIST.h"
#include "QolnLib/core/vDualList.h"
#include "QolnLib/core/zvar.h"

namespace {

using Pieces = std::vector<std::string>;

// Every piece must hold exactly its characters and terminator.
Pieces Collect(FOBJLIST<zvar>& list) {
  // First and Next keep the place of the walk in the list, which is why the list is not const and
  // why its cursor is moved by reading it here.
  Pieces out;
  for (zvar* z = list.First(); z; z = list.Next()) {
    EXPECT_NE(z->data, nullptr);
    // A failed EXPECT does not end the function, so a piece without buffer is skipped before its
    // bytes are read.
    if (!z->data) continue;
    EXPECT_EQ(z->capacity, z->count);
    EXPECT_EQ(z->data[z->count - 1], 0);
    out.emplace_back(z->View());
  }
  return out;
}

// Tells a text without buffer from an empty one, which would look alike as plain strings. The
// count includes the terminator: abc has count 4 and gives three characters.
std::string State(const zvar& z) {
  if (!z.data) return "<no buffer>";
  if (z.count < 1 || z.data[z.count - 1] != 0) return "<no terminator>";
  return std::string(z.data, size_t(z.count - 1));
}

// ---- Replace ----

TEST(ZvarReplace, Table) {
  // Matches are taken from left to right and do not overlap: in aaa the search for aa uses
  // positions 0 and 1, and the single a left over is kept, giving ba. With skipQuoted, matches
  // inside quotes are passed over, so only the last a of 'a''a'a changes.
  struct Case {
    const char* text;
    const char* what;
    const char* with;
    bool skipQuoted;
    const char* want;
  } cases[] = {
      {"a.b.c", ".", "::", false, "a::b::c"},
      {"aaa", "aa", "b", false, "ba"},
      {"a.b", ".", "", false, "ab"},
      {"abc", "x", "y", false, "abc"},
      {"...", ".", "-", false, "---"},
      {"x 'a.b' c.d", ".", "!", true, "x 'a.b' c!d"},
      {"x 'a.b' c.d", ".", "!", false, "x 'a!b' c!d"},
      {"'a''a'a", "a", "b", true, "'a''a'b"},
      {"\"a'b\"'a", "a", "X", true, "\"a'b\"'a"},  // quotes nest: the double quote never closes
      {"", ".", "x", false, ""},
  };
  for (const Case& c : cases) {
    const zvar text(c.text);
    EXPECT_EQ(State(text.Replace(zvar(c.what), zvar(c.with), c.skipQuoted)), c.want) << c.text;
    // The result is a new text; the source must still read as before.
    EXPECT_EQ(State(text), c.text);
  }
}

// An empty replacement deletes the matches, as the table shows, but a replacement without buffer
// leaves the text unchanged. An empty search text has no match to replace.
TEST(ZvarReplace, DegenerateArgumentsGiveACopy) {
  const zvar text("a.b");
  EXPECT_EQ(State(text.Replace(zvar(""), zvar("x"))), "a.b");
  EXPECT_EQ(State(text.Replace(zvar(), zvar("x"))), "a.b");
  EXPECT_EQ(State(text.Replace(zvar("."), zvar())), "a.b");
  // A source without buffer gives a result without buffer, not an empty text.
  EXPECT_EQ(zvar().Replace(zvar("."), zvar("x")).data, nullptr);
  zvar big;
  big.SetLength(1000, 'a');
  zvar r = big.Replace(zvar("a"), zvar("bb"));
  EXPECT_EQ(r.Length(), 2000);
  // Room for 2000 characters and the terminator, with nothing to spare.
  EXPECT_EQ(r.capacity, 2001);
}

// ---- ReplacePairs ----

TEST(ZvarReplacePairs, Table) {
  // The pairs are separated by ; and their two halves by =, and quotes protect both signs and are
  // then removed: '='='==' turns = into ==. Replaced text is not searched again, so that pair ends
  // after one pass. With dropOverlaps the longer match wins whatever the order of the pairs, so ab
  // becomes X even when a=Y comes first. An empty half makes b= no pair at all, while b='' is one
  // and deletes b.
  struct Case {
    const char* text;
    const char* pairs;
    bool dropOverlaps, skipQuoted;
    const char* want;
  } cases[] = {
      {"a||b&&c", "'||'='+';'&&'='*'", true, false, "a+b*c"},
      {"ab a", "ab=X;a=Y", true, false, "X Y"},
      {"ab a", "a=Y;ab=X", true, false, "X Y"},
      {"abc", "a=b=c", true, false, "abc"},          // not a pair
      {"abc", "''=x;b=B", true, false, "aBc"},       // empty from-text
      {"aa", "a=X;a=Y", true, false, "XX"},          // the earlier pair wins
      {"a 'a' a", "a=b", true, true, "b 'a' b"},
      {"a 'a' a", "a=b", true, false, "b 'b' b"},
      {"x", "x='a;b'", true, false, "a;b"},          // ";" inside quotes keeps the pair whole
      {"x=y", "'='='=='", true, false, "x==y"},
      {"abc", "", true, false, "abc"},
      {"abc", ";;", true, false, "abc"},
      {"abc", "b=", true, false, "abc"},             // one part only
      {"abc", "b=''", true, false, "ac"},
      {"aXbXc", "X=;a=1", true, false, "1XbXc"},
      // A longer match starting inside a shorter one is not dropped by the
      // rule; replacing both would overlap, so the earlier one stays.
      {"abcd", "ab=1;bcd=2", true, false, "1cd"},
      {"aa", "aa=1;a=2", false, false, "1"},
      {"aaa", "a=b", false, false, "bbb"},
  };
  for (const Case& c : cases) {
    const zvar text(c.text);
    EXPECT_EQ(State(text.ReplacePairs(zvar(c.pairs), c.dropOverlaps, c.skipQuoted)), c.want)
        << c.text << " / " << c.pairs;
  }
  // Without a source buffer there is none in the result; without a pairs buffer the text is copied
  // unchanged.
  EXPECT_EQ(zvar().ReplacePairs(zvar("a=b")).data, nullptr);
  EXPECT_EQ(State(zvar("ab").ReplacePairs(zvar())), "ab");
}

TEST(ZvarReplacePairs, LeavesTextAndPairsAlone) {
  zvar text("a||b");
  // 17 lies beyond the four characters and -5 before the first, so a position that was merely
  // brought back into range would show up as a change.
  text.searchPos = 17;
  zvar pairs("'||'='+'");
  pairs.searchPos = -5;
  EXPECT_EQ(State(text.ReplacePairs(pairs, true, false)), "a+b");
  EXPECT_EQ(State(text), "a||b");
  EXPECT_EQ(text.searchPos, 17);
  EXPECT_EQ(State(pairs), "'||'='+'");
  EXPECT_EQ(pairs.searchPos, -5);
}

// ---- SplitByCharQuoted ----

TEST(ZvarSplitByCharQuoted, Table) {
  // Pieces keep their quotes. With keepEmpty there is one piece more than there are cuts: a lone ;
  // gives two empty pieces, and an empty text gives one. In the row with it's the flag goes on at
  // the double quote and off at the apostrophe, so the first ; cuts; the next double quote turns
  // it on again and the second ; does not.
  struct Case {
    const char* text;
    bool keepEmpty;
    Pieces want;
  } cases[] = {
      {"a;'b;c';d", false, {"a", "'b;c'", "d"}},
      {"a;;b", false, {"a", "b"}},
      {"a;;b", true, {"a", "", "b"}},
      {"a;", true, {"a", ""}},
      {"a;", false, {"a"}},
      {";a", true, {"", "a"}},
      {";", true, {"", ""}},
      {";", false, {}},
      {"", true, {""}},
      {"", false, {}},
      {"abc", false, {"abc"}},
      {"a;\"x;y\";b", false, {"a", "\"x;y\"", "b"}},
      // One flag for both quote kinds: the apostrophe ends the section.
      {"\"it's;x\";y", false, {"\"it's", "x\";y"}},
      {"'a;b", false, {"'a;b"}},
  };
  for (const Case& c : cases) {
    zvar text(c.text);
    text.searchPos = 3;
    FOBJLIST<zvar> out;
    text.SplitByCharQuoted(out, ';', c.keepEmpty);
    EXPECT_EQ(Collect(out), c.want) << c.text << " keepEmpty " << c.keepEmpty;
    EXPECT_EQ(State(text), c.text);
    EXPECT_EQ(text.searchPos, 3);
  }
  FOBJLIST<zvar> out;
  // A text without buffer counts as an empty one here and still yields one empty piece.
  zvar().SplitByCharQuoted(out, ';', true);
  EXPECT_EQ(Collect(out), Pieces{""});
}

// The literals are written in two parts because a hex escape takes in all hex digits that follow
// it, and b is one.
TEST(ZvarSplitByCharQuoted, CodeOneInsideQuotesSurvives) {
  // Character 1 inside a quoted section stays as it is, in the pieces and in
  // the text: it is not mistaken for a hidden separator.
  const zvar text("'a\x01" "b';c");
  FOBJLIST<zvar> out;
  text.SplitByCharQuoted(out, ';', false);
  EXPECT_EQ(Collect(out), (Pieces{"'a\x01" "b'", "c"}));
  EXPECT_EQ(State(text), "'a\x01" "b';c");
}

TEST(ZvarSplitByCharQuoted, AppendsToWhatIsThere) {
  FOBJLIST<zvar> out;
  out.Add(new zvar("old"));
  zvar("x;y").SplitByCharQuoted(out, ';', false);
  EXPECT_EQ(Collect(out), (Pieces{"old", "x", "y"}));
}

// ---- SplitByChar ----

TEST(ZvarSplitByChar, Table) {
  // This form knows nothing of quotes and drops every empty piece: a,'b,c' is cut at both commas,
  // and three commas alone give no piece.
  struct Case {
    const char* text;
    Pieces want;
  } cases[] = {
      {"a,,b,", {"a", "b"}}, {",,,", {}}, {"", {}}, {"abc", {"abc"}}, {",a", {"a"}}, {"a,'b,c'", {"a", "'b", "c'"}},
  };
  for (const Case& c : cases) {
    zvar text(c.text);
    text.searchPos = -2;
    FOBJLIST<zvar> out;
    text.SplitByChar(out, ',');
    EXPECT_EQ(Collect(out), c.want) << c.text;
    EXPECT_EQ(text.searchPos, -2);

    // The same call on a list with an index: the pieces must pass through that list's own Add, or
    // its pointers and its callback would miss them.
    vDualList<zvar> dual;
    int added = 0;
    dual.onAdd = [&](zvar*) { ++added; };
    text.SplitByChar(dual, ',');
    // Stops the test on a wrong count, since the loop below reads the expected pieces by position.
    ASSERT_EQ(dual.count, int(c.want.size())) << c.text;
    EXPECT_EQ(added, dual.count);
    for (int i = 0; i < dual.count; ++i) EXPECT_EQ(std::string(dual.itemPtrs.data[i]->View()), c.want[size_t(i)]);
  }
  FOBJLIST<zvar> out;
  zvar().SplitByChar(out, ',');
  EXPECT_EQ(out.count, 0);
}

// ---- SplitByText ----

TEST(ZvarSplitByText, Table) {
  // The search goes on behind the separator it found, so aaa cut at aa gives an empty piece and a,
  // not two overlapping cuts. With skipQuoted a separator inside quotes is passed over, and an
  // unclosed quote protects the rest of the text.
  struct Case {
    const char* text;
    const char* sep;
    bool skipQuoted, keepEmpty;
    Pieces want;
  } cases[] = {
      {"x%=y", "%=", false, false, {"x", "y"}},
      {"x%=", "%=", false, true, {"x", ""}},
      {"x%=", "%=", false, false, {"x"}},
      {"%=x", "%=", false, true, {"", "x"}},
      {"%=x", "%=", false, false, {"x"}},
      {"a%=%=b", "%=", false, true, {"a", "", "b"}},
      {"a%=%=b", "%=", false, false, {"a", "b"}},
      {"", "%=", false, true, {""}},
      {"", "%=", false, false, {}},
      {"abc", "%=", false, false, {"abc"}},
      {"aaa", "aa", false, true, {"", "a"}},
      {"a='x=y'=b", "=", true, false, {"a", "'x=y'", "b"}},
      {"a='x=y'=b", "=", false, false, {"a", "'x", "y'", "b"}},
      {"a='x=y", "=", true, false, {"a", "'x=y"}},
      // Quotes nest: inside the apostrophe the double quote opens a section
      // of its own, so the text never leaves quotes again.
      {"a=\"p'q=r\"=b", "=", true, false, {"a", "\"p'q=r\"=b"}},
      {"a=\"p=r\"=b", "=", true, false, {"a", "\"p=r\"", "b"}},
      {"k=", "=", true, true, {"k", ""}},
      {"abc", "", false, false, {"abc"}},  // no separator to cut at
  };
  for (const Case& c : cases) {
    zvar text(c.text);
    text.searchPos = 2;
    FOBJLIST<zvar> out;
    text.SplitByText(out, c.sep, c.skipQuoted, c.keepEmpty);
    EXPECT_EQ(Collect(out), c.want) << c.text << " / " << c.sep;
    EXPECT_EQ(text.searchPos, 2);

    // The array holds texts by value where the list holds pointers; both forms must deliver the
    // same pieces.
    vSimpleArray<zvar> arr;
    text.SplitByText(arr, c.sep, c.skipQuoted, c.keepEmpty);
    Pieces got;
    for (int i = 0; i < arr.count; ++i) got.push_back(State(arr.data[i]));
    EXPECT_EQ(got, c.want) << "array form: " << c.text;
  }
}

TEST(ZvarSplitByText, ArrayFormAppendsAndGrowsByStep) {
  vSimpleArray<zvar> arr;
  // Without this flag the array grows by the fixed growStep. The capacity is 2 after the first
  // element, b finds the array full and raises it to 4, and c fills it.
  arr.flags = uint8_t(arr.flags & ~vSimpleArray<zvar>::AdaptiveStep);
  arr.growStep = 2;
  arr.Add(zvar("first"));
  EXPECT_EQ(arr.capacity, 2);
  zvar("a,b,c").SplitByText(arr, ",");
  ASSERT_EQ(arr.count, 4);
  EXPECT_EQ(arr.capacity, 4);  // full at count 2: 2 + growStep
  EXPECT_EQ(State(arr.data[0]), "first");
  EXPECT_EQ(State(arr.data[3]), "c");

  // Splitting one of the array's own elements into the array.
  arr.data[0].SplitByText(arr, "r");
  // The array was full at 4, so these two pieces needed a new buffer while the text being cut lay
  // in the old one. Correct pieces show that the split does not depend on the old buffer staying
  // in place.
  ASSERT_EQ(arr.count, 6);
  EXPECT_EQ(State(arr.data[4]), "fi");
  EXPECT_EQ(State(arr.data[5]), "st");
}

// ---- FindQuotedRegions ----

TEST(ZvarFindQuotedRegions, Table) {
  struct Region {
    int start, length, quote;
    bool operator==(const Region&) const = default;
  };
  // A region includes both quote characters and is recorded when it closes, so inner regions come
  // first. In the first row the apostrophes at 3 and 5 give start 3, length 3, and then the double
  // quotes at 1 and 7 give start 1, length 7. An unclosed region is measured as if its quote
  // closed at the terminator: opened at 3 in a text of five characters, it gets length 3.
  struct Case {
    const char* text;
    std::vector<Region> want;
  } cases[] = {
      {"x\"a'b'c\"y", {{3, 3, '\''}, {1, 7, '"'}}},
      {"ab\\\"c", {}},                      // escaped from index 2 on
      {"\\\"a\"", {{1, 3, '"'}}},          // at index 1 a quote always counts
      {"a\"b'c", {{3, 3, '\''}, {1, 5, '"'}}},  // unclosed: one past the end, innermost first
      {"''", {{0, 2, '\''}}},
      {"", {}},
      {"plain", {}},
  };
  for (const Case& c : cases) {
    zvar text(c.text);
    text.searchPos = 4;
    FOBJLIST<zvar::FRemoveStruct> out;
    text.FindQuotedRegions(out);
    std::vector<Region> got;
    for (auto* r = out.First(); r; r = out.Next()) got.push_back({r->start, r->length, r->quote});
    EXPECT_EQ(got, c.want) << c.text;
    EXPECT_EQ(text.searchPos, 4);
  }
  FOBJLIST<zvar::FRemoveStruct> out;
  zvar().FindQuotedRegions(out);
  EXPECT_EQ(out.count, 0);
}

TEST(ZvarRecords, ReplaceMatchesSortByPosition) {
  // The records only point at the two texts below, which live on the stack. The list deletes the
  // records and leaves the texts alone.
  FOBJLIST<zvar::FReplaceStruct> list;
  zvar a("a"), b("b");
  list.Add(new zvar::FReplaceStruct{5, &a, &b});
  list.Add(new zvar::FReplaceStruct{1, &a, &b});
  list.Add(new zvar::FReplaceStruct{5, &b, &a});
  list.Add(new zvar::FReplaceStruct{0, &a, &b});
  list.Sort();
  std::vector<int> pos;
  // Both records at position 5 compare equal, so only their fromText shows whether they kept the
  // order in which they were added.
  std::vector<zvar*> from;
  for (auto* m = list.First(); m; m = list.Next()) {
    pos.push_back(m->position);
    from.push_back(m->fromText);
  }
  EXPECT_EQ(pos, (std::vector<int>{0, 1, 5, 5}));
  EXPECT_EQ(from[2], &a);  // stable
  EXPECT_EQ(from[3], &b);
}

}  // namespace
