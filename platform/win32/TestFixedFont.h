// "Orvanta Test Fixed": a face for tests only, so that the text engines'
// tests can pin caret rectangles, columns and page rows without pinning the
// widths of real fonts. Whatever height, weight or style a LOGFONT asks for,
// every character (a whole UTF-8 character, not a byte) advances
// kTestFixedAdvance pixels, and the character cell is kTestFixedHeight high
// with kTestFixedAscent of it above the baseline. Characters are drawn as
// solid boxes (a space draws nothing), so output stays visible in pictures.
// Select it by its face name like any other face; real faces keep their own
// metrics through the face map.
#pragma once

#include <string_view>

typedef struct _cairo_font_face cairo_font_face_t;

inline constexpr const char* kTestFixedFace = "Orvanta Test Fixed";
inline constexpr int kTestFixedAdvance = 8;
inline constexpr int kTestFixedHeight = 16;
inline constexpr int kTestFixedAscent = 13;

// True for the test face's name in any letter case, as Windows matches faces.
bool IsTestFixedFace(std::string_view face);

// The cairo face behind it, in units of one cell height (scale it by
// kTestFixedHeight); the caller owns the reference.
cairo_font_face_t* MakeTestFixedFontFace();
