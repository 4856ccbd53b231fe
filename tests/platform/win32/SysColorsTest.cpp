/*
 * Pins GetSysColor to the classic scheme's fixed values, and to black for indexes without a
 * colour.
 */
#include "platform/win32/SysColors.h"

#include <gtest/gtest.h>

TEST(SysColors, ClassicSchemeColours) {
  struct Case { int index; COLORREF rgb; };
  for (Case c : {Case{COLOR_BTNFACE, RGB(212, 208, 200)}, Case{COLOR_3DFACE, RGB(212, 208, 200)},
                 Case{COLOR_WINDOW, RGB(255, 255, 255)}, Case{COLOR_WINDOWTEXT, RGB(0, 0, 0)},
                 Case{COLOR_BTNSHADOW, RGB(128, 128, 128)}, Case{COLOR_BTNHIGHLIGHT, RGB(255, 255, 255)},
                 Case{COLOR_3DDKSHADOW, RGB(64, 64, 64)}, Case{COLOR_HIGHLIGHT, RGB(10, 36, 106)},
                 Case{COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255)}, Case{COLOR_INFOBK, RGB(255, 255, 225)},
                 Case{COLOR_MENUBAR, RGB(212, 208, 200)}})
    EXPECT_EQ(GetSysColor(c.index), c.rgb) << "index " << c.index;
}

TEST(SysColors, IndexesWithoutAColourGiveBlack) {
  // Covers a negative index, the gap at 25, the first index past COLOR_MENUBAR (30) and far larger
  // ones. The result 0 equals RGB(0, 0, 0), so it cannot be told from a real black.
  for (int index : {-1, 25, 31, 255, 1 << 20}) EXPECT_EQ(GetSysColor(index), 0u) << index;
}
