// Text typed and pasted through the message loop: whole characters reach a
// grid's cell, an edit, a memo and the library's edit control byte for byte;
// control characters (Ctrl+C, Ctrl+V...) never open a cell's editor; text
// from the desktop's clipboard, whose lines end in LF, pastes as lines into
// the edit control and as a block of cells into a sheet, and a sheet's copy
// reaches the desktop with LF line ends.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "QolnLib/display/Vedit.h"
#include "QolnLib/grid/Vgrid.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win32/Clipboard.h"
#include "platform/win32/InputSimulator.h"
#include "tests/QolnLib/grid/GridTestSupport.h"
#include "tests/platform/vcl/StdControlsTestSupport.h"
#include "tests/support/DesktopStandIn.h"

namespace {

const std::string kEmoji = "\xF0\x9F\x98\x80";  // U+1F600, beyond 16 bits

template <class T>
TWinControl* Place(TForm* form) {
  auto* control = new T(form);
  control->SetParent(form);
  control->SetBounds(10, 10, 240, 80);
  return control;
}

class VgridTypingTest : public stdcontrols_test::FormFixture {
protected:
  void SetUp() override {
    FormFixture::SetUp();
    ResetClipboard();
  }
  void TearDown() override {
    FormFixture::TearDown();
    ResetClipboard();
  }
  // A grid of 6 x 6 cells, one fixed column and row, the cursor on (2, 2).
  TVGrid* Grid() {
    TVGrid* g = Add<TVGrid>(10, 10, 380, 220);
    g->Sleeper = [](uint32_t) {};
    g->SetColCount(6);
    g->SetRowCount(6);
    g->SetFixedCols(1);
    g->SetFixedRows(1);
    ShowForm();
    g->SetFocus();
    vCellEngine* s = g->Sheet();
    for (int c = 0; c < 6; ++c)
      for (int r = 0; r < 6; ++r) s->SetCellText(c, r, zvar((std::to_string(c) + ":" + std::to_string(r)).c_str()));
    s->XPos = s->YPos = 2;
    s->SelectionAnchorX = s->SelectionAnchorY = 2;
    s->MoveSelectionEnd(vPoint<int>(2, 2));
    Pump();
    return g;
  }
  static std::string Cell(TVGrid* g, int col, int row) { return Text(*g->Sheet(), col, row); }
};

TEST_F(VgridTypingTest, ACharacterBeyondSixteenBitsComesBackByteForByte) {
  const std::string typed = "a" + kEmoji + "\xC3\xA9" + kEmoji;
  struct Case {
    const char* control;
    TWinControl* (*make)(TForm*);
    std::function<std::string(TWinControl*)> text;
  };
  const Case cases[] = {
      {"edit", Place<TEdit>,
       [](TWinControl* c) { return static_cast<TEdit*>(c)->Text().str(); }},
      {"memo", Place<TMemo>,
       [](TWinControl* c) { return static_cast<TMemo*>(c)->Text().str(); }},
      {"edit control of the library", Place<TVEdit>,
       [](TWinControl* c) { return std::string(static_cast<TVEdit*>(c)->Engine().GetText().View()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    TWinControl* control = c.make(form.get());
    if (auto* v = dynamic_cast<TVEdit*>(control)) v->Engine().LoadText(zvar(""), false, false, false);
    ShowForm();
    control->SetFocus();
    Pump();
    Type(typed);
    EXPECT_EQ(c.text(control), typed);
    delete control;
    Pump();
  }

  // A cell: typing opens its editor, Enter stores what was typed.
  TVGrid* g = Grid();
  Type(typed);
  ASSERT_NE(g->Sheet()->InplaceEdit, nullptr);
  Key(VK_RETURN);
  EXPECT_EQ(g->Sheet()->InplaceEdit, nullptr);
  EXPECT_EQ(Cell(g, 2, 2), typed);
}

TEST_F(VgridTypingTest, ControlCharactersNeitherOpenAnEditorNorReachACell) {
  TVGrid* g = Grid();
  ASSERT_TRUE(SetClipboardText("on the clipboard"));
  struct Case {
    const char* what;
    BYTE vk;
    unsigned modifiers;
  };
  const Case cases[] = {
      {"Ctrl+C", 'C', kModCtrl},       {"Ctrl+V", 'V', kModCtrl},         {"Ctrl+X", 'X', kModCtrl},
      {"Ctrl+A", 'A', kModCtrl},       {"Ctrl+Z", 'Z', kModCtrl},         {"Backspace", VK_BACK, kModNone},
      {"Ctrl+Backspace", VK_BACK, kModCtrl}, {"Ctrl+Enter", VK_RETURN, kModCtrl}, {"Escape", VK_ESCAPE, kModNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Key(c.vk, c.modifiers);
    EXPECT_EQ(g->Sheet()->InplaceEdit, nullptr);
    Key(VK_RETURN);
    EXPECT_EQ(Cell(g, 2, 2), "2:2");
    std::string text;
    ASSERT_TRUE(GetClipboardText(&text));
    EXPECT_EQ(text, "on the clipboard");
  }
  // In an open editor they type nothing either.
  Type("x");
  ASSERT_NE(g->Sheet()->InplaceEdit, nullptr);
  Key('V', kModCtrl);
  Key('C', kModCtrl);
  Key(VK_RETURN);
  EXPECT_EQ(Cell(g, 2, 2), "x");
  // The clipboard keys are Ctrl+Insert and Shift+Insert.
  Key(VK_INSERT, kModCtrl);
  std::string text;
  ASSERT_TRUE(GetClipboardText(&text));
  EXPECT_EQ(text, "x\r\n");
  ASSERT_TRUE(SetClipboardText("pasted"));
  Key(VK_INSERT, kModShift);
  EXPECT_EQ(Cell(g, 2, 2), "pasted");
}

class DesktopClipboardTest : public VgridTypingTest {
protected:
  void SetUp() override {
    auto made = std::make_unique<testsupport::DesktopStandIn>();
    desktop = made.get();
    SetWindowDriver(std::move(made));
    VgridTypingTest::SetUp();
  }
  void TearDown() override {
    VgridTypingTest::TearDown();
    SetWindowDriver(nullptr);
  }
  testsupport::DesktopStandIn* desktop = nullptr;
};

TEST_F(DesktopClipboardTest, LfTextPastesAsTwoLinesIntoTheEditControl) {
  TVEdit* edit = Add<TVEdit>(10, 10, 300, 120);
  edit->SetTuneType(vepMULTILINE);
  edit->Engine().LoadText(zvar(""), false, false, false);
  ShowForm();
  edit->SetFocus();
  Pump();
  desktop->clipboardText = "one\ntwo";
  Key(VK_INSERT, kModShift);
  vEditEngine& e = edit->Engine();
  ASSERT_EQ(e.Lines.count, 2);
  EXPECT_EQ(std::string(e.Lines.GetItem(0)->View()), "one");
  EXPECT_EQ(std::string(e.Lines.GetItem(1)->View()), "two");
}

TEST_F(DesktopClipboardTest, LfTextPastesAsABlockAndACopyLeavesWithLfLineEnds) {
  TVGrid* g = Grid();
  desktop->clipboardText = "a\tb\nc\td\n";
  Key(VK_INSERT, kModShift);
  EXPECT_EQ(Cell(g, 2, 2), "a");
  EXPECT_EQ(Cell(g, 3, 2), "b");
  EXPECT_EQ(Cell(g, 2, 3), "c");
  EXPECT_EQ(Cell(g, 3, 3), "d");
  EXPECT_EQ(Cell(g, 4, 2), "4:2");
  EXPECT_EQ(Cell(g, 2, 4), "2:4");

  vCellEngine* s = g->Sheet();
  s->MoveSelectionEnd(vPoint<int>(3, 3));
  Key(VK_INSERT, kModCtrl);
  EXPECT_EQ(desktop->clipboardText, "a\tb\nc\td\n");
}

}  // namespace
