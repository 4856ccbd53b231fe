// Selecting text in a memo with the keys and the mouse, and the clipboard
// keys that memos and single-line edits share.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/StdPaint.h"
#include "platform/win32/Clipboard.h"
#include "tests/platform/vcl/StdControlsTestSupport.h"

namespace {

using namespace stdcontrols_test;

// Modifiers default to none, so a plain key is written as {VK_DELETE} in the case tables.
struct KeyStroke {
  BYTE vk;
  unsigned modifiers = kModNone;
};

// Holds the one memo that a test works on. The change counter starts from zero after the memo's
// own setup, so a test reads in it just what its keys, mouse or calls have caused.
class MemoSelectionTest : public FormFixture {
protected:
  TMemo* MakeMemo(const char* text) {
    auto* memo = Add<TMemo>(10, 10, 240, 120);
    memo->SetText(text);
    memo->OnChange = [this](TObject*) { ++changes; };
    ShowForm();
    memo->SetFocus();
    // The focus must have arrived before the count is reset and keys are sent, since simulated
    // keys go to the focused control.
    Pump();
    changes = 0;
    return memo;
  }
  static std::string S(const AnsiString& s) { return s.str(); }
  static std::string Clipboard() {
    std::string text;
    // A failed read gives a marker text, so it can't be mistaken for a clipboard that holds an
    // empty string.
    return GetClipboardText(&text) ? text : std::string("<none>");
  }
  // The client point in the middle of a memo's row, x pixels into it.
  static TPoint RowPoint(TMemo* memo, int row, int x) {
    const int height = TFontMeasure(memo->Font()).LineHeight();
    // The first row begins one pixel below the client's top. With a line height of 16, row 1 gives
    // 1 + 16 + 8 = 25. The row isn't clamped: negative rows and rows past the last line give
    // points outside the text, which the drag test needs.
    return TPoint(x, 1 + row * height + height / 2);
  }
  int changes = 0;
};

TEST_F(MemoSelectionTest, ShiftWithTheMovingKeysSelectsWholeCharactersAcrossLines) {
  struct Case {
    const char* name;
    // The caret's x counts bytes in the line and y counts lines. In "twö" the ö takes bytes 2 and
    // 3, so x = 4 is the line's end.
    TPoint caret;
    std::vector<KeyStroke> keys;
    const char* selected;
  };
  const Case cases[] = {
      {"Ctrl+A takes everything", {2, 1}, {{'A', kModCtrl}}, "one\r\ntwö\r\nthree"},
      {"Shift+Right crosses the line break", {1, 0}, {{VK_RIGHT, kModShift}, {VK_RIGHT, kModShift}, {VK_RIGHT, kModShift}}, "ne\r\n"},
      {"a two-byte letter is one step", {2, 1}, {{VK_RIGHT, kModShift}}, "ö"},
      {"Shift+Left steps back over it", {4, 1}, {{VK_LEFT, kModShift}, {VK_LEFT, kModShift}}, "wö"},
      {"Shift+End", {0, 1}, {{VK_END, kModShift}}, "twö"},
      {"Shift+Home", {5, 2}, {{VK_HOME, kModShift}}, "three"},
      {"Shift+Down takes the line and its break", {0, 0}, {{VK_DOWN, kModShift}}, "one\r\n"},
      {"Shift+Up", {0, 2}, {{VK_UP, kModShift}, {VK_UP, kModShift}}, "one\r\ntwö\r\n"},
      {"Shift+PgDn goes as far as the text", {0, 1}, {{VK_NEXT, kModShift}, {VK_END, kModShift}}, "twö\r\nthree"},
      {"Shift+Ctrl+End", {3, 0}, {{VK_END, kModShift | kModCtrl}}, "\r\ntwö\r\nthree"},
      {"Shift+Ctrl+Home", {1, 1}, {{VK_HOME, kModShift | kModCtrl}}, "one\r\nt"},
      {"Shift+Ctrl+Left crosses a break, then takes a word", {0, 2}, {{VK_LEFT, kModShift | kModCtrl}, {VK_LEFT, kModShift | kModCtrl}}, "twö\r\n"},
      {"Shift+Ctrl+Right takes a word", {0, 1}, {{VK_RIGHT, kModShift | kModCtrl}}, "twö"},
      {"a moving key without Shift drops the selection", {0, 0}, {{'A', kModCtrl}, {VK_LEFT}}, ""},
  };
  auto* memo = MakeMemo("one\r\ntwö\r\nthree");
  for (const Case& c : cases) {
    // Each case starts by placing the caret afresh, so a selection left by the case before doesn't
    // become part of this one.
    memo->SetCaretPos(c.caret);
    for (const KeyStroke& k : c.keys) Key(k.vk, k.modifiers);
    EXPECT_EQ(S(memo->SelText()), c.selected) << c.name;
    // The length is in bytes: "ö" counts 2 and so does a line break, which makes "wö" 3 and
    // "ne\r\n" 4.
    EXPECT_EQ(memo->SelLength(), int(std::string(c.selected).size())) << c.name;
  }
  // Left and Right without Shift go to the selection's ends.
  memo->SetCaretPos(TPoint(1, 0));
  Key(VK_DOWN, kModShift);
  Key(VK_LEFT);
  EXPECT_EQ(memo->CaretPos(), TPoint(1, 0));
  Key(VK_DOWN, kModShift);
  Key(VK_RIGHT);
  // Caret and anchor coincide once nothing is selected. The line number above 0 proves that Right
  // went to the lower end.
  EXPECT_EQ(memo->CaretPos(), memo->SelAnchor());
  EXPECT_GT(memo->CaretPos().y, 0);
  EXPECT_EQ(changes, 0);  // selecting changes nothing
}

TEST_F(MemoSelectionTest, TypingPastingAndDeletingReplaceTheSelection) {
  struct Case {
    const char* name;
    std::vector<KeyStroke> keys;
    const char* text;
    // A null pointer marks the pasting cases: they start with two lines on the clipboard and must
    // leave them there. The other cases start with "clip" and name what the clipboard holds
    // afterwards.
    const char* clipboard;
  };
  // Each case starts with "wö\r\nthr" selected in "one\r\ntwö\r\nthree".
  const Case cases[] = {
      {"Ctrl+C copies with CR LF", {{'C', kModCtrl}}, "one\r\ntwö\r\nthree", "wö\r\nthr"},
      {"Ctrl+Insert copies", {{VK_INSERT, kModCtrl}}, "one\r\ntwö\r\nthree", "wö\r\nthr"},
      {"Ctrl+X cuts", {{'X', kModCtrl}}, "one\r\ntee", "wö\r\nthr"},
      {"Shift+Delete cuts", {{VK_DELETE, kModShift}}, "one\r\ntee", "wö\r\nthr"},
      {"Delete removes", {{VK_DELETE}}, "one\r\ntee", "clip"},
      {"Backspace removes", {{VK_BACK}}, "one\r\ntee", "clip"},
      {"a typed letter replaces", {{'Z'}}, "one\r\ntzee", "clip"},
      {"Return replaces with a break", {{VK_RETURN}}, "one\r\nt\r\nee", "clip"},
      {"Ctrl+V replaces with the clipboard's lines", {{'V', kModCtrl}}, "one\r\ntclip\nboardee", nullptr},
      {"Shift+Insert pastes", {{VK_INSERT, kModShift}}, "one\r\ntclip\nboardee", nullptr},
  };
  auto* memo = MakeMemo("");
  for (const Case& c : cases) {
    memo->SetText("one\r\ntwö\r\nthree");
    // Bytes 0 to 4 are "one" and its break, 5 is the t, so 6 is the w. Eight bytes from there are
    // w (1), ö (2), the break (2) and "thr" (3).
    memo->SetSelStart(6);
    memo->SetSelLength(8);
    ASSERT_EQ(S(memo->SelText()), "wö\r\nthr");
    SetClipboardText(c.clipboard ? "clip" : "clip\nboard");
    // Reset after the text and the selection are set, so that the count covers the keys alone.
    changes = 0;
    for (const KeyStroke& k : c.keys) Key(k.vk, k.modifiers);
    // The table keeps the bare LF and the loop below widens it. The 10 is the length of
    // "clip\nboard" in bytes, and the loop ends because the replacement no longer contains the
    // searched text.
    std::string expected = c.text;
    // The memo's lines take the clipboard's LF as a line break of their own.
    for (size_t at; (at = expected.find("clip\nboard")) != std::string::npos;) expected.replace(at, 10, "clip\r\nboard");
    EXPECT_EQ(S(memo->Text()), expected) << c.name;
    EXPECT_EQ(Clipboard(), c.clipboard ? c.clipboard : "clip\nboard") << c.name;
    // Copying keeps the selection; a change fires OnChange once and leaves the caret after what came in.
    const bool copied = S(memo->Text()) == "one\r\ntwö\r\nthree";
    // The two copying cases are told from the rest by the unchanged text. For them the 8 selected
    // bytes must remain and no change may be counted.
    EXPECT_EQ(changes, copied ? 0 : 1) << c.name;
    EXPECT_EQ(memo->SelLength(), copied ? 8 : 0) << c.name;
  }
}

TEST_F(MemoSelectionTest, AReadOnlyMemoCopiesButNeverChanges) {
  auto* memo = MakeMemo("Parsing access.log\r\nDone");
  memo->SetReadOnly(true);
  Key('A', kModCtrl);
  Key('C', kModCtrl);
  EXPECT_EQ(Clipboard(), "Parsing access.log\r\nDone");
  // Other text goes onto the clipboard first, so a cut that copied without deleting would show up
  // below.
  SetClipboardText("clip");
  for (const KeyStroke k : {KeyStroke{'X', kModCtrl}, KeyStroke{VK_DELETE, kModShift}, KeyStroke{VK_DELETE},
                            KeyStroke{VK_BACK}, KeyStroke{'V', kModCtrl}, KeyStroke{'Q'}, KeyStroke{VK_RETURN}})
    Key(k.vk, k.modifiers);
  EXPECT_EQ(S(memo->Text()), "Parsing access.log\r\nDone");
  EXPECT_EQ(Clipboard(), "clip");
  EXPECT_EQ(changes, 0);
  // The refused keys don't even drop the selection: it still spans the whole text.
  EXPECT_EQ(memo->SelLength(), memo->Text().Length());
}

TEST_F(MemoSelectionTest, TheMouseSelectsByDragShiftClickAndDoubleClick) {
  auto* memo = MakeMemo("10.0.0.1\r\n192.168.1.20 proxy\r\n.css");
  // The end point lies far to the right of ".css", so the drag must settle on the end of that
  // line.
  const TPoint start = RowPoint(memo, 0, 1), end = RowPoint(memo, 2, memo->ClientWidth() - 4);
  sim.Drag(memo->Handle(), POINT{start.x, start.y}, POINT{end.x, end.y});
  Pump();
  EXPECT_EQ(S(memo->SelText()), "10.0.0.1\r\n192.168.1.20 proxy\r\n.css");
  // A click places the caret; Shift+click selects from there.
  const TPoint row1 = RowPoint(memo, 1, 1);
  sim.Click(memo->Handle(), row1.x, row1.y);
  Pump();
  EXPECT_EQ(memo->SelLength(), 0);
  EXPECT_EQ(memo->CaretPos(), TPoint(0, 1));
  const TPoint row0 = RowPoint(memo, 0, 1);
  // The click before left the anchor at (0, 1). The caret goes to (0, 0), so the selection runs
  // backwards over the first line and its break.
  sim.Click(memo->Handle(), row0.x, row0.y, MouseButton::Left, kModShift);
  Pump();
  EXPECT_EQ(S(memo->SelText()), "10.0.0.1\r\n");
  // A drag from below the text upwards, past the top, ends at the start.
  const TPoint below = RowPoint(memo, 4, 1), above = RowPoint(memo, -2, 1);
  sim.Drag(memo->Handle(), POINT{below.x, below.y}, POINT{above.x, above.y});
  Pump();
  EXPECT_EQ(memo->SelStart(), 0);
  EXPECT_EQ(memo->SelAnchor(), TPoint(0, 2));
  const TPoint word = RowPoint(memo, 1, 8);
  sim.DoubleClick(memo->Handle(), word.x, word.y);
  Pump();
  // The dots belong to the word, and the space before "proxy" ends it.
  EXPECT_EQ(S(memo->SelText()), "192.168.1.20");
  EXPECT_EQ(changes, 0);
}

TEST_F(MemoSelectionTest, TheSelectionPaintsInTheHighlightColoursWhileFocused) {
  auto* memo = MakeMemo("first line\r\n\r\nthird line");
  // Exists to take the focus away from the memo later on.
  auto* other = Add<TEdit>(10, 150, 100, 21);
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  const TRect client = memo->ClientRect();
  // A count of zero before anything is selected makes sure that the highlight pixels found later
  // come from the selection.
  EXPECT_EQ(CountColour(memo, highlight, client), 0);
  // The selection runs from byte 6 of the first line, through the empty line, to the end of the
  // third.
  memo->SetCaretPos(TPoint(6, 0));
  Key(VK_DOWN, kModShift);
  Key(VK_DOWN, kModShift);
  Key(VK_END, kModShift);
  Pump();
  // Every selected row shows it, the empty middle line by its break.
  const int height = TFontMeasure(memo->Font()).LineHeight();
  // Each strip is one text row high and starts below the one-pixel top margin, so a row can't
  // borrow highlight pixels from its neighbour.
  for (int row = 0; row < 3; ++row)
    EXPECT_GT(CountColour(memo, highlight, TRect(0, 1 + row * height, client.Right, 1 + (row + 1) * height)), 0) << row;
  // The picture goes into a directory beside the runtime one, which has to exist before the file
  // is written.
  std::filesystem::create_directories(std::filesystem::path(ORVANTA_RUNTIME_DIR).parent_path() / "screenshots");
  EXPECT_TRUE(SaveWindowToPng(form->Handle(),
                              (std::filesystem::path(ORVANTA_RUNTIME_DIR).parent_path() / "screenshots" / "memo_selection.png").string()));
  other->SetFocus();
  Pump();
  EXPECT_EQ(CountColour(memo, highlight, client), 0);
  EXPECT_GT(memo->SelLength(), 0);  // kept, only not shown
}

TEST_F(MemoSelectionTest, SelectionOffsetsCountTheLineBreaksBytes) {
  auto* memo = MakeMemo("one\r\ntwö\r\nthree");
  // "one" and its break take 3 + 2 bytes, so offset 5 is the first byte of the second line.
  memo->SetSelStart(5);
  EXPECT_EQ(memo->CaretPos(), TPoint(0, 1));
  memo->SetSelStart(4);  // inside a break: the end of its line
  EXPECT_EQ(memo->CaretPos(), TPoint(3, 0));
  memo->SetSelStart(8);  // inside ö: its start
  EXPECT_EQ(memo->CaretPos(), TPoint(2, 1));
  // One byte from offset 7 would end inside the ö, so the selection's end moves on to offset 9.
  memo->SetSelLength(1);  // the whole character
  EXPECT_EQ(S(memo->SelText()), "ö");
  memo->SetSelText("o\r\nnew");
  EXPECT_EQ(S(memo->Text()), "one\r\ntwo\r\nnew\r\nthree");
  EXPECT_EQ(changes, 1);
  // A line added by the program drops the selection and shows the line.
  memo->SelectAll();
  memo->Lines()->Add("added");
  EXPECT_EQ(memo->SelLength(), 0);
  EXPECT_EQ(memo->CaretPos(), TPoint(5, 4));
}

TEST_F(MemoSelectionTest, ALongLineAddedByTheProgramIsShownFromItsStart) {
  auto* memo = MakeMemo("short");
  memo->SetScrollBars(ssBoth);
  // 17 + 200 + 11 = 228 characters, enough to be wider than the 240 pixel memo.
  const std::string path = "Parsing /var/log/" + std::string(200, 'x') + "/access.log";
  memo->Lines()->Add(path.c_str());
  memo->Lines()->Add("Finished.");
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_POS | SIF_RANGE, 0, 0, 0, 0, 0};
  // The position is read after a second, short line was added: the view must still be at the left
  // edge.
  ASSERT_TRUE(GetScrollInfo(memo->Handle(), SB_HORZ, &si));
  EXPECT_GT(si.nMax, 240);  // the long line is wider than the memo
  EXPECT_EQ(si.nPos, 0);
  EXPECT_EQ(memo->CaretPos(), TPoint(9, 2));
  // A user's own move to a line's end still scrolls there.
  memo->SetCaretPos(TPoint(int(path.size()), 1));
  ASSERT_TRUE(GetScrollInfo(memo->Handle(), SB_HORZ, &si));
  EXPECT_GT(si.nPos, 0);
}

TEST_F(MemoSelectionTest, EditsAndMemosShareTheClipboardKeys) {
  // Added before MakeMemo, which shows the form, so both controls are there when it appears.
  auto* edit = Add<TEdit>(10, 150, 150, 21);
  auto* memo = MakeMemo("");
  struct Case {
    KeyStroke key;
    const char* text;
    const char* clipboard;
  };
  const Case cases[] = {
      {{'C', kModCtrl}, "abcdef", "cd"},       {{VK_INSERT, kModCtrl}, "abcdef", "cd"},
      {{'X', kModCtrl}, "abef", "cd"},         {{VK_DELETE, kModShift}, "abef", "cd"},
      {{'V', kModCtrl}, "abclipef", "clip"},   {{VK_INSERT, kModShift}, "abclipef", "clip"},
  };
  for (const Case& c : cases) {
    // The casts give both pointers one type, which the braced list needs. The selection calls
    // below still go through the concrete classes.
    for (TWinControl* control : {static_cast<TWinControl*>(edit), static_cast<TWinControl*>(memo)}) {
      control->SetText("abcdef");
      control->SetFocus();
      Pump();
      if (control == edit) {
        edit->SetSelStart(2);
        edit->SetSelLength(2);
      } else {
        memo->SetSelStart(2);
        memo->SetSelLength(2);
      }
      // With "cd" selected and "clip" on the clipboard, a copy or cut must replace "clip", and a
      // paste must leave it.
      SetClipboardText("clip");
      Key(c.key.vk, c.key.modifiers);
      EXPECT_EQ(S(control->Text()), c.text) << c.key.vk << (control == edit ? " edit" : " memo");
      EXPECT_EQ(Clipboard(), c.clipboard) << c.key.vk << (control == edit ? " edit" : " memo");
    }
  }
}

}  // namespace
