// TKnob's parameters, strips, geometry and painting.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ControlsTestSupport.h"
#include "QolnLib/controls/Tknob.h"
#include "platform/rtl/MemoryStream.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Palette.h"
#include "platform/vcl/Streaming.h"
#include "platform/win32/InputSimulator.h"
#include "platform/win32/WindowSystem.h"

namespace {

using ctltest::FrameColour;
using ctltest::MakePicture;
using ctltest::MakeStrip;
using ctltest::Rgb;
using ctltest::ScreenPixel;

// ---- the parameter on its own ----

TEST(KnobParamTest, ChangeRuleClampsAndAsksOnlyForChanges) {
  // Nothing sets a range here, so the test leans on the default of 0 to 100: 150 is held to 100
  // and -5 to 0.
  TKnobParamValueHolder p(nullptr);
  std::vector<double> asked;
  // The handler gets the value by reference and after clamping, so it sees 100 and not 150, and it
  // may still replace what is about to be stored.
  p.OnValueChanging = [&](TObject*, double& v) { asked.push_back(v); };
  p.SetValue(150);
  EXPECT_EQ(asked, std::vector<double>{100});
  EXPECT_EQ(p.StoredValue(), 100);
  p.SetValue(100);
  EXPECT_EQ(asked.size(), 1u) << "the same value raises nothing";
  p.SetValue(-5);
  EXPECT_EQ(p.StoredValue(), 0);

  // A handler that puts the present value back leaves value and hint alone.
  p.SetValue(40);
  // Taken before the attempted change. The handler below turns 70 back into the stored 40, so the
  // holder has to compare again after the call, not just before it.
  const AnsiString hint = p.HintText();
  p.OnValueChanging = [&](TObject*, double& v) { v = 40; };
  p.SetValue(70);
  EXPECT_EQ(p.StoredValue(), 40);
  EXPECT_EQ(p.HintText(), hint);

  // The handler has to go first. It forces 40, so with it in place the value would stay at 40
  // whether or not the disabled state blocked the change.
  p.OnValueChanging = nullptr;
  p.SetStateType(knobDisabled);
  p.SetValue(80);
  EXPECT_EQ(p.StoredValue(), 40) << "a disabled parameter ignores every change";
}

// The text is picked in steps. The lowest, middle and highest values have words of their own, and
// other values go through the format. A muted or disabled state replaces the value's text in the
// hint.
TEST(KnobParamTest, HintTexts) {
  struct Case {
    double value;
    const char* format;
    const char* minStr;
    const char* expected;
  };
  // An empty MinStr sends the minimum on to the format, so 0 reads "0". A format is used only if
  // it suits a single double: "%s", "%d", "%n%f" and "%f %f" fall back to the rounded number, 42.6
  // giving "43". An escaped "%%" is no conversion, so "100%%: %.1f" passes, and an empty format
  // gives an empty text.
  const Case cases[] = {
      {0, "%.0f", "Min", "Min"},   {100, "%.0f", "Min", "Max"},     {50, "%.0f", "Min", "Mid"},
      {42.6, "%.0f", "Min", "43"}, {0, "%.0f", "", "0"},            {42.6, "%.2f dB", "Min", "42.60 dB"},
      {42.6, "%s", "Min", "43"},   {42.6, "%n%f", "Min", "43"},     {42.6, "%d", "Min", "43"},
      {42.6, "%f %f", "Min", "43"}, {42.6, "", "Min", ""},          {42.6, "100%%: %.1f", "Min", "100%: 42.6"},
  };
  for (const Case& c : cases) {
    // A new holder for each row, so no format or MinStr carries over from the row before.
    TKnobParamValueHolder p(nullptr);
    p.SetFormat(c.format);
    p.SetMinStr(c.minStr);
    EXPECT_EQ(p.ValueText(c.value), c.expected) << c.value << " " << c.format;
  }
  TKnobParamValueHolder p(nullptr);
  p.SetValue(30);
  EXPECT_EQ(p.HintText(), "30");
  p.SetStateType(knobMuted);
  EXPECT_EQ(p.HintText(), "Muted");
  p.SetStateType(knobDisabled);
  EXPECT_EQ(p.HintText(), "Disabled");
  // Switched off while the hint reads "Disabled". The return to knobWorked would otherwise write
  // the value's text again.
  p.SetAutoHint(false);
  p.SetStateType(knobWorked);
  EXPECT_EQ(p.HintText(), "Disabled") << "without AutoHint the text stays";
}

// With a handler attached the owner of the handler keeps the automation flag, and the holder's own
// copy is left alone. Without one the holder falls back on its own flag.
TEST(KnobParamTest, AutomationAndExternalValues) {
  TKnobParamValueHolder p(nullptr);
  bool told = false;
  p.OnSetIsAutomated = [&](TObject*, bool& v) { told = v; };
  p.SetAutomated(true);
  EXPECT_TRUE(told);
  EXPECT_FALSE(p.StoredAutomated()) << "the handler keeps the flag";
  p.OnSetIsAutomated = nullptr;
  // The getter's answer wins over the stored flag, which is still false at this point.
  p.OnGetIsAutomated = [](TObject*, bool& v) { v = true; };
  EXPECT_TRUE(p.GetAutomated());
  p.SetAutomated(true);  // already so: nothing
  p.OnGetIsAutomated = nullptr;
  p.SetAutomated(false);
  EXPECT_FALSE(p.GetAutomated());

  // Reading through GetValue also stores what the handler supplied, so StoredValue follows without
  // a call to SetValue.
  p.OnGetExtValue = [](TObject*, double& v) { v = 77; };
  EXPECT_EQ(p.GetValue(), 77);
  EXPECT_EQ(p.StoredValue(), 77);
}

TEST(KnobParamTest, PositionToValue) {
  TKnobParamValueHolder p(nullptr);
  // The area is 50 wide and 200 high. Positions count from its own corner, not from the origin of
  // the control: y = 50 gives 50 / 200 = 25%, where subtracting the top of 10 would give 20%.
  p.SetArea(TRect(10, 10, 60, 210));
  EXPECT_EQ(p.PixPosInRectToValue(0, 50), 25);
  EXPECT_EQ(p.PixPosInRectToValue(0, 250), 125) << "the change rule clamps, not this";
  // Inversion mirrors the result within the range, so 25 becomes 100 - 25 = 75.
  p.SetInverted(true);
  EXPECT_EQ(p.PixPosInRectToValue(0, 50), 75);
  // Now only x counts, measured against the width: 25 / 50 is the middle, which is 50 inverted or
  // not.
  p.SetMouseXYDependency(mdX);
  EXPECT_EQ(p.PixPosInRectToValue(25, 0), 50);
  // With no width there is nothing to divide by, so the stored value comes back instead.
  p.SetArea(TRect(0, 0, 0, 0));
  p.SetValue(12);
  EXPECT_EQ(p.PixPosInRectToValue(25, 0), 12) << "an area of no extent keeps the value";
}

// ---- the knob on a form ----

class KnobTest : public ctltest::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    form->SetBounds(40, 40, 360, 300);
    form->SetColor(Rgb(250, 250, 250));
    knob = Add(knbtpeKnob, 8, 8, 32, 32);
    form->Show();
    ProcessPendingMessages();
  }
  // The form owns each control made here and frees it, so the tests keep plain pointers and never
  // delete a knob themselves.
  TKnob* Add(KINDTYPE kind, int x, int y, int w, int h) {
    auto* k = new TKnob(form.get());
    k->SetParent(form.get());
    k->SetBounds(x, y, w, h);
    k->SetKind(kind);
    return k;
  }
  // A vertical slider: a track of two halves (light before the thumb with
  // DualTrackImage), a thumb strip of 20 x 10 frames.
  TKnob* AddSlider(int x, bool dual) {
    // The control is 40 x 200 and the track 6 x 180, which leaves background visible around the
    // track. The geometry tests calculate with these sizes.
    TKnob* s = Add(knbtpeSlider, x, 20, 40, 200);
    s->SetBkColor(Rgb(30, 30, 30));
    // The image gets an owner but no parent, so it is never shown itself and serves only as a
    // holder for the track's bitmap.
    auto* track = new TImage(form.get());
    TBitmap* b = track->Picture()->Bitmap();
    b->SetSize(dual ? 12 : 6, 180);
    track->SetBounds(0, 0, b->Width(), b->Height());
    b->Canvas()->Brush()->SetColor(Rgb(200, 200, 0));
    b->Canvas()->FillRect(TRect(0, 0, 6, 180));
    if (dual) {
      b->Canvas()->Brush()->SetColor(Rgb(0, 120, 200));
      b->Canvas()->FillRect(TRect(6, 0, 12, 180));
    }
    s->SetDualTrackImage(dual);
    s->SetTrackImage(track);
    // Orientation and count are both given because the frames are not square. Automatic cutting
    // takes squares of the shorter side, which would split this 20 x 40 strip into two frames
    // instead of four.
    s->SetKnobImagesOrientation(orVertical);
    s->SetForcedKnobCount(4);
    s->SetKnobImages(MakeStrip(form.get(), 4, 20, 10, true));
    return s;
  }

  TKnob* knob = nullptr;
};

TEST_F(KnobTest, StripsAreCut) {
  struct Case {
    int w, h;
    ORIENTATION orientation;
    int16_t forced;
    vFrameStrip expected;
  };
  // Automatic orientation follows the longer side, cuts squares and ignores the forced count. A
  // fixed orientation divides by the forced count, 320 / 4 = 80, or cuts squares when it is 0.
  // Integer division sets the odd results: 30 / 20 is one frame, 32 / 320 is none, and 10 pixels
  // over 40 frames leave a height of 0 and a count of 0.
  const Case cases[] = {
      {320, 32, orAuto, 0, {32, 32, 10, false}},      {32, 320, orAuto, 0, {32, 32, 10, true}},
      {320, 32, orAuto, 4, {32, 32, 10, false}},      {320, 32, orHorizontal, 4, {80, 32, 4, false}},
      {32, 320, orVertical, 5, {32, 64, 5, true}},    {320, 32, orVertical, 0, {320, 320, 0, true}},
      {30, 20, orHorizontal, 0, {20, 20, 1, false}},  {10, 10, orVertical, 40, {10, 0, 0, true}},
  };
  for (const Case& c : cases) {
    TImage* strip = MakePicture(form.get(), c.w, c.h, clRed);
    knob->SetKnobImagesOrientation(c.orientation);
    knob->SetForcedKnobCount(c.forced);
    knob->SetKnobImages(strip);
    // True even for the rows that end with no frames: the result says that a strip is present, not
    // that it can be drawn from.
    EXPECT_TRUE(knob->CalcKnobMisc());
    const vFrameStrip& s = knob->Strip();
    EXPECT_EQ(s.width, c.expected.width) << c.w << "x" << c.h;
    EXPECT_EQ(s.height, c.expected.height) << c.w << "x" << c.h;
    EXPECT_EQ(s.count, c.expected.count) << c.w << "x" << c.h;
    EXPECT_EQ(s.vertical, c.expected.vertical) << c.w << "x" << c.h;
    // Deleted while the knob still refers to it, so every round also checks that the knob lets go
    // of a strip that dies first.
    delete strip;
  }
  EXPECT_FALSE(knob->CalcKnobMisc()) << "the deleted strip left no reference";
  EXPECT_EQ(knob->Strip().count, 0);
}

TEST_F(KnobTest, FrameOfAValue) {
  knob->SetKnobImages(MakeStrip(form.get(), 10, 32, 32, false));
  knob->CalcKnobMisc();
  struct Case {
    double value;
    bool inverted;
    int frame;
  };
  // With ten frames the maximum must land on the last index, 9, and not on 10. Inversion counts
  // from the other end: 55 shows frame 5, and 9 - 5 = 4 when inverted.
  for (const Case& c : {Case{0, false, 0}, Case{55, false, 5}, Case{100, false, 9}, Case{99.9, false, 9},
                        Case{100, true, 0}, Case{0, true, 9}, Case{55, true, 4}}) {
    knob->KnobVal()->SetInverted(c.inverted);
    knob->CalcKnobIndex(c.value);
    EXPECT_EQ(knob->FrameIndex(), c.frame) << c.value << (c.inverted ? " inverted" : "");
  }
  // The minimum is 0 too, so the range is empty and the index keeps the 4 left by the last row
  // above.
  knob->KnobVal()->SetMax(0);  // no range: the frame stays
  knob->CalcKnobIndex(50);
  EXPECT_EQ(knob->FrameIndex(), 4);
}

TEST_F(KnobTest, KnobShowsTheFrameOfItsValue) {
  knob->SetKnobImages(MakeStrip(form.get(), 10, 32, 32, false));
  EXPECT_EQ(ScreenPixel(knob, 1, 1), FrameColour(0));
  knob->KnobVal()->SetValue(55);
  ProcessPendingMessages();
  EXPECT_EQ(ScreenPixel(knob, 1, 1), FrameColour(5));
  knob->KnobVal()->SetValue(100);
  // The window's own DC is read straight after SetValue, with no messages handled in between, so
  // the new frame can only come from drawing done inside the value change.
  HDC dc = GetDC(knob->Handle());
  EXPECT_EQ(TColor(GetPixel(dc, 1, 1)), FrameColour(9)) << "a value change reaches the screen without a paint";
  ReleaseDC(knob->Handle(), dc);

  // A bigger control stretches the frame over its client area.
  knob->SetBounds(8, 8, 64, 64);
  // The pixel lies outside an unscaled 32 x 32 frame, so it has this colour only if the frame was
  // stretched.
  EXPECT_EQ(ScreenPixel(knob, 62, 62), FrameColour(9));
}

TEST_F(KnobTest, StripsByState) {
  // The last argument of MakeStrip marks the strip's set, and FrameColour takes the same number
  // second. The value stays 0 throughout, so a change of colour means a change of strip.
  knob->SetKnobImages(MakeStrip(form.get(), 4, 32, 32, false, 0));
  knob->SetKnobImagesPressed(MakeStrip(form.get(), 4, 32, 32, false, 2));
  EXPECT_EQ(ScreenPixel(knob, 1, 1), FrameColour(0, 0));
  knob->KnobVal()->SetState(kpsHotTracked);
  EXPECT_EQ(knob->CurrentKnobImages(), knob->KnobImages()) << "no hot strip: the present one stays";
  knob->KnobVal()->SetState(kpsPressed);
  EXPECT_EQ(ScreenPixel(knob, 1, 1), FrameColour(0, 2));
  knob->SetKnobImagesHotTracked(MakeStrip(form.get(), 4, 32, 32, false, 1));
  knob->KnobVal()->SetState(kpsHotTracked);
  EXPECT_EQ(ScreenPixel(knob, 1, 1), FrameColour(0, 1));
  knob->KnobVal()->SetAllowHilightHotTrack(false);
  // Passing through kpsNormal brings the normal strip back first. With highlighting off, the hot
  // state that follows must leave it in place.
  knob->KnobVal()->SetState(kpsNormal);
  knob->KnobVal()->SetState(kpsHotTracked);
  EXPECT_EQ(ScreenPixel(knob, 1, 1), FrameColour(0, 0));
}

// ThumbPos is the centre of the thumb. The offsets and the centre position are fractions of the
// control's 40 x 200 size, the offsets along the track and the centre position across it.
TEST_F(KnobTest, ThumbGeometry) {
  TKnob* s = AddSlider(60, false);
  ProcessPendingMessages();
  s->SetTrackBegOffPos(0.1);
  s->ApplyNewImages();
  EXPECT_EQ(s->ThumbPos(), TPoint(20, 20)) << "value 0 at 10% of the height";
  struct Case {
    double value, beg, end, centre;
    bool inverted;
    ORIENTATION orientation;
    TPoint thumb;
  };
  // Value 100 with an end offset of 0.1 sits at 200 * 0.9 = 180. Inverted, value 0 moves to the
  // far end, 200 * 0.8 = 160. In the last row the track runs from 20 to 40 across, and 25 inverted
  // is 75% of the way: 20 + 15 = 35. Automatic orientation follows the taller side.
  const Case cases[] = {
      {100, 0.1, 0.1, 0.5, false, orVertical, {20, 180}}, {50, 0, 0, 0.25, false, orAuto, {10, 100}},
      {0, 0.1, 0.2, 0.5, true, orVertical, {20, 160}},    {25, 0, 0, 0.5, false, orHorizontal, {10, 100}},
      {25, 0.5, 0, 0.5, true, orHorizontal, {35, 100}},
  };
  for (const Case& c : cases) {
    s->SetTrackBegOffPos(c.beg);
    s->SetTrackEndOffPos(c.end);
    s->SetTrackCenterPos(c.centre);
    s->SetTrackOrientation(c.orientation);
    s->TrackVal()->SetInverted(c.inverted);
    s->TrackVal()->SetValue(c.value);
    s->ApplyNewImages();
    EXPECT_EQ(s->ThumbPos(), c.thumb) << c.value;
    // The area of KnobVal travels with the thumb and is one 20 x 10 frame around its centre.
    const TRect area = s->KnobVal()->Area();
    EXPECT_EQ(area, TRect(c.thumb.x - 10, c.thumb.y - 5, c.thumb.x + 10, c.thumb.y + 5));
  }
  s->TrackVal()->SetMax(0);
  s->TrackVal()->SetMin(0);
  s->CalcKnobPosInTrack(10);
  EXPECT_EQ(s->ThumbPos(), TPoint(35, 100)) << "no range: the thumb stays";
}

TEST_F(KnobTest, SliderPaintsTrackAndThumb) {
  TKnob* s = AddSlider(60, true);
  // The two parameters share the work: TrackVal places the thumb, here at half the height, and
  // KnobVal chooses the frame drawn on it.
  s->TrackVal()->SetValue(50);
  s->KnobVal()->SetValue(60);
  ProcessPendingMessages();
  EXPECT_EQ(ScreenPixel(s, 2, 2), Rgb(30, 30, 30)) << "the background outside the track";
  EXPECT_EQ(ScreenPixel(s, 19, 40), Rgb(200, 200, 0)) << "the first half before the thumb";
  EXPECT_EQ(ScreenPixel(s, 19, 160), Rgb(0, 120, 200)) << "the second half after it";
  EXPECT_EQ(ScreenPixel(s, 11, 97), FrameColour(2)) << "the thumb shows the frame of KnobVal";

  // Moving the thumb redraws only the band it crossed; the result is the
  // same picture as a full paint.
  s->TrackVal()->SetValue(80);
  // The frame changes as well as the place, so the partial redraw has to deal with both.
  s->KnobVal()->SetValue(100);
  TBitmap partial;
  // Copied before the buffer is marked stale, because DrawAll paints over it and the partial
  // result would be lost.
  partial.Assign(s->BackBuffer());
  s->BackBufferStale();
  s->DrawAll();
  for (int y = 0; y < 200; y += 3)
    for (int x = 0; x < 40; x += 3)
      ASSERT_EQ(partial.Canvas()->Pixels(x, y), s->BackBuffer()->Canvas()->Pixels(x, y)) << x << "," << y;
  // y = 150 was behind the thumb at 100 and is now before it at 160, so its colour has switched to
  // the first half.
  EXPECT_EQ(ScreenPixel(s, 19, 150), Rgb(200, 200, 0));
}

TEST_F(KnobTest, Overlays) {
  knob->SetKnobImages(MakeStrip(form.get(), 4, 32, 32, false));
  // An 8 x 8 picture centred in 32 x 32 covers 12 to 19, which makes (12, 12) its first pixel and
  // (20, 20) the first one past it.
  knob->SetMuteUpdrawImage(MakePicture(form.get(), 8, 8, Rgb(255, 0, 255)));
  knob->SetDisableUpdrawImage(MakePicture(form.get(), 8, 8, Rgb(0, 0, 0)));
  knob->KnobVal()->SetStateType(knobMuted);
  EXPECT_EQ(ScreenPixel(knob, 12, 12), Rgb(255, 0, 255)) << "centred in the knob's area";
  EXPECT_NE(ScreenPixel(knob, 20, 20), Rgb(255, 0, 255));
  knob->KnobVal()->SetStateType(knobDisabled);
  EXPECT_EQ(ScreenPixel(knob, 12, 12), Rgb(0, 0, 0));
  knob->KnobVal()->SetStateType(knobWorked);
  // The automation frame is drawn one pixel in from the edge, so column 0 still shows the strip.
  // The focus frame further down uses that outermost column.
  knob->TrackVal()->SetAutomated(true);
  EXPECT_EQ(ScreenPixel(knob, 1, 5), clLime);
  EXPECT_EQ(ScreenPixel(knob, 0, 5), FrameColour(0));
  knob->TrackVal()->SetAutomated(false);
  knob->SetFocus();
  ProcessPendingMessages();
  EXPECT_EQ(ScreenPixel(knob, 0, 5), clGray) << "the focus frame";
  knob->SetNeedFocusRect(false);
  EXPECT_EQ(ScreenPixel(knob, 0, 5), FrameColour(0));
}

TEST_F(KnobTest, AutoSizeTakesTheFrameOrTheTrack) {
  knob->SetKnobImages(MakeStrip(form.get(), 4, 24, 20, false));
  knob->SetKnobImagesOrientation(orHorizontal);
  // Without the forced count the 96 x 20 strip would be cut into squares of 20, and the width
  // would come out as 20 instead of 24.
  knob->SetForcedKnobCount(4);
  knob->SetAutoSize(true);
  EXPECT_EQ(knob->Width(), 24);
  EXPECT_EQ(knob->Height(), 20);
  TKnob* s = AddSlider(60, true);
  s->SetAutoSize(true);
  EXPECT_EQ(s->Width(), 6) << "one of the two track variants";
  EXPECT_EQ(s->Height(), 180);
}

TEST_F(KnobTest, ReloadMessageMakesTheLookAgain) {
  TImage* strip = MakeStrip(form.get(), 4, 32, 32, false);
  knob->SetKnobImages(strip);
  EXPECT_EQ(ScreenPixel(knob, 1, 1), FrameColour(0));
  // Painting on the strip's bitmap does not make the knob draw again. It keeps showing its back
  // buffer until the message below makes it read the strip anew.
  strip->Picture()->Bitmap()->Canvas()->SetPixels(1, 1, clRed);
  EXPECT_EQ(ScreenPixel(knob, 1, 1), FrameColour(0)) << "the back buffer still holds the old look";
  SendMessage(knob->Handle(), WM_USER + 100, 0, 0);
  EXPECT_EQ(ScreenPixel(knob, 1, 1), clRed);
}

TEST_F(KnobTest, StreamedFormatIsChecked) {
  // The format is stored and streamed unchanged even though it cannot print a number. The check
  // comes when a text is made, which the copy shows further down.
  knob->KnobVal()->SetFormat("%s%s%s");
  knob->KnobVal()->SetMin(-10);
  knob->TrackVal()->SetMouseXYDependency(mdX);
  knob->SetName("Knob1");
  TMemoryStream stream;
  WriteComponent(stream, knob);
  stream.SetPosition(0);
  // The copy has no owner, so the streamed name cannot clash with that of the knob it was written
  // from.
  TKnob copy(nullptr);
  ReadComponent(stream, &copy);
  EXPECT_EQ(copy.KnobVal()->Format(), "%s%s%s");
  EXPECT_EQ(copy.KnobVal()->GetMin(), -10);
  EXPECT_EQ(copy.TrackVal()->MouseXYDependency(), mdX);
  EXPECT_EQ(copy.KnobVal()->ValueText(42.6), "43") << "a format unfit for one double is not used";
  Tknob::Register();
  const auto page = PaletteComponents("Qoln");
  EXPECT_NE(std::find(page.begin(), page.end(), TKnob::StaticClass()), page.end());
}

// Checks nothing by itself: it sets up the looks side by side and saves a picture of the form.
TEST_F(KnobTest, LooksInTheirStates) {
  form->SetBounds(40, 40, 420, 260);
  knob->SetKnobImages(MakeStrip(form.get(), 10, 32, 32, false));
  knob->KnobVal()->SetValue(70);
  TKnob* muted = Add(knbtpeKnob, 48, 8, 32, 32);
  // Several knobs may share one strip. The form owns the image and the knobs only refer to it.
  muted->SetKnobImages(knob->KnobImages());
  muted->SetMuteUpdrawImage(MakePicture(form.get(), 10, 10, Rgb(200, 0, 0)));
  muted->KnobVal()->SetStateType(knobMuted);
  TKnob* automated = Add(knbtpeKnob, 88, 8, 32, 32);
  automated->SetKnobImages(knob->KnobImages());
  automated->KnobVal()->SetAutomated(true);
  automated->KnobVal()->SetValue(30);
  TKnob* check = Add(knbtpeCheckBox, 128, 8, 24, 24);
  check->SetKnobImages(MakeStrip(form.get(), 2, 24, 24, false, 2));
  check->KnobVal()->SetMax(1);
  check->KnobVal()->SetValue(1);
  AddSlider(180, false)->TrackVal()->SetValue(30);
  AddSlider(240, true)->TrackVal()->SetValue(70);
  ProcessPendingMessages();
  // Paints the form and its children before the call returns, so the shot does not depend on paint
  // messages still waiting.
  RedrawWindow(form->Handle(), nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  ctltest::SaveShot(form->Handle(), "knobs");
}

}  // namespace
