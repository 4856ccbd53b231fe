#include <gtest/gtest.h>

#include <vector>

#include "platform/vcl/Buttons.h"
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
      b->SetGroupIndex(1);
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
  EXPECT_EQ(clicks, (std::vector<int>{0, 1, 1}));
  EXPECT_EQ(Pixels(group[0]), up);
  group[1]->SetAllowAllUp(true);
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
  EXPECT_EQ(ShownColour(flat, 0, 0), GetSysColor(COLOR_BTNFACE));
  const TPoint p = flat->ClientToParent(TPoint(20, 12), form.get());
  sim.MoveTo(form->Handle(), p.x, p.y);
  Pump();
  EXPECT_TRUE(flat->MouseInControl());
  EXPECT_NE(Pixels(flat), idle);
  const TPoint q = other->ClientToParent(TPoint(20, 12), form.get());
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
  EXPECT_EQ(CountColour(b, RGB(0, 128, 0), b->ClientRect()), 64);
  EXPECT_EQ(CountColour(b, RGB(255, 0, 255), b->ClientRect()), 0);
}

}  // namespace
