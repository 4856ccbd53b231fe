// Loading a whole text into the edit engine and the line operations its
// hosts call: deleting ranges of lines, inserting empty lines, the
// indentation of a new line, and the switches that shape typing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/QolnLib/display/EditEngineTestSupport.h"

namespace {

std::vector<std::string> LinesOf(vEditEngine& e) {
  std::vector<std::string> lines;
  for (vEditLine* line = e.Lines.First(); line; line = e.Lines.Next()) lines.emplace_back(line->View());
  return lines;
}

void SetEngineLines(vEditEngine& e, const std::vector<std::string>& lines) {
  e.Lines.DeleteAll();
  for (const std::string& l : lines) e.Lines.Add(new vEditLine(zvar(l)));
}

TEST(EditLines, LoadTextVariants) {
  struct Case {
    const char* name;
    std::vector<std::string> before;
    const char* text;
    bool append, singleLine;
    std::vector<std::string> after;
  };
  const Case cases[] = {
      {"a line break at the end gives a last empty line", {"old"}, "x\r\n", false, false, {"x", ""}},
      {"an empty text gives one empty line", {"old", "er"}, "", false, false, {""}},
      {"empty pieces stay", {}, "a\r\n\r\nb", false, false, {"a", "", "b"}},
      {"a lone LF is no line break", {}, "a\nb", false, false, {"a\nb"}},
      {"tabs expand to 8 columns", {}, "\tx\r\nab\tc", false, false, {"        x", "ab      c"}},
      {"append adds lines after the last, expanding the old ones' tabs too", {"a\tb"}, "c\r\nd", true, false,
       {"a       b", "c", "d"}},
      {"one line takes the text whole", {"one", "two", "three"}, "x\r\ny\tz", false, true, {"x\r\ny\tz"}},
      {"one line on an engine without lines", {}, "x", false, true, {"x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vEditEngine e;
    SetEngineLines(e, c.before);
    e.FirstVisibleLine = 2;
    e.LoadText(zvar(c.text), c.append, c.singleLine, false);
    EXPECT_EQ(LinesOf(e), c.after);
    EXPECT_EQ(e.FirstVisibleLine, 0);
  }
}

TEST(EditLines, SingleLineLoadingLeavesAnUnsetSelectionAloneAndKeepsTheLinesAppearance) {
  // On an engine without lines nothing is deleted and no point is shifted.
  vEditEngine empty;
  empty.LoadText(zvar("cell"), false, true, false);
  EXPECT_EQ(empty.SelectionStart, vPoint<int>(kUnsetColumn, kUnsetColumn));
  EXPECT_EQ(empty.SelectionEnd, vPoint<int>(kUnsetColumn, kUnsetColumn));

  vEditEngine e;
  SetEngineLines(e, {"int x", "b", "c"});
  auto* words = new vWordsColoringInfoHolder;
  words->words.Add(zvar("int"));
  words->delimiters = " ";
  e.ColoringHolders.Add(words);
  e.DoSyntaxHighLight(0);
  const int32_t packed = e.Lines.GetItem(0)->packedAppear.count;
  ASSERT_GT(packed, 0);
  e.SelectionStart = vPoint<int>(1, 0);
  e.SelectionEnd = vPoint<int>(1, 2);
  e.LoadText(zvar("int y"), false, true, false);
  EXPECT_EQ(LinesOf(e), std::vector<std::string>{"int y"});
  EXPECT_EQ(e.Lines.GetItem(0)->packedAppear.count, packed);
  // The selection end on a deleted line went to the end of the first line.
  EXPECT_EQ(e.SelectionEnd, vPoint<int>(5, 0));
  // Loading with colour colours every line.
  e.LoadText(zvar("x\r\nint z"), false, false, true);
  EXPECT_EQ(e.Lines.GetItem(0)->packedAppear.count, 0);
  EXPECT_GT(e.Lines.GetItem(1)->packedAppear.count, 0);
}

TEST(EditLines, DeleteRangeMovesTheSelectionOffTheDeletedLines) {
  struct Case {
    int first, count;
    bool leave;
    unsigned mode;
    vPoint<int> start, end;                 // before
    std::vector<std::string> lines;         // after
    vPoint<int> startAfter, endAfter;
  };
  const vPoint<int> unset(kUnsetColumn, kUnsetColumn);
  const Case cases[] = {
      {1, 2, false, kInsert, {1, 0}, {1, 2}, {"zero", "three", "four"}, {1, 0}, {4, 0}},
      {1, 2, false, kInsert, {1, 0}, {2, 4}, {"zero", "three", "four"}, {1, 0}, {2, 2}},
      {0, 2, false, kInsert, {1, 1}, {2, 3}, {"two", "three", "four"}, {3, 0}, {2, 1}},
      {1, 2, true, kInsert, {1, 0}, {1, 2}, {"zero", "three", "four"}, {1, 0}, {1, 2}},
      {1, 2, false, kOverwrite | kNoGrow, {1, 0}, {1, 2}, {"zero", "three", "four"}, {1, 0}, {1, 2}},
      {1, 0, false, kInsert, {1, 0}, {1, 2}, {"zero", "one", "two", "three", "four"}, {1, 0}, {1, 2}},
      {1, 2, false, kInsert, unset, unset, {"zero", "three", "four"}, unset, unset},
      {4, 9, false, kInsert, {1, 0}, {1, 4}, {"zero", "one", "two", "three"}, {1, 0}, {5, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + "+" + std::to_string(c.count));
    vEditEngine e;
    SetEngineLines(e, {"zero", "one", "two", "three", "four"});
    e.OverwriteMode = c.mode & kOverwrite;
    e.AllowGrowText = !(c.mode & kNoGrow);
    e.SelectionStart = c.start;
    e.SelectionEnd = c.end;
    e.DeleteRange(c.first, c.count, c.leave);
    EXPECT_EQ(LinesOf(e), c.lines);
    EXPECT_EQ(e.SelectionStart, c.startAfter);
    EXPECT_EQ(e.SelectionEnd, c.endAfter);
  }
}

TEST(EditLines, InsertedLinesAndIndentation) {
  vEditEngine e;
  SetEngineLines(e, {"  a", "", "   ", "b"});
  EXPECT_EQ(e.DetectXSkip(0), 2);
  EXPECT_EQ(e.DetectXSkip(2), 2);  // blank lines are passed over
  EXPECT_EQ(e.DetectXSkip(3), 0);
  e.SelectionStart = vPoint<int>(0, 3);
  e.SelectionEnd = vPoint<int>(1, 3);
  e.InsertLines(0, 2);
  EXPECT_EQ(LinesOf(e), (std::vector<std::string>{"  a", "", "", "", "   ", "b"}));
  EXPECT_EQ(e.SelectionEnd, vPoint<int>(1, 3));  // nothing else changes
  SetEngineLines(e, {"   "});
  EXPECT_EQ(e.DetectXSkip(0), 0);
}

TEST(EditLines, SwitchesThatShapeTyping) {
  EngineOnWindow w(300, 60);
  vEditEngine& e = w.engine;
  LoadLines(e, "abc");
  w.Paint();
  // The character the next key types is swallowed while one is to be discarded.
  e.CharsToDiscard = 1;
  RunKeys(w, "xy");
  EXPECT_EQ(TextOf(e), "yabc");
  EXPECT_EQ(e.CharsToDiscard, 0);
  // Typing without moving the cursor.
  e.NoCursorAdvanceOnInput = true;
  e.XPos = 0;
  RunKeys(w, "12");
  EXPECT_EQ(TextOf(e), "21yabc");
  EXPECT_EQ(e.XPos, 0);
  e.NoCursorAdvanceOnInput = false;
  // Deleting switched off.
  e.AllowDeleteChars = false;
  RunKeys(w, "{Del}{End}{Bksp}");
  EXPECT_EQ(TextOf(e), "21yabc");
  e.AllowDeleteChars = true;
  // A mask steers the cursor past its literals.
  vMaskHolder mask;
  mask.placeholders = "9";
  mask.maskText = "99/99";
  LoadLines(e, "../..");
  e.InputMask = &mask;
  e.OverwriteMode = true;
  e.XPos = 1;
  RunKeys(w, "1");
  EXPECT_EQ(TextOf(e), ".1/..");
  EXPECT_EQ(e.XPos, 3);
  // Enter with a mask keeps the cut line's trailing spaces.
  e.OverwriteMode = false;
  LoadLines(e, "ab cd");
  e.XPos = 3;
  RunKeys(w, "{Enter}");
  EXPECT_EQ(TextOf(e), "ab \ncd");
  e.InputMask = nullptr;
}

}  // namespace
