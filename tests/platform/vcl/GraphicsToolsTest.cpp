/*
 * Checks system colours, fonts, pens and brushes at three levels: the values their setters keep,
 * the change events they send, and the GDI objects behind their handles. Handle checks read the
 * object back with GetObjectA, so they see what GDI holds and not what the tool remembers. A
 * handle belongs to the values at the time it was asked for, so the tests ask again after each
 * change. The last test reaches the same setters through property names.
 */
#include "platform/vcl/Graphics.h"

#include <gtest/gtest.h>

#include "platform/win32/GdiObjects.h"
#include "platform/win32/SysColors.h"

TEST(GraphicsColors, SystemColoursResolveThroughTheTable) {
  EXPECT_EQ(ColorToRGB(clBtnFace), TColor(GetSysColor(COLOR_BTNFACE)));
  EXPECT_EQ(ColorToRGB(clWindow), TColor(GetSysColor(COLOR_WINDOW)));
  // The high bit marks a system colour and the low byte is its index; COLOR_WINDOW is 5.
  EXPECT_EQ(ColorToRGB(TColor(0x80000005u)), ColorToRGB(clWindow));
  EXPECT_EQ(ColorToRGB(clRed), clRed);
  EXPECT_EQ(ColorToRGB(clNone), clNone);
  // ColorToRGB passes clNone through unchanged, but a COLORREF has no such value, so it becomes
  // white.
  EXPECT_EQ(ColorToColorRef(clNone), 0xFFFFFFu);
  EXPECT_EQ(ColorToColorRef(MakeColor(1, 2, 3)), RGB(1, 2, 3));
}

TEST(GraphicsTools, FontOnChangeFiresOncePerRealChange) {
  TFont font;
  int changes = 0;
  TObject* sender = nullptr;
  font.OnChange = [&](TObject* s) {
    ++changes;
    sender = s;
  };
  font.SetName("Arial");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(sender, &font);
  font.SetName("Arial");  // the same value changes nothing
  EXPECT_EQ(changes, 1);
  font.SetSize(12);
  font.SetColor(clRed);
  font.SetStyle(TFontStyles{fsBold, fsUnderline});
  font.SetCharset(204);
  font.SetPitch(fpFixed);
  // One for the name plus one each for size, colour, style, charset and pitch; the repeated name
  // added nothing.
  EXPECT_EQ(changes, 6);

  TFont other;
  font.OnChange = [&](TObject*) { ++changes; };
  other.Assign(&font);
  EXPECT_EQ(other.Name(), "Arial");
  EXPECT_EQ(other.Size(), 12);
  EXPECT_EQ(other.Color(), clRed);
  EXPECT_TRUE(other.Style().Contains(fsUnderline));
  EXPECT_EQ(other.Charset(), 204);
  // The second Assign brings values that are already equal, and it still reports one change,
  // unlike a setter given its present value.
  int otherChanges = 0;
  other.OnChange = [&](TObject*) { ++otherChanges; };
  other.Assign(&font);
  EXPECT_EQ(otherChanges, 1);  // Assign tells once, not per value
}

// Height is minus the size times 96 / 72, rounded to the nearest whole number: 8 points give
// 10.67, so -11, and 10 give 13.33, so -13. The way back rounds too: 11 * 72 / 96 = 8.25, so 8. A
// negative height means character height without internal leading.
TEST(GraphicsTools, FontSizeAndHeightAtScreenResolution) {
  TFont font;
  EXPECT_EQ(font.Size(), 8);
  EXPECT_EQ(font.Height(), -11);
  struct Case {
    int size, height;
  } cases[] = {{8, -11}, {9, -12}, {10, -13}, {12, -16}, {14, -19}, {24, -32}};
  for (const Case& c : cases) {
    font.SetSize(c.size);
    EXPECT_EQ(font.Height(), c.height) << c.size;
    EXPECT_EQ(font.Size(), c.size) << c.size;
  }
  font.SetHeight(-20);
  EXPECT_EQ(font.Size(), 15);
}

TEST(GraphicsTools, FontHandleCarriesItsValues) {
  TFont font;
  font.SetName("Courier New");
  font.SetSize(10);
  font.SetStyle(TFontStyles{fsBold, fsItalic});
  font.SetCharset(204);
  LOGFONTA lf{};
  // GetObjectA returns the number of bytes it filled in; anything less would leave the fields
  // below unset, so the test stops here.
  ASSERT_EQ(GetObjectA(font.Handle(), sizeof lf, &lf), int(sizeof lf));
  EXPECT_STREQ(lf.lfFaceName, "Courier New");
  EXPECT_EQ(lf.lfHeight, -13);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_EQ(lf.lfItalic, 1);
  EXPECT_EQ(lf.lfUnderline, 0);
  EXPECT_EQ(lf.lfCharSet, 204);
  // A change makes a new handle with the new values.
  font.SetStyle(TFontStyles{});
  ASSERT_EQ(GetObjectA(font.Handle(), sizeof lf, &lf), int(sizeof lf));
  EXPECT_EQ(lf.lfWeight, FW_NORMAL);
}

TEST(GraphicsTools, PenAndBrushHandlesAndChanges) {
  TPen pen;
  int changes = 0;
  pen.OnChange = [&](TObject*) { ++changes; };
  pen.SetColor(clBtnShadow);
  // The width is already 1, so the clamped value is no change, and the four calls counted below
  // are colour, width 3, style and mode.
  pen.SetWidth(0);  // clamped to 1: no change
  pen.SetWidth(3);
  pen.SetStyle(psDot);
  pen.SetMode(pmXor);
  EXPECT_EQ(changes, 4);
  EXPECT_EQ(pen.Width(), 3);
  EXPECT_EQ(pen.Rop2(), 7);  // R2_XORPEN
  LOGPEN lp{};
  ASSERT_EQ(GetObjectA(pen.Handle(), sizeof lp, &lp), int(sizeof lp));
  EXPECT_EQ(lp.lopnStyle, PS_DOT);
  // The pen keeps clBtnShadow as a system colour, but its handle needs the resolved RGB value.
  EXPECT_EQ(lp.lopnColor, GetSysColor(COLOR_BTNSHADOW));

  TBrush brush;
  brush.SetStyle(bsClear);
  LOGBRUSH lb{};
  ASSERT_EQ(GetObjectA(brush.Handle(), sizeof lb, &lb), int(sizeof lb));
  EXPECT_EQ(lb.lbStyle, BS_NULL);
  brush.SetStyle(bsCross);
  brush.SetColor(clNavy);
  ASSERT_EQ(GetObjectA(brush.Handle(), sizeof lb, &lb), int(sizeof lb));
  EXPECT_EQ(lb.lbStyle, BS_HATCHED);
  EXPECT_EQ(lb.lbHatch, ULONG_PTR(HS_CROSS));
  EXPECT_EQ(lb.lbColor, COLORREF(clNavy));

  TBrush copy;
  copy.Assign(&brush);
  EXPECT_EQ(copy.Style(), bsCross);
  // Assign between different kinds of tool is refused with an exception.
  EXPECT_THROW(copy.Assign(&pen), EConvertError);
}

TEST(GraphicsTools, PublishedProperties) {
  TFont font;
  // The order matters as well as the names: the properties are compared by index, and they come
  // alphabetically.
  const char* names[] = {"Charset", "Color", "Height", "Name", "Pitch", "Size", "Style"};
  ASSERT_EQ(GetPropCount(&font), 7);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(font.ClassType()->Properties()[size_t(i)]->Name(), names[i]);
  SetStrProp(&font, "Name", "Verdana");
  SetOrdProp(&font, "Size", 11);
  SetEnumProp(&font, "Pitch", "fpVariable");
  EXPECT_EQ(font.Name(), "Verdana");
  EXPECT_EQ(font.Size(), 11);
  EXPECT_EQ(font.Pitch(), fpVariable);
  // A set travels as an integer with one bit for each member.
  SetOrdProp(&font, "Style", TFontStyles{fsItalic}.ToInt());
  EXPECT_TRUE(font.Style().Contains(fsItalic));

  TPen pen;
  SetEnumProp(&pen, "Mode", "pmXor");
  EXPECT_EQ(pen.Mode(), pmXor);
  EXPECT_EQ(GetEnumProp(&pen, "Style"), "psSolid");
  // 99 is no pen style, and writing it by ordinal throws instead of storing it.
  EXPECT_THROW(SetOrdProp(&pen, "Style", 99), EPropertyConvertError);
  TBrush brush;
  SetOrdProp(&brush, "Color", clLime);
  EXPECT_EQ(brush.Color(), clLime);
  EXPECT_TRUE(IsA<TGraphicsObject>(&brush));
}
