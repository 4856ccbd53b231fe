// Text tables and the clipboard: tables written byte for byte (hidden rows
// and columns, fixed cells, cells beyond the sheet, numbers only), copies and
// cuts through the clipboard, pastes read by the table reader, multi-
// selection pastes, clearing and deleting the selected rows and columns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/Clipboard.h"
#include "tests/QolnLib/grid/EditingTestSupport.h"

namespace {

// Runs each test against a fresh five by five sheet in which every cell's text names its own
// place, so a misplaced, lost or wrongly emptied cell shows up in plain string comparisons. The
// helpers work in two directions: Select sets what the sheet will copy, clear or delete, while
// Table, Clipboard and Rows turn a written file, the clipboard and the sheet back into strings.
// The clipboard is state that outlives a single fixture, so it is reset both before and after each
// test. Cases that loop over one sheet must restore its contents, size or hidden lines themselves.
class ClipboardTest : public ::testing::Test {
protected:
  ClipboardTest() : s(t.AddSheet("C")) {
    ResetClipboard();
    s.SetGridSize(5, 5);
    // Without fixed lines, (0, 0) is an ordinary cell, which the expected tables and pastes below
    // count on.
    s.FixedCols = s.FixedRows = 0;
    // Cell (c, r) holds the letter of its column and the row's digit: a0, b0 ...
    for (int r = 0; r < 5; ++r)
      for (int c = 0; c < 5; ++c) s.SetCellText(c, r, zvar(std::string(1, char('a' + c)) + std::to_string(r)));
    s.Selections.SetSize(0);
    s.XPos = s.YPos = 0;
    // Filling the cells may have left events behind; dropping them lets a test take the first
    // recorded event as the start of its own action.
    t.host.Clear();
  }
  ~ClipboardTest() override { ResetClipboard(); }

  std::string Table(const vRect<int>& r, bool includeHidden = false, int numbersOnly = 0) {
    mFile file;
    s.GetDataAsTextTable(file, r, false, zvar(), numbersOnly, includeHidden);
    // Writing leaves the file position behind the data, so it has to go back to the start before
    // the bytes can be read. A table may be empty, in which case nothing is read.
    file.Rewind();
    std::string bytes(size_t(file.GetSize()), '\0');
    if (!bytes.empty()) file.Read(bytes.data(), 1, unsigned(bytes.size()));
    return bytes;
  }
  std::string Clipboard() {
    std::string text;
    // The marker keeps a clipboard without text apart from one that holds an empty string.
    return GetClipboardText(&text) ? text : "<none>";
  }
  // The order of the rectangles matters: a copy puts the last one on the clipboard. Each is given
  // as left, top, right, bottom, and may be passed unnormalised.
  void Select(std::initializer_list<vRect<int>> rects) {
    s.Selections.SetSize(0);
    for (const vRect<int>& r : rects) s.Selections.Add(r);
  }
  // The rows of the sheet, each as its cells joined by "|".
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (int r = 0; r < s.RowCount; ++r) {
      std::string line;
      for (int c = 0; c < s.ColCount; ++c) line += (c ? "|" : "") + Text(s, c, r);
      rows.push_back(line);
    }
    return rows;
  }
  void Blank() {
    for (int r = 0; r < s.RowCount; ++r)
      for (int c = 0; c < s.ColCount; ++c) s.SetCellText(c, r, zvar());
  }

  // The book must stay declared before the reference, because members are initialised in this
  // order and s is bound to a sheet that t creates.
  ScriptedBook t;
  vCellEngine& s;
};

TEST_F(ClipboardTest, RectanglesAreWrittenAsTablesByteForByte) {
  // A number with a tail: the numbers-only case keeps "-1.5" and drops "e3x", while "a1" beside it
  // has no leading number and leaves an empty cell, with its TAB still written.
  s.SetCellText(1, 1, zvar("-1.5e3x"));
  struct Case {
    const char* what;
    vRect<int> rect;
    int hiddenCol;
    int hiddenRow;
    bool includeHidden;
    int numbersOnly;
    const char* table;
  };
  // The two sides of the sheet are treated differently. Columns 4 to 6 and rows 4 to 5 reach past
  // the end and still give three cells on each of two lines, the missing ones empty. Negative
  // positions are cut off instead, so -3 to 0 gives the single cell a0, and a rectangle with
  // nothing left gives no bytes at all.
  const Case cases[] = {
      {"two by two", {0, 0, 1, 1}, -1, -1, false, 0, "a0\tb0\r\n"
                                                       "a1\t-1.5e3x\r\n"},
      {"unnormalised", {1, 1, 0, 0}, -1, -1, false, 0, "a0\tb0\r\na1\t-1.5e3x\r\n"},
      {"hidden middle column", {0, 0, 2, 0}, 1, -1, false, 0, "a0\tc0\r\n"},
      {"hidden last column: no trailing TAB", {0, 0, 2, 1}, 2, -1, false, 0, "a0\tb0\r\na1\t-1.5e3x\r\n"},
      {"hidden first column", {0, 0, 1, 0}, 0, -1, false, 0, "b0\r\n"},
      {"hidden row", {0, 0, 0, 2}, -1, 1, false, 0, "a0\r\na2\r\n"},
      {"hidden ones asked for", {0, 0, 2, 0}, 1, -1, true, 0, "a0\tb0\tc0\r\n"},
      {"beyond the sheet", {4, 4, 6, 5}, -1, -1, false, 0, "e4\t\t\r\n\t\t\r\n"},
      {"negative start", {-3, -2, 0, 0}, -1, -1, false, 0, "a0\r\n"},
      {"wholly left of the sheet", {-3, 0, -1, 2}, -1, -1, false, 0, ""},
      {"numbers only", {0, 1, 1, 1}, -1, -1, false, 1, "\t-1.5\r\n"},
  };
  for (const Case& c : cases) {
    // All cases share one sheet, so the lines hidden by the case before must be shown again first.
    s.UnhideAllColsRows(true, true);
    if (c.hiddenCol >= 0) s.ChangeColsHidden(true, c.hiddenCol, c.hiddenCol);
    if (c.hiddenRow >= 0) s.ChangeRowsHidden(true, c.hiddenRow, c.hiddenRow);
    EXPECT_EQ(Table(c.rect, c.includeHidden, c.numbersOnly), c.table) << c.what;
  }
}

TEST_F(ClipboardTest, CopyPutsTheLastSelectionOnTheClipboardAndRemembersEveryOne) {
  Select({{0, 0, 1, 1}, {3, 3, 4, 3}});
  // The first argument asks for a cut, the second for the whole sheet instead of the selections.
  ASSERT_TRUE(s.CopyDataToClipboard(false, false));
  EXPECT_EQ(Clipboard(), "d3\te3\r\n");
  ASSERT_EQ(s.ClipboardRecords.count, 2);
  EXPECT_EQ(s.ClipboardRecords.data[1].Left, 3);
  EXPECT_EQ(s.CopiedRects.count, 2);
  EXPECT_EQ(Rows()[0], "a0|b0|c0|d0|e0");  // a copy changes no cell
  // The whole sheet, and the remembered rectangles stay.
  ASSERT_TRUE(s.CopyDataToClipboard(false, true));
  EXPECT_EQ(Clipboard().substr(0, 16), "a0\tb0\tc0\td0\te0\r\n");
  // A row is five two-byte cells, four TABs and CR LF: 10 + 4 + 2 = 16 bytes, for five rows.
  EXPECT_EQ(Clipboard().size(), 5u * 16u);
  EXPECT_EQ(s.ClipboardRecords.count, 2);
}

TEST_F(ClipboardTest, ACopyWithAHiddenLastColumnPastesBackWithoutClearingAnotherCell) {
  s.SetCellText(1, 0, zvar("Лист"));
  s.ChangeColsHidden(true, 2, 2);
  Select({{0, 0, 2, 0}});
  ASSERT_TRUE(s.CopyDataToClipboard(false, false));
  // No TAB follows the last shown cell. The reader would take one as a further, empty piece and
  // clear a cell that was never copied.
  EXPECT_EQ(Clipboard(), "a0\tЛист\r\n");  // UTF-8 as the cells hold it
  s.XPos = 0;
  s.YPos = 1;
  ASSERT_TRUE(s.PasteDataFromClipboard());
  EXPECT_EQ(Rows()[1], "a0|Лист|c1|d1|e1");
}

TEST_F(ClipboardTest, ACutEmptiesTheWrittenCellsOnlyOnceTheClipboardTookThem) {
  s.ChangeColsHidden(true, 1, 1);
  Select({{0, 0, 2, 0}});
  SetClipboardText("before");
  SetClipboardBusy(true);
  // The clipboard has to accept the text before any cell is emptied; otherwise a failed cut would
  // lose the data. The old clipboard text survives as well.
  EXPECT_FALSE(s.CopyDataToClipboard(true, false));
  EXPECT_EQ(Rows()[0], "a0|b0|c0|d0|e0");
  SetClipboardBusy(false);
  EXPECT_EQ(Clipboard(), "before");

  ASSERT_TRUE(s.CopyDataToClipboard(true, false));
  EXPECT_EQ(Clipboard(), "a0\tc0\r\n");
  EXPECT_EQ(Rows()[0], "|b0||d0|e0");  // the hidden cell was not written, so not cut
}

TEST_F(ClipboardTest, PastedTablesAreReadFromTheCursorAndNeverGrowTheSheet) {
  struct Case {
    const char* what;
    const char* text;
    int col, row;
    std::vector<std::string> rows;  // the whole sheet afterwards, from a blank one
  };
  // Five empty cells joined by four separators, that is, one blank row.
  const std::string e = "||||";
  const Case cases[] = {
      {"TAB and CR LF", "x\ty\r\nz\r\n", 2, 3, {e, e, e, "||x|y|", "||z||"}},
      {"past the last column and row: dropped", "1\t2\t3\t4\r\n5\r\n6\r\n", 2, 3, {e, e, e, "||1|2|3", "||5||"}},
      {"the last cell needs no line end", "p\tq", 0, 0, {"p|q|||", e, e, e, e}},
      // Half a line end: what follows joins the pending cell, stored where the LF found it.
      {"a lone LF", "m\nn\tk\r\n", 0, 0, {"mn||||", "|k|||", e, e, e}},
      // A lone CR returns to the start column on the same row.
      {"a lone CR", "m\rn\tk\r\n", 1, 0, {"|mn|k||", e, e, e, e}},
      {"empty cells", "\t\r\n\r\n", 0, 0, {e, e, e, e, e}},
  };
  for (const Case& c : cases) {
    // Blanking between cases makes the expected rows show just what this text wrote, with no
    // leftovers.
    Blank();
    s.PutTextTableToData(c.col, c.row, nullptr, c.text, false, false);
    EXPECT_EQ(Rows(), c.rows) << c.what;
    EXPECT_EQ(s.ColCount, 5) << c.what;
    EXPECT_EQ(s.RowCount, 5) << c.what;
  }
  // The empty pieces really empty what was there: a TAB right before CR LF
  // the cell after the last piece, an empty line the first cell of its row.
  s.PutTextTableToData(0, 0, nullptr, "A\tB\r\nC\tD\r\n", false, false);
  s.PutTextTableToData(0, 0, nullptr, "x\t\r\n\r\n", false, false);
  EXPECT_EQ(Rows()[0], "x||||");
  EXPECT_EQ(Rows()[1], "|D|||");
}

TEST_F(ClipboardTest, SkipEmptyAndHiddenLinesWhileReading) {
  // The fifth argument skips empty pieces: they still advance the column, so X lands in b0, but a0
  // and c0 keep their texts.
  s.PutTextTableToData(0, 0, nullptr, "\tX\t\r\n", true, false);
  EXPECT_EQ(Rows()[0], "a0|X|c0|d0|e0");
  s.ChangeRowsHidden(true, 1, 1);
  s.ChangeColsHidden(true, 1, 1);
  // Hidden lines are stepped over, not written: with row 1 and column 1 hidden, the four pieces go
  // to a0, c0, a2 and c2.
  s.PutTextTableToData(0, 0, nullptr, "1\t2\r\n3\t4\r\n", false, false);
  EXPECT_EQ(Rows()[0], "1|X|2|d0|e0");
  EXPECT_EQ(Rows()[1], "a1|b1|c1|d1|e1");
  EXPECT_EQ(Rows()[2], "3|b2|4|d2|e2");
  // The sixth argument writes to hidden cells too, so "i" goes into hidden b0 and c0 keeps the 2
  // from before.
  s.PutTextTableToData(0, 0, nullptr, "h\ti\r\n", false, true);
  EXPECT_EQ(Rows()[0], "h|i|2|d0|e0");
}

TEST_F(ClipboardTest, TheHostIsOfferedEveryCompletedCellButNotTheLastPiece) {
  // A refusal leaves the cell's old text but still uses up its piece, so "ok" goes to column 2.
  // The text is passed by reference, and what the host leaves in it is what gets stored.
  t.host.applyEditText = [](int col, int row, AnsiString& text) {
    if (col == 1 && row == 0) return false;  // this cell stays
    if (text == "up") text = "UP";
    return true;
  };
  s.PutTextTableToData(0, 0, nullptr, "up\tno\tok\r\nlast", false, false);
  EXPECT_EQ(Rows()[0], "UP|b0|ok|d0|e0");
  // No TAB or line end completes "last", so it is stored without the host being asked.
  EXPECT_EQ(Rows()[1], "last|b1|c1|d1|e1");
  // The informer notes each text before the callback changes it, hence "up" and not "UP".
  EXPECT_EQ(t.host.texts, (std::vector<std::string>{"up", "no", "ok"}));
  t.host.texts.clear();
  // With this switch off the host is not consulted, so b0, refused above, now takes its piece.
  s.NotifyClpPasteCell = false;
  s.PutTextTableToData(0, 0, nullptr, "up\tno\r\n", false, false);
  EXPECT_EQ(Rows()[0], "up|no|ok|d0|e0");
  EXPECT_TRUE(t.host.texts.empty());
}

TEST_F(ClipboardTest, PasteAsksTheHostBeforeItOpensTheClipboard) {
  SetClipboardText("P\tQ\r\n");
  s.XPos = 3;
  s.YPos = 2;
  bool couldOpen = false;
  t.host.onClipText = [&] {
    // Opening succeeds here only while the paste does not hold the clipboard itself. It must be
    // closed again at once, or the paste that follows could not open it.
    couldOpen = OpenClipboard(0);
    if (couldOpen) CloseClipboard();
  };
  ASSERT_TRUE(s.PasteDataFromClipboard());
  EXPECT_TRUE(couldOpen);
  EXPECT_EQ(Rows()[2], "a2|b2|c2|P|Q");
  // A paste leaves no copied rectangles remembered.
  EXPECT_EQ(s.CopiedRects.count, 0);
  std::vector<int> codes = t.host.Codes();
  EXPECT_EQ(codes.front(), ceApplyClpText);
  EXPECT_EQ(codes.back(), ceChange);
  // The question carries the paste position, column then row, so the host can decide by place.
  EXPECT_EQ(t.host.events.front().arg1, 3);
  EXPECT_EQ(t.host.events.front().arg2, 2);

  // Refused, busy, or no text: false and nothing changes.
  t.host.allowClipText = false;
  SetClipboardText("R\r\n");
  EXPECT_FALSE(s.PasteDataFromClipboard());
  t.host.allowClipText = true;
  // The text "R" is still on the clipboard and the host agrees again, so being busy is the one
  // reason left for this failure.
  SetClipboardBusy(true);
  EXPECT_FALSE(s.PasteDataFromClipboard());
  SetClipboardBusy(false);
  ResetClipboard();
  EXPECT_FALSE(s.PasteDataFromClipboard());
  EXPECT_EQ(Rows()[2], "a2|b2|c2|P|Q");
}

TEST_F(ClipboardTest, WithoutKeyboardClipboardBothReportSuccessAndDoNothing) {
  s.AllowKeybClipboard = false;
  Select({{0, 0, 0, 0}});
  SetClipboardText("Z\r\n");
  // A true result therefore doesn't prove that anything was copied or cut: even this cut keeps
  // both the cell and the old clipboard text.
  EXPECT_TRUE(s.CopyDataToClipboard(true, false));
  EXPECT_EQ(Clipboard(), "Z\r\n");
  EXPECT_EQ(Text(s, 0, 0), "a0");
  EXPECT_TRUE(s.PasteDataFromClipboard());
  EXPECT_EQ(Text(s, 0, 0), "a0");
}

TEST_F(ClipboardTest, AMultiSelectionPasteKeepsTheRectanglesOffsets) {
  Select({{0, 0, 1, 0}, {2, 2, 2, 3}});
  ASSERT_TRUE(s.CopyDataToClipboard(false, false));
  EXPECT_EQ(Clipboard(), "c2\r\nc3\r\n");  // the clipboard holds the last one only
  Blank();
  // The source cells are blank by now and the clipboard lacks a0 and b0, so these texts come from
  // what the copy remembered. The second rectangle began two columns and two rows after the first,
  // so with the paste at (1, 1) it begins at (3, 3).
  s.PasteMultiSelectionText(1, 1);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"||||", "|a0|b0||", "||||", "|||c2|", "|||c3|"}));
  s.ClipboardRecords.SetSize(0);
  s.PasteMultiSelectionText(0, 0);  // nothing remembered: nothing happens
  EXPECT_EQ(Text(s, 0, 0), "");
}

TEST_F(ClipboardTest, ClearingFillsEverySelectedCellInsideTheSheet) {
  // The first rectangle runs backwards and still covers a0 to b1. The second reaches far outside,
  // and only d4 and e4 of it exist; the sheet must not grow to hold the rest.
  Select({{1, 1, 0, 0}, {3, 4, 7, 9}});
  s.ClearAtSelection(zvar("-"));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"-|-|c0|d0|e0", "-|-|c1|d1|e1", "a2|b2|c2|d2|e2", "a3|b3|c3|d3|e3",
                                              "a4|b4|c4|-|-"}));
  EXPECT_EQ(s.ColCount, 5);
}

TEST_F(ClipboardTest, DeletingTheSelectionsRowsOrColumnsMergesOverlaps) {
  struct Case {
    const char* what;
    std::vector<vRect<int>> rects;
    bool rows;
    std::vector<std::string> firstColumnOrRow;
  };
  s.SetGridSize(5, 9);
  for (int r = 0; r < 9; ++r) s.SetCellText(0, r, zvar(std::to_string(r)));
  // Positions refer to the sheet before any deletion. In the first case removing rows 2-3 shifts
  // old row 7 to 5, yet 7 is the one that must go. In the second, rows 4 and 5 are selected twice
  // but deleted once, so 2 to 6 disappear and 7 and 8 survive.
  const Case cases[] = {
      {"rows 2-3 and 7", {{0, 7, 0, 7}, {0, 2, 1, 3}}, true, {"0", "1", "4", "5", "6", "8"}},
      {"overlapping rows 2-5 and 4-6", {{0, 2, 0, 5}, {0, 4, 0, 6}}, true, {"0", "1", "7", "8"}},
      {"rows given bottom up", {{0, 6, 0, 4}}, true, {"0", "1", "2", "3", "7", "8"}},
  };
  for (const Case& c : cases) {
    // The previous case shortened the sheet, so both its size and its numbering are restored.
    s.SetGridSize(5, 9);
    for (int r = 0; r < 9; ++r) s.SetCellText(0, r, zvar(std::to_string(r)));
    s.Selections.SetSize(0);
    for (const vRect<int>& r : c.rects) s.Selections.Add(r);
    s.DelSelection(c.rows);
    EXPECT_EQ(Column(s, 0), c.firstColumnOrRow) << c.what;
  }
  // Columns, overlapping.
  s.SetGridSize(6, 2);
  for (int col = 0; col < 6; ++col) s.SetCellText(col, 0, zvar(std::to_string(col)));
  // Together these cover columns 1 to 3. The second touches row 0 only, but whole columns are
  // removed, leaving 0, 4 and 5.
  Select({{1, 0, 2, 1}, {2, 0, 3, 0}});
  s.DelSelection(false);
  ASSERT_EQ(s.ColCount, 3);
  EXPECT_EQ(Text(s, 0, 0) + Text(s, 1, 0) + Text(s, 2, 0), "045");
}

}  // namespace
