/*
 * Checks that system colour values resolve to plain RGB and that other colours come back
 * unchanged.
 */
#include "QolnLib/display/vColor.h"

#include <gtest/gtest.h>

#include "platform/win32/SysColors.h"

TEST(VColorToRGB, SystemColoursResolveOthersPassThrough) {
  struct Case { TColor in; TColor out; };
  // 0xFF00000F gives the same grey as clBtnFace, so the top byte need not be 0x80; index 0xFF
  // yields 0.
  for (Case c : {Case{TColor(0x80000005u), TColor(GetSysColor(5))}, Case{clWindow, clWhite},
                 Case{clBtnFace, MakeColor(212, 208, 200)}, Case{clWindowText, clBlack},
                 Case{clHighlight, MakeColor(10, 36, 106)}, Case{TColor(0xFF00000Fu), MakeColor(212, 208, 200)},
                 Case{TColor(0x800000FFu), 0}, Case{clNone, clNone}, Case{clDefault, clDefault},
                 Case{0x00FF0000, 0x00FF0000}, Case{clBlack, clBlack}})
    EXPECT_EQ(VColorToRGB(c.in), c.out) << std::hex << c.in;
}
