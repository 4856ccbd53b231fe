/*
 * Checks the six elementary functions, first through formulas and then in the library that holds
 * them. The formula test compares kind, number and text of each result. The library tests call
 * Calc directly or look at slots, which shows how registration replaces a name, reuses free slots
 * and behaves when the table is full. The last test fixes the defaults that the base class gives.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "QolnLib/math/ElementaryFunctions.h"
#include "tests/QolnLib/math/MathTestSupport.h"

namespace {

TEST(ElementaryFunctions, ThroughFormulas) {
  SFastMathParser parser;
  FillFunctionLibByElementary(&parser.functions);
  // Text that reads as a number is compared as one, so '.5' equals 0.5, but 'a' and 'A' differ.
  // IFINRANGE includes its bounds and takes them in either order: 5 is in range for 10,1.
  // IFSMALLER and IFGREATER are strict, so 1,1 gives the last argument. In Min('abc',2) the text
  // counts as 0.
  const struct {
    const char* formula;
    bool isText;
    long double number;
    const char* text;
  } cases[] = {
      {"IFEQUAL(2,'2',10,20)", false, 10, ""},
      {"IFEQUAL('a','A',10,20)", false, 20, ""},
      {"IFEQUAL(1,2,'yes','no')", true, 0, "no"},
      {"IFEQUAL(0.5,'.5',1,0)", false, 1, ""},
      {"IFINRANGE(5,10,1,'in','out')", true, 0, "in"},
      {"IFINRANGE(10,1,10,1,0)", false, 1, ""},
      {"IFINRANGE(11,1,10,1,0)", false, 0, ""},
      {"IFSMALLER(1,1,10,20)", false, 20, ""},
      {"IFSMALLER(0,1,10,20)", false, 10, ""},
      {"IFGREATER(1,1,10,20)", false, 20, ""},
      {"IFGREATER('3',2,'y','n')", true, 0, "y"},
      {"Max(3,'7')", false, 7, ""},
      {"Min('abc',2)", false, 0, ""},
      {"Min(-1,2)", false, -1, ""},
  };
  for (const auto& c : cases) {
    const FormulaOutcome out = Evaluate(parser, c.formula);
    ASSERT_FALSE(out.raised) << c.formula << ": " << out.message.c_str();
    EXPECT_EQ(out.value.kind, c.isText ? mtText : mtNumber) << c.formula;
    // The unused half is checked too: a text result has number 0 and a numeric one has empty text.
    EXPECT_EQ(out.value.number, c.number) << c.formula;
    EXPECT_EQ(out.value.text, c.text) << c.formula;
  }
}

TEST(ElementaryFunctions, WrongCountTexts) {
  UserFuncContainer library;
  FillFunctionLibByElementary(&library);
  const struct {
    const char* name;
    // Compared exactly: only IFEQUAL and IFGREATER have a blank after the comma.
    const char* text;
  } cases[] = {
      {"IFEQUAL", "IFEQUAL, param count must be 4"},   {"IFINRANGE", "IFINRANGE,param count must be 5"},
      {"IFSMALLER", "IFSMALLER,param count must be 4"}, {"IFGREATER", "IFGREATER, param count must be 4"},
      {"Max", "Max,param count must be 2"},             {"Min", "Min,param count must be 2"},
  };
  for (const auto& c : cases) {
    SMathFunction* f = library.Find(c.name);
    ASSERT_NE(f, nullptr) << c.name;
    // 3 is wrong for all six, which take 4, 5 or 2 parameters.
    f->paramCount = 3;
    VARCONTAINER result;
    result.SetName("r");
    EXPECT_TRUE(f->Calc(result, nullptr));
    EXPECT_EQ(result.kind, mtText) << c.name;
    EXPECT_EQ(result.text, c.text);
    EXPECT_EQ(result.number, 0);
    // The error text replaces the value but must keep the name of the result.
    EXPECT_EQ(result.name, "r");
  }
}

TEST(ElementaryFunctions, RegistrationReplacesByName) {
  UserFuncContainer library;
  // Takes slot 0, so the six functions land in slots 1 to 6.
  RegisterFunction<SMathFunction>(library, "other", 0);
  FillFunctionLibByElementary(&library);
  const char* const names[] = {"IFEQUAL", "IFINRANGE", "IFSMALLER", "IFGREATER", "Max", "Min"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(library.table->FindIndexByName(names[i]), i + 1) << names[i];
  EXPECT_EQ(library.Find("Max")->paramCount, 2);
  EXPECT_EQ(library.Find("IFINRANGE")->paramCount, 5);

  // Each function of the second filling takes the slot that is first free then.
  library.table->DeleteByName("other");
  // With slot 0 free, IFEQUAL moves from 1 to 0, which frees 1 for IFINRANGE, and so on: all six
  // move down by one.
  FillFunctionLibByElementary(&library);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(library.table->FindIndexByName(names[i]), i) << names[i];
  int used = 0;
  for (int i = 0; i < library.table->capacity; ++i) used += library.table->At(i) != nullptr;
  // Six used slots mean that no old copy stayed behind.
  EXPECT_EQ(used, 6);
}

TEST(ElementaryFunctions, FullLibraryDiscardsWhatDoesNotFit) {
  UserFuncContainer library;
  // Leaves two free slots, enough for IFEQUAL and IFINRANGE; the other four are dropped without an
  // error.
  for (int i = 0; i < UserFuncContainer::kCapacity - 2; ++i)
    ASSERT_EQ(RegisterFunction<SMathFunction>(library, ("f" + std::to_string(i)).c_str(), 0), i);
  FillFunctionLibByElementary(&library);
  EXPECT_NE(library.Find("IFEQUAL"), nullptr);
  EXPECT_NE(library.Find("IFINRANGE"), nullptr);
  EXPECT_EQ(library.Find("IFSMALLER"), nullptr);
  EXPECT_EQ(library.Find("Min"), nullptr);
  EXPECT_EQ(library.table->FindFreeSlot(), -1);
  // A new name finds no slot and gives -1. Replacing f7 below works only if its old slot can be
  // used again.
  EXPECT_EQ(RegisterFunction<FMax>(library, "Max", 2), -1);
  // Replacing a name that is there still works in a full table.
  EXPECT_EQ(RegisterFunction<FMax>(library, "f7", 2), 7);
}

// The base Calc succeeds with the number 0 and clears old text, here "x".
TEST(SMathFunction, BaseResults) {
  SMathFunction f;
  EXPECT_EQ(f.paramCount, 0);
  EXPECT_EQ(f.reserved, 0);
  EXPECT_EQ(f.params[19].kind, mtUnknown);
  VARCONTAINER result(AnsiString("x"));
  EXPECT_TRUE(f.Calc(result, nullptr));
  EXPECT_EQ(result.kind, mtNumber);
  EXPECT_EQ(result.number, 0);
  EXPECT_TRUE(result.text.IsEmpty());
  AnsiString text = "x";
  // Works on the caller's string in place and empties it.
  EXPECT_TRUE(f.CalcTextual(text));
  EXPECT_TRUE(text.IsEmpty());
  VCustomFunc described;
  EXPECT_TRUE(described.description.IsEmpty());
}

}  // namespace
