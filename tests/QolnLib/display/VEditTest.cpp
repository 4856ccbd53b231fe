// TVEdit through the window system: simulated keys, clicks and messages on a
// form, in the fixed-metrics face where pixels are pinned (8 pixels a
// character, 16 a line, the text starting at x = 4).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "QolnLib/display/Vedit.h"
#include "platform/rtl/MemoryStream.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Palette.h"
#include "platform/vcl/ScrollBar.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/Streaming.h"
#include "platform/win32/Caret.h"
#include "platform/win32/Clipboard.h"
#include "platform/win32/Paint.h"
#include "platform/win32/TestFixedFont.h"
#include "tests/platform/vcl/StdControlsTestSupport.h"

namespace {

using stdcontrols_test::ShownColour;

constexpr COLORREF kNavyPaper = RGB(0, 0, 128);
constexpr COLORREF kWhite = RGB(255, 255, 255);

std::string Text(TVEdit* edit) {
  std::string text(edit->Engine().GetText().View());
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.replace(at, 2, "|");
  return text;
}

class VEditTest : public stdcontrols_test::FormFixture {
protected:
  void SetUp() override {
    FormFixture::SetUp();
    ResetClipboard();
  }
  void TearDown() override {
    ResetClipboard();
    FormFixture::TearDown();
  }

  // An editor in the fixed face at (20, 20) of the form, shown and focused.
  TVEdit* FixedEditor(int width = 300, int height = 120) {
    auto* edit = Add<TVEdit>(20, 20, width, height);
    edit->Font()->SetName(kTestFixedFace);
    // The colouring rules take the font when a preset is applied.
    edit->SetTuneType(edit->Type());
    edit->SetTabStop(true);
    ShowForm();
    edit->SetFocus();
    Pump();
    return edit;
  }
  // The ink shown in character cell (column, line) and its paper.
  static COLORREF InkAt(TVEdit* edit, int column, int line) {
    return ShownColour(edit, 4 + 8 * column + 3, 16 * line + 6);
  }
  static COLORREF PaperAt(TVEdit* edit, int column, int line) { return ShownColour(edit, 4 + 8 * column, 16 * line); }
  void Click(TVEdit* edit, int column, int line, MouseButton button = MouseButton::Left, unsigned mods = kModNone) {
    sim.Click(edit->Handle(), 4 + 8 * column + 1, 16 * line + 8, button, mods);
    Pump();
  }
  static vPoint<int> Cursor(TVEdit* edit) { return vPoint<int>(edit->Engine().XPos, edit->Engine().YPos); }
};

TEST_F(VEditTest, ANewControlShowsTheSampleOnceAndKeepsItsTextWhenMoved) {
  auto* edit = Add<TVEdit>(20, 20, 200, 80);
  EXPECT_EQ(Text(edit), "int char|int char");
  EXPECT_EQ(edit->Type(), vepCPP);
  EXPECT_EQ(edit->GetCaretBlinkTime(), 530);
  EXPECT_EQ(edit->Cursor(), crIBeam);
  vEditEngine& e = edit->Engine();
  EXPECT_EQ(e.DisplayDriver, &edit->Driver());
  EXPECT_FALSE(e.OwnsDisplayDriver);
  EXPECT_EQ(e.InformedObject, nullptr);
  EXPECT_EQ(e.CanvasSet.WindowHandle, edit->Handle());
  EXPECT_EQ(e.VisualWidth, 200);
  // Both words are keywords: font 1 from 0 to 3 and from 4 to 8 on each line.
  ASSERT_EQ(e.ColoringHolders.count, 4);
  for (int line = 0; line < 2; ++line) {
    const vArray<uint16_t>& packed = e.Lines.GetItem(line)->packedAppear;
    ASSERT_EQ(packed.count, 12) << line;
    EXPECT_EQ(packed.data[0], 0);
    EXPECT_EQ(packed.data[1], vacFont);
    EXPECT_EQ(packed.data[2], 1);
    EXPECT_EQ(packed.data[6], 4);
    EXPECT_EQ(packed.data[9], 8);
    EXPECT_EQ(packed.data[11], 1 | kAppearEndMark);
  }
  // The user's text stays when the control moves to another parent.
  e.LoadText(zvar("mine"), false, false, true);
  auto* panel = Add<TPanel>(10, 150, 300, 100);
  edit->SetParent(panel);
  EXPECT_EQ(Text(edit), "mine");
  EXPECT_EQ(e.CanvasSet.WindowHandle, edit->Handle());
}

TEST_F(VEditTest, SourceCodeIsColouredOnItsPaper) {
  TVEdit* edit = FixedEditor();
  edit->SetFoneColor(MakeColor(0, 0, 128));
  // The rules take the paper when the preset is applied.
  edit->SetTuneType(vepCPP);
  edit->Engine().LoadText(zvar("int x; // c\r\nx = \"s\";"), false, false, true);
  edit->Engine().YPos = 1;  // the caret away from the cells looked at
  edit->Invalidate();
  Pump();
  struct Case {
    int column, line;
    COLORREF ink, paper;
  };
  const Case cases[] = {
      {0, 0, kWhite, kNavyPaper},                      // keyword
      {4, 0, RGB(0, 0, 0), kNavyPaper},                // plain text in the default ink
      {5, 0, RGB(255, 255, 0), kNavyPaper},            // symbol
      {7, 0, RGB(128, 128, 128), kNavyPaper},          // comment
      {4, 1, RGB(255, 255, 0), RGB(0, 128, 0)},        // string
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InkAt(edit, c.column, c.line), c.ink) << c.column << "," << c.line;
    EXPECT_EQ(PaperAt(edit, c.column, c.line), c.paper) << c.column << "," << c.line;
  }
  EXPECT_EQ(ShownColour(edit, 150, 100), kNavyPaper);  // below the text
}

TEST_F(VEditTest, KeysAndCharactersReachTheEngine) {
  TVEdit* edit = FixedEditor();
  edit->Engine().LoadText(zvar("ab\r\ncd"), false, false, true);
  edit->Invalidate();
  Pump();
  Click(edit, 2, 0);
  EXPECT_EQ(Cursor(edit), vPoint<int>(2, 0));
  Type("xyz");
  Key(VK_BACK);  // deletes; its character 8 types nothing
  EXPECT_EQ(Text(edit), "abxy|cd");
  // The arrows move between lines; the caret's x lies past the end of "cd",
  // which is padded up to it while the cursor stays there.
  Key(VK_DOWN);
  EXPECT_EQ(Cursor(edit), vPoint<int>(4, 1));
  EXPECT_EQ(Text(edit), "abxy|cd  ");
  Key(VK_UP);
  EXPECT_EQ(Cursor(edit), vPoint<int>(4, 0));
  EXPECT_EQ(Text(edit), "abxy|cd");
  Key(VK_HOME);
  Key(VK_RIGHT, kModShift);
  Key(VK_RIGHT, kModShift);
  EXPECT_EQ(edit->Engine().SelectionStart, vPoint<int>(0, 0));
  EXPECT_EQ(edit->Engine().SelectionEnd, vPoint<int>(2, 0));
  // The selection shows in the window.
  EXPECT_EQ(PaperAt(edit, 1, 0), RGB(192, 192, 192));
  Key(VK_INSERT, kModCtrl);
  std::string clip;
  ASSERT_TRUE(GetClipboardText(&clip));
  EXPECT_EQ(clip, "ab");
  Key(VK_RETURN);
  EXPECT_EQ(Text(edit), "ab|xy|cd");
  // The window's caret stands at the cursor.
  const CaretState caret = GetCaretState();
  EXPECT_EQ(caret.owner, edit->Handle());
  EXPECT_EQ(caret.pos.x, 3);
  EXPECT_EQ(caret.pos.y, 16);
  // Shift+click extends the selection from the cursor.
  Click(edit, 1, 2, MouseButton::Left, kModShift);
  EXPECT_EQ(edit->Engine().SelectionStart, vPoint<int>(0, 1));
  EXPECT_EQ(edit->Engine().SelectionEnd, vPoint<int>(1, 2));
}

TEST_F(VEditTest, TabMovesTheFocusAndTheEditingKeysStay) {
  TVEdit* edit = FixedEditor();
  auto* next = Add<TEdit>(20, 200, 100, 22);
  next->SetTabStop(true);
  EXPECT_TRUE(edit->Focused());
  const std::string before = Text(edit);
  Key(VK_TAB);
  EXPECT_TRUE(next->Focused());
  EXPECT_EQ(Text(edit), before);
  // The engine's keys are the control's own even inside a dialog.
  for (WORD key : {VK_BACK, VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN, VK_DELETE})
    EXPECT_EQ(edit->Perform(CM_WANTSPECIALKEY, key), 1) << key;
  for (WORD key : {VK_TAB, VK_RETURN, VK_ESCAPE}) EXPECT_EQ(edit->Perform(CM_WANTSPECIALKEY, key), 0) << key;
}

TEST_F(VEditTest, ARightClickMovesTheCursorAndOpensThePopupAtThePointer) {
  TVEdit* edit = FixedEditor();
  auto* menu = new TPopupMenu(form.get());
  int ownClicks = 0;
  for (int tag : {100, 101, 102, 103, 104, 7}) {
    auto* item = new TMenuItem(form.get());
    item->SetCaption(("item " + std::to_string(tag)).c_str());
    item->Tag = tag;
    item->OnClick = [&ownClicks](TObject*) { ++ownClicks; };
    menu->Items()->Add(item);
  }
  edit->SetPopupedMenu(menu);
  EXPECT_EQ(edit->PopupMenu(), menu);
  Click(edit, 3, 1, MouseButton::Right);
  EXPECT_EQ(Cursor(edit), vPoint<int>(3, 1));
  ASSERT_NE(menu->Window(), nullptr);
  POINT pointer{0, 0};
  GetCursorPos(&pointer);
  RECT shown;
  GetWindowRect(menu->Window()->Handle(), &shown);
  EXPECT_EQ(shown.left, pointer.x);
  EXPECT_EQ(shown.top, pointer.y);
  menu->CloseMenu();
  // The tagged items run the control's commands; others keep their handlers.
  menu->Items()->Items(5)->Click();
  EXPECT_EQ(ownClicks, 1);
  menu->Items()->Items(0)->Click();
  EXPECT_EQ(ownClicks, 1);
}

TEST_F(VEditTest, ThePopupCommandsAct) {
  TVEdit* edit = FixedEditor();
  auto* menu = new TPopupMenu(form.get());
  for (int tag = 100; tag <= 104; ++tag) {
    auto* item = new TMenuItem(form.get());
    item->SetCaption("x");
    item->Tag = tag;
    menu->Items()->Add(item);
  }
  edit->SetPopupedMenu(menu);
  vEditEngine& e = edit->Engine();
  auto select = [&](int from, int to) {
    e.SelectionStart = vPoint<int>(from, 0);
    e.SelectionEnd = vPoint<int>(to, 0);
    e.XPos = to;
    e.YPos = 0;
  };
  auto command = [&](int tag) {
    menu->Items()->Items(tag - 100)->Click();
    Pump();
  };
  e.LoadText(zvar("abcdef"), false, false, true);
  std::string clip;
  select(1, 3);
  command(kVEditCopyTag);
  ASSERT_TRUE(GetClipboardText(&clip));
  EXPECT_EQ(clip, "bc");
  EXPECT_EQ(Text(edit), "abcdef");
  command(kVEditCutTag);
  EXPECT_EQ(Text(edit), "adef");
  command(kVEditPasteTag);
  EXPECT_EQ(Text(edit), "abcdef");
  select(3, 5);
  command(kVEditMultiPasteTag);  // the selection replaced by the clipboard's text
  EXPECT_EQ(Text(edit), "abcbcf");
  select(0, 2);
  command(kVEditClearTag);
  EXPECT_EQ(Text(edit), "cbcf");
  ASSERT_TRUE(GetClipboardText(&clip));
  EXPECT_EQ(clip, "bc");
}

TEST_F(VEditTest, PropertySettersRepaintOnlyOnChange) {
  TVEdit* edit = FixedEditor();
  struct Case {
    const char* name;
    void (*set)(TVEdit*);
    bool repaints;
  };
  const Case cases[] = {
      {"IsOverwrite unchanged", [](TVEdit* e) { e->SetIsOverwrite(false); }, false},
      {"IsOverwrite", [](TVEdit* e) { e->SetIsOverwrite(true); }, true},
      {"allowGrowText unchanged", [](TVEdit* e) { e->SetIsAllowGrowText(true); }, false},
      {"allowGrowText", [](TVEdit* e) { e->SetIsAllowGrowText(false); }, true},
      {"GuiterWidth unchanged", [](TVEdit* e) { e->SetGuiterWidth(2); }, false},
      {"GuiterWidth", [](TVEdit* e) { e->SetGuiterWidth(20); }, true},
      {"PaperColor unchanged", [](TVEdit* e) { e->SetFoneColor(e->GetFoneColor()); }, false},
      {"PaperColor", [](TVEdit* e) { e->SetFoneColor(MakeColor(1, 2, 3)); }, true},
      {"IsContinuousLine", [](TVEdit* e) { e->SetIsContinuousLine(false); }, false},
      {"AllowDeleteChars", [](TVEdit* e) { e->SetAllowDeleteChars(false); }, false},
      {"noMoveCursorThenInput", [](TVEdit* e) { e->SetNoMoveCursorThenInput(true); }, false},
      {"enableSyntaxRelight", [](TVEdit* e) { e->SetEnableSyntaxRelight(false); }, false},
      {"Type", [](TVEdit* e) { e->SetTuneType(vepMULTILINE); }, true},
  };
  for (const Case& c : cases) {
    Pump();
    RECT r;
    ASSERT_FALSE(GetUpdateRect(edit->Handle(), &r, FALSE)) << c.name;
    c.set(edit);
    EXPECT_EQ(GetUpdateRect(edit->Handle(), &r, FALSE) != 0, c.repaints) << c.name;
  }
  EXPECT_TRUE(edit->IsOverwrite());
  EXPECT_FALSE(edit->allowGrowText());
  EXPECT_FALSE(edit->IsContinuousLine());
  EXPECT_FALSE(edit->GetAllowDeleteChars());
  EXPECT_TRUE(edit->GetNoMoveCursorThenInput());
  EXPECT_FALSE(edit->GetEnableSyntaxRelight());
  EXPECT_EQ(edit->GetFoneColor(), MakeColor(1, 2, 3));
  // A gutter below 2 pixels is 2.
  for (int width : {0, 1, -5}) {
    edit->SetGuiterWidth(width);
    EXPECT_EQ(edit->GetGuiterWidth(), 2) << width;
  }
  // The blink time is the engine's window's own.
  edit->SetCaretBlinkTime(400);
  EXPECT_EQ(edit->GetCaretBlinkTime(), 400);
  EXPECT_EQ(GetWindowCaretBlinkTime(edit->Handle()), 400u);
}

TEST_F(VEditTest, StoredDefaultsAreTheValuesOfANewControl) {
  RegisterClass<TVEdit>();
  auto* plain = Add<TVEdit>(0, 0, 100, 40);
  const std::string text(ComponentToText(plain).c_str());
  for (const char* absent : {"Type", "CaretBlinkTime", "IsContinuousLine", "GuiterWidth", "Cursor"})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent << "\n" << text;
  EXPECT_NE(text.find("PaperColor"), std::string::npos);

  auto* tuned = Add<TVEdit>(0, 50, 100, 40);
  tuned->SetTuneType(vepLINE);
  tuned->SetCaretBlinkTime(400);
  tuned->SetGuiterWidth(16);
  TMemoryStream stream;
  WriteComponent(stream, tuned);
  stream.SetPosition(0);
  auto* read = static_cast<TVEdit*>(ReadComponent(stream, nullptr, form.get()));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Type(), vepLINE);
  EXPECT_EQ(read->GetCaretBlinkTime(), 400);
  EXPECT_EQ(read->GetGuiterWidth(), 16);
  EXPECT_EQ(read->Cursor(), crIBeam);
  stream.SetPosition(0);
  WriteComponent(stream, plain);
  stream.SetPosition(0);
  auto* again = static_cast<TVEdit*>(ReadComponent(stream, nullptr, form.get()));
  EXPECT_EQ(again->Type(), vepCPP);
  EXPECT_EQ(again->GetCaretBlinkTime(), 530);
}

TEST_F(VEditTest, ScrollBarsFontInformerAndPalette) {
  auto* edit = Add<TVEdit>(0, 0, 100, 40);
  auto* bar = Add<TScrollBar>(0, 50, 100, 16);
  edit->SetExternalHorScrollBar(bar);
  edit->SetExternalHorScrollBar(nullptr);  // keeps the bar
  EXPECT_EQ(edit->ExternalHorScrollBar(), bar);
  edit->SetExternalVertScrollBar(bar);
  delete bar;
  EXPECT_EQ(edit->ExternalHorScrollBar(), nullptr);
  EXPECT_EQ(edit->ExternalVertScrollBar(), nullptr);

  // The control's font becomes the engine's text font.
  edit->Engine().SizesMeasured = true;
  edit->Font()->SetName("Courier New");
  EXPECT_EQ(std::string(edit->Engine().Font.faceName.View()), "Courier New");
  EXPECT_FALSE(edit->Engine().SizesMeasured);
  EXPECT_FALSE(edit->ParentFont());
  EXPECT_EQ(edit->Engine().Font.paper, MakeColor(255, 255, 255));

  // The event sink answers the window command with the control's window.
  TVEdit::EventInformator& informer = edit->Informer();
  EXPECT_TRUE(informer.SendCommandArg(23, nullptr));
  EXPECT_EQ(HWND(informer.IntArg1), edit->Handle());
  informer.IntArg1 = 0;
  EXPECT_TRUE(informer.SendCommandArg(5, nullptr));
  EXPECT_EQ(informer.IntArg1, 0);
  EXPECT_TRUE(informer.GetVarValue("anything", nullptr, false).IsEmpty());

  Vedit::Register();
  bool listed = false;
  for (TClass cls : PaletteComponents("Qoln")) listed |= cls == TVEdit::StaticClass();
  EXPECT_TRUE(listed);
}

// A picture for a person to look at: C++ text in Courier New on navy with
// the gutter, a selection over two lines and the caret.
TEST_F(VEditTest, WritesAPicture) {
  auto* edit = Add<TVEdit>(10, 10, 380, 170);
  edit->Font()->SetName("Courier New");
  edit->Font()->SetSize(10);
  edit->Font()->SetColor(MakeColor(170, 255, 255));
  // The code preset's white keywords and yellow symbols are made for a dark paper.
  edit->SetFoneColor(MakeColor(0, 0, 128));
  edit->SetGuiterWidth(14);
  edit->SetTuneType(vepCPP);
  edit->Engine().LoadText(zvar("// Counts the visits of one day\r\n"
                               "int CountVisits(const char* log, int day) {\r\n"
                               "\tint n = 0;\r\n"
                               "\tfor (int i = 0; i < day; i++) n += 'v' == log[i];\r\n"
                               "\treturn n;  // \"done\"\r\n"
                               "}"),
                          false, false, true);
  vEditEngine& e = edit->Engine();
  e.SelectionStart = vPoint<int>(8, 2);
  e.SelectionEnd = vPoint<int>(12, 3);
  e.XPos = 12;
  e.YPos = 3;
  ShowForm();
  edit->SetFocus();
  edit->Invalidate();
  Pump();
  ASSERT_TRUE(GetCaretState().visible);
  const std::filesystem::path folder = std::filesystem::path(ORVANTA_RUNTIME_DIR).parent_path() / "screenshots";
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "vedit.png").string();
  std::string error;
  ASSERT_TRUE(SaveWindowToPng(form->Handle(), file, &error)) << error;
  EXPECT_GT(std::filesystem::file_size(file), 1000u);
}

}  // namespace
