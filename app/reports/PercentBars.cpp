/*
 * Draws percent bars as small GIF pictures, singly or as a family covering 0 to 100 in even steps.
 * BuildPercentBars makes the folder, then calls WritePercentBar for each step under the name
 * PercentBarFileName gives. Failures come back as a return value with a reason in error, which may
 * be null.
 */
#include "app/reports/PercentBars.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>

#include "platform/vcl/Pictures.h"

namespace {

// Bars sit in table cells; anything larger is a typo, not a bar.
constexpr int kMaxBarWidth = 1000;
constexpr int kMaxBarHeight = 200;

bool Fail(std::string* error, std::string reason) {
  if (error) *error = std::move(reason);
  return false;
}

}  // namespace

AnsiString PercentBarFileName(int width, int step, int percent) {
  char name[64];
  // Width is padded to three digits and step to two, percent is not: width 100, step 5, percent 35
  // gives "p100_05_35.gif".
  std::snprintf(name, sizeof name, "p%03d_%02d_%d.gif", width, step, percent);
  return AnsiString(name);
}

bool WritePercentBar(const AnsiString& path, int width, int height, int percent, TColor color, std::string* error) {
  if (width < 1 || width > kMaxBarWidth || height < 1 || height > kMaxBarHeight)
    return Fail(error, "bar size " + std::to_string(width) + "x" + std::to_string(height) + " refused");
  if (percent < 0 || percent > 100) return Fail(error, "percent " + std::to_string(percent) + " refused");
  try {
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(width, height);
    TCanvas* canvas = bitmap.Canvas();
    canvas->Brush()->SetColor(clWhite);
    canvas->FillRect(TRect(0, 0, width, height));
    canvas->Pen()->SetColor(color);
    canvas->MoveTo(0, 0);
    canvas->LineTo(width - 1, 0);
    canvas->LineTo(width - 1, height - 1);
    canvas->LineTo(0, height - 1);
    canvas->LineTo(0, 0);
    // Rounded down: width 50 at 35 percent is 17.5, so 17 columns are filled. At 0 the rectangle
    // is empty and only the frame shows.
    const int filled = int(std::trunc(width * 0.01 * percent));
    canvas->Brush()->SetColor(color);
    canvas->FillRect(TRect(0, 0, filled, height - 1));

    TGIFImage gif;
    gif.SetColorReduction(rmNone);
    gif.SetCompression(gcLZW);
    gif.Assign(&bitmap);
    gif.SaveToFile(path);
    return true;
  } catch (const std::exception& e) {
    return Fail(error, e.what());
  } catch (...) {
    return Fail(error, "cannot write " + path.str());
  }
}

int BuildPercentBars(const AnsiString& folder, int width, int height, int step, TColor color, std::string* error) {
  // A step of 0 or less would keep the loop below from ever reaching its end.
  if (step < 1 || step > 100) {
    Fail(error, "step " + std::to_string(step) + " refused: it must be 1 to 100");
    return -1;
  }
  std::error_code ec;
  std::filesystem::create_directories(folder.str(), ec);
  if (ec) {
    Fail(error, "cannot create " + folder.str() + ": " + ec.message());
    return -1;
  }
  int written = 0;
  // 100 is reached only when step divides it: step 5 gives 21 pictures, step 30 gives four, the
  // last at 90.
  for (int p = 0; p <= 100; p += step) {
    // The first failure ends the family; pictures already written stay in the folder.
    if (!WritePercentBar(folder + "/" + PercentBarFileName(width, step, p), width, height, p, color, error))
      return -1;
    ++written;
  }
  return written;
}
