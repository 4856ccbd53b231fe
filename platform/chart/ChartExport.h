// Pictures of a chart at an exact size: a 32-bit bitmap, and BMP and JPEG
// files. The chart is drawn as it is, into a rectangle of that size.
#pragma once

#include <memory>

#include "platform/chart/Chart.h"
#include "platform/vcl/Pictures.h"

// A new bitmap of r's size on backColor with the chart drawn on it.
std::unique_ptr<TBitmap> TeeCreateBitmap(TChart* chart, TColor backColor, const TRect& r,
                                         TPixelFormat format = pf32bit);
// These throw EFCreateError when the file cannot be written.
void TeeSaveToBitmap(TChart* chart, const AnsiString& fileName, const TRect& r);
void TeeSaveToJPEG(TChart* chart, const AnsiString& fileName, int width, int height, int quality = 95);
