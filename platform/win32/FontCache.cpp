#include "platform/win32/FontCache.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/win32/FontMap.h"
#include "platform/win32/TestFixedFont.h"

namespace {

constexpr int kDefaultEm = 12;  // lfHeight 0: the usual dialog text size
constexpr size_t kCacheLimit = 64;

// Takes over the face's reference.
cairo_scaled_font_t* ScaleFace(cairo_font_face_t* face, double size) {
  cairo_matrix_t matrix, ctm;
  cairo_matrix_init_scale(&matrix, size, size);
  cairo_matrix_init_identity(&ctm);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  cairo_scaled_font_t* scaled = cairo_scaled_font_create(face, &matrix, &ctm, options);
  cairo_font_options_destroy(options);
  cairo_font_face_destroy(face);
  return scaled;
}

cairo_scaled_font_t* MakeScaled(const std::string& family, bool bold, bool italic, double size) {
  return ScaleFace(cairo_toy_font_face_create(family.c_str(), italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                                              bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL),
                   size);
}

using Key = std::tuple<std::string, bool, bool, int>;

struct Cache {
  std::mutex mutex;
  std::map<Key, std::shared_ptr<const CachedFont>> fonts;
};

// Never destroyed by static teardown; emptied at exit instead, together with
// cairo's and fontconfig's own caches, so leak checkers see a clean exit.
Cache& TheCache() {
  static Cache* cache = [] {
    auto* c = new Cache;
    std::atexit([] {
      {
        std::lock_guard lock(TheCache().mutex);
        TheCache().fonts.clear();
      }
      cairo_debug_reset_static_data();
      FcFini();
    });
    return c;
  }();
  return *cache;
}

}  // namespace

CachedFont::CachedFont(cairo_scaled_font_t* font) : font_(font) {}

CachedFont::~CachedFont() { cairo_scaled_font_destroy(font_); }

int CachedFont::Width(std::string_view utf8) const {
  if (utf8.empty()) return 0;
  std::string text(utf8);
  cairo_text_extents_t te;
  cairo_scaled_font_text_extents(font_, text.c_str(), &te);
  return int(std::lround(te.x_advance));
}

std::shared_ptr<const CachedFont> FontFor(const LOGFONTA& lf) {
  std::string face(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
  const bool fixed = IsTestFixedFace(face);
  std::string family = fixed ? std::string(kTestFixedFace) : MapFontFace(face);
  bool bold = !fixed && lf.lfWeight >= FW_SEMIBOLD;
  bool italic = !fixed && lf.lfItalic != 0;
  // Heights beyond any screen are cut, so a wild record cannot ask FreeType for a giant font.
  int height = fixed ? -kTestFixedHeight : std::clamp<int>(lf.lfHeight, -2000, 2000);

  Key key{family, bold, italic, height};
  Cache& c = TheCache();
  std::lock_guard lock(c.mutex);
  auto& cache = c.fonts;
  if (auto it = cache.find(key); it != cache.end()) return it->second;

  double size = height < 0 ? -height : height == 0 ? kDefaultEm : height;
  cairo_scaled_font_t* scaled =
      fixed ? ScaleFace(MakeTestFixedFontFace(), kTestFixedHeight) : MakeScaled(family, bold, italic, size);
  cairo_font_extents_t fe;
  cairo_scaled_font_extents(scaled, &fe);
  if (height > 0 && fe.ascent + fe.descent > 0) {
    // A positive height is the whole cell: scale the character height to fit it.
    size = size * size / (fe.ascent + fe.descent);
    cairo_scaled_font_destroy(scaled);
    scaled = MakeScaled(family, bold, italic, size);
    cairo_scaled_font_extents(scaled, &fe);
  }
  auto font = std::make_shared<CachedFont>(scaled);
  CachedFont& f = *font;
  f.em = int(std::lround(size));
  f.ascent = int(std::ceil(fe.ascent));
  f.descent = int(std::ceil(fe.descent));
  f.height = f.ascent + f.descent;
  f.maxCharWidth = int(std::ceil(fe.max_x_advance));
  f.aveCharWidth = std::max(1, f.Width("x"));
  if (cache.size() >= kCacheLimit) cache.clear();
  cache.emplace(key, font);
  return font;
}
