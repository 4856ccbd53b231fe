#include "platform/win32/FontMap.h"

#include <array>
#include <utility>

namespace {

constexpr const char* kSans = "DejaVu Sans";
constexpr const char* kMono = "DejaVu Sans Mono";
constexpr const char* kSerif = "DejaVu Serif";

// "Symbol" text is turned into Unicode before it is drawn (SymbolFont.h), so it
// needs a face with Greek letters, not whatever font a machine calls Symbol.
constexpr std::array<std::pair<std::string_view, const char*>, 14> kFaces = {{
    {"Tahoma", kSans},
    {"MS Sans Serif", kSans},
    {"Arial", kSans},
    {"Verdana", kSans},
    {"MS Shell Dlg", kSans},
    {"MS Shell Dlg 2", kSans},
    {"Microsoft Sans Serif", kSans},
    {"System", kSans},
    {"Courier New", kMono},
    {"Courier", kMono},
    {"Fixedsys", kMono},
    {"Terminal", kMono},
    {"Times New Roman", kSerif},
    {"Symbol", kSans},
}};

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

}  // namespace

bool SameFontFace(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

std::string MapFontFace(std::string_view face) {
  if (face.empty()) return kSans;
  for (const auto& [windowsFace, family] : kFaces)
    if (SameFontFace(face, windowsFace)) return family;
  return std::string(face);
}
