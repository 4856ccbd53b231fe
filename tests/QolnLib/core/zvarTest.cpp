/*
 * Checks a text class built on a character array, with its buffer, count, capacity and search
 * position open to inspection. The count includes the terminator, so an empty text has count 1,
 * while a text that was given nothing has no buffer and count 0; many tests exist to keep these
 * two states apart. Searching and word moves start from searchPos when no position is given and
 * store their hit there, so the order of calls within those tests matters. Tables run ranges that
 * start before the text, end beyond it or have extreme values.
 */
#include "QolnLib/core/zvar.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string S(const zvar& z) { return std::string(z.View()); }

// A text's whole state: without buffer, or its bytes with the terminator in place.
std::string State(const zvar& z) {
  if (!z.data) return "<no buffer>";
  if (z.count < 1 || z.data[z.count - 1] != 0) return "<no terminator>";
  return std::string(z.data, size_t(z.count - 1));
}

TEST(Zvar, ConstructionStates) {
  zvar none;
  EXPECT_EQ(none.data, nullptr);
  EXPECT_EQ(none.count, 0);
  EXPECT_EQ(none.capacity, 0);
  EXPECT_EQ(none.growStep, 6);
  EXPECT_EQ(none.flags, 0x0A);
  EXPECT_EQ(none.searchPos, 0);
  // c_str gives a readable empty string even when there is no buffer, so callers need no null
  // check.
  EXPECT_STREQ(none.c_str(), "");
  EXPECT_EQ(none.Length(), 0);
  EXPECT_TRUE(none.IsEmpty());

  zvar abc("abc");
  EXPECT_EQ(abc.count, 4);
  EXPECT_EQ(abc.capacity, 4);
  EXPECT_EQ(State(abc), "abc");

  // An empty literal still allocates: one byte for the terminator.
  zvar empty("");
  EXPECT_NE(empty.data, nullptr);
  EXPECT_EQ(empty.count, 1);
  EXPECT_TRUE(empty.IsEmpty());

  zvar copy(abc);
  EXPECT_NE(copy.data, abc.data);
  EXPECT_EQ(copy.capacity, 4);
  EXPECT_EQ(State(copy), "abc");

  // Copying keeps the missing buffer; it does not turn into an empty text.
  zvar fromNone(none);
  EXPECT_EQ(fromNone.data, nullptr);

  EXPECT_EQ(State(zvar(AnsiString("xy"))), "xy");
  // The length comes from the view, so z is left out although it follows in memory.
  EXPECT_EQ(State(zvar(std::string_view("xyz", 2))), "xy");
  EXPECT_EQ(State(zvar(std::string("q"))), "q");
}

// The buffer changes hands without a copy and the source is left as if it had been given nothing.
// The search position belongs to the target and stays at 7.
TEST(Zvar, MoveTakesTheBuffer) {
  zvar a("hello");
  char* buf = a.data;
  zvar b(std::move(a));
  EXPECT_EQ(b.data, buf);
  EXPECT_EQ(a.data, nullptr);
  EXPECT_EQ(a.count, 0);
  zvar c("x");
  c.searchPos = 7;
  c = std::move(b);
  EXPECT_EQ(c.data, buf);
  EXPECT_EQ(c.searchPos, 7);
  EXPECT_EQ(S(c), "hello");
}

// A buffer is reused if it is large enough and at most one growStep too large. Needing 4, a
// capacity of 6 is kept, while 20 is 16 too many and 2 is too small; both of those are replaced by
// exactly 4.
TEST(Zvar, AssignmentKeepsABufferWithinOneStep) {
  const zvar abc("abc");  // count 4
  zvar near("abcde");     // count 6
  near.growStep = 6;
  char* buf = near.data;
  near = abc;
  EXPECT_EQ(near.data, buf);
  EXPECT_EQ(near.count, 4);
  EXPECT_EQ(near.capacity, 6);
  EXPECT_EQ(State(near), "abc");

  zvar far("0123456789012345678");  // count 20
  far.growStep = 6;
  far = abc;
  EXPECT_EQ(far.count, 4);
  EXPECT_EQ(far.capacity, 4);
  EXPECT_EQ(State(far), "abc");

  zvar smaller("a");  // count 2: too small, recreated
  smaller = abc;
  EXPECT_EQ(smaller.capacity, 4);
  EXPECT_EQ(State(smaller), "abc");
}

TEST(Zvar, AssignmentDetails) {
  zvar t("text");
  t.searchPos = 3;
  zvar src("ab");
  src.searchPos = 9;
  t = src;
  EXPECT_EQ(t.searchPos, 3);  // not copied

  t = t;
  EXPECT_EQ(State(t), "ab");

  // Assigning a text without buffer releases the target's own buffer.
  t = zvar();
  EXPECT_EQ(t.data, nullptr);
  EXPECT_EQ(t.count, 0);

  t = "plain";
  EXPECT_EQ(State(t), "plain");
  t = AnsiString("ansi");
  EXPECT_EQ(State(t), "ansi");

  // Assigning a piece of the text itself.
  zvar self("abcdef");
  // The source lies inside the target's buffer, so the characters must be taken before that buffer
  // is released or overwritten.
  self.SetText(self.data + 2, 3);
  EXPECT_EQ(State(self), "cde");
  zvar grow("ab");
  grow.SetText(grow.data, 2);
  EXPECT_EQ(State(grow), "ab");
}

// A start position from 0 up to and including the length is valid. An empty search text therefore
// matches at 6 in a text of six characters, and at 7 nothing can match. Only a hit writes
// searchPos.
TEST(Zvar, FindSetsSearchPosOnlyOnSuccess) {
  zvar none;
  none.searchPos = 5;
  EXPECT_EQ(none.Find("a"), nullptr);
  EXPECT_EQ(none.Find("a", 0), nullptr);
  EXPECT_EQ(none.FindChar('a', 0), nullptr);
  EXPECT_EQ(none.searchPos, 5);

  zvar t("abcabc");
  t.searchPos = 2;
  EXPECT_EQ(t.Find("zz", 0), nullptr);
  EXPECT_EQ(t.searchPos, 2);

  EXPECT_EQ(t.Find("bc", 0), t.data + 1);
  EXPECT_EQ(t.searchPos, 1);
  EXPECT_EQ(t.Find("bc", 2), t.data + 4);  // from at 2
  EXPECT_EQ(t.searchPos, 4);
  // Set again because the hits before it have moved it; the next call starts from it.
  t.searchPos = 2;
  EXPECT_EQ(t.Find("a"), t.data + 3);  // -1: from searchPos
  EXPECT_EQ(t.Find("", 5), t.data + 5);
  EXPECT_EQ(t.searchPos, 5);
  EXPECT_EQ(t.Find("", 6), t.data + 6);
  EXPECT_EQ(t.Find("a", 7), nullptr);  // beyond the length
  EXPECT_EQ(t.Find("", 100), nullptr);
  EXPECT_EQ(t.Find(zvar("ca"), 0), t.data + 2);
  // A search text without buffer matches nowhere, unlike an empty one, which matches at the start
  // position.
  EXPECT_EQ(t.Find(zvar(), 0), nullptr);
  EXPECT_EQ(t.Find(zvar(""), 3), t.data + 3);
}

TEST(Zvar, FindCharAndFindCharBack) {
  zvar t("a,b,c");
  EXPECT_EQ(t.FindChar(',', 0), t.data + 1);
  EXPECT_EQ(t.FindChar(',', 2), t.data + 3);
  EXPECT_EQ(t.searchPos, 3);
  EXPECT_EQ(t.FindChar(',', 4), nullptr);
  EXPECT_EQ(t.searchPos, 3);
  // The terminator can be searched for as well: it sits at index 5, equal to the length.
  EXPECT_EQ(t.FindChar(0, 0), t.data + 5);
  EXPECT_EQ(t.searchPos, 5);
  EXPECT_EQ(t.FindChar('a', 6), nullptr);
  EXPECT_EQ(t.FindChar('a', 1000), nullptr);

  t.searchPos = 3;
  // Here -1 is simply a position before the text. It does not stand for searchPos as it does in
  // Find.
  EXPECT_EQ(t.FindCharBack(',', -1), nullptr);
  EXPECT_EQ(t.searchPos, 3);
  EXPECT_EQ(t.FindCharBack(',', 2), t.data + 1);
  EXPECT_EQ(t.searchPos, 1);
  EXPECT_EQ(t.FindCharBack(',', 3), t.data + 3);
  // A start beyond the end is pulled back to the text, so the last comma is found.
  EXPECT_EQ(t.FindCharBack(',', 100), t.data + 3);
  EXPECT_EQ(t.FindCharBack('a', 0), t.data);
  EXPECT_EQ(t.FindCharBack('x', 4), nullptr);
  EXPECT_EQ(zvar().FindCharBack('x', 0), nullptr);
}

TEST(Zvar, MatchAt) {
  zvar t("hello");
  EXPECT_TRUE(t.MatchAt("llo", 2));
  // The length limits the comparison to llo, so the X does not count.
  EXPECT_TRUE(t.MatchAt("lloX", 2, 3));
  EXPECT_FALSE(t.MatchAt("llox", 2));
  EXPECT_FALSE(t.MatchAt("lo", 4));  // runs past the end
  EXPECT_TRUE(t.MatchAt("", 5));
  EXPECT_FALSE(t.MatchAt("", 6));
  EXPECT_FALSE(t.MatchAt("he", 0, 3));  // s shorter than len
  t.searchPos = 1;
  // Without a position the comparison is made at searchPos, here 1.
  EXPECT_TRUE(t.MatchAt("ell"));
  EXPECT_FALSE(zvar().MatchAt("a", 0));
  // A text without buffer behaves as one of length 0, where only an empty text fits, at position
  // 0.
  EXPECT_TRUE(zvar().MatchAt("", 0));
}

// The range from..from+n is laid over the text and only the common part is returned, so a negative
// start uses up some of n: -2 with 4 covers -2 to 1 and gives ab. The extreme pair INT_MIN,
// INT_MAX ends at -1, before the text.
TEST(Zvar, SubStr) {
  const zvar t("abcdef");
  struct Case {
    int from, n;
    const char* want;
  } cases[] = {
      {2, 100, "cdef"}, {-2, 4, "ab"}, {3, 0, ""},   {6, 1, ""},     {0, 6, "abcdef"},
      {1, 2, "bc"},     {-10, 3, ""},  {5, -1, ""},  {0, INT_MAX, "abcdef"}, {INT_MIN, INT_MAX, ""},
  };
  for (const Case& c : cases) {
    zvar r = t.SubStr(c.from, c.n);
    EXPECT_EQ(State(r), c.want) << c.from << "," << c.n;
  }
  // The result has a buffer even when the source has none; State would say so otherwise.
  EXPECT_EQ(State(zvar().SubStr(0, 3)), "");
}

// The first argument is a set of characters, not a word: +- also removes -+ from the front.
TEST(Zvar, Trim) {
  struct Case {
    const char* text;
    bool left, right;
    const char* want;
  } cases[] = {
      {"  ab  ", true, true, "ab"}, {"   ", true, true, ""},    {"  ab  ", true, false, "ab  "},
      {"  ab  ", false, true, "  ab"}, {"ab", true, true, "ab"}, {"   ", true, false, ""},
      {"", true, true, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(State(zvar(c.text).Trim(" ", c.left, c.right)), c.want) << c.text;
  EXPECT_EQ(State(zvar().Trim(" ", true, true)), "");
  EXPECT_EQ(State(zvar("-+x+-").Trim("+-", true, true)), "x");
}

// The left side cuts after the first character of the set and the right side before the last one,
// so a=b=c gives b. If one character serves both sides, as in a=b, nothing lies between. When the
// text has no such character it comes back whole if left is asked for, but right alone gives an
// empty text.
TEST(Zvar, ExtractBetween) {
  struct Case {
    const char* text;
    const char* set;
    bool left, right;
    const char* want;
  } cases[] = {
      {"[x]", "[]", true, true, "x"},
      {"x", "[]", true, true, "x"},
      {"a=b", "=", true, true, ""},
      {"ab", "=", false, true, ""},
      {"a=b=c", "=", true, false, "b=c"},
      {"a=b=c", "=", false, true, "a=b"},
      {"a=b=c", "=", true, true, "b"},
      {"ab", "=", true, false, "ab"},
      {"\"quoted value\"", "\"'", true, true, "quoted value"},
      {"\"\"", "\"'", true, true, ""},
      {"'a\"b'", "\"'", true, true, "a\"b"},
      // A set character that ends the text leaves nothing after it.
      {"a=", "=", true, false, ""},
      {"abc\"", "\"'", true, true, ""},
      {"\"abc", "\"'", true, true, ""},
      {"", "=", true, true, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(State(zvar(c.text).ExtractBetween(c.set, c.left, c.right)), c.want) << c.text;
  EXPECT_EQ(State(zvar().ExtractBetween("=", true, true)), "");
}

// The argument counts characters without the terminator, so length 5 needs capacity 6. New places
// are filled with the given character; shortening to 0 keeps a buffer with just the terminator.
TEST(Zvar, SetLength) {
  zvar t("ab");
  t.SetLength(5, '*');
  EXPECT_EQ(State(t), "ab***");
  EXPECT_EQ(t.capacity, 6);
  zvar u("abc");
  u.SetLength(1, '*');
  EXPECT_EQ(State(u), "a");
  u.SetLength(0, '*');
  EXPECT_EQ(State(u), "");
  EXPECT_EQ(u.count, 1);
  zvar same("abc");
  char* buf = same.data;
  same.SetLength(3, '*');
  // Asking for the present length must not move the buffer.
  EXPECT_EQ(same.data, buf);
  zvar none;
  none.SetLength(2, 'z');
  EXPECT_EQ(State(none), "zz");
  zvar none0;
  none0.SetLength(0, 'z');
  EXPECT_EQ(State(none0), "");
}

// A count of -1 means up to the end. Otherwise the range is cut to the text: -2 with 3 covers -2
// to 0 and removes just the a, and -10 with 3 ends before the text and removes nothing.
TEST(Zvar, Delete) {
  struct Case {
    int pos, n;
    const char* want;
  } cases[] = {
      {1, 100, "a"}, {6, 1, "abcdef"}, {1, -1, "a"}, {-2, 3, "bcdef"}, {0, 6, ""},
      {2, 2, "abef"}, {-10, 3, "abcdef"}, {-2, -1, ""}, {5, 1, "abcde"}, {100, 1, "abcdef"},
      {2, 0, "abcdef"}, {INT_MIN, INT_MAX, "abcdef"},
  };
  for (const Case& c : cases) {
    zvar t("abcdef");
    t.Delete(c.pos, c.n);
    EXPECT_EQ(State(t), c.want) << c.pos << "," << c.n;
    // The terminator must move along with the shortened text and stay counted.
    EXPECT_EQ(t.count, int(std::strlen(c.want)) + 1);
  }
  zvar none;
  none.Delete(-1, 3);
  none.Delete(0, 1);
  EXPECT_EQ(none.data, nullptr);
  // Through the base, as a container owner would call it.
  zvar t("abcdef");
  vSimpleArray<char>& base = t;
  // The call has to reach the text's own Delete even through the base. Removing all elements as
  // from a plain array would take the terminator too, and State would report it.
  base.Delete(0, -1);
  EXPECT_EQ(State(t), "");
}

// Both quote characters belong to their section, so indexes 1 and 3 are inside. A quote closes a
// section only if it equals the innermost open one; a different one opens a further level.
// Positions beyond the end give the state reached at the end, which is true if a quote was left
// open.
TEST(Zvar, IsInQuotes) {
  const zvar t("a'b'c");
  const bool want[] = {false, true, true, true, false};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(t.IsInQuotes(i), want[i]) << i;
  EXPECT_FALSE(t.IsInQuotes(5));
  EXPECT_FALSE(t.IsInQuotes(100));
  EXPECT_TRUE(zvar("a'b").IsInQuotes(10));
  EXPECT_FALSE(zvar("").IsInQuotes(0));
  EXPECT_FALSE(zvar().IsInQuotes(0));
  EXPECT_TRUE(zvar("'it\"s").IsInQuotes(10));  // the double quote opens a nested section
  EXPECT_FALSE(zvar("'a\"b\"c'd").IsInQuotes(8));
  // Index 4 is the inner closing quote, with the outer apostrophe still open.
  EXPECT_TRUE(zvar("'a\"b\"c'd").IsInQuotes(4));
  EXPECT_TRUE(zvar("a\\'b").IsInQuotes(3));  // no escape character

  zvar p("x'y'z");
  p.searchPos = 2;
  EXPECT_TRUE(p.IsInQuotes());
  p.searchPos = 4;
  EXPECT_FALSE(p.IsInQuotes());
  // A negative position has no text before it, so no quote can be open there.
  p.searchPos = -30686;  // a hash tag left by an owner
  EXPECT_FALSE(p.IsInQuotes());
}

// The quotes alternate, so each of the 400 differs from the innermost open one and opens another
// level. The mirrored half closes them again: at 800 all are closed, at 500 only 100 are and 300
// remain open. The depth must not be limited by a small fixed store.
TEST(Zvar, IsInQuotesDeepNesting) {
  std::string deep;
  for (int i = 0; i < 400; ++i) deep += (i % 2 ? '\'' : '"');
  zvar open(deep);
  EXPECT_TRUE(open.IsInQuotes(1000));
  std::string closing(deep.rbegin(), deep.rend());
  zvar balanced(deep + closing + "x");
  EXPECT_FALSE(balanced.IsInQuotes(800));
  EXPECT_TRUE(balanced.IsInQuotes(500));
}

// The two results are written only when a quote is found, so the caller has to set them first. On
// the quote at 1 both directions begin with that position, and both results are 1.
TEST(Zvar, FindEnclosingQuotes) {
  const zvar t("a\"bc\"d");
  int before = -1, after = -1;
  t.FindEnclosingQuotes(before, after, 2);
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, 4);
  before = -1, after = -1;
  t.FindEnclosingQuotes(before, after, 1);
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, 1);
  // The letter d at 5 is outside the quotes. The odd starting values, 7 here and 9 further down,
  // prove that they were left untouched.
  before = 7, after = -1;
  t.FindEnclosingQuotes(before, after, 5);
  EXPECT_EQ(before, 7);
  EXPECT_EQ(after, -1);
  before = -1, after = 9;
  t.FindEnclosingQuotes(before, after, 0);
  EXPECT_EQ(before, -1);
  EXPECT_EQ(after, 9);
  before = -1, after = -1;
  t.FindEnclosingQuotes(before, after, 100);
  EXPECT_EQ(before, 4);
  EXPECT_EQ(after, -1);
  before = -1, after = -1;
  zvar().FindEnclosingQuotes(before, after, 0);
  EXPECT_EQ(before, -1);
  EXPECT_EQ(after, -1);
}

// The words occupy 0-1, 3-4 and 7-8. Going forward, separators are skipped first and then the
// word: from 5 the move passes both blanks and ends at 9. Going back works the same way, so from 7
// it passes the blanks and stops at 3, the start of cd. At either end of the text the position
// stays.
TEST(Zvar, WordMoves) {
  zvar t("ab cd  ef");
  struct Case {
    int pos, next, prev;
  } cases[] = {{0, 2, 0}, {2, 5, 0}, {3, 5, 0}, {5, 9, 3}, {7, 9, 3}, {9, 9, 7}};
  for (const Case& c : cases) {
    EXPECT_EQ(t.NextWordEnd(" ", c.pos), t.data + c.next) << c.pos;
    EXPECT_EQ(t.searchPos, c.next);
    EXPECT_EQ(t.PrevWordStart(" ", c.pos), t.data + c.prev) << c.pos;
    EXPECT_EQ(t.searchPos, c.prev);
  }
  t.searchPos = 3;
  EXPECT_EQ(t.NextWordEnd(" ", -5), t.data + 5);  // outside 0..length: searchPos
  // Needed again because the move before it left searchPos at 5.
  t.searchPos = 3;
  EXPECT_EQ(t.PrevWordStart(" ", 100), t.data + 0);

  zvar s("  ab");
  EXPECT_EQ(s.SkipChars(" ", 0), s.data + 2);
  EXPECT_EQ(s.searchPos, 2);
  // The length itself is a valid start: nothing is left to skip and the result points at the
  // terminator.
  EXPECT_EQ(s.SkipChars(" ", 4), s.data + 4);
  s.searchPos = 1;
  EXPECT_EQ(s.SkipChars(" ", -1), s.data + 2);
  s.searchPos = 1000;  // a stale position stays inside the text
  EXPECT_EQ(s.SkipChars("ab", 99), s.data + 4);

  zvar none;
  // Without a buffer there is no address to return, so these moves give null.
  EXPECT_EQ(none.SkipChars(" ", 0), nullptr);
  EXPECT_EQ(none.NextWordEnd(" ", 0), nullptr);
  EXPECT_EQ(none.PrevWordStart(" ", 0), nullptr);
}

// The characters are read in twos, from and to: -_ab turns - into _ and a into b, and reverse
// swaps the roles. A list of odd length changes nothing. A changed character is not looked up
// again, so abba exchanges a and b instead of undoing itself.
TEST(Zvar, TranslateChars) {
  struct Case {
    const char* text;
    const char* pairs;
    bool reverse;
    const char* want;
  } cases[] = {
      {"abba", "ab", false, "bbbb"}, {"abba", "ab", true, "aaaa"}, {"abba", "abc", false, "abba"},
      {"abc", "abba", false, "bac"},  // each character changes once
      {"abc", "", false, "abc"},     {"a-b", "-_ab", false, "b_b"},
  };
  for (const Case& c : cases) {
    zvar t(c.text);
    t.TranslateChars(c.pairs, c.reverse);
    EXPECT_EQ(State(t), c.want) << c.text << " / " << c.pairs;
  }
  zvar none;
  none.TranslateChars("ab", false);
  EXPECT_EQ(none.data, nullptr);
}

TEST(Zvar, SwapCharsInQuotes) {
  zvar t("a;'b;c';d\"x;\"");
  t.SwapCharsInQuotes(";\x01", false);
  EXPECT_EQ(State(t), "a;'b\x01" "c';d\"x\x01\"");
  t.SwapCharsInQuotes(";\x01", true);
  EXPECT_EQ(State(t), "a;'b;c';d\"x;\"");
  // One flag for both quote kinds: an apostrophe inside double quotes closes.
  zvar u("\"it's;x\";y");
  u.SwapCharsInQuotes(";#", false);
  // The first ; follows the apostrophe, which ended the section, and so stays. The second double
  // quote then begins a section, which puts the last ; inside it.
  EXPECT_EQ(State(u), "\"it's;x\"#y");
  zvar q("'\"'");
  q.SwapCharsInQuotes("\"x", false);
  EXPECT_EQ(State(q), "'\"'");  // quote characters are never translated
}

TEST(Zvar, ReplaceChar) {
  zvar t("a.b.c");
  t.ReplaceChar('.', '/');
  EXPECT_EQ(State(t), "a/b/c");
  zvar none;
  none.ReplaceChar('a', 'b');
  EXPECT_EQ(none.data, nullptr);
}

TEST(Zvar, Appending) {
  zvar e("");
  e += "x";
  EXPECT_EQ(State(e), "x");
  zvar n;
  n += "";
  EXPECT_EQ(State(n), "");  // an empty target takes even an empty text, with buffer
  // Appending nothing, in any of the three forms below, must not touch the buffer.
  zvar ab("ab");
  char* buf = ab.data;
  ab += "";
  ab += zvar("");
  ab += zvar();
  EXPECT_EQ(State(ab), "ab");
  EXPECT_EQ(ab.data, buf);

  ab += "cd";
  EXPECT_EQ(State(ab), "abcd");
  EXPECT_EQ(ab.capacity, 5);  // grows to exactly the new count
  ab += zvar("ef");
  EXPECT_EQ(State(ab), "abcdef");

  zvar none, other;
  none += other;
  EXPECT_EQ(none.data, nullptr);  // a copy of a text without buffer
  none += zvar("q");
  EXPECT_EQ(State(none), "q");

  zvar self("xy");
  // The source is the target's own buffer, which has to grow from 3 to 5 bytes; the old characters
  // must still be readable when they are appended.
  self += self;
  EXPECT_EQ(State(self), "xyxy");
  // The same with a pointer into the middle of the buffer: the tail xy has to survive the growth.
  self += self.c_str() + 2;
  EXPECT_EQ(State(self), "xyxyxy");

  zvar spare("ab");
  // Ten bytes hold the six needed for abcde and its terminator.
  spare.SetCapacity(10);
  buf = spare.data;
  spare += "cde";
  EXPECT_EQ(spare.data, buf);  // room in the buffer: no reallocation
  EXPECT_EQ(State(spare), "abcde");
}

TEST(Zvar, Concatenation) {
  EXPECT_EQ(State(zvar("ab") + zvar("cd")), "abcd");
  EXPECT_EQ(State("ab" + zvar("cd")), "abcd");
  EXPECT_EQ(State(zvar("ab") + "cd"), "abcd");
  // The sum of two texts without buffer is an empty text that has one, unlike += on the same
  // operands.
  EXPECT_EQ(State(zvar() + zvar()), "");
  zvar r = zvar("a") + zvar();
  EXPECT_EQ(r.capacity, 2);
}

TEST(Zvar, ConversionsAndComparison) {
  EXPECT_EQ(zvar("abc").AsAnsiString(), "abc");
  EXPECT_EQ(zvar().AsAnsiString(), "");
  zvar t("abcdef");
  // The count is unchanged; only the conversion stops at the zero, because it reads the buffer as
  // a terminated string.
  t.data[3] = 0;  // characters before the first 0
  EXPECT_EQ(t.AsAnsiString(), "abc");
  EXPECT_TRUE(zvar("x") == "x");
  EXPECT_TRUE("x" == zvar("x"));
  // Comparison looks at the characters alone, so a missing buffer equals an empty text.
  EXPECT_TRUE(zvar() == zvar(""));
  EXPECT_FALSE(zvar("x") == zvar("xy"));
  EXPECT_TRUE(zvar() == "");
}

// The return value leaves out the terminator: 42-x is 4 characters and count 5. The longer old
// text is replaced and its buffer cut down to the new size.
TEST(Zvar, Printf) {
  zvar t("old text that is long");
  EXPECT_EQ(t.printf("%d-%s", 42, "x"), 4);
  EXPECT_EQ(State(t), "42-x");
  EXPECT_EQ(t.count, 5);
  EXPECT_EQ(t.capacity, 5);
  t.printf("%.2f", 1.5);
  EXPECT_EQ(State(t), "1.50");
  t.printf("%s", "");
  EXPECT_EQ(State(t), "");
}

TEST(Zvar, CharacterAccess) {
  zvar t("ab");
  EXPECT_EQ(t[1], 'b');
  t[0] = 'x';
  EXPECT_EQ(State(t), "xb");
  // The text xb has count 3, its terminator at index 2. Writing at 3 raises the count to 4, and
  // the old terminator is then overwritten by c, so the text is unterminated until t[4] is set.
  t[3] = 'd';  // past the end: count grows, the caller writes the terminator
  EXPECT_EQ(t.count, 4);
  EXPECT_EQ(t.capacity, 4);
  t[2] = 'c';
  t[4] = 0;
  EXPECT_EQ(State(t), "xbcd");
  const zvar& c = t;
  // Reading through a const text cannot grow it; an index outside gives 0.
  EXPECT_EQ(c[100], 0);
  EXPECT_EQ(c[-1], 0);
}

// The tag can be negative. Once an owner stores it in searchPos, calls that default to that
// position see a value that lies in no text, which is why they have to check it.
TEST(Zvar, HashTag) {
  EXPECT_EQ(zvar("abc").HashTag(), -30686);
  EXPECT_EQ(zvar("abc").HashTag(true), 1105);
  EXPECT_EQ(zvar().HashTag(true), 0);
  EXPECT_EQ(zvar("").HashTag(), 0);
  zvar t("abc");
  t.searchPos = t.HashTag();
  EXPECT_EQ(t.searchPos, -30686);
}

TEST(Zvar, QuotesSymbols) {
  ASSERT_NE(quotesSymbols, nullptr);
  EXPECT_STREQ(quotesSymbols, "\"'");
}

}  // namespace
