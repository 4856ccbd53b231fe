/*
 * Tests how chart settings are saved as one line of text and applied to another chart, and then
 * the editor dialogs that change the same chart objects. The text encodes a block whose first byte
 * tells how the component stream is stored, 1 for packed and 2 for raw, followed by 16-bit lengths
 * with the low byte first. Small helpers take that block apart and rebuild it, so damaged variants
 * can be derived from a good one. The dialog tests do their checks in a hook that runs inside the
 * editor call, so changes made there are visible on the chart once the call returns.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "QolnLib/controls/VclutilChartCfg.h"
#include "QolnLib/services/SixBit.h"
#include "platform/chart/Chart.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/StdLists.h"
#include "platform/vcl/Streaming.h"

namespace {

// The settings text of a block of bytes, as GetChartCfg encodes its block.
AnsiString Encode(const std::vector<uint8_t>& block) {
  TMemoryStream s;
  // An empty vector may have a null data pointer, so nothing is written for it.
  if (!block.empty()) s.Write(block.data(), int32_t(block.size()));
  // Writing leaves the position at the end; it goes back to the start so that the whole block is
  // encoded.
  s.SetPosition(0);
  AnsiString text;
  EncodeMIME(&s, text, false);
  return text;
}

std::vector<uint8_t> Decode(const AnsiString& text) {
  TMemoryStream s;
  EXPECT_TRUE(DecodeMIME(text, &s));
  const auto* p = static_cast<const uint8_t*>(s.Memory());
  // Copied out because the memory belongs to the stream, which ends with this function.
  return std::vector<uint8_t>(p, p + s.Size());
}

std::vector<uint8_t> StreamOf(const TComponent* c) {
  TMemoryStream s;
  WriteComponent(s, c);
  const auto* p = static_cast<const uint8_t*>(s.Memory());
  return std::vector<uint8_t>(p, p + s.Size());
}

std::vector<uint8_t> RawBlock(const std::vector<uint8_t>& stream) {
  // A stream of 300 bytes, 0x012C, gets the header 2, 0x2C, 0x01. Longer than 65535 bytes would
  // not fit the two length bytes, so callers pass short streams only.
  std::vector<uint8_t> block = {2, uint8_t(stream.size() & 0xFF), uint8_t(stream.size() >> 8)};
  block.insert(block.end(), stream.begin(), stream.end());
  return block;
}

// A chart whose settings differ from the defaults everywhere the text carries.
void Decorate(TChart& c) {
  // Two lines on purpose: the round trip must bring back both, and Caption then shows them joined
  // by a space.
  c.Title().Text()->SetText("Visitors\r\nper day");
  c.Title().Font()->SetColor(clMaroon);
  c.Title().SetBrushStyle(bsClear);
  c.SubTitle().SetCaption("sub");
  c.Foot().SetCaption("foot");
  c.SubFoot().SetCaption("subfoot");
  c.SubFoot().SetLeft(12);
  c.Frame().Color = clNavy;
  c.Frame().Width = 2;
  c.Gradient().Visible = true;
  c.Gradient().StartColor = clYellow;
  c.Legend().SetAlignment(laBottom);
  c.Legend().SetColor(clAqua);
  c.Legend().Frame().Visible = false;
  c.Zoom().Allow = false;
  c.Zoom().Animated = true;
  c.Zoom().AnimatedSteps = 3;
  c.LeftAxis().Title().SetCaption("Hits");
  c.RightAxis().Title().SetCaption("Traffic");
  c.BottomAxis().Title().SetCaption("Day");
  c.TopAxis().Title().SetCaption("Week");
  // The caption is set and yet hidden, so the visibility has to travel on its own.
  c.TopAxis().Title().SetVisible(false);
}

TEST(VclutilChartCfgTest, NothingWithoutChartOrText) {
  EXPECT_EQ(GetChartCfg(nullptr), "");
  TChart chart(nullptr);
  Decorate(chart);
  const AnsiString before = GetChartCfg(&chart);
  // An empty text or a null chart is ignored. Comparing the saved text before and after covers all
  // the settings it carries at once.
  SetChartCfg(&chart, "");
  SetChartCfg(nullptr, before);
  EXPECT_EQ(GetChartCfg(&chart), before);
}

TEST(VclutilChartCfgTest, RoundTripCopiesTheSettingsAndLeavesSeriesAndScales) {
  TChart source(nullptr);
  Decorate(source);
  const AnsiString text = GetChartCfg(&source);
  ASSERT_FALSE(text.IsEmpty());
  EXPECT_EQ(text.Length() % 4, 0);
  EXPECT_EQ(text.view().find_first_of("\r\n"), std::string_view::npos);  // one line
  EXPECT_EQ(Decode(text)[0], 1);  // a chart's stream packs smaller

  TChart target(nullptr);
  // Declared after the chart, so the series is destroyed before the chart it is attached to.
  TLineSeries line(nullptr);
  line.AddXY(1, 2);
  line.SetParentChart(&target);
  // The series, the axis range and the colour are set before loading because they are not part of
  // the text and must come through untouched.
  target.LeftAxis().SetMinMax(-5, 5);
  target.SetColor(clLime);
  SetChartCfg(&target, text);

  EXPECT_EQ(target.Title().Text()->Count(), 2);
  EXPECT_EQ(target.Title().Caption(), "Visitors per day");
  EXPECT_EQ(target.Title().Font()->Color(), clMaroon);
  EXPECT_EQ(target.Title().BrushStyle(), bsClear);
  EXPECT_EQ(target.SubTitle().Caption(), "sub");
  EXPECT_EQ(target.Foot().Caption(), "foot");
  EXPECT_EQ(target.SubFoot().Left(), 12);
  EXPECT_TRUE(target.SubFoot().CustomPosition());
  EXPECT_EQ(target.Frame().Color, clNavy);
  EXPECT_EQ(target.Frame().Width, 2);
  EXPECT_TRUE(target.Gradient().Visible);
  EXPECT_EQ(target.Gradient().StartColor, clYellow);
  EXPECT_EQ(target.Legend().Alignment(), laBottom);
  EXPECT_EQ(target.Legend().Color(), clAqua);
  EXPECT_FALSE(target.Legend().Frame().Visible);
  EXPECT_FALSE(target.Zoom().Allow);
  EXPECT_TRUE(target.Zoom().Animated);
  EXPECT_EQ(target.Zoom().AnimatedSteps, 3);
  EXPECT_EQ(target.LeftAxis().Title().Caption(), "Hits");
  EXPECT_EQ(target.RightAxis().Title().Caption(), "Traffic");
  EXPECT_EQ(target.BottomAxis().Title().Caption(), "Day");
  EXPECT_FALSE(target.TopAxis().Title().Visible());
  // Only those: series, scales and colours stay.
  EXPECT_EQ(target.SeriesCount(), 1);
  EXPECT_EQ(line.Count(), 1);
  EXPECT_EQ(target.LeftAxis().Minimum(), -5);
  EXPECT_FALSE(target.LeftAxis().Automatic());
  EXPECT_EQ(target.Color(), clLime);
  // And the copy says the same as its source.
  TChart again(nullptr);
  SetChartCfg(&again, GetChartCfg(&target));
  EXPECT_EQ(again.Title().Caption(), "Visitors per day");
}

TEST(VclutilChartCfgTest, UnpackedBlockReadsToo) {
  TChart source(nullptr);
  Decorate(source);
  TChart target(nullptr);
  // GetChartCfg packed the same settings in the test above, so the raw form has to be built by
  // hand to reach the reader's other branch.
  SetChartCfg(&target, Encode(RawBlock(StreamOf(&source))));
  EXPECT_EQ(target.LeftAxis().Title().Caption(), "Hits");
  EXPECT_EQ(target.Legend().Alignment(), laBottom);
}

TEST(VclutilChartCfgTest, DamagedTextsAreRefusedAndChangeNothing) {
  TChart source(nullptr);
  Decorate(source);
  const AnsiString good = GetChartCfg(&source);
  const std::vector<uint8_t> packed = Decode(good);
  const std::vector<uint8_t> stream = StreamOf(&source);

  // The header cases claim more than they hold: {2, 0x00, 0x10, 1, 2, 3} announces 4096 bytes and
  // brings 3, and the packed one announces 65535.
  std::vector<AnsiString> texts = {
      "@@@@",                                       // not the alphabet
      good.SubString(1, good.Length() - 8),         // cut short
      good + "AB",                                  // a last group of two symbols
      Encode({0}),                                  // tag 0: no stream
      Encode({7, 1, 2, 3}),                         // unknown tag
      Encode({1, 2}),                               // header cut
      Encode({1, 0xFF, 0xFF, 0x10, 0x00, 1, 2, 3}),  // packed length past the end
      Encode({2, 0x00, 0x10, 1, 2, 3}),             // raw length past the end
      Encode({2, 0, 0}),                            // an empty stream
      Encode(RawBlock({'T', 'P', 'F', '0', 5, 'T', 'E', 'd', 'i', 't'})),  // cut component
      Encode(RawBlock({'X', 'X', 'X', 'X', 0, 0})),                     // no signature
  };
  // Packed data that does not unpack to the length stored with it.
  for (int delta : {-1, +1}) {
    std::vector<uint8_t> b = packed;
    // Bytes 3 and 4 hold the unpacked length. Being off by one in either direction must be
    // noticed, so a result that is too long fails just as one that is too short.
    const int n = b[3] | b[4] << 8;
    b[3] = uint8_t((n + delta) & 0xFF);
    b[4] = uint8_t((n + delta) >> 8);
    texts.push_back(Encode(b));
  }
  {
    std::vector<uint8_t> b = packed;
    b[b.size() / 2] ^= 0x5A;  // damaged packed bytes
    texts.push_back(Encode(b));
  }
  // Packed bytes that would unpack whole, with a stored length that runs past
  // the text's end: what lies beyond must never be read.
  for (int beyond : {3, 64, 1000}) {
    std::vector<uint8_t> b = packed;
    // Bytes 1 and 2 hold the packed length. Only this number changes and the data stays intact, so
    // the bounds check is the sole thing that can refuse the text.
    const int p = (b[1] | b[2] << 8) + beyond;
    b[1] = uint8_t(p & 0xFF);
    b[2] = uint8_t(p >> 8);
    texts.push_back(Encode(b));
  }
  {
    TEdit edit(nullptr);  // a sound stream of another class
    texts.push_back(Encode(RawBlock(StreamOf(&edit))));
  }
  {
    std::vector<uint8_t> s = stream;
    // One byte in the middle is replaced, so reading starts well and fails halfway, the case in
    // which a chart could be left partly changed.
    s[s.size() / 2] = 0xEE;  // a value tag no reader knows
    texts.push_back(Encode(RawBlock(s)));
  }

  for (size_t i = 0; i < texts.size(); ++i) {
    // Adds the index to failure messages, which is how to tell which text was accepted.
    SCOPED_TRACE(i);
    TChart target(nullptr);
    target.Title().SetCaption("kept");
    target.LeftAxis().Title().SetCaption("kept too");
    const AnsiString before = GetChartCfg(&target);
    EXPECT_THROW(SetChartCfg(&target, texts[i]), EReadError);
    // Throwing is not enough: the target must still save to the same text, so settings read before
    // the error must not have reached it.
    EXPECT_EQ(GetChartCfg(&target), before);
  }
}

TEST(VclutilChartCfgTest, AStreamTooLongForItsLengthsIsRefused) {
  TChart chart(nullptr);
  // Text that packs well but whose stream passes 65535 bytes.
  chart.Title().SetCaption(AnsiString(std::string(70000, 'x')));
  EXPECT_GT(StreamOf(&chart).size(), 65535u);
  // The unpacked length is stored in 16 bits as well, so packing well does not help. The refusal
  // is an empty text, not an exception.
  EXPECT_EQ(GetChartCfg(&chart), "");
  // Just below the limit it is still written and read back whole.
  chart.Title().SetCaption(AnsiString(std::string(60000, 'y')));
  ASSERT_LT(StreamOf(&chart).size(), 65536u);
  TChart target(nullptr);
  SetChartCfg(&target, GetChartCfg(&chart));
  EXPECT_EQ(target.Title().Caption().Length(), 60000);
}

// ---- the editor pages ----

std::function<void(TForm*)> seen;
// The hook is compared with &TestHook as a plain function, which cannot carry captures. It
// therefore forwards to seen, where a test puts a lambda with its own state.
void TestHook(TForm* form) {
  if (seen) seen(form);
}

// Gives null when no component has that name or when it is of another class. Most callers use the
// result directly, so the names must match the form.
template <class T>
T* Part(TForm* form, const char* name) {
  return dynamic_cast<T*>(form->FindComponent(name));
}

// The editor is shown after its show hook runs: its picture is taken once
// the modal loop goes idle, which also closes it.
class EditorTest : public ctltest::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    TeeOnShowEditor = TestHook;
    idle = std::make_unique<TApplicationEvents>(nullptr);
    idle->OnIdle = [this](TObject*, bool&) {
      // Does nothing until a hook has asked for a picture through ShootWhenShown.
      if (!shoot) return;
      ctltest::SaveShot(shoot->Handle(), shotName);
      // Setting a modal result ends the dialog's loop. The pointer is cleared right after, so a
      // later idle call does not touch a form that may be gone.
      shoot->SetModalResult(mrOk);
      shoot = nullptr;
    };
  }
  void TearDown() override {
    // The idle handler refers to this fixture, and seen may refer to locals of a finished test.
    // Both go, together with the hook, before the base class tears down the rest.
    idle.reset();
    TeeOnShowEditor = nullptr;
    seen = nullptr;
    FormTest::TearDown();
  }
  void ShootWhenShown(TForm* form, const std::string& name) {
    shoot = form;
    shotName = name;
  }
  std::unique_ptr<TApplicationEvents> idle;
  TForm* shoot = nullptr;
  std::string shotName;
};

TEST_F(EditorTest, LegendEditorShowsOnlyItsPageAndWritesThrough) {
  TChart chart(nullptr);
  int shown = 0;
  seen = [&, this](TForm* form) {
    ++shown;
    auto* legendPage = Part<TTabSheet>(form, "TabLegend");
    // This assertion leaves only the lambda, not the test, so the checks after EditLegend still
    // run.
    ASSERT_TRUE(legendPage);
    EXPECT_TRUE(legendPage->Visible());
    EXPECT_TRUE(Part<TPageControl>(form, "PageControl1")->Visible());
    // The page and its tab are checked separately, since a hidden page could still leave a tab to
    // click.
    for (const char* other : {"TabTitle", "TabAxis"}) {
      EXPECT_FALSE(Part<TTabSheet>(form, other)->Visible()) << other;
      EXPECT_FALSE(Part<TTabSheet>(form, other)->TabVisible()) << other;
    }
    EXPECT_FALSE(Part<TSpeedButton>(form, "BAdd")->Visible());
    EXPECT_FALSE(Part<TSpeedButton>(form, "BDelete")->Visible());
    EXPECT_FALSE(Part<TWinControl>(form, "PanelButtons")->Visible());
    auto* box = Part<TCheckBox>(form, "CBLegendVisible");
    EXPECT_EQ(box->Font()->Name(), "Small Fonts");
    EXPECT_EQ(box->Font()->Size(), 6);
    EXPECT_EQ(box->Font()->Charset(), 204);
    // This only notes the request; the picture is taken at idle time, after the changes below, and
    // so shows them.
    ShootWhenShown(form, "chart_editor_legend_page");
    box->SetChecked(false);
    Part<TComboBox>(form, "CBLegendAlignment")->SetItemIndex(2);
    // Choosing an item from code does not raise OnChange, so the handler is called by hand to pass
    // index 2, the top position, on to the chart.
    Part<TComboBox>(form, "CBLegendAlignment")->OnChange(nullptr);
  };
  EditLegend(&chart);
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(chart.Legend().Visible());
  EXPECT_EQ(chart.Legend().Alignment(), laTop);
  EXPECT_EQ(TeeOnShowEditor, &TestHook);  // the hook that was there before
}

TEST_F(EditorTest, TitleAndAxisPagesEditTheirObjects) {
  TChart chart(nullptr);
  seen = [](TForm* form) {
    EXPECT_TRUE(Part<TTabSheet>(form, "TabTitle")->Visible());
    EXPECT_FALSE(Part<TTabSheet>(form, "TabAxis")->Visible());
    Part<TEdit>(form, "ETitleText")->SetText("Edited");
  };
  EditTitles(&chart);
  EXPECT_EQ(chart.Title().Caption(), "Edited");

  seen = [](TForm* form) {
    EXPECT_TRUE(Part<TTabSheet>(form, "TabAxis")->Visible());
    Part<TEdit>(form, "EAxisTitle")->SetText("Hits");
    Part<TEdit>(form, "EAxisMinimum")->SetText("-2.5");
    Part<TEdit>(form, "EAxisMaximum")->SetText("x");  // not a number yet: nothing changes
    // After the rejected "x" a valid number must still be taken, and the minimum entered earlier
    // must survive both.
    Part<TEdit>(form, "EAxisMaximum")->SetText("40");
  };
  EditAxis(&chart);
  // EditAxis receives only the chart; the left axis is the one it edits.
  EXPECT_EQ(chart.LeftAxis().Title().Caption(), "Hits");
  EXPECT_EQ(chart.LeftAxis().Minimum(), -2.5);
  EXPECT_EQ(chart.LeftAxis().Maximum(), 40);
  EXPECT_FALSE(chart.LeftAxis().Automatic());
  EditTitles(nullptr);  // nothing without a chart
}

TEST_F(EditorTest, AFailingEditorIsSwallowedAndTheHookComesBack) {
  TChart chart(nullptr);
  // Thrown from within the editor's show hook, so the previous hook has to be put back on the
  // error path too.
  seen = [](TForm*) { throw Exception("editor failed"); };
  EXPECT_NO_THROW(EditAxis(&chart));
  EXPECT_EQ(TeeOnShowEditor, &TestHook);
  // The second round starts without a hook: null must come back as null, not as the hook seen
  // earlier.
  TeeOnShowEditor = nullptr;
  EXPECT_NO_THROW(EditLegend(&chart));
  EXPECT_EQ(TeeOnShowEditor, nullptr);
}

TEST_F(EditorTest, TheWholeEditorForAPicture) {
  TChart chart(nullptr);
  chart.LeftAxis().Title().SetCaption("Hits");
  // Makes a picture and checks nothing; the idle handler takes it and closes the dialog.
  seen = [this](TForm* form) { ShootWhenShown(form, "chart_editor_whole"); };
  EditChartAxis(nullptr, &chart.LeftAxis());
}

}  // namespace
