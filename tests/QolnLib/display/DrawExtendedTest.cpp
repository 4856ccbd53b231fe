// Rich cell text: sizes in measuring mode as a table (with the fixed-metrics
// face every character is 8 pixels wide and 16 high), then what drawing puts
// where.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QolnLib/display/VCLDisplayDriver.h"
#include "QolnLib/display/vNamedImageSource.h"
#include "platform/win32/TestFixedFont.h"
#include "tests/QolnLib/display/DriverTestSupport.h"

namespace {

constexpr int kL = 10, kT = 5, kR = 290, kB = 45;

// The driver on a white bitmap with font 0 in the fixed face, selected.
struct RichDriver : DriverOnBitmap {
  RichDriver() : DriverOnBitmap(300, 60) {
    vFont fixed;
    fixed.faceName = kTestFixedFace;
    *driver.FontPreset(0) = fixed;
    driver.ApplyFont(0);
  }
  std::pair<int, int> Measure(const char* text, int top = kT, int bottom = kB) {
    int w = -1, h = -1;
    driver.DrawExtended(vRect<int>(kL, top, kR, bottom), zvar(text), w, h, false, true);
    return {w, h};
  }
  std::pair<int, int> Draw(const char* text, bool fill = false) {
    int w = -1, h = -1;
    driver.DrawExtended(vRect<int>(kL, kT, kR, kB), zvar(text), w, h, fill, false);
    return {w, h};
  }
};

struct MeasureCase {
  const char* text;
  int width;
  int height;
  int rectHeight = kB - kT;
};

TEST(DrawExtended, MeasuresEveryKindOfSegment) {
  const MeasureCase cases[] = {
      {"", 0, 0},
      {"abc", 24 + 10, 16 + 2},                    // text: 10 wider, 2 taller
      {"a:|b", 16 + 10, 18},                       // side by side
      {"a:%40:|b", 40 + 8 + 10, 18},               // b starts 40 after a, whatever a's width
      {"'a:|b'", 48 + 10, 18},                     // not split inside quotes, quotes drawn
      {"\"x:|y\":|z", 48 + 8 + 10, 18},            // double quotes likewise, then one more segment
      {"ab:%-10", 16 + 10, 18},                    // a stop at 0 is no stop
      {"ab:%5:%6", 16 + 10, 18},                   // three fields: no stop
      {"a:|", 8 + 10, 16 + 2},                     // the empty last segment is (empty) text
      {"{#hbar}", 30, 10},                         // a bar alone: 30 wide
      {"[Width#50]:|[Int#75]:|{#hbar}", 50, 10},  // width then percent then the bar
      {"[Int#50][Width#80]:|{#hbar}", 30, 10},     // only the first attribute applies
      {"[Width#50]", 0, 0},                        // attributes take no room
      {"{#hbar}", 30, 6, 6},                       // a low rectangle makes a low bar
      {"{#hbar}:|a", 30 + 8 + 10, 16 + 2},
      {"a:|{#hbar}", 8 + 30, 16},                  // text not last: no extra room
      {"[Color#clNone]", 14 * 8 + 10, 18},         // "clNone" is no colour: drawn as text
      {"[Color#clRed]", 0, 0},
      {"~:%25", 25, 0},                            // a placeholder only moves on
      {"~abc", 0, 0},
      {"{#other}", 0, 0},                          // braces with "#" that are no bar
      {"{TVGLEFT1}", 0, 0},                        // no image source: nothing
      {"{%x|\\2|r+1}", 32, 20},                    // a formula with a raised 2
      {"[Color#clRed]:%40:|ab", 40 + 16 + 10, 18}, // an attribute's advance applies
  };
  RichDriver d;
  for (const MeasureCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(d.Measure(c.text, kT, kT + c.rectHeight), std::make_pair(c.width, c.height));
  }
  // Measuring drew nothing.
  EXPECT_EQ(d.canvas.Count(kWhite), 300 * 60);
}

TEST(DrawExtended, MalformedOrOutsizedMarkUpDrawsWhatItCanAndEndsAtOnce) {
  // Cell texts come from books, that is from outside.
  const MeasureCase cases[] = {
      {"{", 0, 0},
      {"{%", 0, 0},  // an empty formula takes no room
      {"{#", 0, 0},
      {"[Int#", 5 * 8 + 10, 18},  // no value: no attribute, so text
      {":%:%", 10, 16 + 2},
      {":|:|", 10, 16 + 2},
      {"[Width#999999999]:|[Int#100]:|{#hbar}", 32767, 10},  // bars are held to a picture's width
      {"[Width#-20]:|{#hbar}", -20, 10},
      {"[Int#1e30]:|{#hbar}", 30, 10},
      {"a:%1e40:|b", 2147483647, 18},  // sizes are held to 32 bits
      {"a:%2147483000:|b:%2147483000:|c", 2147483647, 18},
  };
  RichDriver d;
  for (const MeasureCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(d.Measure(c.text), std::make_pair(c.width, c.height));
    d.Draw(c.text);
  }
  // A full bar of the greatest width is drawn, blocks only as far as the bitmap goes.
  d.canvas.Clear(kWhite);
  d.Draw("[Width#999999999]:|[Int#100]:|{#hbar}");
  EXPECT_GT(d.canvas.CountIn(kNavy, kL, 0, 300, 60), 0);
}

TEST(DrawExtended, ImagesComeFromTheDriversImageSource) {
  RichDriver d;
  vNamedImageSource images;
  d.driver.ImageSource = &images;
  EXPECT_EQ(d.Measure("{TVGLEFT1}"), std::make_pair(16, 16));
  EXPECT_EQ(d.Measure("{TVGLEFT1}:|{TVGRITE1}:|ab"), std::make_pair(32 + 16 + 10, 16 + 2));
  EXPECT_EQ(d.Measure("{missing}"), std::make_pair(0, 0));
  EXPECT_EQ(d.canvas.Count(kWhite), 300 * 60);

  // Drawn at x and the rectangle's top, with the text colour kept.
  SetTextColor(d.canvas.dc, kRed);
  d.Draw("{TVGLEFT1}:|{TVGRITE1}");
  EXPECT_EQ(d.At(kL + 8, kT + 7), kBlack);
  EXPECT_EQ(d.At(kL + 16 + 7, kT + 7), kBlack);
  EXPECT_EQ(d.At(kL, kT + 15), kWhite);  // the key colour stays undrawn
  EXPECT_EQ(GetTextColor(d.canvas.dc), kRed);
  EXPECT_STREQ(d.driver.GetFontName().c_str(), kTestFixedFace);
}

TEST(DrawExtended, DrawsTextSideBySideAtItsAdvances) {
  RichDriver d;
  SetTextColor(d.canvas.dc, kBlack);
  EXPECT_EQ(d.Draw("a:%40:|b:|c"), std::make_pair(40 + 8 + 8 + 10, 16 + 2));
  // Ink in the cells of a (x 10), b (x 50) and c (x 58) only, one pixel below the top.
  const RECT ink = d.canvas.Ink(kWhite);
  EXPECT_EQ(ink.left, kL + 1);
  EXPECT_EQ(ink.right, kL + 40 + 16 - 1);
  EXPECT_EQ(d.canvas.CountIn(kBlack, kL + 8, 0, kL + 40, 60), 0);
  EXPECT_GT(d.canvas.CountIn(kBlack, kL + 40, 0, kL + 48, 60), 0);
  EXPECT_GE(ink.top, kT + 1);
  EXPECT_LE(ink.bottom, kT + 1 + 16);
}

TEST(DrawExtended, TextIsClippedFourPixelsBeforeItsStop) {
  RichDriver d;
  SetTextColor(d.canvas.dc, kBlack);
  d.Draw("abcdefgh:%20");
  // Clipped at x + 20 - 4: the boxes of a and b only.
  EXPECT_EQ(d.canvas.Ink(kWhite).right, kL + 15);
}

TEST(DrawExtended, DrawsABarOfTheGivenWidthAndPercentCentredInTheRectangle) {
  RichDriver d;
  EXPECT_EQ(d.Draw("[Width#50]:|[Int#75]:|{#hbar}"), std::make_pair(50, 10));
  const int top = kT + (kB - kT - 10) / 2;
  const RECT bar = d.canvas.Ink(kWhite);
  EXPECT_EQ((std::vector<LONG>{bar.left, bar.top, bar.right, bar.bottom}),
            (std::vector<LONG>{kL, top, kL + 50, top + 10}));
  // Blocks fill about three quarters of it.
  EXPECT_GT(d.canvas.CountIn(kNavy, kL, top, kL + 36, top + 10), 0);
  EXPECT_EQ(d.canvas.CountIn(kNavy, kL + 40, top, kL + 50, top + 10), 0);

  // The bar alone is 30 wide and empty.
  d.canvas.Clear(kWhite);
  d.Draw("{#hbar}");
  EXPECT_EQ(d.canvas.Ink(kWhite).right, kL + 30);
  EXPECT_EQ(d.canvas.Count(kNavy), 0);
}

TEST(DrawExtended, ABarInsideAClippedCellKeepsTheCellsClip) {
  RichDriver d;
  d.driver.SetClipRect(vRect<int>(0, 0, 100, 60));
  d.Draw("{#hbar}");
  // Whatever is drawn next is still held to the cell.
  d.driver.ApplyBrush(4);  // black
  d.driver.FillRect(0, 0, 300, 60);
  EXPECT_EQ(d.canvas.CountIn(kBlack, 100, 0, 300, 60), 0);
  EXPECT_EQ(d.canvas.CountIn(kBlack, 0, 0, 100, 60), 100 * 60);
}

TEST(DrawExtended, FillsTheRectangleFirstOnlyWhenDrawing) {
  RichDriver d;
  d.driver.ApplyBrush(3);  // grey
  int w = 0, h = 0;
  d.driver.DrawExtended(vRect<int>(kL, kT, kR, kB), zvar(""), w, h, true, true);
  EXPECT_EQ(d.canvas.Count(kGrey), 0);
  d.Draw("", true);
  EXPECT_EQ(d.canvas.Count(kGrey), (kR - kL) * (kB - kT));
}

TEST(DrawExtended, FontChangesStayInForceAfterTheCall) {
  RichDriver d;
  d.Measure("[Size#12]:|[Bold#1]:|[Color#clRed]:|[Font#Arial]");
  LOGFONTA lf{};
  GetObjectA(GetCurrentObject(d.canvas.dc, OBJ_FONT), sizeof lf, &lf);
  EXPECT_EQ(lf.lfHeight, -16);  // 12 points at 99 pixels per inch
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_STREQ(lf.lfFaceName, "Arial");
  EXPECT_EQ(GetTextColor(d.canvas.dc), kRed);
  d.Measure("[Bold#0]");
  GetObjectA(GetCurrentObject(d.canvas.dc, OBJ_FONT), sizeof lf, &lf);
  EXPECT_EQ(lf.lfWeight, FW_NORMAL);
}

}  // namespace
