// The 33 presets every driver starts with.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "QolnLib/display/VCLDisplayDriver.h"
#include "platform/win32/GdiCallLog.h"
#include "platform/win32/SysColors.h"
#include "tests/QolnLib/display/DriverTestSupport.h"

namespace {

enum Kind { kPen, kBrush, kFont };

// One row of the table. What a, b and c mean depends on kind; columns a kind does not use hold 0
// and are not compared.
struct Preset {
  Kind kind;
  int32_t n;
  TColor colour;  // pen and brush colour, font ink
  int32_t a;      // pen: mode; brush: style; font: bold
  int32_t b;      // pen: style
  int32_t c;      // pen: width
};

// System colours differ between set-ups, so brushes 8 to 10 are expected to have whatever
// GetSysColor reports at run time.
TColor Sys(int index) { return TColor(GetSysColor(index)); }

}  // namespace

// Checks each preset twice: the driver's own record, then the GDI object read back through its
// handle, so a handle made from other values fails. Colours are 0x00BBGGRR: pen 1's 0xFFFFF0 is
// red 240, green 255, blue 255.
TEST(DriverPresets, EveryPresetAfterConstruction) {
  const Preset table[] = {
      {kPen, 0, 0x000000, 4, PS_SOLID, 1},      {kPen, 1, 0xFFFFF0, 4, PS_SOLID, 1},
      {kPen, 2, 0x808080, 4, PS_SOLID, 1},      {kPen, 3, 0x000000, 4, PS_SOLID, 1},
      {kPen, 4, 0xC0C0C0, 4, PS_SOLID, 1},      {kPen, 5, 0x000000, 3, PS_SOLID, 1},
      {kPen, 6, 0x008000, 4, PS_SOLID, 3},      {kPen, 7, 0xC0C0C0, 4, PS_SOLID, 1},
      {kPen, 8, 0xC0C0C0, 4, PS_SOLID, 1},      {kPen, 9, 0x000000, 4, PS_DOT, 1},
      {kBrush, 0, 0x000000, BS_SOLID, 0, 0},    {kBrush, 1, 0xFFFFFF, BS_SOLID, 0, 0},
      {kBrush, 2, 0xFFFFFF, BS_SOLID, 0, 0},    {kBrush, 3, 0x808080, BS_SOLID, 0, 0},
      {kBrush, 4, 0x000000, BS_SOLID, 0, 0},    {kBrush, 5, 0xC0C0C0, BS_SOLID, 0, 0},
      {kBrush, 6, 0x800000, BS_SOLID, 0, 0},    {kBrush, 7, 0x404040, BS_SOLID, 0, 0},
      {kBrush, 8, Sys(COLOR_BTNFACE), BS_SOLID, 0, 0},
      {kBrush, 9, Sys(COLOR_WINDOW), BS_SOLID, 0, 0},
      {kBrush, 10, Sys(COLOR_WINDOW), BS_HOLLOW, 0, 0},
      {kBrush, 11, 0x808000, BS_SOLID, 0, 0},   {kBrush, 12, 0x7C97AF, BS_SOLID, 0, 0},
      {kBrush, 13, 0xE0E0E0, BS_SOLID, 0, 0},   {kBrush, 14, 0xDBD18A, BS_SOLID, 0, 0},
      {kFont, 0, 0x000000, 0, 0, 0},            {kFont, 1, 0x000000, 0, 0, 0},
      {kFont, 2, 0x000000, 0, 0, 0},            {kFont, 3, 0xFFFFFF, 0, 0, 0},
      {kFont, 4, 0x000000, 0, 0, 0},            {kFont, 5, 0x000000, 1, 0, 0},
      {kFont, 6, 0xFFFFFF, 1, 0, 0},            {kFont, 7, 0x0000FF, 0, 0, 0},
  };
  VCLDisplayDriver driver;
  // The loop dereferences presets by number, so a wrong count has to end the test here.
  ASSERT_EQ(driver.Pens.count, 10);
  ASSERT_EQ(driver.Brushes.count, 15);
  ASSERT_EQ(driver.Fonts.count, 8);
  for (const Preset& p : table) {
    SCOPED_TRACE(std::string(p.kind == kPen ? "pen " : p.kind == kBrush ? "brush " : "font ") + std::to_string(p.n));
    if (p.kind == kPen) {
      const vPen& pen = *driver.PenPreset(p.n);
      EXPECT_EQ(pen.color, p.colour);
      // Only the record can show the mode, as LOGPEN has no field for it.
      EXPECT_EQ(pen.mode, p.a);
      EXPECT_EQ(pen.style, p.b);
      EXPECT_EQ(pen.width, p.c);
      LOGPEN made{};
      ASSERT_EQ(GetObjectA(pen.handle, sizeof made, &made), int(sizeof made));
      EXPECT_EQ(made.lopnColor, COLORREF(p.colour));
      EXPECT_EQ(made.lopnStyle, UINT(p.b));
      EXPECT_EQ(made.lopnWidth.x, p.c);
    } else if (p.kind == kBrush) {
      const vBrush& brush = *driver.BrushPreset(p.n);
      EXPECT_EQ(brush.color, p.colour);
      EXPECT_EQ(brush.style, p.a);
      LOGBRUSH made{};
      // GetObject returns the bytes it stored, 0 on failure. Without the assertion a failed call
      // could pass for brush 0, whose colour and style are both 0, just like the zeroed struct.
      ASSERT_EQ(GetObjectA(brush.handle, sizeof made, &made), int(sizeof made));
      EXPECT_EQ(made.lbColor, COLORREF(p.colour));
      EXPECT_EQ(made.lbStyle, UINT(p.a));
    } else {
      const vFont& font = *driver.FontPreset(p.n);
      EXPECT_EQ(font.ink, p.colour);
      EXPECT_EQ(font.paper, vFontNoPaper);
      EXPECT_STREQ(font.faceName.c_str(), "Tahoma");
      EXPECT_EQ(font.size, 8);
      EXPECT_EQ(font.style, p.a ? vfsBold : 0);
      LOGFONTA made{};
      ASSERT_EQ(GetObjectA(font.handle, sizeof made, &made), int(sizeof made));
      // 8 points at 99 pixels per inch is 8 * 99 / 72 = 11; the minus sign asks for character
      // height, not cell height.
      EXPECT_EQ(made.lfHeight, -11);
      EXPECT_EQ(made.lfWeight, p.a ? FW_BOLD : FW_NORMAL);
      // Compares every byte, including those after the face name's terminator.
      EXPECT_EQ(std::memcmp(&made, &font.logFont, sizeof made), 0);
    }
  }
}

// A second load doubles the counts but writes its values by number from 0 again, so it resets the
// first set and leaves the added one unfilled.
TEST(DriverPresets, LoadingAgainAppendsAndWritesTheFirstSet) {
  VCLDisplayDriver driver;
  // Changed first, so that the reload visibly has something to put back.
  driver.SetPresetPenColor(2, clRed);
  driver.SetPresetBrushColor(3, clLime);
  driver.LoadPresets();
  EXPECT_EQ(driver.Pens.count, 20);
  EXPECT_EQ(driver.Brushes.count, 30);
  EXPECT_EQ(driver.Fonts.count, 16);
  EXPECT_EQ(driver.PenPreset(2)->color, 0x808080);
  EXPECT_EQ(driver.BrushPreset(3)->color, 0x808080);
  // Pen 12 is 10 + 2; had the added set been filled, it would be grey like pen 2.
  EXPECT_EQ(driver.PenPreset(12)->color, 0) << "appended presets stay default";
  // Font 13 is 8 + 5, the counterpart of bold font 5.
  EXPECT_EQ(driver.FontPreset(13)->style, 0);
}

TEST(DriverPresets, ASetterRewritesOnePresetForItsNextSelection) {
  DriverOnBitmap d(4, 4);
  // Selects the old brush into the context, so the setter replaces one that is in use.
  d.driver.ApplyBrush(14);
  const HBRUSH before = d.driver.BrushPreset(14)->handle;
  GdiCallLog log;
  d.driver.SetPresetBrushColor(14, clYellow);
  d.driver.SetPresetPenColor(8, clBlue);
  d.driver.SetPresetBrushColor(99, clYellow);  // no such preset
  EXPECT_EQ(log.Count("CreateBrushIndirect"), 1u);
  EXPECT_EQ(log.Count("CreatePenIndirect"), 1u);
  EXPECT_EQ(log.Count("SelectObject"), 0u);
  EXPECT_NE(d.driver.BrushPreset(14)->handle, before);
  EXPECT_EQ(d.driver.ActiveBrush, 14) << "the active number stays";
  EXPECT_EQ(d.driver.PenPreset(8)->color, clBlue);
  // The number still says 14 while the context holds the old brush, so it is cleared before 14 is
  // activated again.
  d.driver.ActiveBrush = -1;
  d.driver.ActivateBrush(14);
  d.driver.FillRect(0, 0, 4, 4);
  EXPECT_EQ(d.At(1, 1), COLORREF(clYellow));
  // The brush it replaced is gone once the context lets it go.
  EXPECT_EQ(GetObjectType(before), 0u);
}

TEST(DriverPresets, TheHollowBrushFillsNothing) {
  DriverOnBitmap d(6, 6);
  d.driver.ApplyBrush(10);
  d.driver.FillRect(0, 0, 6, 6);
  EXPECT_EQ(d.canvas.Count(kWhite), 36);
  // The same fill with a solid brush covers all 6 * 6 pixels, which proves that the hollow brush
  // left them white, not the call.
  d.driver.ApplyBrush(4);
  d.driver.FillRect(0, 0, 6, 6);
  EXPECT_EQ(d.canvas.Count(kBlack), 36);
}

TEST(DriverPresets, ThePensDrawAsTheySay) {
  DriverOnBitmap d(30, 12);
  d.driver.ApplyPen(6);
  d.driver.Line(2, 5, 22, 5);
  const COLORREF green = RGB(0, 128, 0);
  // Pen 6 is 3 wide, so a line at y 5 covers rows 4 to 6 and leaves 3 and 7 white.
  EXPECT_EQ(d.At(10, 4), green);
  EXPECT_EQ(d.At(10, 5), green);
  EXPECT_EQ(d.At(10, 6), green);
  EXPECT_EQ(d.At(10, 3), kWhite);
  EXPECT_EQ(d.At(10, 7), kWhite);

  d.canvas.Clear(kWhite);
  d.driver.ApplyPen(9);
  d.driver.Line(0, 2, 30, 2);
  const int drawn = d.canvas.CountIn(kBlack, 0, 2, 30, 3);
  // A solid line would give 30; the loose bounds leave the exact dot pattern open.
  EXPECT_GT(drawn, 5);
  EXPECT_LT(drawn, 25) << "pen 9 is dotted";

  // Pen 5's inverse mode is kept for callers only: GDI draws it as a plain pen.
  d.canvas.Clear(kWhite);
  d.driver.ApplyPen(5);
  d.driver.Line(0, 8, 30, 8);
  // An inverting pen would undo the first line here and leave 0 black pixels.
  d.driver.Line(0, 8, 30, 8);
  EXPECT_EQ(d.canvas.CountIn(kBlack, 0, 8, 30, 9), 30);
}
