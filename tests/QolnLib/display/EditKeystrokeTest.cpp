// Keystroke scripts on the edit engine: keys in; text, cursor and selection
// out. The engine paints in the fixed-metrics face (8 pixels a character, 16
// a line) with the source code's word delimiters, and keeps its selection
// through plain moves, as its hosts set it up.
#include <gtest/gtest.h>

#include <string>

#include "tests/QolnLib/display/EditEngineTestSupport.h"

namespace {

TEST(EditKeystrokes, Typing) {
  const KeyCase cases[] = {
      {"insert", "abc", {2, 0}, "x", "abxc", {3, 0}},
      {"insert a word", "ab", {0, 0}, "int ", "int ab", {4, 0}},
      {"insert past the end", "ab", {5, 0}, "x", "abx", {3, 0}, std::nullopt, kNoContinuous},
      {"overwrite", "abcd", {1, 0}, "xy", "axyd", {3, 0}, std::nullopt, kOverwrite},
      // Typing on at the end of a line keeps appending, the cursor after what it typed.
      {"overwrite at the end", "ab", {1, 0}, "xyz", "axyz", {4, 0}, std::nullopt, kOverwrite},
      {"overwrite, no growing, last character", "abc", {2, 0}, "z", "abz", {2, 0}, std::nullopt,
       kOverwrite | kNoGrow},
      {"overwrite, no growing, past the end", "abc", {3, 0}, "z", "abc", {2, 0}, std::nullopt,
       kOverwrite | kNoGrow},
      {"Insert switches to overwrite and back", "abcd", {0, 0}, "{Ins}x{Ins}y", "xybcd", {2, 0}},
      // A character is its UTF-8 bytes; columns count bytes.
      {"two-byte character", "ab", {1, 0}, "\xC3\xA9", "a\xC3\xA9" "b", {3, 0}},
      {"overwriting a two-byte character", "\xC3\xA9z", {0, 0}, "a", "az", {1, 0}, std::nullopt, kOverwrite},
      {"four-byte character", "", {0, 0}, "\xF0\x9F\x98\x80!", "\xF0\x9F\x98\x80!", {5, 0}},
      // Backspace's own character and Ctrl+Backspace's 127 are no text.
      // (Ctrl+Backspace deleting the last word leaves a space.)
      {"control characters", "ab", {2, 0}, "{Bksp}{Tab}{C-Bksp}", " ", {0, 0}},
      // A selection that ends at the line's end keeps ending there.
      {"typing at a selection's end", "abc", {3, 0}, "x", "abcx", {4, 0}, Sel{1, 0, 4, 0}, kInsert, Sel{1, 0, 3, 0}},
      {"typing at a selection's start pushes it", "abc", {1, 0}, "x", "axbc", {2, 0}, Sel{2, 0, 4, 0}, kInsert,
       Sel{1, 0, 3, 0}},
  };
  for (const KeyCase& c : cases) CheckKeys(c);
}

TEST(EditKeystrokes, DeletingAndJoiningLines) {
  const KeyCase cases[] = {
      {"Delete inside a line", "abc", {1, 0}, "{Del}", "ac", {1, 0}},
      {"Delete joins the next line", "ab\ncd\nef", {2, 0}, "{Del}", "abcd\nef", {2, 0}},
      {"Delete at the end of the last line", "ab\ncd", {2, 1}, "{Del}", "ab\ncd", {2, 1}},
      {"Backspace inside a line", "abc", {2, 0}, "{Bksp}", "ac", {1, 0}},
      {"Backspace joins onto the line above", "a\nb\nxy\nzz", {0, 3}, "{Bksp}", "a\nb\nxyzz", {2, 2}},
      {"Backspace at the very start", "ab", {0, 0}, "{Bksp}", "ab", {0, 0}},
      {"Backspace over a two-byte character", "a\xC3\xA9z", {3, 0}, "{Bksp}", "az", {1, 0}},
      {"Delete of a two-byte character", "a\xC3\xA9z", {1, 0}, "{Del}", "az", {1, 0}},
      // A selection point on the joined line keeps marking its character.
      {"join keeps the selection on its characters", "ab\ncdef", {0, 1}, "{Bksp}", "abcdef", {2, 0},
       Sel{3, 0, 5, 0}, kInsert, Sel{1, 1, 3, 1}},
      {"deleting before a selection moves it", "abcdef", {0, 0}, "{Del}", "bcdef", {0, 0}, Sel{1, 0, 3, 0},
       kInsert, Sel{2, 0, 4, 0}},
      {"Ctrl+Backspace deletes the word before", "foo bar", {7, 0}, "{C-Bksp}", "foo ", {4, 0}},
      {"Ctrl+Backspace on the only word leaves a space", "foo", {3, 0}, "{C-Bksp}", " ", {0, 0}},
      {"Ctrl+Backspace stops at a delimiter", "a = b+cd", {8, 0}, "{C-Bksp}{C-Bksp}", "a = ", {4, 0}},
      {"Ctrl+Y on the only line empties it", "abc", {2, 0}, "{C-Y}", "", {0, 0}},
      {"Ctrl+Y removes the line", "0\n1\n2\n3\n4\n5\n6\n7\n8\n9", {1, 4}, "{C-Y}", "0\n1\n2\n3\n5\n6\n7\n8\n9",
       {0, 4}},
      {"Ctrl+Y on the last line", "a\nb", {1, 1}, "{C-Y}", "a", {0, 0}},
  };
  for (const KeyCase& c : cases) CheckKeys(c);
}

TEST(EditKeystrokes, EnterSplitsWithIndentation) {
  const KeyCase cases[] = {
      {"indented like its line, trailing space dropped", "    abc def", {8, 0}, "{Enter}", "    abc\n    def",
       {4, 1}},
      {"a blank line takes the indentation above", "  x\n     ", {5, 1}, "{Enter}", "  x\n\n  ", {2, 2}},
      {"at the start", "ab", {0, 0}, "{Enter}", "\nab", {0, 1}},
      {"at the end, then typing", "ab", {2, 0}, "{Enter}c", "ab\nc", {1, 1}},
      {"nothing in the one-line preset", "ab", {1, 0}, "{Enter}", "ab", {1, 0}, std::nullopt, kSingleLine},
      // The selection keeps marking "bc": the part after the cut goes down with it.
      {"the selection follows its characters", "abcd\nxy", {2, 0}, "{Enter}", "ab\ncd\nxy", {0, 1},
       Sel{1, 0, 1, 1}, kInsert, Sel{1, 0, 3, 0}},
      {"a selection further down moves down", "ab\nxy", {1, 0}, "{Enter}", "a\nb\nxy", {0, 1}, Sel{0, 2, 2, 2},
       kInsert, Sel{0, 1, 2, 1}},
  };
  for (const KeyCase& c : cases) CheckKeys(c);
}

TEST(EditKeystrokes, MovesAndSelection) {
  const KeyCase cases[] = {
      {"Home twice", "    abc", {5, 0}, "{Home}", "    abc", {0, 0}},
      {"Home twice, second", "    abc", {5, 0}, "{Home}{Home}", "    abc", {4, 0}},
      {"End goes onto the last character", "abc", {0, 0}, "{End}", "abc", {2, 0}},
      {"Right after End reaches the end", "abc", {0, 0}, "{End}{Right}", "abc", {3, 0}},
      // The afresh re-check readies a line for typing: after End the caret goes
      // past the last character where typing may lengthen the line.
      {"End, Afresh", "abc", {0, 0}, "{End}{Afresh}", "abc", {3, 0}},
      {"End, Afresh, typing appends", "abc", {0, 0}, "{End}{Afresh}d", "abcd", {4, 0}},
      {"End, Afresh over a two-byte character", "a\xC3\xA9", {0, 0}, "{End}{Afresh}", "a\xC3\xA9", {3, 0}},
      {"Afresh elsewhere in the line stays", "abc", {1, 0}, "{Afresh}", "abc", {1, 0}},
      {"End, Afresh in overwrite mode stays on the last character", "abc", {0, 0}, "{End}{Afresh}", "abc", {2, 0},
       std::nullopt, kOverwrite},
      {"End, Afresh without growing stays on the last character", "abc", {0, 0}, "{End}{Afresh}", "abc", {2, 0},
       std::nullopt, kNoGrow},
      {"End, Afresh on an empty line", "", {0, 0}, "{End}{Afresh}", "", {0, 0}},
      {"End, Here stays on the last character", "abc", {0, 0}, "{End}{Here}", "abc", {2, 0}},
      {"Left stops at column 0", "ab\ncd", {0, 1}, "{Left}", "ab\ncd", {0, 1}},
      {"Right without growing stops on the last character", "ab", {1, 0}, "{Right}", "ab", {1, 0},
       std::nullopt, kNoGrow},
      {"Right past the end pads the line", "ab\nxyz", {2, 0}, "{Right}", "ab \nxyz", {3, 0}},
      {"leaving the line takes the padding back", "ab\nxyzabc", {2, 0}, "{Right}{Right}{Down}", "ab\nxyzabc",
       {4, 1}},
      // Only the padding goes: spaces the user typed stay.
      {"typed spaces stay", "ab\nxyzabc", {2, 0}, "  {Down}", "ab  \nxyzabc", {4, 1}},
      {"moving down past a shorter line's end pads it", "abcd\nx", {3, 0}, "{Down}", "abcd\nx  ", {3, 1}},
      {"padding typed into stays", "ab\nxyz", {2, 0}, "{Right}{Right}x{Home}", "ab  x\nxyz", {0, 0}},
      {"Right stops at the end without continuous lines", "ab", {2, 0}, "{Right}", "ab", {2, 0}, std::nullopt,
       kNoContinuous},
      // Up and Down keep the caret's x.
      {"Down keeps the column", "abcdef\nabcdef", {2, 0}, "{Down}", "abcdef\nabcdef", {2, 1}},
      {"Down onto a shorter line", "abcdef\nab", {5, 0}, "{Down}", "abcdef\nab", {2, 1}, std::nullopt,
       kNoContinuous},
      {"Up from the first line stays", "ab", {1, 0}, "{Up}", "ab", {1, 0}},
      {"Ctrl+Left at column 0 goes to the end of the line above", "ab\ncd\nef\ngh", {0, 3}, "{C-Left}",
       "ab\ncd\nef\ngh", {2, 2}},
      {"Ctrl+Right at the end skips the next line's leading spaces", "ab\n  cd", {2, 0}, "{C-Right}",
       "ab\n  cd", {2, 1}},
      {"Shift+Right three times", "abcdefgh", {2, 0}, "{S-Right}{S-Right}{S-Right}", "abcdefgh", {5, 0},
       Sel{2, 0, 5, 0}},
      {"then Shift+Left", "abcdefgh", {2, 0}, "{S-Right}{S-Right}{S-Right}{S-Left}", "abcdefgh", {4, 0},
       Sel{2, 0, 4, 0}},
      {"Shift+Down", "abcd\nefgh", {1, 0}, "{S-Down}", "abcd\nefgh", {1, 1}, Sel{1, 0, 1, 1}},
      {"a plain move keeps the selection's ends", "abcdefgh", {2, 0}, "{S-Right}{S-Right}{Right}", "abcdefgh",
       {5, 0}, Sel{2, 0, 4, 0}},
      {"Ctrl+Shift+Right selects a word", "int a = b", {0, 0}, "{CS-Right}", "int a = b", {3, 0}, Sel{0, 0, 3, 0}},
      {"Left over a two-byte character", "a\xC3\xA9z", {3, 0}, "{Left}", "a\xC3\xA9z", {1, 0}},
      {"Right over a two-byte character", "a\xC3\xA9z", {1, 0}, "{Right}", "a\xC3\xA9z", {3, 0}},
  };
  for (const KeyCase& c : cases) CheckKeys(c);
}

TEST(EditKeystrokes, WordMovesStopAtEachWordsEnd) {
  for (const char* delimiters : {kEditSourceDelimiters, kEditPlainDelimiters}) {
    SCOPED_TRACE(delimiters);
    EngineOnWindow w(400, 60);
    vEditEngine& e = w.engine;
    e.WordDelimiters = delimiters;
    LoadLines(e, "int a = b+c;");
    w.Paint();
    std::vector<int> right, left;
    for (int i = 0; i < 5; ++i) {
      RunKeys(w, "{C-Right}");
      right.push_back(e.XPos);
    }
    e.XPos = 11;
    for (int i = 0; i < 4; ++i) {
      RunKeys(w, "{C-Left}");
      left.push_back(e.XPos);
    }
    EXPECT_EQ(right, (std::vector<int>{3, 5, 9, 11, 12}));
    EXPECT_EQ(left, (std::vector<int>{10, 8, 4, 0}));
  }
}

TEST(EditKeystrokes, PageDownMovesByAPageAndScrolls) {
  EngineOnWindow w(400, 160);  // ten 16-pixel rows
  vEditEngine& e = w.engine;
  std::string text;
  for (int i = 0; i < 50; ++i) text += "line " + std::to_string(i) + (i < 49 ? "\n" : "");
  LoadLines(e, text.c_str());
  e.YPos = 3;
  w.Paint();
  ASSERT_EQ(e.PageRows, 10);
  RunKeys(w, "{PgDn}");
  EXPECT_EQ(e.YPos, 12);
  EXPECT_EQ(e.FirstVisibleLine, 9);
  RunKeys(w, "{PgUp}{PgUp}");
  EXPECT_EQ(e.YPos, 0);
  EXPECT_EQ(e.FirstVisibleLine, 0);
  // A one-line text has no pages.
  LoadLines(e, "only");
  e.YPos = 0;
  RunKeys(w, "{PgDn}");
  EXPECT_EQ(e.YPos, 0);
}

TEST(EditKeystrokes, VerticalKeysWithoutDirectionsArePassedToTheHost) {
  EngineOnWindow w(400, 80);
  vEditEngine& e = w.engine;
  LoadLines(e, "ab\ncd");
  w.Paint();
  vPainter<VCLDisplayDriver> scope(&w.driver, w.window.hwnd);
  for (uint16_t key : {kVkUp, kVkDown, kVkPrior, kVkNext}) {
    vShiftState none;
    uint16_t k = key;
    e.KeyDown(k, none, nullptr);
    EXPECT_TRUE(e.PassKeyToHost) << key;
    EXPECT_EQ(e.YPos, 0) << key;
  }
  // A move that cannot be made is passed on too when the host asks for it.
  e.PassUnmovedKeys = true;
  vShiftState none;
  uint16_t left = kVkLeft;
  e.KeyDown(left, none, nullptr);
  EXPECT_TRUE(e.PassKeyToHost);
  e.PassUnmovedKeys = false;
  e.KeyDown(left, none, nullptr);
  EXPECT_FALSE(e.PassKeyToHost);
}

TEST(EditKeystrokes, CtrlKThenHHidesAndShowsTheSelection) {
  EngineOnWindow w(400, 60);
  vEditEngine& e = w.engine;
  e.KeepSelection = true;
  LoadLines(e, "abcdef");
  e.SelectionStart = vPoint<int>(1, 0);
  e.SelectionEnd = vPoint<int>(4, 0);
  w.Paint();
  constexpr COLORREF kMarked = RGB(192, 192, 192);
  const auto paperOf = [&](int column) { return w.At(4 + 8 * column, 0); };
  ASSERT_EQ(paperOf(2), kMarked);
  RunKeys(w, "{C-K}{H}");
  EXPECT_TRUE(e.SelectionHidden);
  EXPECT_EQ(TextOf(e), "abcdef");  // the letter is not typed
  EXPECT_EQ(paperOf(2), RGB(255, 255, 255));
  RunKeys(w, "{C-K}{H}");
  EXPECT_FALSE(e.SelectionHidden);
  EXPECT_EQ(paperOf(2), kMarked);
  // The prefix lasts one key: any other key is handled as usual.
  RunKeys(w, "{C-K}{Left}");
  EXPECT_FALSE(e.CommandPrefixPending);
  EXPECT_EQ(TextOf(e), "abcdef");
  // A hidden selection is not acted on: cutting it does nothing.
  RunKeys(w, "{C-K}{H}{S-Del}");
  EXPECT_EQ(TextOf(e), "abcdef");
}

}  // namespace
