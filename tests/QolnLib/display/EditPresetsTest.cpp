// The presets of the edit engine's hosts: the source-code rules with their
// inks, symbols, quotes and keywords, the delimiter sets, and the one-line
// preset that keeps the first line only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QolnLib/display/vEditPresets.h"

namespace {

template <class Holder>
Holder* HolderAt(vEditEngine& e, int i) {
  return dynamic_cast<Holder*>(e.ColoringHolders.itemPtrs.data[i]);
}

TEST(EditPresets, TheCodePresetsFourRules) {
  vEditEngine e;
  e.Font.paper = MakeColor(0, 0, 128);
  e.LoadText(zvar("int x; // y"), false, false, false);
  ApplyEditPreset(e, vepCPP);
  ASSERT_EQ(e.ColoringHolders.count, 4);
  auto* words = HolderAt<vWordsColoringInfoHolder>(e, 0);
  auto* comment = HolderAt<vELCommentColoringInfoHolder>(e, 1);
  auto* symbols = HolderAt<vSymbolColoringInfoHolder>(e, 2);
  auto* strings = HolderAt<vSBrColoringInfoHolder>(e, 3);
  ASSERT_TRUE(words && comment && symbols && strings);

  EXPECT_EQ(words->font.ink, MakeColor(255, 255, 255));
  EXPECT_TRUE(words->font.style & vfsBold);
  EXPECT_EQ(words->font.paper, MakeColor(0, 0, 128));  // the engine's paper at the time
  EXPECT_NE(words->font.handle, HFONT(0));
  EXPECT_EQ(comment->font.ink, MakeColor(128, 128, 128));
  EXPECT_FALSE(comment->font.style & vfsBold);
  EXPECT_EQ(symbols->font.ink, MakeColor(255, 255, 0));
  EXPECT_EQ(std::string(symbols->symbols.View()), ";:,.?/|{}()[]!=<>^&*-\\+~");
  EXPECT_EQ(strings->font.ink, MakeColor(255, 255, 0));
  EXPECT_EQ(strings->font.paper, MakeColor(0, 128, 0));
  EXPECT_EQ(strings->firstQuote, '\'');
  EXPECT_EQ(strings->secondQuote, '"');

  ASSERT_EQ(words->words.count, 44);
  EXPECT_EQ(std::string(words->words.data[0].View()), "void");
  EXPECT_EQ(std::string(words->words.data[11].View()), "__int8");
  EXPECT_EQ(std::string(words->words.data[31].View()), "__published");
  EXPECT_EQ(std::string(words->words.data[43].View()), "operator");
  for (const char* word : {"int", "char"}) {
    bool listed = false;
    for (int i = 0; i < words->words.count; ++i) listed |= words->words.data[i] == word;
    EXPECT_TRUE(listed) << word;
  }
  EXPECT_EQ(std::string(e.WordDelimiters.View()), " ;:,.?/|{}()[]!=<>^&*-\\+'\"~");
  EXPECT_EQ(e.WordDelimiters.Length(), 27);
  EXPECT_EQ(std::string(words->delimiters.View()), std::string(e.WordDelimiters.View()));
  EXPECT_TRUE(e.MultiLine);
  EXPECT_TRUE(e.KeepSelection);
  // The text is coloured by the new rules: the keyword, the symbol, the comment.
  EXPECT_EQ(e.Lines.GetItem(0)->packedAppear.count, 3 * 6);
}

TEST(EditPresets, SwitchingPresets) {
  vEditEngine e;
  e.LoadText(zvar("int a;\r\nb\r\nc"), false, false, false);
  ApplyEditPreset(e, vepCPP);
  ASSERT_GT(e.Lines.GetItem(0)->packedAppear.count, 0);

  struct Case {
    VEDITPRESET preset;
    int holders;
    bool multiLine;
    const char* delimiters;
    int lines;
  };
  const Case cases[] = {
      {vepMULTILINE, 0, true, " ;:,.?/|{}()[]!=<>^&*\\+~", 3},
      {vepCPP, 4, true, " ;:,.?/|{}()[]!=<>^&*-\\+'\"~", 3},
      {vepCOLOREDTEXT, 0, true, " ;:,.?/|{}()[]!=<>^&*\\+~", 3},
      {vepLINE, 0, false, " ;:,.?/|{}()[]!=<>^&*\\+~", 1},
      {vepCPP, 4, true, " ;:,.?/|{}()[]!=<>^&*-\\+'\"~", 1},  // the lines do not come back
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.preset));
    e.FirstVisibleLine = 2;
    e.HorizontalShift = -30;
    e.SizesMeasured = true;
    ApplyEditPreset(e, c.preset);
    EXPECT_EQ(e.InputMode, c.preset);
    EXPECT_EQ(e.ColoringHolders.count, c.holders);
    EXPECT_EQ(e.MultiLine, c.multiLine);
    EXPECT_EQ(std::string(e.WordDelimiters.View()), c.delimiters);
    EXPECT_EQ(e.Lines.count, c.lines);
    // Every preset scrolls home and measures again.
    EXPECT_EQ(e.FirstVisibleLine, 0);
    EXPECT_EQ(e.HorizontalShift, 0);
    EXPECT_FALSE(e.SizesMeasured);
    // Without rules no line keeps colours naming rules that are gone.
    if (c.holders == 0) {
      EXPECT_EQ(e.Lines.GetItem(0)->packedAppear.count, 0);
    }
  }
  // A value that is no preset only becomes the input mode.
  ApplyEditPreset(e, 9);
  EXPECT_EQ(e.InputMode, 9);
  EXPECT_EQ(e.ColoringHolders.count, 0);
}

}  // namespace
