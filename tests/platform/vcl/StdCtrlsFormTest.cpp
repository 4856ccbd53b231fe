/*
 * Puts the standard controls together on one form in varied states, such as disabled, checked,
 * lowered and flat, and saves the result as a picture. The controls are made through the fixture's
 * Add, which gives them the form as owner and either the form or a group box as parent. After the
 * form is shown, the edit gets the focus and a selection, and the queue is pumped so that both are
 * painted. A few colour counts then catch a control that drew nothing, without tying the test to
 * exact pixels.
 */
#include <gtest/gtest.h>

#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrlsBars.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/ScrollBar.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/platform/vcl/StdControlsTestSupport.h"

namespace {

using namespace stdcontrols_test;

class StdCtrlsFormTest : public FormFixture {};

// Every standard control on one form, rendered for a person to look at.
TEST_F(StdCtrlsFormTest, FormWithEveryStandardControlRendersToPng) {
  form->SetBounds(40, 40, 560, 420);
  form->SetCaption("Standard controls");
  auto* status = Add<TStatusBar>(0, 0, 100, 19);
  status->Panels()->Add()->SetText("Ready");
  status->Panels()->Items(0)->SetWidth(120);
  status->Panels()->Add()->SetText("12 files");
  // No size is needed here, because the label fits itself to its caption.
  auto* label = Add<TLabel>(10, 10, 0, 0);
  label->SetCaption("Site name:");
  auto* edit = Add<TEdit>(80, 8, 150, 21);
  edit->SetText("www.example.com");
  auto* disabledEdit = Add<TEdit>(240, 8, 120, 21);
  disabledEdit->SetText("disabled");
  disabledEdit->SetEnabled(false);
  auto* ok = Add<TButton>(380, 6, 75, 25);
  ok->SetCaption("OK");
  ok->SetDefault(true);
  auto* cancel = Add<TButton>(460, 6, 75, 25);
  cancel->SetCaption("Cancel");
  cancel->SetEnabled(false);
  auto* check = Add<TCheckBox>(10, 40, 120, 17);
  check->SetCaption("Skip robots");
  check->SetChecked(true);
  auto* check2 = Add<TCheckBox>(140, 40, 120, 17);
  check2->SetCaption("Zipped");
  auto* check3 = Add<TCheckBox>(270, 40, 120, 17);
  check3->SetCaption("Disabled");
  check3->SetChecked(true);
  check3->SetEnabled(false);
  auto* group = Add<TGroupBox>(10, 65, 170, 90);
  group->SetCaption("Report");
  // Positions inside the group box count from its own corner, not from the form's.
  auto* r1 = Add<TRadioButton>(10, 20, 140, 17, group);
  r1->SetCaption("Daily");
  auto* r2 = Add<TRadioButton>(10, 42, 140, 17, group);
  r2->SetCaption("Monthly");
  r2->SetChecked(true);
  auto* radioGroup = Add<TRadioGroup>(190, 65, 170, 90);
  radioGroup->SetCaption("Chart type");
  radioGroup->Items()->SetCommaText("Bars,Lines,Pie");
  radioGroup->SetItemIndex(1);
  auto* panel = Add<TPanel>(370, 65, 170, 40);
  panel->SetCaption("Raised panel");
  auto* lowered = Add<TPanel>(370, 112, 170, 43);
  lowered->SetCaption("Lowered, left");
  lowered->SetBevelOuter(bvLowered);
  lowered->SetBevelInner(bvRaised);
  lowered->SetBevelWidth(2);
  lowered->SetAlignment(taLeftJustify);
  auto* memo = Add<TMemo>(10, 165, 250, 90);
  memo->SetScrollBars(ssVertical);
  memo->Lines()->Add("A long first line that the memo shows on more than one row.");
  for (int i = 1; i <= 12; ++i) memo->Lines()->Add(("Memo line " + std::to_string(i)).c_str());
  // Comes after the lines are added, since adding a line can move the view.
  memo->SetTopLine(1);
  auto* progress = Add<TProgressBar>(270, 165, 270, 18);
  progress->SetPosition(60);
  auto* smooth = Add<TProgressBar>(270, 190, 270, 18);
  smooth->SetSmooth(true);
  smooth->SetPosition(35);
  auto* hbar = Add<TScrollBar>(270, 215, 270, 17);
  hbar->SetPageSize(20);
  hbar->SetPosition(30);
  auto* vbar = Add<TScrollBar>(520, 240, 17, 100);
  vbar->SetKind(sbVertical);
  // Sets the bounds again after the kind, so the bar ends up 17 wide and 100 high whatever the
  // turn did to them.
  vbar->SetBounds(520, 240, 17, 100);
  auto* speed = Add<TSpeedButton>(270, 240, 60, 24);
  speed->SetCaption("Pop");
  auto* speedDown = Add<TSpeedButton>(335, 240, 60, 24);
  speedDown->SetCaption("Easy");
  // A speed button stays down only when it belongs to a group other than 0, so this has to come
  // before SetDown.
  speedDown->SetGroupIndex(1);
  speedDown->SetAllowAllUp(true);
  speedDown->SetDown(true);
  auto* flat = Add<TSpeedButton>(400, 240, 60, 24);
  flat->SetCaption("Flat");
  flat->SetFlat(true);
  auto* image = Add<TImage>(270, 270, 64, 64);
  TBitmap* bmp = image->Picture()->Bitmap();
  bmp->SetSize(32, 32);
  bmp->Canvas()->Brush()->SetColor(clYellow);
  bmp->Canvas()->FillRect(TRect(0, 0, 32, 32));
  bmp->Canvas()->Brush()->SetColor(clRed);
  bmp->Canvas()->Ellipse(4, 4, 28, 28);
  image->SetStretch(true);
  ShowForm();
  edit->SetFocus();
  edit->SetSelStart(4);
  edit->SetSelLength(7);
  Pump();
  ASSERT_TRUE(SaveWindowToPng(form->Handle(), PicturePath("stdctrls_form.png")));
  // A few relations a person would see.
  EXPECT_GT(CountColour(progress, GetSysColor(COLOR_HIGHLIGHT), progress->ClientRect()), 50);
  // The circle is 24 pixels across in the bitmap and 48 once stretched to 64 by 64, about 1800 red
  // pixels, so 500 leaves a wide margin.
  EXPECT_GT(CountColour(image, RGB(255, 0, 0), image->ClientRect()), 500);
  EXPECT_GT(CountColour(edit, GetSysColor(COLOR_HIGHLIGHT), edit->ClientRect()), 20);
}

}  // namespace
