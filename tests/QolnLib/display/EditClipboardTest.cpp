// The edit engine's clipboard through its keys: Ctrl+Insert copies the
// selection, Shift+Delete cuts it, Ctrl+Delete deletes it, Shift+Insert
// pastes at the cursor and selects what it pasted. Clipboard text is UTF-8
// with CR LF between lines.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/Clipboard.h"
#include "platform/win32/GlobalMemory.h"
#include "tests/QolnLib/display/EditEngineTestSupport.h"

namespace {

class EditClipboard : public ::testing::Test {
protected:
  void SetUp() override { ResetClipboard(); }
  void TearDown() override { ResetClipboard(); }

  static std::string Clip() {
    std::string text;
    return GetClipboardText(&text) ? text : std::string("(none)");
  }
};

TEST_F(EditClipboard, CopyAndCutTakeTheRangeWithCrLfBetweenLines) {
  EngineOnWindow w(400, 100);
  vEditEngine& e = w.engine;
  LoadLines(e, "abcd\nef\nghi");
  w.Paint();
  vPainter<VCLDisplayDriver> scope(&w.driver, w.window.hwnd);
  // Either order of the two positions.
  EXPECT_TRUE(e.CopyRangeToClipboard(vPoint<int>(1, 2), vPoint<int>(2, 0), false, true));
  EXPECT_EQ(Clip(), "cd\r\nef\r\ng");
  EXPECT_EQ(TextOf(e), "abcd\nef\nghi");
  // Equal positions copy nothing and leave what was there.
  EXPECT_FALSE(e.CopyRangeToClipboard(vPoint<int>(1, 1), vPoint<int>(1, 1), false, true));
  EXPECT_EQ(Clip(), "cd\r\nef\r\ng");

  SetClipboardText("old");
  e.SelectionStart = vPoint<int>(2, 0);
  e.SelectionEnd = vPoint<int>(1, 2);
  e.XPos = 1;
  e.YPos = 2;
  uint16_t del = kVkDelete;
  vShiftState shift = ShiftStateOf({vssShift});
  e.KeyDown(del, shift, nullptr);
  EXPECT_EQ(Clip(), "cd\r\nef\r\ng");
  EXPECT_EQ(TextOf(e), "abhi");
  EXPECT_EQ(e.XPos, 2);
  EXPECT_EQ(e.YPos, 0);
  // The selection closes where the text was cut.
  EXPECT_EQ(e.SelectionStart, vPoint<int>(2, 0));
  EXPECT_EQ(e.SelectionEnd, vPoint<int>(2, 0));
}

TEST_F(EditClipboard, KeyScripts) {
  struct Case {
    const char* clipboard;  // nullptr: empty
    KeyCase keys;
    const char* clipboardAfter;
  };
  const Case cases[] = {
      {"x", {"Ctrl+Insert copies the selection", "abcdef", {4, 0}, "{C-Ins}", "abcdef", {4, 0}, Sel{1, 0, 4, 0},
             kInsert, Sel{1, 0, 4, 0}},
       "bcd"},
      {"x", {"Ctrl+Shift+Insert copies too", "abcdef", {4, 0}, "{CS-Ins}", "abcdef", {4, 0}, std::nullopt,
             kInsert, Sel{1, 0, 4, 0}},
       "bcd"},
      {"x", {"Shift+Delete cuts", "abcdef", {4, 0}, "{S-Del}", "aef", {1, 0}, Sel{1, 0, 1, 0}, kInsert,
             Sel{1, 0, 4, 0}},
       "bcd"},
      {"x", {"Ctrl+Delete deletes without copying", "abcdef", {4, 0}, "{C-Del}", "aef", {1, 0}, std::nullopt,
             kInsert, Sel{1, 0, 4, 0}},
       "x"},
      {"x", {"Ctrl+Shift+Delete deletes without copying", "abcdef", {4, 0}, "{CS-Del}", "aef", {1, 0},
             std::nullopt, kInsert, Sel{1, 0, 4, 0}},
       "x"},
      {"x", {"nothing selected: Ctrl+Insert keeps the clipboard", "abc", {1, 0}, "{C-Ins}{S-Del}", "abc", {1, 0}},
       "x"},
      // Pasting a text ending in CR LF leaves the tail on a line of its own.
      {"AB\r\n", {"paste ending in a line break", "xy", {1, 0}, "{S-Ins}", "xAB\ny", {0, 1}, Sel{1, 0, 0, 1}},
       "AB\r\n"},
      {"one\r\ntwo", {"paste of two lines", "[]\nz", {1, 0}, "{S-Ins}", "[one\ntwo]\nz", {3, 1},
                      Sel{1, 0, 3, 1}},
       "one\r\ntwo"},
      {"\tA\r\nb\tc", {"tabs expand to 8 columns", "", {0, 0}, "{S-Ins}", "        A\nb       c", {9, 1}},
       "\tA\r\nb\tc"},
      // A one-line editor keeps the first line of what it pastes.
      {"one\r\ntwo", {"paste into the one-line preset", "ab", {1, 0}, "{S-Ins}", "aoneb", {4, 0}, Sel{1, 0, 4, 0},
                      kSingleLine},
       "one\r\ntwo"},
      {"\xC3\xA9t\xC3\xA9", {"UTF-8 text", "ab", {1, 0}, "{S-Ins}", "a\xC3\xA9t\xC3\xA9" "b", {6, 0}}, nullptr},
      {nullptr, {"an empty clipboard pastes nothing", "ab", {1, 0}, "{S-Ins}", "ab", {1, 0}}, nullptr},
  };
  for (const Case& c : cases) {
    ResetClipboard();
    if (c.clipboard) SetClipboardText(c.clipboard);
    CheckKeys(c.keys);
    if (c.clipboardAfter) {
      EXPECT_EQ(Clip(), c.clipboardAfter) << c.keys.name;
    }
  }
}

TEST_F(EditClipboard, ABusyClipboardLosesNothing) {
  EngineOnWindow w(400, 100);
  vEditEngine& e = w.engine;
  e.KeepSelection = true;
  LoadLines(e, "abcdef");
  w.Paint();
  SetClipboardText("pasted");
  const size_t blocks = LiveGlobalCount();
  SetClipboardBusy(true);
  e.SelectionStart = vPoint<int>(1, 0);
  e.SelectionEnd = vPoint<int>(4, 0);
  // Another program holds the clipboard: paste changes nothing, and a cut
  // keeps its text, since it could not be put away.
  RunKeys(w, "{S-Ins}");
  EXPECT_EQ(TextOf(e), "abcdef");
  RunKeys(w, "{S-Del}");
  EXPECT_EQ(TextOf(e), "abcdef");
  // Deleting without copying needs no clipboard.
  RunKeys(w, "{C-Del}");
  EXPECT_EQ(TextOf(e), "aef");
  SetClipboardBusy(false);
  EXPECT_EQ(Clip(), "pasted");
  EXPECT_EQ(LiveGlobalCount(), blocks);
}

TEST_F(EditClipboard, ClipboardWithoutTextReadsAsNoText) {
  EngineOnWindow w(400, 100);
  vEditEngine& e = w.engine;
  LoadLines(e, "ab");
  w.Paint();
  // Something other than text on the clipboard.
  ASSERT_TRUE(OpenClipboard(0));
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
  ASSERT_NE(SetClipboardData(CF_DIB, block), HANDLE(0));
  CloseClipboard();
  vPainter<VCLDisplayDriver> scope(&w.driver, w.window.hwnd);
  EXPECT_FALSE(e.PasteRangeFromClipboard(1, 0, true));
  EXPECT_EQ(TextOf(e), "ab");
}

}  // namespace
