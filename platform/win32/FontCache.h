// Scaled cairo fonts for LOGFONT records, made once and shared. Glyphs are
// rendered without antialiasing and with hinted whole-pixel advances, so text
// pixels are crisp and widths are whole numbers.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/GdiObjects.h"

typedef struct _cairo_scaled_font cairo_scaled_font_t;
typedef struct _FcCharSet FcCharSet;
typedef struct _FcPattern FcPattern;

// A stretch of text drawn with one face: the font's own, or a face that has
// characters the font lacks.
struct FontRun {
  cairo_scaled_font_t* font;
  std::string_view utf8;
};

class CachedFont {
public:
  // With pattern (the fontconfig request the face was made from, taken over),
  // characters the face lacks come from the faces fontconfig offers for them.
  explicit CachedFont(cairo_scaled_font_t* font, FcPattern* pattern = nullptr, double size = 0);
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
  // Valid UTF-8 text cut where the face changes; one run of the font itself
  // when it has every character.
  std::vector<FontRun> Runs(std::string_view utf8) const;

private:
  struct Fallback {
    cairo_scaled_font_t* font;
    FcCharSet* coverage;
  };
  // The face for a character the font lacks; null when no face has it.
  cairo_scaled_font_t* FallbackFor(uint32_t codepoint) const;

  cairo_scaled_font_t* font_;
  FcPattern* pattern_ = nullptr;
  FcCharSet* coverage_ = nullptr;
  double size_ = 0;
  mutable std::mutex fallbackMutex_;
  mutable std::vector<Fallback> fallbacks_;
  mutable std::vector<uint32_t> missing_;  // characters no face has
};

// The font for a LOGFONT: face through the face map, |lfHeight| as the
// character height when negative, as the cell height when positive.
std::shared_ptr<const CachedFont> FontFor(const LOGFONTA& lf);
