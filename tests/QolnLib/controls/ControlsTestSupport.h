// What the tests of the picture-driven controls share: a form on a clean
// window system with simulated input and a clock that keeps presses from
// pairing into double clicks; the pictures they draw for themselves (frame
// strips whose frames differ in colour: each frame's corners show its own
// colour, with a dial drawn in the middle); screenshots and pixel reads.
#pragma once

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Pictures.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Input.h"
#include "platform/win32/InputSimulator.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Paint.h"
#include "platform/win32/Timers.h"
#include "platform/win32/WindowDC.h"

namespace ctltest {

// A form made by the test, freed with the window system left clean.
class FormTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetInputState();
    form = std::make_unique<TForm>(nullptr);
  }
  void TearDown() override {
    form.reset();
    ProcessPendingMessages();
    ResetInputState();
  }
  void Pump() { ProcessPendingMessages(); }

  ManualTickClock clock;
  std::unique_ptr<TForm> form;
  InputSimulator sim;
};

inline TColor Rgb(int r, int g, int b) { return TColor(r | (g << 8) | (b << 16)); }

// The corner colour of frame i of strip family `family`.
inline TColor FrameColour(int i, int family = 0) { return Rgb(20 + 21 * i, 60 + 60 * family, 230 - 19 * i); }

// A strip of frames of w x h, side by side or stacked; each frame is filled
// with its colour and shows a dial turned by its index.
inline TImage* MakeStrip(TComponent* owner, int frames, int w, int h, bool vertical, int family = 0) {
  auto* image = new TImage(owner);
  TBitmap* bitmap = image->Picture()->Bitmap();
  bitmap->SetSize(vertical ? w : w * frames, vertical ? h * frames : h);
  TCanvas* c = bitmap->Canvas();
  for (int i = 0; i < frames; ++i) {
    const int x = vertical ? 0 : i * w, y = vertical ? i * h : 0;
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(FrameColour(i, family));
    c->FillRect(TRect(x, y, x + w, y + h));
    const int r = std::min(w, h) / 2 - 3;
    if (r < 3) continue;
    const int cx = x + w / 2, cy = y + h / 2;
    c->Pen()->SetColor(clBlack);
    c->Brush()->SetColor(Rgb(235, 235, 220));
    c->Ellipse(cx - r, cy - r, cx + r, cy + r);
    const double angle = 3.14159 * (0.75 + 1.5 * i / std::max(1, frames - 1));
    c->Pen()->SetWidth(2);
    c->MoveTo(cx, cy);
    c->LineTo(cx + int(std::cos(angle) * (r - 2)), cy + int(std::sin(angle) * (r - 2)));
    c->Pen()->SetWidth(1);
  }
  image->SetBounds(0, 0, bitmap->Width(), bitmap->Height());
  return image;
}

// A picture of one colour.
inline TImage* MakePicture(TComponent* owner, int w, int h, TColor colour) {
  auto* image = new TImage(owner);
  TBitmap* bitmap = image->Picture()->Bitmap();
  bitmap->SetSize(w, h);
  bitmap->Canvas()->Brush()->SetColor(colour);
  bitmap->Canvas()->FillRect(TRect(0, 0, w, h));
  image->SetBounds(0, 0, w, h);
  return image;
}

// A pixel of a windowed control as the screen shows it (painted afresh).
inline TColor ScreenPixel(TWinControl* control, int x, int y) {
  control->Invalidate();
  control->Update();
  HDC dc = GetDC(control->Handle());
  const TColor c = TColor(GetPixel(dc, x, y));
  ReleaseDC(control->Handle(), dc);
  return c;
}

// A pixel of a window's client area as its top-level window's picture holds
// it, whatever child window covers that place.
inline TColor SurfacePixel(HWND hwnd, int x, int y) {
  HWND root = GetAncestor(hwnd, GA_ROOT);
  if (!root) root = hwnd;
  const Surface* surface = GetWindowSurface(root);
  RECT rootRect{};
  GetWindowRect(root, &rootRect);
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  return surface ? TColor(PixelToColor(surface->Pixel(p.x - rootRect.left, p.y - rootRect.top))) : TColor(-1);
}

// Writes a window as build/test/screenshots/controls/<name>.png for a person
// to look at, with everything still waiting to be painted painted first.
inline void SaveShot(HWND window, const std::string& name) {
  UpdateWindowTree(window);
  const std::filesystem::path folder =
      std::filesystem::path(ORVANTA_RUNTIME_DIR).parent_path() / "screenshots" / "controls";
  std::filesystem::create_directories(folder);
  std::string error;
  EXPECT_TRUE(SaveWindowToPng(window, (folder / (name + ".png")).string(), &error)) << error;
}

}  // namespace ctltest
