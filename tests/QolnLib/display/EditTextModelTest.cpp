// The edit engine's text model: construction, the whole text, register
// colours, tab expansion, input masks, and the appearance changes of a line
// in their packed and unpacked forms.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "QolnLib/display/vEditEngine.h"
#include "tests/QolnLib/display/EditEngineTestSupport.h"

namespace {

// (position, kind, value) of every stored change, in packed order.
using Triple = std::tuple<int, int, int>;

std::vector<Triple> Packed(const vEditLine& line) {
  std::vector<Triple> out;
  for (int i = 0; i + 2 < line.packedAppear.count; i += 3)
    out.emplace_back(line.packedAppear.data[i], int16_t(line.packedAppear.data[i + 1]), line.packedAppear.data[i + 2]);
  return out;
}

std::vector<Triple> Unpacked(vEditLine& line) {
  std::vector<Triple> out;
  for (int p = 0; p < line.unpackedAppear.count; ++p)
    for (int i = 0; i < line.unpackedAppear.data[p].count; ++i)
      out.emplace_back(p, line.unpackedAppear.data[p].data[i].kind, line.unpackedAppear.data[p].data[i].value);
  return out;
}

TEST(EditTextModel, ConstructionDefaults) {
  vEditEngine e;
  EXPECT_EQ(e.RememberedXPos, -1);
  EXPECT_EQ(e.RememberedYPos, -1);
  EXPECT_EQ(e.Font.paper, TColor(0xFFFFFF));
  EXPECT_EQ(e.SelectionStart.x, kUnsetColumn);
  EXPECT_EQ(e.SelectionEnd.y, kUnsetColumn);
  EXPECT_TRUE(e.ContinuousLine);
  EXPECT_TRUE(e.AllowGrowText);
  EXPECT_TRUE(e.HigherHighlightWins);
  EXPECT_EQ(e.CaretBlinkTime, 530);
  EXPECT_EQ(e.GuiterWidth, 2);
  EXPECT_EQ(e.CurrentHighlight, 65535);
  EXPECT_TRUE(e.ClipboardKeys);
  EXPECT_EQ(e.CellNumber, -1);
  ASSERT_EQ(e.RegisterColors.count, 22);
  EXPECT_EQ(e.RegisterColors.data[4], 0x800000u);
  EXPECT_EQ(e.RegisterColors.data[15], 0xFFFFFFu);
  EXPECT_EQ(e.RegisterColors.data[21], 0u);
  ASSERT_EQ(e.HighlightFonts.count, 2);
  EXPECT_EQ(e.HighlightFonts.data[0].ink, TColor(0x800000));
  EXPECT_EQ(e.HighlightFonts.data[0].paper, TColor(0xC0C0C0));
  // The grid's option bytes map onto the switches from overwrite to higher highlight wins.
  EXPECT_EQ(e.InplaceOption(0), &e.OverwriteMode);
  EXPECT_EQ(e.InplaceOption(3), &e.KeepSelection);
  EXPECT_EQ(e.InplaceOption(7), &e.HigherHighlightWins);
  EXPECT_EQ(e.InplaceOption(8), nullptr);
}

TEST(EditTextModel, QuerryRegisterColorFindsOrAppends) {
  vEditEngine e;
  EXPECT_EQ(e.QuerryRegisterColor(0xC0C0C0), 8);
  EXPECT_EQ(e.QuerryRegisterColor(0), 0);  // the first equal entry
  EXPECT_EQ(e.QuerryRegisterColor(0x123456), 22);
  EXPECT_EQ(e.RegisterColors.count, 23);
  EXPECT_EQ(e.QuerryRegisterColor(0x123456), 22);
  EXPECT_EQ(e.RegisterColors.count, 23);
}

TEST(EditTextModel, GetTextJoinsLinesAndIsAllSelectedWantsTheWholeText) {
  vEditEngine e;
  EXPECT_EQ(e.GetText(), "");
  EXPECT_FALSE(e.IsAllSelected());
  SetLines(e, {"a", "", "bcd"});
  EXPECT_EQ(e.GetText(), "a\r\n\r\nbcd");
  struct Case {
    vPoint<int> start, end;
    bool all;
  };
  for (const Case& c : {Case{{0, 0}, {3, 2}, true}, Case{{0, 0}, {9, 2}, true}, Case{{3, 2}, {0, 0}, false},
                        Case{{0, 0}, {2, 2}, false}, Case{{1, 0}, {3, 2}, false}, Case{{0, 0}, {3, 1}, false},
                        Case{{kUnsetColumn, kUnsetColumn}, {kUnsetColumn, kUnsetColumn}, false}}) {
    e.SelectionStart = c.start;
    e.SelectionEnd = c.end;
    EXPECT_EQ(e.IsAllSelected(), c.all) << c.start.x << "," << c.start.y << " - " << c.end.x << "," << c.end.y;
  }
}

TEST(EditTextModel, ExpandTabsToTheNextStop) {
  struct Case {
    const char* in;
    int tab;
    const char* out;
  };
  for (const Case& c : {Case{"\t", 8, "        "}, Case{"ab\tc", 8, "ab      c"}, Case{"abcdefgh\tx", 8, "abcdefgh        x"},
                        Case{"a\t\tb", 4, "a       b"}, Case{"no tabs", 8, "no tabs"},
                        // Columns count characters: "é" is one column of two bytes.
                        Case{"\xC3\xA9\tx", 4, "\xC3\xA9   x"}}) {
    zvar text(c.in);
    ExpandTabs(text, c.tab);
    EXPECT_EQ(text, c.out) << c.in;
  }
}

TEST(EditTextModel, MaskHolderDefaultStringAndEditablePositions) {
  vMaskHolder mask;
  mask.maskText = "99/99";
  mask.placeholders = "9";
  EXPECT_EQ(mask.GetDefaultString(), "../..");
  vDirectionSet left, right, none;
  left.Include(vbLeft);
  right.Include(vbRight);
  struct Case {
    int from;
    const vDirectionSet* dir;
    bool skip;
    int to;
  };
  for (const Case& c : {Case{1, &right, false, 3}, Case{4, &right, false, 4}, Case{0, &right, true, 3},
                        Case{3, &left, false, 1}, Case{1, &left, false, 0}, Case{4, &left, true, 1},
                        Case{2, &none, false, 2}})
    EXPECT_EQ(mask.FindPos(c.from, *c.dir, c.skip), c.to) << c.from;
}

TEST(EditTextModel, AppearancePacksAndUnpacksWithTheHighlightEndFirst) {
  vEditLine line(zvar("abcdefghij"));
  line.MarkAppearDiap(3, 3, vacFont, 1, false);
  EXPECT_FALSE(line.HasUnpackedAppear());  // an empty range marks nothing
  line.MarkAppearDiap(0, 4, vacFont, 1, false);
  line.MarkAppearDiap(1, 4, vacHighlight, 1, true);
  line.MarkAppearDiap(6, kToLineEnd, vacHighlight, 2, true);  // to the end of the line: no end marker
  const std::vector<Triple> expected{{0, 1, 1}, {1, 7, 1}, {4, 7, 0x8001}, {4, 1, 0x8001}, {6, 7, 2}};
  EXPECT_EQ(Unpacked(line), expected);
  line.PackAppear();
  EXPECT_FALSE(line.HasUnpackedAppear());
  EXPECT_EQ(Packed(line), expected);
  line.UnpackAppear();
  EXPECT_EQ(line.unpackedAppear.count, 11);  // one list per position, the terminator's included
  EXPECT_EQ(Unpacked(line), expected);
  EXPECT_EQ(Packed(line), expected);  // unpacking keeps the packed form

  // Marking without keep empties the lists it covers; copies carry both forms.
  line.MarkAppearDiap(2, 5, vacInk, 3, false);
  const std::vector<Triple> remarked{{0, 1, 1}, {1, 7, 1}, {2, 3, 3}, {5, 3, 0x8003}, {6, 7, 2}};
  EXPECT_EQ(Unpacked(line), remarked);
  vEditLine copy(line);
  EXPECT_EQ(copy, "abcdefghij");
  EXPECT_EQ(Unpacked(copy), remarked);
  EXPECT_EQ(Packed(copy), expected);
}

TEST(EditTextModel, MarksBeyondColumn65535AreDroppedNotWrapped) {
  vEditLine line(zvar(std::string(70000, 'x')));
  line.MarkAppearDiap(65530, 65540, vacFont, 1, false);  // its end would wrap to column 4
  line.MarkAppearDiap(65600, 65610, vacFont, 2, false);
  line.PackAppear();
  EXPECT_EQ(Packed(line), (std::vector<Triple>{{65530, 1, 1}}));
}

// A driver that records the font and colour calls the highlight code makes.
class RecordingDriver : public vDisplayDriver<TCanvas> {
public:
  std::vector<std::string> calls;
  TColor ink = 0, paper = 0xFFFFFF;

  void ChangeFontInk(uint32_t c) override {
    ink = TColor(c);
    calls.push_back("ink " + Hex(c));
  }
  void ChangeFontPaper(uint32_t c) override {
    paper = TColor(c);
    calls.push_back("paper " + Hex(c));
  }
  void SetBrushColorAsFontPaper() override { calls.push_back("brush"); }
  void CopyFontTo(vFont& f) override {
    f.ink = ink;
    f.paper = paper;
    calls.push_back("save");
  }
  void ApplyFont(int32_t n) override {
    if (vFont* f = FontPreset(n)) ApplyFont(*f);
  }
  void ApplyFont(const vFont& f) override {
    ink = f.ink;
    if (f.paper != vFontNoPaper) paper = f.paper;
    calls.push_back("font " + std::string(f.faceName.c_str()) + " " + Hex(f.ink) + " " + Hex(paper));
  }
  void ChangeFontBold(bool on) override { calls.push_back(on ? "bold" : "regular"); }

  static std::string Hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%X", v);
    return buf;
  }
};

struct EngineWithRecorder {
  EngineWithRecorder() { e.DisplayDriver = &d; }
  ~EngineWithRecorder() { e.DisplayDriver = nullptr; }
  RecordingDriver d;
  vEditEngine e;
};

TEST(EditTextModel, HighlightsNestUpToFourSlotsAndCloseBackToWhatWasThere) {
  EngineWithRecorder r;
  vEditEngine& e = r.e;
  e.HighlightSlot = e.CurrentHighlight = 0;
  e.ChangeHightLight(1);
  EXPECT_EQ(r.d.calls, (std::vector<std::string>{"save", "paper C0C0C0", "brush", "ink 800000"}));
  EXPECT_EQ(e.SavedHighlightFonts[0].paper, TColor(0xFFFFFF));
  // Highlight 3 is higher and wins; entries up to 3 come into being.
  r.d.calls.clear();
  e.ChangeHightLight(3);
  EXPECT_EQ(e.HighlightSlot, 2);
  EXPECT_EQ(e.CurrentHighlight, 3);
  EXPECT_EQ(e.HighlightFonts.count, 3);
  EXPECT_EQ(e.SavedHighlightFonts[1].paper, TColor(0xC0C0C0));  // the first highlight's colours
  // A lower one is counted but changes nothing.
  r.d.calls.clear();
  e.ChangeHightLight(2);
  EXPECT_EQ(e.HighlightSlot, 3);
  EXPECT_EQ(e.CurrentHighlight, 3);
  EXPECT_TRUE(r.d.calls.empty());
  // A fifth and sixth opening reuse slot 4.
  e.ChangeHightLight(3);
  e.ChangeHightLight(3);
  e.ChangeHightLight(3);
  EXPECT_EQ(e.HighlightSlot, 4);
  // Its end (another number than the one in force) only drops a level.
  r.d.calls.clear();
  e.ChangeHightLight(uint16_t(kAppearEndMark | 2));
  EXPECT_EQ(e.HighlightSlot, 3);
  EXPECT_TRUE(r.d.calls.empty());
  while (e.HighlightSlot > 1) e.RestoreHightLight(false);
  r.d.calls.clear();
  e.RestoreHightLight(false);  // the last level: back to white paper and black ink
  EXPECT_EQ(e.HighlightSlot, 0);
  EXPECT_EQ(e.CurrentHighlight, 0);
  EXPECT_EQ(r.d.calls, (std::vector<std::string>{"ink 0", "paper FFFFFF", "brush"}));

  // With the lower number winning, a higher highlight inside a lower one is ignored.
  e.HigherHighlightWins = false;
  e.ChangeHightLight(1);
  r.d.calls.clear();
  e.ChangeHightLight(2);
  EXPECT_EQ(e.CurrentHighlight, 1);
  EXPECT_TRUE(r.d.calls.empty());
}

TEST(EditTextModel, ChangesApplyInListOrderAndOutOfTableNumbersDoNothing) {
  EngineWithRecorder r;
  vEditEngine& e = r.e;
  auto* holder = new vSymbolColoringInfoHolder;
  holder->font.faceName = "Keyword";
  holder->font.ink = 0xFF0000;
  e.ColoringHolders.Add(holder);
  vEditLine line(zvar("int x = y"));
  line.MarkAppearDiap(0, 3, vacFont, 1, false);
  line.MarkAppearDiap(4, 5, vacInk, 3, false);    // green
  line.MarkAppearDiap(6, 7, vacInk, 23, false);   // beyond the 22 colours
  line.MarkAppearDiap(6, 7, vacPaper, 0, true);   // register colours count from 1
  line.MarkAppearDiap(8, 9, vacFont, 99, false);  // neither a holder nor a preset
  e.HighlightSlot = e.CurrentHighlight = 0;
  auto apply = [&](int position) {
    r.d.calls.clear();
    e.ProcessAppearanceChange(line, position);
    return r.d.calls;
  };
  EXPECT_EQ(apply(0), (std::vector<std::string>{"font Keyword FF0000 FFFFFF", "brush"}));
  EXPECT_TRUE(apply(6).empty());
  EXPECT_TRUE(apply(8).empty());
  // The end of the coloured range brings back the default font, not the keyword's.
  EXPECT_EQ(apply(3), (std::vector<std::string>{"font Tahoma 0 FFFFFF", "brush"}));
  EXPECT_EQ(apply(4), (std::vector<std::string>{"ink 8000"}));
  EXPECT_EQ(apply(5), (std::vector<std::string>{"ink 0"}));  // the default font's ink

  // Inside a highlight the range's end keeps the highlight's colours on the default font.
  e.ChangeHightLight(1);
  EXPECT_EQ(apply(0), (std::vector<std::string>{"font Keyword FF0000 C0C0C0", "brush"}));
  EXPECT_EQ(apply(3), (std::vector<std::string>{"font Tahoma 800000 C0C0C0", "brush"}));
  e.RestoreHightLight(false);
  EXPECT_EQ(r.d.ink, TColor(0));  // the slot font became the default font
}

}  // namespace
