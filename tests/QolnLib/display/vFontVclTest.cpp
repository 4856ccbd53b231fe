/*
 * Checks copying between the VCL's TFont and vFont in both directions. AssignVFont brings over
 * name, size, colour, charset, pitch and style, and refreshes height and record; AssignTFont goes
 * the other way.
 */
#include <gtest/gtest.h>

#include "QolnLib/display/vFontVcl.h"
#include "platform/vcl/Graphics.h"

namespace {

TEST(vFontVclTest, AssignVFontCopiesTheVclFont) {
  TFont font;
  font.SetName("Courier New");
  font.SetSize(12);
  font.SetColor(clBtnText);
  font.SetCharset(204);
  font.SetPitch(fpFixed);
  font.SetStyle(TFontStyles{fsBold, fsStrikeOut});
  vFont target;
  // Italic must disappear because styles are replaced, not merged; paper must stay because TFont
  // has no such property.
  target.style = vfsItalic;
  target.paper = clYellow;
  AssignVFont(target, &font);
  EXPECT_STREQ(target.faceName.c_str(), "Courier New");
  EXPECT_EQ(target.size, 12);
  EXPECT_EQ(target.height, -16);  // at 99 pixels per inch
  EXPECT_EQ(target.logFont.lfHeight, -16);
  EXPECT_EQ(target.ink, clBtnText) << "system colours stay unresolved";
  EXPECT_EQ(target.charset, 204);
  EXPECT_EQ(target.pitch, uint8_t(fpFixed));
  EXPECT_EQ(target.style, vfsBold | vfsStrikeOut);
  EXPECT_EQ(target.paper, clYellow);
  EXPECT_NE(target.handle, HFONT(0));
  // A null source leaves the target as it was.
  AssignVFont(target, nullptr);
  EXPECT_EQ(target.size, 12);
}

TEST(vFontVclTest, AssignTFontIsTheReverseCopy) {
  vFont source;
  source.faceName = "Arial";
  source.size = 10;
  source.ink = clRed;
  source.charset = 0;
  source.style = vfsItalic | vfsUnderline;
  TFont font;
  // Bold is set beforehand to show that the old style does not survive.
  font.SetStyle(TFontStyles{fsBold});
  AssignTFont(&font, source);
  EXPECT_EQ(font.Name(), "Arial");
  EXPECT_EQ(font.Size(), 10);
  EXPECT_EQ(font.Color(), clRed);
  EXPECT_EQ(font.Charset(), 0);
  EXPECT_EQ(font.Style(), (TFontStyles{fsItalic, fsUnderline}));

  vFont back;
  // The round trip must bring back the same face and style bits.
  AssignVFont(back, &font);
  EXPECT_STREQ(back.faceName.c_str(), "Arial");
  EXPECT_EQ(back.style, source.style);
}

}  // namespace
