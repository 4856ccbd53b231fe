/*
 * Answers system colour queries from a constant table indexed directly by the COLOR_ number, so
 * lookups need no setup and share no mutable state.
 */
#include "platform/win32/SysColors.h"

#include <array>
#include <cstddef>

namespace {

constexpr COLORREF kFace = RGB(212, 208, 200);
constexpr COLORREF kShadow = RGB(128, 128, 128);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kSelection = RGB(10, 36, 106);

// Position is meaning here: entry n is the colour of index n, up to COLOR_MENUBAR (30), which
// makes 31 entries. The filler at 25 keeps COLOR_HOTLIGHT at 26; leaving it out would shift the
// later colours down by one and leave a zero at the end without a compile error.
constexpr std::array<COLORREF, COLOR_MENUBAR + 1> kSysColors = {
    kFace,                 // COLOR_SCROLLBAR
    RGB(58, 110, 165),     // COLOR_BACKGROUND
    kSelection,            // COLOR_ACTIVECAPTION
    kShadow,               // COLOR_INACTIVECAPTION
    kFace,                 // COLOR_MENU
    kWhite,                // COLOR_WINDOW
    kBlack,                // COLOR_WINDOWFRAME
    kBlack,                // COLOR_MENUTEXT
    kBlack,                // COLOR_WINDOWTEXT
    kWhite,                // COLOR_CAPTIONTEXT
    kFace,                 // COLOR_ACTIVEBORDER
    kFace,                 // COLOR_INACTIVEBORDER
    kShadow,               // COLOR_APPWORKSPACE
    kSelection,            // COLOR_HIGHLIGHT
    kWhite,                // COLOR_HIGHLIGHTTEXT
    kFace,                 // COLOR_BTNFACE
    kShadow,               // COLOR_BTNSHADOW
    kShadow,               // COLOR_GRAYTEXT
    kBlack,                // COLOR_BTNTEXT
    kFace,                 // COLOR_INACTIVECAPTIONTEXT
    kWhite,                // COLOR_BTNHIGHLIGHT
    RGB(64, 64, 64),       // COLOR_3DDKSHADOW
    kFace,                 // COLOR_3DLIGHT
    kBlack,                // COLOR_INFOTEXT
    RGB(255, 255, 225),    // COLOR_INFOBK
    kBlack,                // 25 has no colour
    RGB(0, 0, 128),        // COLOR_HOTLIGHT
    RGB(166, 202, 240),    // COLOR_GRADIENTACTIVECAPTION
    RGB(192, 192, 192),    // COLOR_GRADIENTINACTIVECAPTION
    kSelection,            // COLOR_MENUHILIGHT
    kFace,                 // COLOR_MENUBAR
};

}  // namespace

DWORD GetSysColor(int index) {
  // The sign is tested before the cast, since a negative index would become a huge size_t. Index
  // 30 is the last one found in the table; 31 gives 0.
  if (index < 0 || std::size_t(index) >= kSysColors.size()) return 0;
  return kSysColors[std::size_t(index)];
}
