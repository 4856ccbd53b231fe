// What the math engine takes from the foundation, as the engine relies on it.
#include <gtest/gtest.h>

#include "QolnLib/core/FOBJLIST.h"
#include "QolnLib/core/Optimum.h"
#include "QolnLib/core/zvar.h"
#include "QolnLib/services/SStrings.h"
#include "QolnLib/services/StructTXTPrepare.h"
#include "QolnLib/services/StructTXTReader.h"
#include "QolnLib/services/Vformat.h"

namespace {

TEST(MathFoundationSeams, TextHashTakesSignedBytes) {
  EXPECT_EQ(GetStrHashCode(""), 0);
  // The hash starts at 0 and for each char multiplies by 33 and adds it: 97 * 33 + 98 = 3299.
  EXPECT_EQ(GetStrHashCode("ab"), 97 * 33 + 98);
  // As a signed char 0xC0 is -64, which wraps to 65472 in 16 bits; read as unsigned it would give
  // 192.
  EXPECT_EQ(GetStrHashCode("\xC0"), 0x10000 - 64);
}

TEST(MathFoundationSeams, NumberTexts) {
  // Reading stops at the first character that can't continue the number, here the second point.
  EXPECT_EQ(StrToLDouble("1.2.3"), StrToLDouble("1.2"));
  EXPECT_EQ(StrToLDouble("  -2e3x"), -2000);
  EXPECT_EQ(StrToLDouble("abc"), 0);
  EXPECT_EQ(atoN("0x10"), 16);
  EXPECT_EQ(atoN("$ff"), 255);
  EXPECT_EQ(atoN("12abc"), 12);
  EXPECT_EQ(DoubleToStrAsIs(0.5), ".5");
  EXPECT_EQ(DoubleToStrAsIs(2), "2");
  EXPECT_EQ(DoubleToStrAsIs(0), "0");
  EXPECT_TRUE(IsString("'a"));
  EXPECT_TRUE(IsString("\"a\""));
  EXPECT_FALSE(IsString("a'"));
  EXPECT_EQ(GetStringText("'abc'"), "abc");
  // Stripping only the outer quotes would leave two quotes, so the inner pair must go too.
  EXPECT_EQ(GetStringText("''''"), "");
}

// The list splitter takes keepEmpty before dropQuotes.
TEST(MathFoundationSeams, BreakListArgumentOrder) {
  SStrings kept(10);
  // Both flags are bool, so swapping them still compiles; only the results here and below tell
  // them apart.
  BreakList("a,,'b'", kept, ',', true, false);
  ASSERT_EQ(kept.count, 3);
  EXPECT_EQ(kept[1], "");
  EXPECT_EQ(kept[2], "'b'");
  SStrings dropped(10);
  BreakList("a,,'b'", dropped, ',', false, true);
  ASSERT_EQ(dropped.count, 2);
  EXPECT_EQ(dropped[1], "b");
}

// ParseText gives a result code: 0 is success, not false.
TEST(MathFoundationSeams, ParseTextResult) {
  StructTXTReader reader;
  EXPECT_EQ(reader.ParseText("OBJ{a=1;}one;", true, false, true), 0);
  // ASSERT stops the test here on null, before the next line dereferences the result.
  ASSERT_NE(reader.FindObjectStruct("one"), nullptr);
  EXPECT_EQ(reader.FindObjectStruct("one")->holder.GetValue("a"), "1");
  // Without the closing ";" after the object's name the text is an error.
  EXPECT_NE(reader.ParseText("OBJ{a=1;}one", true, false, true), 0);
}

TEST(MathFoundationSeams, ErrorListOfTexts) {
  FOBJLIST<zvar> lines;
  lines.AddCopy(zvar("first"));
  lines.AddCopy(zvar("second"));
  EXPECT_EQ(lines.count, 2);
  EXPECT_EQ(lines.GetItem(1)->AsAnsiString(), "second");
  lines.DeleteAll();
  EXPECT_EQ(lines.count, 0);
}

}  // namespace
