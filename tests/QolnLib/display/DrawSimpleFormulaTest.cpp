// Simple formulas: where each character goes, in which face and size, and
// that the surrounding font comes back whole.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "QolnLib/display/VCLDisplayDriver.h"
#include "platform/win32/TestFixedFont.h"
#include "tests/QolnLib/display/DriverTestSupport.h"

namespace {

// One character as drawn: its text, position and the font it was drawn in.
struct Drawn {
  std::string text;
  int x, y;
  std::string face;
  int height;
  bool operator==(const Drawn&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Drawn& d) {
  return os << "{" << d.text << " " << d.x << "," << d.y << " " << d.face << " " << d.height << "}";
}

class SpyDriver : public VCLDisplayDriver {
public:
  void TextRect(RECT& rect, int32_t x, int32_t y, const zvar& text, bool transparent) override {
    drawn.push_back(Drawn{text.c_str(), x, y, GetFontName().c_str(), GetFontSize()});
    VCLDisplayDriver::TextRect(rect, x, y, text, transparent);
  }
  std::vector<Drawn> drawn;
};

// A spy driver on a white bitmap, its context holding a host font of the given face and height.
struct FormulaDriver {
  explicit FormulaDriver(LONG height, const char* face = kTestFixedFace) : canvas(200, 80) {
    driver.CanvasSet = &set;
    driver.SetHandle(canvas.dc);
    LOGFONTA lf{};
    lf.lfHeight = height;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    host = CreateFontIndirectA(&lf);
    SelectObject(canvas.dc, host);
  }
  ~FormulaDriver() {
    SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(host);
  }
  LOGFONTA Current() const {
    LOGFONTA lf{};
    GetObjectA(GetCurrentObject(canvas.dc, OBJ_FONT), sizeof lf, &lf);
    return lf;
  }
  GdiTestCanvas canvas;
  CANVASCOMMONSET set;
  SpyDriver driver;
  HFONT host = 0;
};

constexpr int kX = 20, kY = 30;
constexpr int kBase = -11;    // 8 points at 99 pixels per inch
constexpr int kScript = -8;   // 6 points
const std::string kFixed = kTestFixedFace;

struct FormulaCase {
  const char* formula;
  std::vector<Drawn> drawn;
  int width, height;
};

TEST(DrawSimpleFormula, PlacesRaisedLoweredAndSymbolCharacters) {
  // The fixed face's line is 16 high: a quarter is 4, a half 8.
  const FormulaCase cases[] = {
      {"x|\\2|r+1",
       {{"x", 20, 30, kFixed, kBase}, {"2", 28, 26, kFixed, kScript}, {"+", 36, 30, kFixed, kBase},
        {"1", 44, 30, kFixed, kBase}},
       32, 20},
      {"a|/b",  // lowered by half, at the script size
       {{"a", 20, 30, kFixed, kBase}, {"b", 28, 38, kFixed, kScript}},
       16, 24},
      {"a|hb|lc|dd",  // raised and lowered without a size change; then the size alone
       {{"a", 20, 30, kFixed, kBase}, {"b", 28, 26, kFixed, kBase}, {"c", 36, 38, kFixed, kBase},
        {"d", 44, 38, kFixed, kScript}},
       32, 28},
      {"α|\\2",  // a character of several bytes is drawn whole
       {{"α", 20, 30, kFixed, kBase}, {"2", 28, 26, kFixed, kScript}},
       16, 20},
      {"ab|", {{"a", 20, 30, kFixed, kBase}, {"b", 28, 30, kFixed, kBase}}, 16, 16},  // a lone code at the end
      {"a_", {{"a", 20, 30, kFixed, kBase}}, 8, 16},
      {"a|zb", {{"a", 20, 30, kFixed, kBase}, {"b", 28, 30, kFixed, kBase}}, 16, 16},  // an unknown code
  };
  for (const FormulaCase& c : cases) {
    SCOPED_TRACE(c.formula);
    FormulaDriver d(kBase);
    const auto [w, h] = d.driver.DrawSimpleFormula(kX, kY, zvar(c.formula), false);
    EXPECT_EQ(d.driver.drawn, c.drawn);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);

    // Measuring gives the same size and draws nothing.
    d.driver.drawn.clear();
    EXPECT_EQ(d.driver.DrawSimpleFormula(kX, kY, zvar(c.formula), true), std::make_pair(c.width, c.height));
    EXPECT_TRUE(d.driver.drawn.empty());
    EXPECT_EQ(d.canvas.Count(kWhite) < 200 * 80, !c.drawn.empty());
  }
}

TEST(DrawSimpleFormula, AnUnderscoreDrawsTheNextCharacterInTheSymbolFace) {
  FormulaDriver d(kBase);
  const auto [w, h] = d.driver.DrawSimpleFormula(kX, kY, zvar("_p=3"), false);
  ASSERT_EQ(d.driver.drawn.size(), 3u);
  EXPECT_EQ(d.driver.drawn[0], (Drawn{"p", 20, 30, "Symbol", kBase}));
  // The Symbol face has widths of its own; the surrounding face comes back after it.
  const int symbolWidth = d.driver.drawn[1].x - kX;
  EXPECT_GT(symbolWidth, 0);
  EXPECT_EQ(d.driver.drawn[1], (Drawn{"=", kX + symbolWidth, 30, kFixed, kBase}));
  EXPECT_EQ(d.driver.drawn[2], (Drawn{"3", kX + symbolWidth + 8, 30, kFixed, kBase}));
  EXPECT_EQ(w, symbolWidth + 16);
  EXPECT_GE(h, 16);
}

TEST(DrawSimpleFormula, AnEmptyFormulaHasNoWidthAndTheStartBoundsAsHeight) {
  FormulaDriver d(kBase);
  EXPECT_EQ(d.driver.DrawSimpleFormula(kX, kY, zvar(""), false), std::make_pair(0, -65535 - 65535));
  EXPECT_TRUE(d.driver.drawn.empty());
}

TEST(DrawSimpleFormula, TheSurroundingFontComesBackWhole) {
  // 14 pixels is no whole number of points at 99 pixels per inch: only the
  // font itself, not a size made again from points, can restore it.
  FormulaDriver d(-14, "Arial");
  SetTextColor(d.canvas.dc, kBlue);
  d.driver.DrawSimpleFormula(kX, kY, zvar("E=mc|/2|r+_a|\\x"), false);
  const LOGFONTA lf = d.Current();
  EXPECT_EQ(lf.lfHeight, -14);
  EXPECT_STREQ(lf.lfFaceName, "Arial");
  EXPECT_EQ(lf.lfWeight, FW_NORMAL);
  EXPECT_EQ(GetTextColor(d.canvas.dc), kBlue);
  // The script is 2 points below the surrounding 10 points (-14 px): 8 points.
  int scripts = 0;
  for (const Drawn& c : d.driver.drawn) {
    if (c.text == "2" || c.text == "x") {
      EXPECT_EQ(c.height, -11) << c.text;
      ++scripts;
    } else {
      EXPECT_EQ(c.height, -14) << c.text;
    }
  }
  EXPECT_EQ(scripts, 2);
  // Drawn in the host's ink.
  EXPECT_GT(d.canvas.Count(kBlue), 0);
}

}  // namespace
