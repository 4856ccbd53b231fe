// Charts drawn into bitmaps, and the pixel questions the tests ask of them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/chart/ChartExport.h"

namespace charttest {

inline TColor PixelAt(TBitmap& b, int x, int y) {
  uint32_t p = b.ScanLine(y)[x];
  return MakeColor(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p));
}

struct Extent {
  int count = 0;
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  int Height() const { return count ? bottom - top + 1 : 0; }
  int Width() const { return count ? right - left + 1 : 0; }
};

// Where colour c lies inside area.
inline Extent Find(TBitmap& b, TColor c, TRect area) {
  Extent e;
  area.Right = std::min<int>(area.Right, b.Width());
  area.Bottom = std::min<int>(area.Bottom, b.Height());
  for (int y = std::max(0, int(area.Top)); y < area.Bottom; ++y)
    for (int x = std::max(0, int(area.Left)); x < area.Right; ++x)
      if (PixelAt(b, x, y) == c) {
        ++e.count;
        e.left = std::min(e.left, x);
        e.right = std::max(e.right, x);
        e.top = std::min(e.top, y);
        e.bottom = std::max(e.bottom, y);
      }
  return e;
}

inline Extent Find(TBitmap& b, TColor c) { return Find(b, c, TRect(0, 0, b.Width(), b.Height())); }

// A folder under the build tree for pictures to look at.
inline std::string OutDir() {
  std::filesystem::path dir = std::filesystem::current_path() / "chart_pictures";
  std::filesystem::create_directories(dir);
  return dir.string();
}

inline void SavePng(TBitmap& b, const std::string& name) {
  TPngImage png;
  png.Assign(&b);
  png.SaveToFile((OutDir() + "/" + name).c_str());
}

}  // namespace charttest
