/*
 * Turns a LOGFONT into a shared cairo font with measured metrics, and cuts text into runs so that
 * characters the main face lacks come from another face. FontFor reduces the record to a key,
 * looks it up in a process-wide cache under a mutex and builds the font on a miss. A CachedFont
 * given a fontconfig request uses it for its coverage and later to search for fallback faces,
 * which it collects under a mutex of its own. Width adds up the runs that Runs returns, so
 * measuring follows the same choice of faces.
 */
#include "platform/win32/FontCache.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/rtl/Utf8.h"
#include "platform/win32/FontMap.h"
#include "platform/win32/TestFixedFont.h"

namespace {

constexpr int kDefaultEm = 12;  // lfHeight 0: the usual dialog text size
constexpr size_t kCacheLimit = 64;

// Takes over the face's reference.
cairo_scaled_font_t* ScaleFace(cairo_font_face_t* face, double size) {
  // The font matrix alone carries the size; with an identity ctm, extents come back in pixels.
  cairo_matrix_t matrix, ctm;
  cairo_matrix_init_scale(&matrix, size, size);
  cairo_matrix_init_identity(&ctm);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  cairo_scaled_font_t* scaled = cairo_scaled_font_create(face, &matrix, &ctm, options);
  cairo_font_options_destroy(options);
  // The scaled font holds its own reference to the face, so the caller's can go here.
  cairo_font_face_destroy(face);
  return scaled;
}

cairo_scaled_font_t* MakeScaled(const std::string& family, bool bold, bool italic, double size) {
  return ScaleFace(cairo_toy_font_face_create(family.c_str(), italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                                              bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL),
                   size);
}

// The fontconfig request of a face, as cairo's toy faces make it.
FcPattern* RequestFor(const std::string& family, bool bold, bool italic) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_MEDIUM);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // The configuration's rules must run before the defaults fill what is still unset, and both
  // before the pattern is matched or sorted.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  return pattern;
}

// The characters the face fontconfig picks for the request has (a copy; null when none).
FcCharSet* CoverageOf(FcPattern* request) {
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, request, &result);
  if (!match) return nullptr;
  FcCharSet* set = nullptr;
  // The set found belongs to match, so it is copied before match is destroyed.
  FcCharSet* copy = FcPatternGetCharSet(match, FC_CHARSET, 0, &set) == FcResultMatch ? FcCharSetCopy(set) : nullptr;
  FcPatternDestroy(match);
  return copy;
}

bool AllAscii(std::string_view s) {
  // Where char is signed, a byte such as 0xC3 is negative and would pass the test without the
  // cast.
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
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
        // Clearing comes first: the CachedFont destructors still release cairo fonts and
        // fontconfig patterns, which must happen before both libraries drop their static data.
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

CachedFont::CachedFont(cairo_scaled_font_t* font, FcPattern* pattern, double size)
    : font_(font), pattern_(pattern), size_(size) {
  // Without a pattern coverage_ stays null, and Runs then gives all text to the main face and
  // never asks for a fallback.
  if (pattern_) coverage_ = CoverageOf(pattern_);
}

CachedFont::~CachedFont() {
  for (const Fallback& f : fallbacks_) {
    cairo_scaled_font_destroy(f.font);
    FcCharSetDestroy(f.coverage);
  }
  if (coverage_) FcCharSetDestroy(coverage_);
  if (pattern_) FcPatternDestroy(pattern_);
  cairo_scaled_font_destroy(font_);
}

int CachedFont::Width(std::string_view utf8) const {
  int width = 0;
  for (const FontRun& run : Runs(utf8)) {
    // cairo wants a terminated string, but a run is a view that may end in the middle of the text.
    std::string text(run.utf8);
    cairo_text_extents_t te;
    cairo_scaled_font_text_extents(run.font, text.c_str(), &te);
    // Rounding is done for each run, not for the sum: advances of 10.4 and 5.4 would give 10 + 5 =
    // 15, not 16.
    width += int(std::lround(te.x_advance));
  }
  return width;
}

std::vector<FontRun> CachedFont::Runs(std::string_view utf8) const {
  std::vector<FontRun> runs;
  if (utf8.empty()) return runs;
  if (!coverage_ || AllAscii(utf8)) {
    // The font pointers in runs are borrowed from this object and the text from the caller, so
    // both must outlive the result.
    runs.push_back(FontRun{font_, utf8});
    return runs;
  }
  size_t start = 0;
  cairo_scaled_font_t* current = nullptr;
  for (size_t i = 0; i < utf8.size();) {
    const auto decoded = DecodeUtf8At(utf8, i);
    // A step of at least one byte keeps the loop moving even if the decoder reports length 0.
    const size_t len = std::max<size_t>(1, decoded.len);
    cairo_scaled_font_t* face = font_;
    // A character that no face has stays with the main face, so text is never dropped.
    if (decoded.cp >= 0x80 && !FcCharSetHasChar(coverage_, decoded.cp))
      if (cairo_scaled_font_t* other = FallbackFor(decoded.cp)) face = other;
    // A run closes only when the face changes. If the font lacks the two-byte Ж in "aЖb" and a
    // fallback has it, runs start at bytes 0, 1 and 3.
    if (face != current) {
      if (current) runs.push_back(FontRun{current, utf8.substr(start, i - start)});
      current = face;
      start = i;
    }
    i += len;
  }
  runs.push_back(FontRun{current, utf8.substr(start)});
  return runs;
}

cairo_scaled_font_t* CachedFont::FallbackFor(uint32_t cp) const {
  // Runs is const and the font is shared, so the lists it fills in here need the lock.
  std::lock_guard lock(fallbackMutex_);
  for (const Fallback& f : fallbacks_)
    if (FcCharSetHasChar(f.coverage, cp)) return f.font;
  // Remembered misses spare a full FcFontSort each time the same character turns up.
  if (std::find(missing_.begin(), missing_.end(), cp) != missing_.end()) return nullptr;
  // The faces fontconfig would choose for the request, best first; the first
  // that has the character serves it (and its neighbours from then on).
  FcResult result;
  FcFontSet* set = FcFontSort(nullptr, pattern_, FcTrue, nullptr, &result);
  cairo_scaled_font_t* found = nullptr;
  for (int i = 0; set && i < set->nfont && !found; ++i) {
    FcCharSet* has = nullptr;
    if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch || !FcCharSetHasChar(has, cp))
      continue;
    FcPattern* prepared = FcFontRenderPrepare(nullptr, pattern_, set->fonts[i]);
    if (!prepared) continue;
    cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(prepared);
    FcPatternDestroy(prepared);
    if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
      cairo_font_face_destroy(face);
      continue;
    }
    found = ScaleFace(face, size_);
    // ScaleFace has consumed the face; has still belongs to the sorted set destroyed below, so the
    // entry keeps a copy.
    fallbacks_.push_back(Fallback{found, FcCharSetCopy(has)});
  }
  if (set) FcFontSetDestroy(set);
  // Past 4096 entries a miss still returns null, but is searched for again each time.
  if (!found && missing_.size() < 4096) missing_.push_back(cp);
  return found;
}

std::shared_ptr<const CachedFont> FontFor(const LOGFONTA& lf) {
  // A face name may fill the whole array without a terminator, so its length is bounded.
  std::string face(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
  const bool fixed = IsTestFixedFace(face);
  std::string family = fixed ? std::string(kTestFixedFace) : MapFontFace(face);
  bool bold = !fixed && lf.lfWeight >= FW_SEMIBOLD;
  bool italic = !fixed && lf.lfItalic != 0;
  // Heights beyond any screen are cut, so a wild record cannot ask FreeType for a giant font.
  int height = fixed ? -kTestFixedHeight : std::clamp<int>(lf.lfHeight, -2000, 2000);

  // The key holds the mapped family, so Tahoma and Arial of one height and style share a font.
  Key key{family, bold, italic, height};
  Cache& c = TheCache();
  // Held until the font is stored, so two threads cannot build the same key twice.
  std::lock_guard lock(c.mutex);
  auto& cache = c.fonts;
  if (auto it = cache.find(key); it != cache.end()) return it->second;

  double size = height < 0 ? -height : height == 0 ? kDefaultEm : height;
  cairo_scaled_font_t* scaled =
      fixed ? ScaleFace(MakeTestFixedFontFace(), kTestFixedHeight) : MakeScaled(family, bold, italic, size);
  cairo_font_extents_t fe;
  cairo_scaled_font_extents(scaled, &fe);
  // If size 16 measures 20 from ascent to descent, the new size is 16 * 16 / 20 = 12.8, whose cell
  // is about 16.
  if (height > 0 && fe.ascent + fe.descent > 0) {
    // A positive height is the whole cell: scale the character height to fit it.
    size = size * size / (fe.ascent + fe.descent);
    cairo_scaled_font_destroy(scaled);
    scaled = MakeScaled(family, bold, italic, size);
    cairo_scaled_font_extents(scaled, &fe);
  }
  auto font = fixed ? std::make_shared<CachedFont>(scaled) :
                      std::make_shared<CachedFont>(scaled, RequestFor(family, bold, italic), size);
  CachedFont& f = *font;
  f.em = int(std::lround(size));
  f.ascent = int(std::ceil(fe.ascent));
  f.descent = int(std::ceil(fe.descent));
  f.height = f.ascent + f.descent;
  f.maxCharWidth = int(std::ceil(fe.max_x_advance));
  // Width needs the finished object; "x" is ASCII, so this starts no fallback search.
  f.aveCharWidth = std::max(1, f.Width("x"));
  // Dropping the whole cache is harmless to callers, whose shared pointers keep their fonts alive.
  if (cache.size() >= kCacheLimit) cache.clear();
  cache.emplace(key, font);
  return font;
}
