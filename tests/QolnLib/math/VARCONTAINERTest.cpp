/*
 * Checks the value type that the math code calculates with: its arithmetic, its copying rules and
 * its conversion to text and number. A value holds a kind, a number, a text and a name with its
 * hash, and the tests look at these members directly, because an operation may change one and
 * leave another as it was.
 */
#include <gtest/gtest.h>

#include "QolnLib/math/VARCONTAINER.h"
#include "platform/rtl/FloatFormat.h"

namespace {

VARCONTAINER Num(long double v) {
  VARCONTAINER x;
  x.SetNumber(v);
  return x;
}

VARCONTAINER Text(const char* t) { return VARCONTAINER(AnsiString(t)); }

TEST(VARCONTAINER, ArithmeticNeverMixesKinds) {
  enum Op { kAdd, kSub, kMul, kDiv };
  const struct {
    VARCONTAINER left;
    Op op;
    VARCONTAINER right;
    meTypeOfVar kind;
    long double number;
    const char* text;
  } cases[] = {
      {Text("abc"), kAdd, Text("def"), mtText, 0, "abcdef"},
      {Text("abc"), kAdd, Num(1), mtText, 0, "abc"},
      {Num(1), kAdd, Text("abc"), mtNumber, 1, ""},
      {Num(7), kSub, Text("x"), mtNumber, 7, ""},
      {Text("ab"), kSub, Text("b"), mtText, 0, "ab"},
      {Text("ab"), kMul, Num(2), mtText, 0, "ab"},
      {Num(2), kMul, Num(3), mtNumber, 6, ""},
      {Num(7), kDiv, Num(0), mtText, 7, "Division by zerro"},
      {Num(0), kDiv, Num(7), mtNumber, 0, ""},
      {Num(1), kDiv, Num(4), mtNumber, 0.25, ""},
      {Text("6"), kDiv, Text("3"), mtText, 0, "6"},
      {VARCONTAINER(), kAdd, Num(1), mtUnknown, 0, ""},
  };
  for (const auto& c : cases) {
    // The left operand decides the kind. When the right one does not fit, the left value comes
    // back unchanged: 7 - "x" is 7 and "ab" * 2 is "ab".
    const VARCONTAINER r = c.op == kAdd   ? c.left + c.right
                           : c.op == kSub ? c.left - c.right
                           : c.op == kMul ? c.left * c.right
                                          : c.left / c.right;
    EXPECT_EQ(r.kind, c.kind) << c.text;
    // Division by zero changes the kind to text and stores the message, but the number still holds
    // the dividend, 7. Code that reads number without looking at kind would miss the failure.
    EXPECT_EQ(r.number, c.number) << c.text;
    EXPECT_EQ(r.text, c.text);
  }
  // One third is kept in the extended format.
  EXPECT_EQ((Num(1) / Num(3)).number, 1.0L / 3.0L);
}

TEST(VARCONTAINER, ResultsAreAnonymousAndAssignmentKeepsTheName) {
  VARCONTAINER a = Num(2);
  a.SetName("a");
  VARCONTAINER b = Num(3);
  b.SetName("b");
  const VARCONTAINER sum = a + b;
  EXPECT_TRUE(sum.name.IsEmpty());
  // A hash of 0 goes with the empty name.
  EXPECT_EQ(sum.nameHash, 0);

  VARCONTAINER slot;
  slot.SetName("slot");
  // Assignment brings over kind, number and text but not the name or its hash, so a named variable
  // stays findable under its own name. The copy constructor below does take the name along.
  slot = a;
  EXPECT_EQ(slot.name, "slot");
  EXPECT_EQ(slot.nameHash, MathNameHash("slot"));
  EXPECT_EQ(slot.number, 2);
  slot = Text("t");
  EXPECT_EQ(slot.name, "slot");
  EXPECT_EQ(slot.kind, mtText);

  const VARCONTAINER copy(a);
  EXPECT_EQ(copy.name, "a");
  EXPECT_EQ(copy.nameHash, a.nameHash);
  EXPECT_EQ(copy.number, 2);

  VARCONTAINER& self = a;
  // Self-assignment through a reference: name and number must survive, which they would not if the
  // target were cleared before the source was read.
  a = self;
  EXPECT_EQ(a.name, "a");
  EXPECT_EQ(a.number, 2);
}

TEST(VARCONTAINER, TextForms) {
  const struct {
    VARCONTAINER value;
    const char* format;
    const char* text;
    const char* bare;
  } cases[] = {
      {Num(0.5), "", ".5", ".5"},
      {Num(0), "", "0", "0"},
      {Num(1234.5), "", "1234.5", "1234.5"},
      {Num(1.0L / 3), "", ".333333333", ".333333333"},
      {Num(-2), "", "-2", "-2"},
      {Text("abc"), "", "'abc'", "abc"},
      {Text(""), "", "''", ""},
      {VARCONTAINER(), "", "Unknown type", "Unknown type"},
      // A caller's format takes one value of the kind; any other is ignored.
      {Num(3.14159), "%.2f", "3.14", "3.14"},
      {Num(2.7), "[%d]", "[2]", "[2]"},
      {Num(0.5), "%s", ".5", ".5"},
      {Num(0.5), "%n", ".5", ".5"},
      {Num(0.5), "%f %f", ".5", ".5"},
      {Text("abc"), "<%s>", "<abc>", "<abc>"},
      {Text("abc"), "%d", "'abc'", "abc"},
      {Text("abc"), "%s%s", "'abc'", "abc"},
      {VARCONTAINER(), "%f", "Unknown type", "Unknown type"},
  };
  for (const auto& c : cases) {
    AnsiString out = "old";
    // GetTextValue replaces what the output held and puts plain text in quotes, while GetAsText
    // leaves them off. A usable format overrides both: "<%s>" gives <abc> either way. Numbers lose
    // the zero before the point, so 0.5 becomes ".5".
    c.value.GetTextValue(out, c.format);
    EXPECT_EQ(out, c.text) << c.format;
    EXPECT_EQ(c.value.GetAsText(c.format), c.bare) << c.format;
  }
}

TEST(VARCONTAINER, TextFormWritesAPointWhateverTheSeparator) {
  const char saved = DecimalSeparator;
  DecimalSeparator = ',';
  AnsiString out;
  Num(0.5).GetTextValue(out, "");
  // The separator is a global, so it is put back before the check to keep the other tests
  // unaffected.
  DecimalSeparator = saved;
  EXPECT_EQ(out, ".5");
}

TEST(VARCONTAINER, NumberOfAValue) {
  EXPECT_EQ(Num(2.5).AsNumber(), 2.5);
  // Only the leading digits count; a text without them gives 0.
  EXPECT_EQ(Text("12abc").AsNumber(), 12);
  EXPECT_EQ(Text("abc").AsNumber(), 0);
  EXPECT_EQ(VARCONTAINER().AsNumber(), 0);
  EXPECT_EQ(VARCONTAINER().kind, mtUnknown);
}

}  // namespace
