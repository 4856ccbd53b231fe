/*
 * Shows TImager controls on a form, drives them with simulated clicks and file drops, and judges
 * them mainly by the pixels they paint. A test sets properties and a picture, then reads single
 * pixels, each read forcing a fresh paint first. Simulated input takes effect only once the
 * pending messages have been processed, so that step comes before the checks. The form owns the
 * controls and frees them when it goes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "QolnLib/controls/Imager.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Palette.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/InputSimulator.h"
#include "platform/win32/WindowDC.h"
#include "platform/win32/WindowSystem.h"

namespace {

// Red sits in the lowest byte, the layout GetPixel returns, so the two compare directly. Parts
// must lie in 0 to 255, as a larger one would spill into the next colour.
TColor Rgb(int r, int g, int b) { return TColor(r | (g << 8) | (b << 16)); }

// A picture of w x h in one colour, with distinct edge pixels on the middle row.
void MakePicture(TPicture* picture, int w, int h, TColor fill, TColor leftEdge = clNone, TColor rightEdge = clNone) {
  TBitmap bitmap;
  bitmap.SetSize(w, h);
  bitmap.Canvas()->Brush()->SetColor(fill);
  bitmap.Canvas()->FillRect(TRect(0, 0, w, h));
  // The middle row is h / 2 rounded down: a 20 x 10 picture gets its edge pixels at (0, 5) and
  // (19, 5). clNone leaves an edge in the fill colour.
  if (leftEdge != clNone) bitmap.Canvas()->SetPixels(0, h / 2, leftEdge);
  if (rightEdge != clNone) bitmap.Canvas()->SetPixels(w - 1, h / 2, rightEdge);
  picture->Assign(&bitmap);
}

class ImagerTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetInputState();
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(40, 40, 300, 200);
    imager = Add(8, 8, 100, 50);
    form->Show();
    ProcessPendingMessages();
  }
  // The form goes first, taking its controls along. Messages still queued are then processed, and
  // the input state is reset last so that the next test starts without held buttons.
  void TearDown() override {
    form.reset();
    ProcessPendingMessages();
    ResetInputState();
  }
  TImager* Add(int x, int y, int w, int h) {
    auto* i = new TImager(form.get());
    i->SetParent(form.get());
    i->SetBounds(x, y, w, h);
    return i;
  }
  // Update paints at once after Invalidate, so the pixel reflects the properties set just before.
  // The coordinates are relative to the control, and the DC must be released for the same window
  // it was taken from.
  TColor Pixel(TImager* which, int x, int y) {
    which->Invalidate();
    which->Update();
    HDC dc = GetDC(which->Handle());
    const TColor c = TColor(GetPixel(dc, x, y));
    ReleaseDC(which->Handle(), dc);
    return c;
  }
  void Click(TImager* which) {
    sim.Click(which->Handle(), 5, 5);
    ProcessPendingMessages();
  }

  std::unique_ptr<TForm> form;
  TImager* imager = nullptr;
  InputSimulator sim;
};

// The control is 100 x 50, so (99, 49) is its last pixel and lies on the border, while (3, 3) is
// already background.
TEST_F(ImagerTest, OutlinedBackground) {
  imager->SetImagerShowMode(tismManualPos);
  imager->SetBkColor(Rgb(10, 120, 200));
  imager->SetBorderColor(Rgb(200, 0, 0));
  EXPECT_EQ(Pixel(imager, 50, 25), Rgb(10, 120, 200));
  EXPECT_EQ(Pixel(imager, 3, 3), Rgb(10, 120, 200));
  EXPECT_EQ(Pixel(imager, 0, 0), Rgb(200, 0, 0));
  EXPECT_EQ(Pixel(imager, 99, 49), Rgb(200, 0, 0));
  EXPECT_EQ(Pixel(imager, 40, 49), Rgb(200, 0, 0));
}

// The centre falls on (50, 25). A 31 x 21 picture reaches 15 columns and 10 rows to each side of
// it, so it covers 35 to 65 and 15 to 35, and the pixels just outside are background.
TEST_F(ImagerTest, PictureIsPlacedByItsCentre) {
  MakePicture(imager->Picture(), 31, 21, Rgb(0, 200, 0));
  imager->SetImagerShowMode(tismManualPos);
  imager->SetBkColor(clWhite);
  EXPECT_EQ(Pixel(imager, 35, 15), Rgb(0, 200, 0));
  EXPECT_EQ(Pixel(imager, 34, 15), clWhite);
  EXPECT_EQ(Pixel(imager, 35, 14), clWhite);
  EXPECT_EQ(Pixel(imager, 65, 35), Rgb(0, 200, 0));
  EXPECT_EQ(Pixel(imager, 66, 35), clWhite);

  // The centre now lies on column 0: the picture runs from -15 to 15, and column 16 is the first
  // background column.
  imager->SetXImagePos(0);
  EXPECT_EQ(Pixel(imager, 0, 20), Rgb(0, 200, 0)) << "left half cut off, no left band";
  EXPECT_EQ(Pixel(imager, 15, 20), Rgb(0, 200, 0));
  EXPECT_EQ(Pixel(imager, 16, 20), clWhite);
}

// The 20 x 10 picture covers columns 40 to 59. Everything left of it takes the colour of its left
// edge pixel and everything right of it that of its right one, over the full height; above the
// picture itself the background stays.
TEST_F(ImagerTest, VerticalBreakLineContinuesTheEdges) {
  MakePicture(imager->Picture(), 20, 10, Rgb(0, 200, 0), Rgb(255, 0, 0), Rgb(0, 0, 255));
  imager->SetImagerShowMode(tismManualPos);
  imager->SetBkColor(clWhite);
  imager->SetBreakLineType(ibltVert);
  EXPECT_EQ(Pixel(imager, 5, 2), Rgb(255, 0, 0));
  EXPECT_EQ(Pixel(imager, 95, 47), Rgb(0, 0, 255));
  EXPECT_EQ(Pixel(imager, 50, 2), clWhite);
  imager->SetBkColor(kImagerNoColor);  // no bands at all
  // This repaint without back buffer or background colour is only run, with no pixel checked. The
  // colours are set again before the screenshot, which lands in the current working directory.
  imager->SetUseBackBuffer(false);
  imager->Invalidate();
  imager->Update();
  const std::string path = (std::filesystem::current_path() / "imager_render.png").string();
  imager->SetBkColor(Rgb(230, 230, 200));
  imager->SetBorderColor(clBlack);
  form->Update();
  imager->Update();
  std::string error;
  ASSERT_TRUE(SaveWindowToPng(form->Handle(), path, &error)) << error;
}

// Tiles start at 0, 16 and 32, and row 8 of each holds the yellow left edge, so row 24 = 16 + 8
// shows it again. The last tile is cut at 40, where (39, 39) is pixel (7, 7) of its tile.
TEST_F(ImagerTest, TilesCoverTheArea) {
  imager->SetBounds(8, 8, 40, 40);
  MakePicture(imager->Picture(), 16, 16, Rgb(0, 0, 200), Rgb(255, 255, 0));
  imager->SetImagerShowMode(tismTile);
  for (int at : {0, 16, 32}) EXPECT_EQ(Pixel(imager, at, 8), Rgb(255, 255, 0)) << at;
  EXPECT_EQ(Pixel(imager, 16, 24), Rgb(255, 255, 0));
  EXPECT_EQ(Pixel(imager, 39, 39), Rgb(0, 0, 200));
}

// No show mode is set here: stretching is the default, and the 4 x 4 picture must reach both far
// corners.
TEST_F(ImagerTest, StretchedPictureFillsTheControl) {
  MakePicture(imager->Picture(), 4, 4, Rgb(50, 60, 70));
  EXPECT_EQ(imager->ImagerShowMode(), tismStretch);
  EXPECT_EQ(Pixel(imager, 0, 0), Rgb(50, 60, 70));
  EXPECT_EQ(Pixel(imager, 99, 49), Rgb(50, 60, 70));
}

TEST_F(ImagerTest, GroupedButtons) {
  std::vector<TImager*> buttons;
  for (int i = 0; i < 3; ++i) {
    TImager* b = Add(120 + i * 40, 8, 30, 30);
    b->SetIsButton(true);
    b->SetDownAcceptPress(true);
    b->SetGroupIndex(1);
    buttons.push_back(b);
  }
  int presses = 0;
  buttons[1]->OnButtonPress = [&](TObject*) { ++presses; };
  Click(buttons[0]);
  EXPECT_TRUE(buttons[0]->Down());
  Click(buttons[1]);
  EXPECT_TRUE(buttons[1]->Down());
  EXPECT_FALSE(buttons[0]->Down());
  // The presses are counted before the further clicks on the same button, which would otherwise
  // blur the result.
  EXPECT_EQ(presses, 1);
  Click(buttons[1]);
  EXPECT_TRUE(buttons[1]->Down()) << "a grouped button stays down";
  // Only with this set may a click on the pressed button release it and leave the whole group up.
  buttons[1]->SetAllowAllUp(true);
  Click(buttons[1]);
  EXPECT_FALSE(buttons[1]->Down());
}

TEST_F(ImagerTest, PressedButtonShiftsItsPicture) {
  MakePicture(imager->Picture(), 10, 10, Rgb(0, 150, 0));
  imager->SetImagerShowMode(tismManualPos);
  imager->SetBkColor(clWhite);
  imager->SetIsButton(true);
  // The picture spans 45..54 and 20..29; down moves it to 47..56 and 22..31.
  EXPECT_EQ(Pixel(imager, 45, 20), Rgb(0, 150, 0));
  imager->SetDown(true);
  EXPECT_EQ(Pixel(imager, 45, 20), clWhite);
  EXPECT_EQ(Pixel(imager, 56, 31), Rgb(0, 150, 0));
}

TEST_F(ImagerTest, TransparentChildShowsItsParent) {
  imager->SetImagerShowMode(tismManualPos);
  imager->SetBkColor(Rgb(200, 30, 30));
  auto* child = new TImager(form.get());
  child->SetParent(imager);
  child->SetBounds(10, 10, 40, 30);
  child->SetImagerShowMode(tismManualPos);
  child->SetTransparent(true);
  MakePicture(child->Picture(), 10, 10, Rgb(0, 0, 180));
  // The corner pixel names the colour that lets the parent show through.
  child->Picture()->Bitmap()->Canvas()->SetPixels(0, 9, clWhite);
  ProcessPendingMessages();
  EXPECT_EQ(Pixel(child, 2, 2), Rgb(200, 30, 30));
  EXPECT_EQ(Pixel(child, 20, 15), Rgb(0, 0, 180));
  // The 10 x 10 picture is centred on (20, 15) in the 40 x 30 child and starts at (15, 10), so its
  // pixel (0, 9) appears at (15, 19).
  EXPECT_EQ(Pixel(child, 15, 19), Rgb(200, 30, 30)) << "the transparent corner";
}

// One drop reaches both handlers: the list handler once with all three names, the single one once
// per name in the order dropped. No live drop may remain afterwards, or its memory would leak.
TEST_F(ImagerTest, DroppedFiles) {
  std::vector<std::string> each;
  int lists = 0;
  imager->OnNotifyAcceptFiles = [&](TImager*, TPoint, const TStringList& names) {
    ++lists;
    EXPECT_EQ(names.Count(), 3);
  };
  imager->OnNotifyAcceptFile = [&](TImager*, const AnsiString& name) { each.push_back(name.c_str()); };
  imager->SignalizeCanFileDragAccept(true);
  ASSERT_TRUE(sim.DropFiles(imager->Handle(), 5, 5, {"a", "b", "c"}));
  ProcessPendingMessages();
  EXPECT_EQ(lists, 1);
  EXPECT_EQ(each, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(LiveDropCount(), 0u);
}

TEST_F(ImagerTest, DropsAskedForBeforeTheWindowExists) {
  auto* late = new TImager(form.get());
  // Without a parent the control has no window to register for drops yet, so the request must be
  // remembered and applied when the window is made.
  late->SignalizeCanFileDragAccept(true);
  late->SetParent(form.get());
  late->SetBounds(150, 100, 40, 40);
  ProcessPendingMessages();
  int files = 0;
  late->OnNotifyAcceptFile = [&](TImager*, const AnsiString&) { ++files; };
  ASSERT_TRUE(sim.DropFiles(late->Handle(), 5, 5, {"x"}));
  ProcessPendingMessages();
  EXPECT_EQ(files, 1);
}

TEST_F(ImagerTest, RegisteredAndReloaded) {
  Imager::Register();
  const auto page = PaletteComponents("Qoln");
  EXPECT_NE(std::find(page.begin(), page.end(), TImager::StaticClass()), page.end());
  imager->SetImagerShowMode(tismManualPos);
  imager->SetBkColor(clWhite);
  imager->SetCreateRenderSaveImage(true);
  int updraws = 0;
  imager->OnUpdraw = [&](TObject*, TBitmap* target, TBitmap* original) {
    ++updraws;
    // No picture is loaded, so the width of 100 is that of the control. What the handler draws on
    // target must reach the screen.
    EXPECT_EQ(original->Width(), 100);
    target->Canvas()->SetPixels(1, 1, clRed);
  };
  EXPECT_EQ(Pixel(imager, 1, 1), clRed);
  // The number of paints is not fixed, so only a lower bound is checked.
  EXPECT_GE(updraws, 1);
  // With no picture to reload, the control must still paint its background afterwards.
  SendMessage(imager->Handle(), WM_RELOADIMAGES, 0, 0);
  EXPECT_EQ(Pixel(imager, 50, 25), clWhite);
}

}  // namespace
