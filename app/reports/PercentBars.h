// The small bar pictures that table templates show in their share columns: a
// family of GIF files named "p%03d_%02d_%d.gif" (bar width, step, percent),
// one per step from 0 to 100.
#pragma once

#include <string>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Types.h"

// The name of one picture of a family.
AnsiString PercentBarFileName(int width, int step, int percent);

// One picture: white, framed in the colour (0x00BBGGRR), filled from the left
// to trunc(width * 0.01 * percent). False with a reason when the size or the
// percent is unusable or the file cannot be written.
bool WritePercentBar(const AnsiString& path, int width, int height, int percent, TColor color,
                     std::string* error = nullptr);

// The whole family into folder (made when missing). A step below 1 or above
// 100 is refused, as is a size no page could show; returns the number of
// pictures written, or -1 with a reason.
int BuildPercentBars(const AnsiString& folder, int width, int height, int step, TColor color,
                     std::string* error = nullptr);
