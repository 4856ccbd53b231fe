// Named images: the lookup order and each source's case rules, what a file
// name may be, and drawing or only measuring.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "QolnLib/display/vNamedImageSource.h"
#include "platform/image/BmpFile.h"
#include "platform/image/GifFile.h"
#include "platform/image/JpegFile.h"
#include "platform/image/PngFile.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Pictures.h"
#include "tests/platform/win32/GdiTestCanvas.h"
#include "tests/support/FileBytes.h"

namespace fs = std::filesystem;

namespace {

// The program's own bitmaps are 16 x 16.
constexpr int kResourceSide = 16;

PixelBuffer Picture(int w, int h, uint32_t colour = PackArgb(0, 0, 255)) { return PixelBuffer(w, h, colour); }

class NamedImages : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "orvt_images_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
    folder = root / "images";
    fs::create_directories(folder);
    source.Folder = folder.string().c_str();
  }
  void TearDown() override { fs::remove_all(root); }

  void SaveBmp(const fs::path& path, int w, int h) { ASSERT_TRUE(SaveBmpFile(Picture(w, h).View(), path.string())); }
  // The size the source reports for a name (measuring draws nothing).
  std::pair<int, int> SizeOf(const char* name) {
    source.DrawHDC(0, 0, 0, name, true);
    return {source.LastWidth, source.LastHeight};
  }
  // A host picture control named by its hint, of the given size.
  TImage* HostImage(const char* hint, int w, int h) {
    auto* image = new TImage(nullptr);
    owned.emplace_back(image);
    TBitmap bitmap;
    bitmap.SetSize(w, h);
    image->Picture()->Assign(&bitmap);
    image->SetHint(hint);
    image->SetParent(&host);
    return image;
  }

  fs::path root, folder;
  TWinControl host{nullptr};
  std::vector<std::unique_ptr<TImage>> owned;  // destroyed before the host
  vNamedImageSource source;
};

TEST_F(NamedImages, AHostImageBeatsAResourceAndAFileOfTheSameName) {
  SaveBmp(folder / "pic.bmp", 5, 4);
  EXPECT_EQ(SizeOf("TVGLEFT1"), std::make_pair(kResourceSide, kResourceSide));
  EXPECT_EQ(SizeOf("pic.bmp"), std::make_pair(5, 4));

  source.ImageContainer = &host;
  TImage* arrow = HostImage("TVGLEFT1", 3, 2);
  TImage* pic = HostImage("pic.bmp", 7, 6);
  EXPECT_EQ(source.GetImage("TVGLEFT1"), arrow);
  EXPECT_EQ(source.GetImage("pic.bmp"), pic);
  EXPECT_EQ(SizeOf("pic.bmp"), std::make_pair(7, 6));
  // Hints compare exactly: another case falls through to the loaded images.
  EXPECT_NE(source.GetImage("TVGleft1"), arrow);
  EXPECT_EQ(SizeOf("TVGleft1"), std::make_pair(kResourceSide, kResourceSide));
}

TEST_F(NamedImages, LoadedImagesAreFoundCaseBlindAndResourcesReplaceOnlyTheirExactName) {
  TImage* first = source.GetImage("TVGLEFT1");
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->Transparent());
  EXPECT_EQ(first->Hint(), "TVGLEFT1");
  // Found again in the list, whatever the case: nothing more is loaded.
  EXPECT_EQ(source.GetImage("tvgLeft1"), first);
  EXPECT_EQ(source.Images.count, 1);

  // A file is found again by its path, case-blind, though the disk has only the lower-case name.
  SaveBmp(folder / "pic.bmp", 5, 4);
  TImage* pic = source.GetImage("pic.bmp");
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(source.Images.last->item->name, (folder / "pic.bmp").string().c_str());
  EXPECT_EQ(source.GetImage("PIC.BMP"), pic);
  EXPECT_EQ(source.Images.count, 2);

  // Without the lookup by name every request reads the resource again,
  // replacing the entry of exactly its name and no other.
  source.LookUpLoadedByName = false;
  source.GetImage("TVGLEFT1");
  EXPECT_EQ(source.Images.count, 2);
  EXPECT_EQ(source.Images.last->item->name, "TVGLEFT1");
  source.GetImage("tvgleft1");  // resource names are case-blind; the entry names are not
  EXPECT_EQ(source.Images.count, 3);
  EXPECT_EQ(source.Images.last->item->name, "tvgleft1");
}

TEST_F(NamedImages, WithoutKeptFileImagesEachFileLoadEmptiesTheList) {
  SaveBmp(folder / "a.bmp", 2, 2);
  SaveBmp(folder / "b.bmp", 3, 3);
  source.KeepFileImages = false;
  ASSERT_NE(source.GetImage("a.bmp"), nullptr);
  ASSERT_NE(source.GetImage("TVGRITE1"), nullptr);
  EXPECT_EQ(source.Images.count, 2);
  ASSERT_NE(source.GetImage("b.bmp"), nullptr);
  ASSERT_EQ(source.Images.count, 1);
  EXPECT_EQ(source.Images.first->item->image->Hint(), "b.bmp");
  // Files are not looked up by path: asking again reads the file again.
  fs::remove(folder / "b.bmp");
  EXPECT_EQ(source.GetImage("b.bmp"), nullptr);
}

TEST_F(NamedImages, NamesThatAreNoPlainFileNameAreNeverLoadedFromAFile) {
  // Every one of these names reaches a readable picture on disk.
  SaveBmp(folder / "noext", 2, 2);
  SaveBmp(folder / "name.", 2, 2);
  SaveBmp(root / "outside.bmp", 2, 2);
  fs::create_directories(folder / "sub");
  SaveBmp(folder / "sub" / "inner.bmp", 2, 2);
  SaveBmp(folder / "C:drive.bmp", 2, 2);
  const std::string absolute = (root / "outside.bmp").string();
  for (const std::string& name : {std::string("noext"), std::string("name."), std::string("../outside.bmp"),
                                  std::string("..\\outside.bmp"), absolute, std::string("sub/inner.bmp"),
                                  std::string("sub\\inner.bmp"), std::string("C:drive.bmp"), std::string(".."),
                                  std::string("")}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(source.GetImage(name.c_str()), nullptr);
    EXPECT_EQ(SizeOf(name.c_str()), std::make_pair(0, 0));
  }
  EXPECT_EQ(source.Images.count, 0);
  EXPECT_FALSE(IsPlainImageFileName("../x"));
  EXPECT_FALSE(IsPlainImageFileName("/x"));
  EXPECT_TRUE(IsPlainImageFileName("x..y.png"));
}

TEST_F(NamedImages, FilesOfEachPictureFormatLoadAndBrokenOnesDoNot) {
  const PixelBuffer p = Picture(6, 5, PackArgb(200, 100, 0));
  ASSERT_TRUE(SaveBmpFile(p.View(), (folder / "p.bmp").string()));
  ASSERT_TRUE(SavePngFile(p.View(), (folder / "p.png").string()));
  ASSERT_TRUE(SaveJpegFile(p.View(), (folder / "p.jpg").string()));
  ASSERT_TRUE(SaveGifFile(p.View(), (folder / "p.gif").string()));
  testsupport::WriteAll(folder / "broken.png", "\x89PNG\r\n\x1A\nnot really");
  testsupport::WriteAll(folder / "text.bmp", "hello");
  for (const char* name : {"p.bmp", "p.png", "p.jpg", "p.gif"}) EXPECT_EQ(SizeOf(name), std::make_pair(6, 5)) << name;
  for (const char* name : {"broken.png", "text.bmp", "missing.png"}) EXPECT_EQ(SizeOf(name), std::make_pair(0, 0)) << name;
  EXPECT_EQ(source.Images.count, 4);
}

TEST_F(NamedImages, DrawingPutsThePictureAtThePointAndMeasuringDrawsNothing) {
  GdiTestCanvas canvas(40, 30);
  // Measuring still reports the size.
  source.DrawHDC(canvas.dc, 10, 5, "TVGLEFT1", true);
  EXPECT_EQ(canvas.Count(kWhite), 40 * 30);
  EXPECT_EQ(source.LastWidth, kResourceSide);

  const COLORREF bkBefore = GetBkColor(canvas.dc);
  SetBkMode(canvas.dc, TRANSPARENT);
  const HGDIOBJ brushBefore = GetCurrentObject(canvas.dc, OBJ_BRUSH);
  source.DrawHDC(canvas.dc, 10, 5, "TVGLEFT1", false);
  // The arrow is black; its key colour (the bottom-left pixel) is not drawn.
  const RECT ink = canvas.Ink(kWhite);
  EXPECT_GE(ink.left, 10);
  EXPECT_GE(ink.top, 5);
  EXPECT_LE(ink.right, 10 + kResourceSide);
  EXPECT_LE(ink.bottom, 5 + kResourceSide);
  EXPECT_EQ(canvas.At(10 + 8, 5 + 7), kBlack);
  EXPECT_EQ(canvas.CountIn(RGB(255, 0, 255), 0, 0, 40, 30), 0);
  // The context is left as it was found.
  EXPECT_EQ(GetBkColor(canvas.dc), bkBefore);
  EXPECT_EQ(GetBkMode(canvas.dc), TRANSPARENT);
  EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_BRUSH), brushBefore);

  // An unknown name draws nothing and reports 0 x 0.
  source.DrawHDC(canvas.dc, 0, 0, "nothing.bmp", false);
  EXPECT_EQ(source.LastWidth, 0);
  EXPECT_EQ(source.LastHeight, 0);

  // The base source knows no images and leaves the last size alone.
  vCustomNamedImageSource<TCanvas> none;
  none.LastWidth = 4;
  none.DrawHDC(canvas.dc, 0, 0, "TVGLEFT1", false);
  EXPECT_EQ(none.LastWidth, 4);
}

TEST_F(NamedImages, DrawOnACanvasLikewise) {
  TBitmap target;
  target.SetSize(30, 30);
  source.Draw(target.Canvas(), 2, 3, "TVGRITE1", false);
  EXPECT_EQ(source.LastWidth, kResourceSide);
  EXPECT_EQ(target.Canvas()->Pixels(2 + 7, 3 + 7), TColor(0));  // an arrow pixel
  EXPECT_EQ(target.Canvas()->Pixels(2, 3), TColor(0xFFFFFF));     // the key colour is not drawn
}

}  // namespace
