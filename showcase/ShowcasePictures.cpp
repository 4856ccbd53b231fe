/*
 * Draws the controls' pictures in memory with pens and brushes. Each function gets a filled bitmap
 * from NewPicture, draws over it on the bitmap's canvas and returns the image, which belongs to
 * the owner passed in. Pictures with several looks hold them as equal frames in one bitmap, so the
 * control using one must be set to the same frame size, count and direction.
 */
#include "showcase/ShowcasePictures.h"

#include <algorithm>
#include <cmath>

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Pictures.h"

namespace showcase {

namespace {

constexpr double kPi = 3.14159265358979;

// No parent is set, so the image just stores pixels until a caller gives it one. The brush is left
// solid and in the background colour; callers choose their own colour before they fill.
TImage* NewPicture(TComponent* owner, int width, int height, TColor background) {
  auto* image = new TImage(owner);
  TBitmap* bitmap = image->Picture()->Bitmap();
  bitmap->SetSize(width, height);
  TCanvas* c = bitmap->Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(background);
  c->FillRect(TRect(0, 0, width, height));
  image->SetBounds(0, 0, width, height);
  return image;
}

}  // namespace

TImage* DialStrip(TComponent* owner, int frames, int size, unsigned accent) {
  TImage* image = NewPicture(owner, size * frames, size, clBtnFace);
  TCanvas* c = image->Picture()->Bitmap()->Canvas();
  const int r = size / 2 - 2;
  for (int i = 0; i < frames; ++i) {
    const int cx = i * size + size / 2, cy = size / 2;
    c->Pen()->SetColor(clGray);
    c->Pen()->SetWidth(1);
    c->Brush()->SetColor(MakeColor(70, 70, 78));
    c->Ellipse(cx - r, cy - r, cx + r, cy + r);
    // The lit arc: one dot per step reached.
    for (int s = 0; s < frames; ++s) {
      // Angles run clockwise, as y grows downwards: 0.75 pi is lower left and 2.25 pi lower right.
      // With 11 frames, step 5 gives 1.5 pi, straight up. The max keeps a single frame from
      // dividing by zero.
      const double a = kPi * (0.75 + 1.5 * s / std::max(1, frames - 1));
      const int dx = cx + int(std::cos(a) * (r - 3)), dy = cy + int(std::sin(a) * (r - 3));
      c->Brush()->SetColor(s <= i ? TColor(accent) : MakeColor(40, 40, 44));
      c->FillRect(TRect(dx - 1, dy - 1, dx + 1, dy + 1));
    }
    // The same formula as for the dots, so the pointer aims at the last lit one; change both
    // together. It ends 3 pixels short of them.
    const double a = kPi * (0.75 + 1.5 * i / std::max(1, frames - 1));
    c->Pen()->SetColor(clWhite);
    c->Pen()->SetWidth(2);
    c->MoveTo(cx, cy);
    c->LineTo(cx + int(std::cos(a) * (r - 6)), cy + int(std::sin(a) * (r - 6)));
  }
  return image;
}

TImage* CheckStrip(TComponent* owner, int size) {
  TImage* image = NewPicture(owner, size * 2, size, clBtnFace);
  TCanvas* c = image->Picture()->Bitmap()->Canvas();
  for (int i = 0; i < 2; ++i) {
    const int x = i * size;
    c->Pen()->SetColor(clGray);
    c->Pen()->SetWidth(1);
    c->Brush()->SetColor(clWhite);
    c->Rectangle(x + 2, 2, x + size - 2, size - 2);
    // The second frame alone gets the tick. At size 24 it runs from 29, 12 to 35, 18 and up to 43,
    // 5.
    if (i == 1) {
      c->Pen()->SetColor(MakeColor(0, 120, 0));
      c->Pen()->SetWidth(2);
      c->MoveTo(x + 5, size / 2);
      c->LineTo(x + size / 2 - 1, size - 6);
      c->LineTo(x + size - 5, 5);
    }
  }
  return image;
}

// Frames are stacked downwards, unlike the dial's, so the control needs the vertical orientation.
TImage* ThumbStrip(TComponent* owner, int frames, int width, int height) {
  TImage* image = NewPicture(owner, width, height * frames, clBtnFace);
  TCanvas* c = image->Picture()->Bitmap()->Canvas();
  for (int i = 0; i < frames; ++i) {
    c->Pen()->SetColor(clBlack);
    c->Pen()->SetWidth(1);
    c->Brush()->SetColor(MakeColor(200, 200, 210));
    c->Rectangle(0, i * height, width, (i + 1) * height);
    c->Pen()->SetColor(MakeColor(200, 40, 40));
    c->MoveTo(2, i * height + height / 2);
    c->LineTo(width - 2, i * height + height / 2);
  }
  return image;
}

// The width is that of one variant. At 8, the dual picture is 16 wide, and each bar keeps one
// pixel of background on either side.
TImage* TrackPicture(TComponent* owner, int width, int height, bool dual) {
  TImage* image = NewPicture(owner, dual ? width * 2 : width, height, MakeColor(50, 50, 56));
  TCanvas* c = image->Picture()->Bitmap()->Canvas();
  c->Brush()->SetColor(MakeColor(90, 200, 120));
  c->FillRect(TRect(1, 0, width - 1, height));
  if (dual) {
    c->Brush()->SetColor(MakeColor(80, 80, 90));
    c->FillRect(TRect(width + 1, 0, 2 * width - 1, height));
  }
  return image;
}

TImage* ButtonFace(TComponent* owner, int size, unsigned colour) {
  TImage* image = NewPicture(owner, size, size, clBtnFace);
  TCanvas* c = image->Picture()->Bitmap()->Canvas();
  c->Pen()->SetColor(clBlack);
  c->Brush()->SetColor(TColor(colour));
  c->RoundRect(1, 1, size - 1, size - 1, 8, 8);
  c->Pen()->SetColor(clWhite);
  // A triangle pointing right, closed by the last line: at size 32 its corners are 10, 10, then
  // 21, 16, then 10, 21.
  c->MoveTo(size / 3, size / 3);
  c->LineTo(size * 2 / 3, size / 2);
  c->LineTo(size / 3, size * 2 / 3);
  c->LineTo(size / 3, size / 3);
  return image;
}

TImage* Swatch(TComponent* owner, int width, int height, unsigned colour) {
  TImage* image = NewPicture(owner, width, height, TColor(colour));
  TCanvas* c = image->Picture()->Bitmap()->Canvas();
  c->Brush()->SetColor(clBlack);
  // FrameRect draws with the brush, not the pen. The inside was already filled by NewPicture, so
  // black colours just the border.
  c->FrameRect(TRect(0, 0, width, height));
  return image;
}

TImage* WallpaperTile(TComponent* owner, int size) {
  TImage* image = NewPicture(owner, size, size, MakeColor(236, 240, 246));
  TCanvas* c = image->Picture()->Bitmap()->Canvas();
  c->Brush()->SetColor(MakeColor(222, 229, 240));
  c->FillRect(TRect(0, 0, size / 2, size / 2));
  c->FillRect(TRect(size / 2, size / 2, size, size));
  c->Pen()->SetColor(MakeColor(190, 200, 222));
  c->MoveTo(0, size - 1);
  // LineTo leaves out its last point, so the line aims one step past the corner to colour the
  // corner pixel too. Without it the diagonals of neighbouring tiles would show a gap.
  c->LineTo(size, -1);
  return image;
}

}  // namespace showcase
