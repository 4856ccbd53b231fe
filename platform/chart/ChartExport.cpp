/*
 * Draws a chart into a new bitmap held in memory and can write that picture to disk as BMP or
 * JPEG. Both savers build their picture with TeeCreateBitmap on a white back at 24 bits per pixel,
 * then hand it to the file class.
 */
#include "platform/chart/ChartExport.h"

std::unique_ptr<TBitmap> TeeCreateBitmap(TChart* chart, TColor backColor, const TRect& r, TPixelFormat format) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetPixelFormat(format);
  // Only the size of r counts: (10, 10, 110, 60) gives a 100 by 50 picture drawn from 0, 0. A
  // reversed rectangle gives 0, not a negative size.
  bitmap->SetSize(r.Width() > 0 ? r.Width() : 0, r.Height() > 0 ? r.Height() : 0);
  if (bitmap->Empty()) return bitmap;
  TCanvas* canvas = bitmap->Canvas();
  canvas->Brush()->SetColor(backColor);
  canvas->Brush()->SetStyle(bsSolid);
  // A new bitmap's pixels are white: a white back needs no second pass.
  if (ColorToRGB(backColor) != ColorToRGB(clWhite)) canvas->FillRect(TRect(0, 0, bitmap->Width(), bitmap->Height()));
  // Without a chart the caller still gets the plain back colour.
  if (chart) chart->Draw(canvas, TRect(0, 0, bitmap->Width(), bitmap->Height()));
  return bitmap;
}

void TeeSaveToBitmap(TChart* chart, const AnsiString& fileName, const TRect& r) {
  auto bitmap = TeeCreateBitmap(chart, clWhite, r, pf24bit);
  bitmap->SaveToFile(fileName);
}

void TeeSaveToJPEG(TChart* chart, const AnsiString& fileName, int width, int height, int quality) {
  auto bitmap = TeeCreateBitmap(chart, clWhite, TRect(0, 0, width, height), pf24bit);
  TJPEGImage jpeg;
  jpeg.SetCompressionQuality(quality);
  jpeg.Assign(bitmap.get());
  jpeg.SaveToFile(fileName);
}
