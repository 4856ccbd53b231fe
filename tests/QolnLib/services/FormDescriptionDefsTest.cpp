/*
 * Pins down two text formats: bracketed [name#value] definitions inside free text, which can be
 * read, replaced or removed, and name=value lists parted by ";", which can be looked up in either
 * direction. The checks compare whole results, so the text around a definition has to come through
 * unchanged.
 */
#include <gtest/gtest.h>

#include "QolnLib/services/CaseValue.h"
#include "QolnLib/services/VariableDef.h"

TEST(GetVariableDefValue, Table) {
  struct Case {
    const char* text;
    const char* value;
  };
  // The name is matched with its case, and the first match wins. Only the piece right after the
  // name is the value, so "##" gives an empty value, which is not the same as _NotFound.
  const Case cases[] = {
      {"abc[Color#clRed]def", "clRed"},
      {"abc", "_NotFound"},
      {"[Color#]", "_NotFound"},  // a trailing separator starts no value
      {"[Color##x]", ""},
      {"[Color#a#b#c#d]", "a"},   // any number of pieces
      {"[color#clRed]", "_NotFound"},
      {"x[Color#clRed", "clRed"},  // runs to the end without "]"
      {"[Color#one][Color#two]", "one"},
  };
  for (const Case& c : cases) EXPECT_EQ(GetVariableDefValue(c.text, "Color", "#"), c.value) << c.text;
  // With an empty separator even a well-formed definition is not found.
  EXPECT_EQ(GetVariableDefValue("[Color#x]", "Color", ""), "_NotFound");
}

TEST(SetVariableDefValue, ReplacesEveryEqualDefinition) {
  EXPECT_EQ(SetVariableDefValue("a[Color#clRed]", "Color", "clBlue", "#"), "a[Color#clBlue]");
  EXPECT_EQ(SetVariableDefValue("[Color#clRed]b[Color#clRed]", "Color", "x", "#"), "[Color#x]b[Color#x]");
  EXPECT_EQ(SetVariableDefValue("plain", "Color", "x", "#"), "plain");
  // Values holding ";" or "=" are replaced as they are.
  EXPECT_EQ(SetVariableDefValue("a[K#x=1;y]", "K", "z;w=2", "#"), "a[K#z;w=2]");
}

TEST(RemoveVariableDef, RemovesEveryEqualDefinition) {
  EXPECT_EQ(RemoveVariableDef("a[Color#clRed]b[Color#clRed]", "Color", "#"), "ab");
  // Equal means name and value together: clBlue stays although its name is the same.
  EXPECT_EQ(RemoveVariableDef("a[Color#clRed]b[Color#clBlue]", "Color", "#"), "ab[Color#clBlue]");
  EXPECT_EQ(RemoveVariableDef("abc", "Color", "#"), "abc");
  EXPECT_EQ(RemoveVariableDef("a[K#x=1]", "K", "#"), "a");
}

TEST(CaseTables, GetCaseValue) {
  const char* cases = "a=1;x=2;default=0";
  EXPECT_EQ(GetCaseValue("x", cases, false), "2");
  EXPECT_EQ(GetCaseValue("y", cases, false), "0");
  // With true the lookup runs from value to name. A miss still gives the value of default, so 9
  // gives 0.
  EXPECT_EQ(GetCaseValue("2", cases, true), "x");
  EXPECT_EQ(GetCaseValue("9", cases, true), "0");
  EXPECT_EQ(GetCaseValue("y", "a=1", false), "");
  EXPECT_EQ(GetCaseValue("q", "q='a;b'", false), "a;b");
  EXPECT_DOUBLE_EQ(double(GetCaseFloat("x", "x=2.5;default=1", false)), 2.5);
  EXPECT_DOUBLE_EQ(double(GetCaseFloat("z", "x=2.5;default=1", false)), 1.0);
}

TEST(CaseTables, ConvertAssociation) {
  const char* cases = "htm=view %v;default=open %v";
  EXPECT_EQ(ConvertAssociation("htm", cases), "view htm");
  EXPECT_EQ(ConvertAssociation("txt", cases), "open txt");
  // The key replaces each %v as it is, even when it holds "=".
  EXPECT_EQ(ConvertAssociation("a=b", "default=run %v %v"), "run a=b a=b");
  EXPECT_EQ(ConvertAssociation("x", "y=1"), "");
}
