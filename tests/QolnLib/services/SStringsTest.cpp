/*
 * Exercises a list of texts with a fixed number of slots, and the splitting that fills it.
 * BreakList appends pieces until the slots run out and then throws a C string; CountBreakPieces,
 * called with the same options, tells beforehand how many slots are needed. Texts copies the held
 * part of a list into a vector, so that contents and count are compared together.
 */
#include <gtest/gtest.h>

#include "QolnLib/services/SStrings.h"

namespace {

// The texts held, in order.
std::vector<std::string> Texts(const SStrings& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.count; ++i) out.push_back(list[i].str());
  return out;
}

using V = std::vector<std::string>;

TEST(SStrings, FullListThrowsAndKeepsPiecesAddedBefore) {
  try {
    SStrings list("a,b,c,d", ',', 3);
    FAIL() << "no capacity error";
  } catch (const char* e) {
    EXPECT_STREQ(e, "SStrings capacity error");
  }
  // Here the list outlives the exception, so the three pieces stored before the fourth failed can
  // be seen.
  SStrings list(3);
  EXPECT_THROW(BreakList("a,b,c,d", list, ',', false, false), const char*);
  EXPECT_EQ(Texts(list), (V{"a", "b", "c"}));
}

TEST(SStrings, ConstructorDropsQuotesAndEmptyPieces) {
  // Five separated pieces fit into three slots because empty ones are dropped before they take a
  // slot.
  SStrings list("a,\"b\",,c,", ',', 3);
  EXPECT_EQ(Texts(list), (V{"a", "b", "c"}));
  EXPECT_EQ(list.capacity, 3);
}

TEST(SStrings, BreakListOptions) {
  struct Case {
    const char* text;
    bool keepEmpty;
    bool dropQuotes;
    V pieces;
  } cases[] = {
      {"", true, false, {}},
      {",", true, false, {""}},
      {"a,,b,", true, false, {"a", "", "b"}},
      {"a,,b,", false, false, {"a", "b"}},
      {",a", true, false, {"", "a"}},
      {"'x,y'", false, false, {"'x", "y'"}},  // quotes do not protect the separator
      {"'',a", false, true, {"a"}},           // a piece of quotes only is empty
      {"'',a", true, true, {"", "a"}},
      {"it's", false, false, {"it's"}},
  };
  for (const Case& c : cases) {
    SStrings list(10);
    BreakList(c.text, &list, ',', c.keepEmpty, c.dropQuotes);
    EXPECT_EQ(Texts(list), c.pieces) << c.text;
    // The count must follow the same rules as the split, or lists sized by it would overflow.
    EXPECT_EQ(CountBreakPieces(c.text, ',', c.keepEmpty, c.dropQuotes), int(c.pieces.size())) << c.text;
  }
}

TEST(SStrings, ZeroByteIsAnOrdinaryCharacter) {
  SStrings list(4);
  // The length is given explicitly, as a plain literal would end at the zero byte.
  BreakList(AnsiString(std::string("a\0b,c", 5)), list, ',', false, false);
  ASSERT_EQ(list.count, 2);
  EXPECT_EQ(list[0].str(), std::string("a\0b", 3));
  EXPECT_EQ(list[1], "c");
}

TEST(SStrings, BreakListAppendsToWhatIsThere) {
  SStrings list(4);
  BreakList("a,b", list, ',', false, false);
  BreakList("c", list, ',', false, false);
  EXPECT_EQ(Texts(list), (V{"a", "b", "c"}));
}

TEST(SStrings, CountBreakPiecesSizesAListThatNeverThrows) {
  const AnsiString text = "1;2;;4;5;6;7;8;9;10;11;12;";
  // Twelve pieces: the empty one between 2 and 4 counts, the end after the last semicolon does
  // not.
  SStrings list(CountBreakPieces(text, ';', true, false));
  EXPECT_NO_THROW(BreakList(text, list, ';', true, false));
  EXPECT_EQ(list.count, 12);
  EXPECT_EQ(list.capacity, 12);
}

TEST(SStrings, GetBodyAsTextSkipsLeadingEmptyTexts) {
  SStrings list(4);
  BreakList(",a,,b", list, ',', true, false);
  ASSERT_EQ(Texts(list), (V{"", "a", "", "b"}));
  // The separator is left out until some text has been written, so an empty first text is lost
  // while the one between a and b survives as ";;".
  EXPECT_EQ(list.GetBodyAsText(";"), "a;;b");
}

TEST(SStrings, ClearEmptiesForReuse) {
  SStrings list("x,y", ',', 2);
  list.Clear();
  EXPECT_EQ(list.count, 0);
  // The slots themselves are emptied too, not just the count; old texts would otherwise show
  // through an index past the count.
  EXPECT_EQ(list[0], "");
  EXPECT_EQ(list[1], "");
  BreakList("p,q", list, ',', false, false);
  EXPECT_EQ(Texts(list), (V{"p", "q"}));
}

TEST(SStrings, AccessOutsideTheSlotsReadsTheLastSlot) {
  SStrings list("a,b", ',', 3);
  EXPECT_EQ(list[2], "");  // past the count, inside the slots
  list[2] = "z";
  EXPECT_EQ(list[3], "z");
  EXPECT_EQ(list[1000], "z");
  EXPECT_EQ(list[-1], "z");

  // Even a list without slots can be read by index, but it takes no piece.
  SStrings none(0);
  EXPECT_EQ(none[0], "");
  EXPECT_THROW(BreakList("a", none, ',', false, false), const char*);
  EXPECT_EQ(none.count, 0);
}

TEST(SStrings, AssignAndIsEqualTo) {
  // Capacities differ on purpose, 4 and 2: equality looks at the texts held.
  SStrings a("x,y", ',', 4);
  SStrings b("x,y", ',', 2);
  b.name = "other";
  b.number = 7;
  EXPECT_TRUE(a.IsEqualTo(b));  // names and numbers are not compared
  SStrings c("x", ',', 4);
  EXPECT_FALSE(a.IsEqualTo(c));
  c.Assign(a);
  EXPECT_TRUE(c.IsEqualTo(a));
  // Assign does not enlarge the target, so two texts do not fit into one slot.
  SStrings small(1);
  EXPECT_THROW(small.Assign(a), const char*);
}

TEST(SStrings, IsAnFobject) {
  SStrings list("a", ',', 1);
  // Calls through the base reference must reach the list's own versions.
  FOBJECT& base = list;
  EXPECT_EQ(base.number, 0);
  EXPECT_EQ(base.name, "");
  EXPECT_EQ(base.GetBodyAsText(","), "a");
  base.Clear();
  EXPECT_EQ(list.count, 0);
}

}  // namespace
