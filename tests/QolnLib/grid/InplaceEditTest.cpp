// In-place editing: the editor opened as F2, a double click and typing open
// it, ended with its text stored, cancelled or refused, the caret carried
// from one editor to the next, and configurators replaced and destroyed.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "QolnLib/display/vEditEngine.h"
#include "platform/rtl/Utf8.h"
#include "tests/QolnLib/grid/EditingTestSupport.h"

namespace {

class InplaceEditTest : public ::testing::Test {
protected:
  InplaceEditTest() : s(t.AddSheet("E")) {
    t.UseFixedFace();
    s.FixedCols = s.FixedRows = 1;
    s.SetCellText(2, 2, zvar("hello"));
    s.XPos = s.YPos = 2;
    t.book.Paint();
    t.host.Clear();
  }
  vEditEngine* Editor() { return dynamic_cast<vEditEngine*>(s.InplaceEdit); }
  // The cursor cell's rectangle, as the key and mouse handlers prepare it.
  void AimAtCursor() { s.Cell2Rect(s.XPos, s.YPos, s.Detect.HitRect); }
  // What F2 does with an editor-less sheet.
  void PressF2() {
    AimAtCursor();
    s.TryCreateEdit(0, 0, s.XPos, s.YPos, nullptr, false, true);
  }
  // What typing a character on an editor-less sheet does.
  void Type(char32_t ch) {
    AimAtCursor();
    s.TryCreateEdit(0, 0, s.XPos, s.YPos, nullptr, true, false);
    ASSERT_NE(s.InplaceEdit, nullptr);
    vShiftState none;
    s.InplaceEdit->Focused = true;
    s.InplaceEdit->DoChar(ch, none);
  }
  void SetEditorText(const char* text) { Editor()->LoadText(zvar(text), false, true, false); }

  ScriptedBook t;
  vCellEngine& s;
};

TEST_F(InplaceEditTest, F2OpensTheCellsTextWithTheCaretAtItsEndAndNothingSelected) {
  PressF2();
  vEditEngine* e = Editor();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(std::string(e->GetText().View()), "hello");
  EXPECT_EQ(e->XPos, 5);  // after the last character, though End alone stands on it
  EXPECT_EQ(e->YPos, 0);
  EXPECT_EQ(e->SelectionStart.x, kUnsetColumn);
  EXPECT_TRUE(e->Focused);
  EXPECT_EQ(s.EditCol, 2);
  EXPECT_EQ(s.EditRow, 2);
  // The single-line preset, the sheet's cell font and an editor owned by the sheet.
  EXPECT_EQ(e->InputMode, vepLINE);
  EXPECT_FALSE(e->MultiLine);
  EXPECT_EQ(e->Font.faceName, s.DisplayDriver->FontPreset(1)->faceName);
  EXPECT_FALSE(s.InplaceEditNotOwned);
  EXPECT_EQ(s.CursorType, 4);
  // The host was asked first, with the cell.
  ASSERT_FALSE(t.host.events.empty());
  EXPECT_EQ(t.host.events.front().code, ceAllowChangeCell);
  EXPECT_EQ(t.host.events.front().arg1, 2);
  EXPECT_EQ(t.host.events.front().arg2, 2);
  // The editor lies over the cell, one pixel to its left.
  vRect<int> cell;
  s.Cell2Rect(2, 2, cell);
  EXPECT_EQ(e->XOffset, cell.left - 1);
  EXPECT_EQ(e->YOffset, cell.top);
  EXPECT_EQ(e->VisualWidth, cell.right - cell.left + 1);
}

TEST_F(InplaceEditTest, TypingAfterF2AppendsToTheCellsText) {
  struct Case {
    const char* cell;
    const char* typed;
    const char* stored;
  };
  const Case cases[] = {
      {"abc", "d", "abcd"},
      {"hello", "!?", "hello!?"},
      {"a\xC3\xA9", "\xF0\x9F\x98\x80", "a\xC3\xA9\xF0\x9F\x98\x80"},  // the last character is two bytes
      {"x", "y", "xy"},
      {"", "new", "new"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    s.SetCellText(2, 2, zvar(c.cell));
    PressF2();
    ASSERT_NE(Editor(), nullptr);
    vShiftState none;
    for (size_t i = 0; c.typed[i];) {
      const Utf8Char ch = DecodeUtf8At(c.typed, i);
      s.InplaceEdit->DoChar(ch.cp, none);
      i += ch.len;
    }
    s.EndEdit(false, true);
    EXPECT_EQ(Text(s, 2, 2), c.stored);
  }
}

TEST_F(InplaceEditTest, TypingOpensAnEmptyEditorAndTheOldTextGoesOnlyWhenTheEditEnds) {
  Type(U'x');
  EXPECT_EQ(std::string(Editor()->GetText().View()), "x");
  EXPECT_EQ(Text(s, 2, 2), "hello");
  t.host.Clear();
  s.EndEdit(false, true);  // Enter
  EXPECT_EQ(Text(s, 2, 2), "x");
  EXPECT_EQ(s.InplaceEdit, nullptr);
  EXPECT_EQ(t.host.Codes(), (std::vector<int>{ceApplyEditText, ceChange}));
  EXPECT_EQ(t.host.events[0].arg1, 2);
  EXPECT_EQ(t.host.events[0].arg2, 2);
}

TEST_F(InplaceEditTest, ADoubleClickOpensTheEditorWithTheCaretUnderThePointer) {
  vRect<int> cell;
  s.Cell2Rect(2, 2, cell);
  vShiftState left = ShiftStateOf({vssLeftButton});
  // Far right of the text, then at its start.
  AimAtCursor();
  s.TryCreateEdit(cell.right - 2, cell.top + 5, 2, 2, &left, false, false);
  ASSERT_NE(Editor(), nullptr);
  EXPECT_TRUE(Editor()->Focused);
  EXPECT_EQ(std::string(Editor()->GetText().View()), "hello");
  const int farRight = Editor()->XPos;
  s.EndEdit(true, true);
  s.TryCreateEdit(cell.left + 1, cell.top + 5, 2, 2, &left, false, false);
  ASSERT_NE(Editor(), nullptr);
  EXPECT_EQ(Editor()->XPos, 0);
  EXPECT_GT(farRight, 0);
}

TEST_F(InplaceEditTest, EnterStoresTheTextWithoutTrailingBlanksAndEscapeCancels) {
  struct Case {
    const char* typed;
    bool cancel;
    const char* stored;
  };
  const Case cases[] = {
      {"ab  ", false, "ab"},
      {"  ab  ", false, "  ab"},
      {"   ", false, ""},
      {"changed", true, "hello"},
  };
  for (const Case& c : cases) {
    s.SetCellText(2, 2, zvar("hello"));
    PressF2();
    SetEditorText(c.typed);
    t.host.texts.clear();
    s.EndEdit(c.cancel, true);
    EXPECT_EQ(Text(s, 2, 2), c.stored) << c.typed;
    EXPECT_EQ(s.InplaceEdit, nullptr);
    if (c.cancel) {
      EXPECT_EQ(t.host.texts.size(), 0u) << c.typed;  // the host is not asked
    }
  }
}

TEST_F(InplaceEditTest, TheHostMayRefuseOrChangeAnEditedText) {
  PressF2();
  SetEditorText("no");
  t.host.applyEditText = [](int, int, AnsiString&) { return false; };
  t.host.Clear();
  s.EndEdit(false, true);
  EXPECT_EQ(Text(s, 2, 2), "hello");
  EXPECT_EQ(t.host.Codes(), std::vector<int>{ceApplyEditText});  // no change event
  EXPECT_EQ(s.InplaceEdit, nullptr);                              // the editor still goes

  PressF2();
  SetEditorText("lower");
  t.host.applyEditText = [](int, int, AnsiString& text) {
    text = "LOWER";
    return true;
  };
  s.EndEdit(false, true);
  EXPECT_EQ(Text(s, 2, 2), "LOWER");
  EXPECT_EQ(t.host.texts.back(), "lower");
}

TEST_F(InplaceEditTest, ASheetWithoutAHostKeepsWhatIsTyped) {
  s.InformedObject = nullptr;
  PressF2();
  SetEditorText("kept");
  s.EndEdit(false, true);
  EXPECT_EQ(Text(s, 2, 2), "kept");
}

TEST_F(InplaceEditTest, TheBooksOptionBytesReachTheEditor) {
  uint8_t options[8] = {1, 0, 0, 0, 0, 1, 0, 0};
  s.BookProps = options;
  PressF2();
  vCustomInplaceEditEngine* e = s.InplaceEdit;
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->OverwriteMode);
  EXPECT_FALSE(e->ContinuousLine);
  EXPECT_FALSE(e->AllowGrowText);
  EXPECT_TRUE(e->NoCursorAdvanceOnInput);
  EXPECT_FALSE(e->AllowDeleteChars);
  EXPECT_FALSE(e->HigherHighlightWins);
  // The two the single-line preset decides stay its own.
  EXPECT_FALSE(e->MultiLine);
  EXPECT_TRUE(e->KeepSelection);
  s.EndEdit(true, true);
  // The book's own bytes leave the editor's defaults.
  s.BookProps = t.book.InplaceEditOptions;
  PressF2();
  e = s.InplaceEdit;
  EXPECT_FALSE(e->OverwriteMode);
  EXPECT_TRUE(e->AllowGrowText);
  EXPECT_TRUE(e->AllowDeleteChars);
  EXPECT_TRUE(e->HigherHighlightWins);
}

TEST_F(InplaceEditTest, NoEditorOpensWhereTheHostOrTheCellRefuses) {
  t.host.allowChangeCell = false;
  PressF2();
  EXPECT_EQ(s.InplaceEdit, nullptr);
  t.host.allowChangeCell = true;
  // A cell the sheet does not store.
  s.TryCreateEdit(0, 0, 40, 2, nullptr, false, true);
  EXPECT_EQ(s.InplaceEdit, nullptr);
  s.CreateInplaceEdit(s.Detect.HitRect, vPoint<int>(-1, 2), false, true, false, false);
  EXPECT_EQ(s.InplaceEdit, nullptr);
}

// An object whose editor takes the right half of its cell.
class HalfEditObject : public vCellObject {
public:
  vRect<int> GetTextRect(vRect<int>& r, vCellStateSet&) override {
    vRect<int> half = r;
    half.left = (r.left + r.right) / 2;
    return half;
  }
};

TEST_F(InplaceEditTest, AnObjectOverTheCellDecidesWhetherAndWhereTheEditorOpens) {
  auto* o = new HalfEditObject;
  o->rect = vRect<int>(2, 2, 3, 3);
  s.PlaceObject(o);
  PressF2();
  EXPECT_EQ(s.InplaceEdit, nullptr);  // objects forbid editing by default
  o->allowInplaceEdit = true;
  PressF2();
  ASSERT_NE(s.InplaceEdit, nullptr);
  vRect<int> cell;
  s.Cell2Rect(2, 2, cell);
  EXPECT_EQ(s.InplaceEdit->XOffset, (cell.left + cell.right) / 2 - 1);
}

// A configurator that measures each editor the sheet opens for it: the width
// and height it wants grow with the cell's column and row.
class MeasuringConfigurator : public vInplaceConfigurator {
public:
  int baseHeight = 10;
  std::vector<std::string> opened;

  bool ShowFromEdit(vCustomInplaceEditEngine* editor, vCellEngine* sheet, int col, int row, const vRect<int>& rect,
                    const zvar& text, vCellStateSet* state, CELLDETECT* detect) override {
    if (detect) {  // no painting happens in these tests: only the measuring offers carry it
      opened.push_back(std::to_string(col) + "," + std::to_string(row) + (NoScrollOnOpen ? " still" : "") + " " +
                       std::string(editor->GetText().View()));
      detect->EditWantedWidth = int16_t(30 + 5 * col);
      detect->EditWantedHeight = baseHeight + row;
    }
    return vInplaceConfigurator::ShowFromEdit(editor, sheet, col, row, rect, text, state, detect);
  }
};

TEST_F(InplaceEditTest, EditorsForARangeOpenRowByRowAndTheirWantedSizesAreTaken) {
  MeasuringConfigurator measuring;
  s.InstallEditConfigurator(&measuring);
  s.SetCellText(3, 1, zvar("b"));
  s.SetCellText(2, 1, zvar("a"));
  s.SetCellText(3, 2, zvar("d"));
  const int widthBefore = s.ColWidth(2);
  EXPECT_EQ(s.CreateRectOfEdits(vRect<int>(2, 1, 3, 2), false), 12);
  EXPECT_EQ(measuring.opened, (std::vector<std::string>{"2,1 still a", "3,1 still b", "2,2 still hello",
                                                         "3,2 still d"}));
  EXPECT_FALSE(measuring.NoScrollOnOpen);
  EXPECT_EQ(s.ColWidth(2), widthBefore);  // widths only when asked
  // The last cell's editor stays open.
  ASSERT_NE(s.InplaceEdit, nullptr);
  EXPECT_EQ(s.EditCol, 3);
  EXPECT_EQ(s.EditRow, 2);

  measuring.opened.clear();
  EXPECT_EQ(s.CreateRectOfEdits(vRect<int>(2, 3, 4, 3), true), 13);
  EXPECT_EQ(measuring.opened.size(), 3u);
  EXPECT_EQ(s.ColWidth(2), 40);
  EXPECT_EQ(s.ColWidth(3), 45);
  EXPECT_EQ(s.ColWidth(4), 50);

  // Wanted heights below 4 give 4; so does a configurator that wants nothing.
  measuring.baseHeight = -10;
  EXPECT_EQ(s.CreateRectOfEdits(vRect<int>(2, 2, 2, 2), false), 4);
  s.UnlinkEditConfigurator();
  s.Detect.EditWantedHeight = 0;
  EXPECT_EQ(s.CreateRectOfEdits(vRect<int>(2, 2, 3, 2), false), 4);
  EXPECT_FALSE(s.DefaultInplaceConfigurator->NoScrollOnOpen);
  s.EndEdit(true, true);
}

// A configurator that asks for another kind of editor and leaves its making to the default.
class OtherKindConfigurator : public vInplaceConfigurator {
public:
  INPLACEEDITTYPE GetInplaceType(int, int, const vRect<int>&, const zvar&) override { return 1; }
};

TEST_F(InplaceEditTest, AnotherEditorKindWithTheDefaultMakingGetsNoEditor) {
  OtherKindConfigurator other;
  s.InstallEditConfigurator(&other);
  PressF2();
  EXPECT_EQ(s.InplaceEdit, nullptr);
  s.UnlinkEditConfigurator();
  EXPECT_EQ(s.InplaceConfigurator, s.DefaultInplaceConfigurator.get());
}

TEST_F(InplaceEditTest, AnEditorProvidedFromOutsideSurvivesDeletion) {
  vEditEngine outside;
  outside.InplaceType = 1;
  s.InplaceEdit = &outside;
  s.DeleteInplaceEdit();
  EXPECT_EQ(s.InplaceEdit, &outside);
  s.InplaceEdit = nullptr;
}

TEST_F(InplaceEditTest, AConfiguratorDestroyedWhileInstalledUnlinksItself) {
  {
    auto host = std::make_unique<vInplaceConfigurator>();
    s.InstallEditConfigurator(host.get());
    PressF2();
    ASSERT_NE(s.InplaceEdit, nullptr);
  }  // freed without UnlinkEditConfigurator
  EXPECT_EQ(s.InplaceConfigurator, s.DefaultInplaceConfigurator.get());
  EXPECT_EQ(s.InplaceEdit, nullptr);
  PressF2();
  EXPECT_NE(s.InplaceEdit, nullptr);

  // The other order: the sheet goes first, the configurator later.
  auto host = std::make_unique<vInplaceConfigurator>();
  vCellEngine& other = t.AddSheet("Other");
  other.InstallEditConfigurator(host.get());
  t.book.DeleteSheet(zvar("Other"));
  host.reset();
}

TEST_F(InplaceEditTest, TheCaretOfTheLastEditorIsWhereTheNextOneOpens) {
  PressF2();
  vShiftState none;
  uint16_t home = kVkHome, right = kVkRight;
  s.InplaceEdit->KeyDown(home, none, nullptr);
  s.InplaceEdit->KeyDown(right, none, nullptr);
  s.InplaceEdit->KeyDown(right, none, nullptr);
  s.EndEdit(false, true);
  EXPECT_TRUE(s.Detect.LastInplacePos.Valid);
  EXPECT_EQ(s.Detect.LastInplacePos.CaretCol, 2);
  // The Down key that moves the sheet's cursor notes its direction.
  s.Detect.LastInplacePos.Direction.Include(vbDown);
  // The next editor, on the cell below, opens without caretToEnd.
  s.SetCellText(2, 3, zvar("world"));
  s.YPos = 3;
  AimAtCursor();
  s.TryCreateEdit(0, 0, 2, 3, nullptr, false, false);
  ASSERT_NE(s.InplaceEdit, nullptr);
  EXPECT_EQ(s.InplaceEdit->XPos, 2);
  EXPECT_FALSE(s.Detect.LastInplacePos.Valid);
  s.EndEdit(true, true);
  s.RememberLastInplacePos();
  EXPECT_FALSE(s.Detect.LastInplacePos.Valid);
}

TEST_F(InplaceEditTest, PressToEditReopensTheEditorWhereTheCursorWent) {
  s.EditOnPress = true;
  s.RememberInvalidateObjects();
  s.CheckInvalidating(false, true);
  ASSERT_NE(s.InplaceEdit, nullptr);
  EXPECT_EQ(s.EditCol, 2);
  s.RememberInvalidateObjects();
  s.XPos = 3;
  s.CheckInvalidating(false, true);
  ASSERT_NE(s.InplaceEdit, nullptr);
  EXPECT_EQ(s.EditCol, 3);
  EXPECT_EQ(Text(s, 2, 2), "hello");  // moving on stores nothing
  // Without recreateEdit the editor stays where it is.
  s.RememberInvalidateObjects();
  s.XPos = 4;
  s.CheckInvalidating(false, false);
  EXPECT_EQ(s.EditCol, 3);
}

TEST(InplaceConfigurator, TheDefaultSlots) {
  vInplaceConfigurator c;
  zvar text("x");
  EXPECT_EQ(c.GetInplaceType(1, 1, vRect<int>(), text), 0);
  EXPECT_EQ(c.GetCursorType(nullptr, 1, 1), 4);
  EXPECT_FALSE(c.UpdateChanges(nullptr, text, 1, 1));
  EXPECT_TRUE(c.ReloadEdit(nullptr, 1, 1));
  EXPECT_TRUE(c.RemoveLocalSelections());
  EXPECT_TRUE(c.IsLocalSelections());
  vRect<int> r(0, 0, 10, 10);
  EXPECT_EQ(c.CreateInplaceEdit(1, nullptr, r, vPoint<int>(1, 1), false, false), nullptr);
  EXPECT_FALSE(c.ShowFromEdit(nullptr, nullptr, 1, 1, r, text, nullptr, nullptr));
}

}  // namespace
