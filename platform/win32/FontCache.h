// Scaled cairo fonts for LOGFONT records, made once and shared. Glyphs are
// rendered without antialiasing and with hinted whole-pixel advances, so text
// pixels are crisp and widths are whole numbers.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/win32/GdiObjects.h"

typedef struct _cairo_scaled_font cairo_scaled_font_t;

class CachedFont {
public:
  explicit CachedFont(cairo_scaled_font_t* font);
  ~CachedFont();
  CachedFont(const CachedFont&) = delete;
  CachedFont& operator=(const CachedFont&) = delete;

  cairo_scaled_font_t* Scaled() const { return font_; }
  int ascent = 0;
  int descent = 0;
  int height = 0;  // ascent + descent: the character cell
  int em = 0;      // the character height asked for
  int aveCharWidth = 0;
  int maxCharWidth = 0;

  // Advance width in pixels of valid UTF-8 text (no tab handling).
  int Width(std::string_view utf8) const;

private:
  cairo_scaled_font_t* font_;
};

// The font for a LOGFONT: face through the face map, |lfHeight| as the
// character height when negative, as the cell height when positive.
std::shared_ptr<const CachedFont> FontFor(const LOGFONTA& lf);
