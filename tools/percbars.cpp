// percbars: writes one family of percent-bar pictures for report templates.
//
//   percbars <folder> <width> <height> <step> <#rrggbb>
//
// The colour is given as in a style sheet, so it can match the template's.
// Exit status 0 when every picture was written.
#include <charconv>
#include <cstdio>
#include <string_view>

#include "app/reports/PercentBars.h"

namespace {

bool ReadInt(std::string_view text, int& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// "#rrggbb" as the platform's 0x00BBGGRR.
bool ReadColor(std::string_view text, TColor& color) {
  if (text.size() != 7 || text[0] != '#') return false;
  unsigned rgb = 0;
  const auto [end, ec] = std::from_chars(text.data() + 1, text.data() + 7, rgb, 16);
  if (ec != std::errc() || end != text.data() + 7) return false;
  color = TColor(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int width = 0, height = 0, step = 0;
  TColor color = 0;
  if (argc != 6 || !ReadInt(argv[2], width) || !ReadInt(argv[3], height) || !ReadInt(argv[4], step) ||
      !ReadColor(argv[5], color)) {
    std::fprintf(stderr, "usage: %s <folder> <width> <height> <step> <#rrggbb>\n", argv[0]);
    return 2;
  }
  std::string error;
  if (BuildPercentBars(AnsiString(argv[1]), width, height, step, color, &error) < 0) {
    std::fprintf(stderr, "percbars: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
