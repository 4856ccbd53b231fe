/*
 * Checks how a VARCONTAINER takes its value from source text, with the parser evaluating and
 * collecting error lines. Each source ends as a number or a text; a failed evaluation leaves its
 * message as the text and, for parse errors, adds a line to the parser's list that notes where the
 * value was being set.
 */
#include <gtest/gtest.h>

#include "QolnLib/math/SFastMathParser.h"

namespace {

struct SetCase {
  const char* source;
  meTypeOfVar kind;
  long double number;
  const char* text;
  const char* errorLine;  // empty: none
};

TEST(SetValue, RulesAndErrorLines) {
  const AnsiString unknown1 = ParseErrorMessage(mpeUnknownIdentifier, "1+");
  const AnsiString unknownAbc = ParseErrorMessage(mpeUnknownIdentifier, "abc");
  const std::string line1 = std::string(unknown1.c_str()) + "(see :A1)";
  const std::string lineAbc = std::string(unknownAbc.c_str()) + "(see identifier:A1)";
  // The table keeps bare pointers into the message strings built above, so those strings must
  // outlive it.
  const SetCase cases[] = {
      {"", mtText, 0, "no expression", ""},
      {"'abc'", mtText, 0, "abc", ""},
      {"12abc", mtNumber, 12, "old", ""},  // the text member keeps what it held
      {"0x1F", mtNumber, 31, "old", ""},
      {"2*3", mtNumber, 6, "", ""},
      {"PI", mtNumber, 3.141592653589793, "", ""},
      {"1+", mtText, 0, unknown1.c_str(), line1.c_str()},
      {"abc", mtText, 0, unknownAbc.c_str(), lineAbc.c_str()},
      {"1/0", mtText, 1, "Division by zerro", ""},
      // A text that begins with a digit is read, not evaluated.
      {"0x", mtNumber, 0, "old", ""},
      {"0x1x2+1", mtText, 0, "'0x1x2' is not a valid integer value", "'0x1x2' is not a valid integer value(see :A1)"},
  };
  for (const SetCase& c : cases) {
    SFastMathParser parser;
    // Starting from "old" tells a text member that was left alone from one that was emptied:
    // "0x1F" keeps it, "2*3" clears it.
    VARCONTAINER value(AnsiString("old"));
    value.SetName("A1");
    value.SetValue(c.source, &parser);
    EXPECT_EQ(value.name, "A1") << c.source;
    EXPECT_EQ(value.kind, c.kind) << c.source;
    // For "1/0" the kind turns to text while the number stays 1, the left operand, and no error
    // line is added.
    EXPECT_EQ(value.number, c.number) << c.source;
    EXPECT_EQ(value.text, c.text) << c.source;
    if (*c.errorLine) {
      // A fatal check, since the next line dereferences the first item.
      ASSERT_EQ(parser.errors.count, 1) << c.source;
      EXPECT_EQ(parser.errors.GetItem(0)->AsAnsiString(), c.errorLine);
    } else {
      EXPECT_EQ(parser.errors.count, 0) << c.source;
    }
  }
}

TEST(SetValue, CallResultsNoteTheFunction) {
  SFastMathParser parser;
  VARCONTAINER value;
  value.SetName("__lastReturnValue");
  value.SetValue("f(1,2)", &parser);
  const AnsiString message = ParseErrorMessage(mpeUnknownIdentifier, "f(1,2)");
  EXPECT_EQ(value.text, message);
  ASSERT_EQ(parser.errors.count, 1);
  EXPECT_EQ(parser.errors.GetItem(0)->AsAnsiString(), message + "(error in function)");
  // Lines add up; the value goes on to the next setting.
  value.SetValue("(2", &parser);
  // The same parser serves all three settings, so its list grows from 1 to 2, and the failed value
  // can still become a number afterwards.
  EXPECT_EQ(parser.errors.count, 2);
  value.SetValue("1+1", &parser);
  EXPECT_EQ(value.number, 2);
  EXPECT_EQ(value.kind, mtNumber);
}

TEST(SetValue, WithoutAnEvaluator) {
  VARCONTAINER value;
  // With no parser there is no error list to write to, yet expressions are still evaluated.
  value.SetValue("2^10", nullptr);
  EXPECT_EQ(value.number, 1024);
  value.SetValue("nothing", nullptr);
  EXPECT_EQ(value.kind, mtText);
}

}  // namespace
