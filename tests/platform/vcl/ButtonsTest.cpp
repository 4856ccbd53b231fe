/*
 * Checks how speed buttons and bit buttons react to mouse, keyboard and code, and how they draw
 * themselves. Most tests take a picture of a control with Pixels, change its state, pump messages
 * and compare, so they rest on a difference in looks and not on an exact image. The fixture
 * supplies a group of speed buttons that log their clicks by index. The last test extends the
 * picture comparison to the focus mark of many other kinds of control.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/StdLists.h"
#include "tests/platform/vcl/StdControlsTestSupport.h"

namespace {

using namespace stdcontrols_test;

class ButtonsTest : public FormFixture {
protected:
  void SetUp() override {
    FormFixture::SetUp();
    for (int i = 0; i < 3; ++i) {
      auto* b = Add<TSpeedButton>(10 + 60 * i, 10, 55, 24);
      b->SetCaption(("B" + std::to_string(i)).c_str());
      // A shared group index other than 0 ties the three together: pressing one raises the others.
      b->SetGroupIndex(1);
      // The index is captured by value, since the loop variable is gone by the time a click comes.
      b->OnClick = [this, i](TObject*) { clicks.push_back(i); };
      group.push_back(b);
    }
  }
  void Press(int i) { ClickAt(group[size_t(i)], 20, 12); }
  std::vector<TSpeedButton*> group;
  std::vector<int> clicks;
};

TEST_F(ButtonsTest, GroupedButtonsKeepOneDown) {
  ShowForm();
  const auto up = Pixels(group[0]);
  Press(0);
  EXPECT_TRUE(group[0]->Down());
  EXPECT_NE(Pixels(group[0]), up);
  Press(1);
  EXPECT_FALSE(group[0]->Down());
  EXPECT_TRUE(group[1]->Down());
  Press(1);  // a grouped button cannot be raised by clicking it
  EXPECT_TRUE(group[1]->Down());
  // The second press on button 1 changes nothing, yet it is still reported as a click.
  EXPECT_EQ(clicks, (std::vector<int>{0, 1, 1}));
  EXPECT_EQ(Pixels(group[0]), up);
  group[1]->SetAllowAllUp(true);
  // AllowAllUp belongs to the group: set on button 1, it reads true on button 2 as well.
  EXPECT_TRUE(group[2]->AllowAllUp());
  Press(1);
  EXPECT_FALSE(group[1]->Down());
  group[2]->SetDown(true);
  EXPECT_TRUE(group[2]->Down());
  EXPECT_EQ(clicks.size(), 4u);  // SetDown does not click
}

TEST_F(ButtonsTest, PlainButtonNeverStaysDownAndDisabledOneTakesNoClick) {
  auto* plain = Add<TSpeedButton>(10, 50, 55, 24);
  plain->SetCaption("Stop");
  int plainClicks = 0;
  plain->OnClick = [&](TObject*) { ++plainClicks; };
  // Without a group index there is no down state to keep, so the call has no effect.
  plain->SetDown(true);
  EXPECT_FALSE(plain->Down());
  ShowForm();
  const auto enabled = Pixels(plain);
  ClickAt(plain, 20, 12);
  EXPECT_EQ(plainClicks, 1);
  EXPECT_FALSE(plain->Down());
  plain->SetEnabled(false);
  Pump();
  EXPECT_NE(Pixels(plain), enabled);
  ClickAt(plain, 20, 12);
  EXPECT_EQ(plainClicks, 1);
}

TEST_F(ButtonsTest, FlatButtonShowsItsEdgeOnlyUnderThePointer) {
  auto* flat = Add<TSpeedButton>(10, 50, 55, 24);
  flat->SetFlat(true);
  flat->SetCaption("Flat");
  auto* other = Add<TSpeedButton>(100, 50, 55, 24);
  ShowForm();
  const auto idle = Pixels(flat);
  // The corner pixel has the plain face colour, so no edge is drawn while the pointer is away.
  EXPECT_EQ(ShownColour(flat, 0, 0), GetSysColor(COLOR_BTNFACE));
  const TPoint p = flat->ClientToParent(TPoint(20, 12), form.get());
  sim.MoveTo(form->Handle(), p.x, p.y);
  Pump();
  EXPECT_TRUE(flat->MouseInControl());
  EXPECT_NE(Pixels(flat), idle);
  const TPoint q = other->ClientToParent(TPoint(20, 12), form.get());
  // Moving onto another button is what tells the flat one that the pointer has left; its edge must
  // then disappear completely.
  sim.MoveTo(form->Handle(), q.x, q.y);
  Pump();
  EXPECT_EQ(Pixels(flat), idle);
}

TEST_F(ButtonsTest, GlyphIsDrawnWithoutItsBackground) {
  auto* b = Add<TSpeedButton>(10, 50, 40, 30);
  TBitmap glyph;
  glyph.SetSize(16, 16);
  glyph.Canvas()->Brush()->SetColor(clFuchsia);
  glyph.Canvas()->FillRect(TRect(0, 0, 16, 16));
  glyph.Canvas()->Brush()->SetColor(clGreen);
  glyph.Canvas()->FillRect(TRect(4, 4, 12, 12));
  b->SetGlyph(&glyph);
  EXPECT_EQ(b->NumGlyphs(), 1);
  ShowForm();
  // The green square runs from 4 to 12 both ways, 8 x 8 = 64 pixels. An exact count shows that the
  // glyph is neither scaled nor clipped.
  EXPECT_EQ(CountColour(b, RGB(0, 128, 0), b->ClientRect()), 64);
  EXPECT_EQ(CountColour(b, RGB(255, 0, 255), b->ClientRect()), 0);
}

// A 16 x 16 glyph: a green square on a fuchsia background.
void FillGlyph(TBitmap& glyph) {
  glyph.SetSize(16, 16);
  glyph.Canvas()->Brush()->SetColor(clFuchsia);
  glyph.Canvas()->FillRect(TRect(0, 0, 16, 16));
  glyph.Canvas()->Brush()->SetColor(clGreen);
  glyph.Canvas()->FillRect(TRect(4, 4, 12, 12));
}

TEST_F(ButtonsTest, BitButtonsAreTabStopsThatSpaceAndEnterPress) {
  auto* edit = Add<TEdit>(10, 50, 80, 21);
  auto* open = Add<TBitBtn>(100, 50, 40, 30);
  auto* easy = Add<TBitBtn>(150, 50, 90, 30);
  TBitmap glyph;
  FillGlyph(glyph);
  open->SetGlyph(&glyph);
  easy->SetCaption("Easy mode");
  easy->SetGroupIndex(1);
  // A group of one with AllowAllUp acts as a toggle. Without it the first press would hold the
  // button down for good.
  easy->SetAllowAllUp(true);
  std::vector<std::string> log;
  open->OnClick = [&](TObject*) { log.push_back("open"); };
  // The entry records Down as the handler sees it, which shows that the state changes before
  // OnClick runs.
  easy->OnClick = [&](TObject*) { log.push_back(easy->Down() ? "easy down" : "easy up"); };
  ShowForm();
  EXPECT_EQ(CountColour(open, RGB(0, 128, 0), open->ClientRect()), 64) << "the glyph without its background";
  EXPECT_EQ(CountColour(open, RGB(255, 0, 255), open->ClientRect()), 0);
  // The edit was added just before the two buttons, so Tab goes from it to open and then to easy.
  edit->SetFocus();
  Pump();
  const auto openIdle = Pixels(open);
  Key(VK_TAB);
  EXPECT_TRUE(open->Focused());
  EXPECT_NE(Pixels(open), openIdle) << "a focused button shows the focus frame";
  Key(VK_SPACE);
  Key(VK_RETURN);
  Key(VK_TAB);
  ASSERT_TRUE(easy->Focused());
  Key(VK_SPACE);
  EXPECT_TRUE(easy->Down());
  Key(VK_RETURN);
  EXPECT_FALSE(easy->Down());
  ClickAt(easy, 20, 15);
  EXPECT_TRUE(easy->Down());
  // Space and Enter each click open once. On easy, Space, Enter and the mouse toggle in turn:
  // down, up, down.
  EXPECT_EQ(log, (std::vector<std::string>{"open", "open", "easy down", "easy up", "easy down"}));
  // Down from code: the button shows it and does not click.
  const auto down = Pixels(easy);
  easy->SetDown(false);
  Pump();
  EXPECT_NE(Pixels(easy), down);
  EXPECT_EQ(log.size(), 5u);
  open->SetDown(true);  // not grouped: never stays down
  EXPECT_FALSE(open->Down());
}

TEST_F(ButtonsTest, EveryControlThatTakesTheFocusShowsIt) {
  // This edit only holds the focus while the others are pictured without it.
  auto* elsewhere = Add<TEdit>(300, 250, 80, 21);
  auto* labelled = Add<TCheckBox>(10, 50, 90, 17);
  labelled->SetCaption("Skip robots");
  auto* bareCheck = Add<TCheckBox>(110, 50, 17, 17);
  auto* bareRadio = Add<TRadioButton>(140, 50, 17, 17);
  auto* emptyList = Add<TListBox>(10, 80, 120, 60);
  auto* unselectedList = Add<TListBox>(140, 80, 120, 60);
  // There is an item but no current one, so the focus has to show without a selected row to draw
  // it on.
  unselectedList->Items()->Add("access.log");
  auto* button = Add<TButton>(10, 150, 75, 25);
  button->SetCaption("Ok");
  auto* bit = Add<TBitBtn>(100, 150, 75, 25);
  bit->SetCaption("Analyse");
  auto* combo = Add<TComboBox>(190, 150, 100, 21);
  auto* picker = Add<TDateTimePicker>(10, 190, 120, 21);
  auto* edit = Add<TEdit>(140, 190, 100, 21);
  auto* pages = Add<TPageControl>(10, 220, 150, 60);
  for (const char* caption : {"Messages", "Files"}) {
    auto* sheet = new TTabSheet(form.get());
    sheet->SetCaption(caption);
    sheet->SetPageControl(pages);
  }
  auto* tree = Add<TTreeView>(170, 220, 100, 60);
  tree->Items()->Add(nullptr, "Reports");
  // The node is selected beforehand, so the two pictures differ by the focus and not by the
  // selection.
  tree->SetSelected(tree->Items()->GetFirstNode());
  ShowForm();
  const std::vector<std::pair<const char*, TWinControl*>> controls = {
      {"check box", labelled}, {"check box without caption", bareCheck}, {"radio button without caption", bareRadio},
      {"empty list", emptyList}, {"list without a current item", unselectedList}, {"button", button},
      {"bit button", bit}, {"combo box", combo}, {"date picker", picker}, {"edit", edit},
      {"page control", pages}, {"tree view", tree}};
  for (const auto& [name, control] : controls) {
    // The focus goes away first on every turn; otherwise the idle picture might already contain
    // the focus mark.
    elsewhere->SetFocus();
    Pump();
    const auto idle = Pixels(control);
    control->SetFocus();
    Pump();
    // A control that did not get the focus would make the comparison below meaningless, so the
    // test stops here and names it.
    ASSERT_TRUE(control->Focused()) << name;
    EXPECT_NE(Pixels(control), idle) << name;
  }
}

}  // namespace
