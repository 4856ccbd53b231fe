#include <gtest/gtest.h>

#include "platform/image/BitmapResources.h"
#include "platform/image/BmpFile.h"

TEST(BitmapResources, TheProgramCarriesItsArrowsFoundCaseBlind) {
  for (const char* name : {"TVGLEFT1", "TVGRITE1", "tvgleft1", "TvgRite1"}) {
    SCOPED_TRACE(name);
    const auto bytes = FindBitmapResource(name);
    ASSERT_FALSE(bytes.empty());
    PixelBuffer p;
    ASSERT_TRUE(DecodeBmp(bytes.data(), bytes.size(), p));
    EXPECT_EQ(p.Width(), 16);
    EXPECT_EQ(p.Height(), 16);
    // The bottom-left pixel is the key colour, which is not drawn: the arrow is not in it.
    const uint32_t key = p.Pixel(0, 15);
    EXPECT_EQ(p.Pixel(0, 0), key);
    EXPECT_NE(p.Pixel(7, 7), key);
  }
  EXPECT_TRUE(FindBitmapResource("TVGLEFT").empty());
  EXPECT_TRUE(FindBitmapResource("").empty());
  EXPECT_GE(EmbeddedBitmaps().size(), 2u);
}
