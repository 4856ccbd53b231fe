/*
 * Checks that MapFontFace sends common Windows face names to DejaVu families whatever their case,
 * and returns unmapped names unchanged. The whole name must match: Arial is mapped but Arial Black
 * is not.
 */
#include "platform/win32/FontMap.h"

#include <gtest/gtest.h>

TEST(FontMap, WindowsFacesMapToDejaVu) {
  struct Case { const char* face; const char* family; };
  for (Case c : {Case{"Tahoma", "DejaVu Sans"}, Case{"MS Sans Serif", "DejaVu Sans"}, Case{"Arial", "DejaVu Sans"},
                 Case{"Verdana", "DejaVu Sans"}, Case{"Courier New", "DejaVu Sans Mono"},
                 Case{"Times New Roman", "DejaVu Serif"}, Case{"tAHOMA", "DejaVu Sans"},
                 Case{"COURIER NEW", "DejaVu Sans Mono"}, Case{"", "DejaVu Sans"},
                 Case{"Liberation Sans", "Liberation Sans"}, Case{"Arial Black", "Arial Black"}})
    EXPECT_EQ(MapFontFace(c.face), c.family) << c.face;
}
