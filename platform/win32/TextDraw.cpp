/*
 * Draws and measures text for a device context. The drawing and extent calls turn the caller's
 * bytes into valid UTF-8 with TextOf, fetch the font with FontFor and bundle it with the colour
 * and spacing in a TextStyle; RunWidth then measures and DrawRun paints through a Painter.
 * DrawTextA puts a layout stage in between: split into lines, take out '&' marks, wrap, shorten,
 * measure, then place. Backgrounds, underlines and alignment all rely on RunWidth, so its result
 * has to keep matching where DrawRun puts the glyphs.
 */
#include "platform/win32/TextDraw.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/PlainText.h"
#include "platform/rtl/Utf8.h"
#include "platform/win32/FontCache.h"
#include "platform/win32/GdiCallLog.h"
#include "platform/win32/Raster.h"
#include "platform/win32/SymbolFont.h"

namespace {

// Holds references, so the font and the LOGFONTA must outlive it; callers keep the result of
// FontFor in a local for that reason.
struct TextStyle {
  const CachedFont& font;
  const LOGFONTA& log;
  COLORREF color;
  int extra;  // pixels after each character
};

// Counts characters, not bytes, so that a multi-byte character gets the extra spacing once.
int CharCount(std::string_view s) { return int(Utf8Length(s)); }

// Coordinates far off any surface are brought nearer, so that sums with
// widths and origins cannot overflow; text out there is not seen either way.
constexpr int64_t kFarAway = int64_t(1) << 29;
// The bound is 2^29, so even three such values add up to less than 2^31 and fit an int.
int Near(int64_t v) { return int(std::clamp<int64_t>(v, -kFarAway, kFarAway)); }

// The extra follows the last character too: three characters 24 pixels wide with an extra of 2
// measure 30.
int RunWidth(const TextStyle& style, std::string_view utf8) {
  if (utf8.empty()) return 0;
  return Near(int64_t(style.font.Width(utf8)) + int64_t(style.extra) * CharCount(utf8));
}

void FillDeviceBox(Painter& p, const RECT& r, COLORREF color) {
  uint32_t pixel = ColorToPixel(color);
  p.ForEachVisible(r, [&](const RECT& part) {
    // Row pointers are written without a bounds check, so this relies on ForEachVisible handing
    // out only parts that lie inside the target.
    for (int y = part.top; y < part.bottom; ++y) FillPixels(p.Target()->Row(y) + part.left, part.right - part.left, pixel);
  });
}

// Draws valid UTF-8 with its cell's top-left at device (x, y); returns its width.
int DrawRun(Painter& p, const TextStyle& style, int x, int y, std::string_view utf8) {
  // The width is worked out first and returned even when nothing is painted, because Layout::Draw
  // uses it to advance to the next piece.
  int width = RunWidth(style, utf8);
  if (!p.Valid() || utf8.empty()) return width;
  const CachedFont& f = style.font;
  // Room on all four sides for glyphs that reach outside their cell, such as italics; an em of 16
  // gives 10 pixels.
  int margin = f.em / 2 + 2;
  int w = width + 2 * margin, h = f.height + 2 * margin;
  // Nothing of it shows: no glyph is rendered.
  const Surface* target = p.Target();
  // The sums are done in 64 bits so that a far-off position cannot wrap round and appear to be on
  // the surface.
  if (int64_t(x) - margin >= target->Width() || int64_t(x) - margin + w <= 0 || int64_t(y) - margin >= target->Height() ||
      int64_t(y) - margin + h <= 0)
    return width;

  // The glyphs are one-bit (the fonts draw without antialiasing); laid onto
  // 32-bit pixels they take the library's quick path, where onto 8-bit alpha
  // they take its slow general one. Either way a pixel is covered or not.
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(mask);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  // Each run in its own face (characters the font lacks come from another),
  // all on the font's baseline.
  double runX = margin;
  // Characters in the runs already drawn, so that the extra spacing carries on across a change of
  // face.
  int charsBefore = 0;
  for (const FontRun& run : f.Runs(utf8)) {
    // A copy, because cairo_scaled_font_text_extents below needs a terminating NUL, which a
    // string_view does not promise.
    const std::string text(run.utf8);
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    cairo_text_cluster_t* clusters = nullptr;
    int clusterCount = 0;
    cairo_text_cluster_flags_t flags;
    // A failure ends the glyphs here, but those already drawn are still copied out, and the
    // decorations and returned width cover the full text.
    if (cairo_scaled_font_text_to_glyphs(run.font, runX, margin + f.ascent, text.c_str(), int(text.size()), &glyphs,
                                         &count, &clusters, &clusterCount, &flags) != CAIRO_STATUS_SUCCESS)
      break;
    // Spread the glyphs: each cluster (one character here) moves by the extra so far.
    int glyphIndex = 0;
    // With an extra of 2, the second character of a run that follows two others moves right by 2 *
    // (2 + 1) = 6 pixels.
    for (int c = 0; c < clusterCount; ++c)
      for (int g = 0; g < clusters[c].num_glyphs && glyphIndex < count; ++g)
        glyphs[glyphIndex++].x += double(style.extra) * (charsBefore + c);
    cairo_set_scaled_font(cr, run.font);
    cairo_show_glyphs(cr, glyphs, count);
    cairo_text_extents_t te;
    cairo_scaled_font_text_extents(run.font, text.c_str(), &te);
    // Runs start on whole pixels. The extra spacing is left out of runX because charsBefore
    // already accounts for it; adding it here would count it twice.
    runX += std::lround(te.x_advance);
    charsBefore += CharCount(run.utf8);
    cairo_glyph_free(glyphs);
    cairo_text_cluster_free(clusters);
  }
  cairo_destroy(cr);
  // Pending drawing must reach the memory before the pixels are read directly.
  cairo_surface_flush(mask);

  const unsigned char* data = cairo_image_surface_get_data(mask);
  int stride = cairo_image_surface_get_stride(mask);
  // Null if the mask could not be created; the glyphs are then skipped but the underline and
  // strikeout are still drawn.
  if (data) {
    for (int my = 0; my < h; ++my) {
      // ARGB32 pixels are native-endian words with alpha in the top byte, hence the shift by 24
      // below. Subtracting the margin takes a mask position back to the device.
      const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(my) * size_t(stride));
      for (int mx = 0; mx < w; ++mx)
        if ((row[mx] >> 24) >= 128) p.PutColor(x - margin + mx, y - margin + my, style.color);
    }
  }
  cairo_surface_destroy(mask);

  // An em of 28 gives 2 pixels; below 14 the division gives 0, so the minimum keeps the line
  // visible.
  int thickness = std::max(1, f.em / 14);
  if (style.log.lfUnderline) {
    int uy = y + f.ascent + std::max(1, f.descent / 3);
    FillDeviceBox(p, RECT{x, uy, x + width, uy + thickness}, style.color);
  }
  if (style.log.lfStrikeOut) {
    int sy = y + f.ascent - f.ascent / 3;
    FillDeviceBox(p, RECT{x, sy, x + width, sy + thickness}, style.color);
  }
  return width;
}

// The text as cairo will draw it: valid UTF-8 (stray bytes count as Latin-1
// characters), Symbol-encoded characters turned into Unicode for that face.
std::string TextOf(const char* text, int count, const LOGFONTA& lf) {
  // An empty text needs no pointer, so null is accepted here; callers that require one check it
  // first.
  if (!text || count == 0) return {};
  // A negative count reads up to the NUL, so an explicit count must never arrive here as a
  // negative int.
  std::string_view raw = count < 0 ? std::string_view(text) : std::string_view(text, size_t(count));
  return IsSymbolFace(lf) ? SymbolTextToUnicode(raw) : MakeValidUtf8(raw);
}

// ---- DrawText layout ----

struct LayoutLine {
  std::string text;
  // Counted in text after the '&' signs are gone, so code that cuts text must move or clear it as
  // well.
  int underline = -1;  // byte offset of the character a '&' marked, or -1
};

// Takes the '&' prefixes out: "&x" marks x, "&&" is one '&'.
LayoutLine StripPrefix(std::string_view s, bool hide) {
  // "Save &As" becomes "Save As" with underline 5, and "A&&B" becomes "A&B" with none. A '&' at
  // the very end has nothing to mark and stays as text. Only the first mark counts, and hide
  // removes the signs without recording one.
  LayoutLine out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&' && i + 1 < s.size()) {
      ++i;
      if (s[i] != '&' && !hide && out.underline < 0) out.underline = int(out.text.size());
    }
    out.text += s[i];
  }
  return out;
}

// Measures, breaks, shortens and draws single lines in one style. Width and Draw step through tabs
// in the same way, so a line takes up exactly the width that was measured for it.
class Layout {
public:
  Layout(const TextStyle& style, UINT format) : style_(style), format_(format) {
    // Tab stops are eight average characters apart; the minimum of 1 keeps the divisions by
    // tabWidth_ from dividing by zero.
    tabWidth_ = 8 * std::max(1, style.font.aveCharWidth);
  }

  int Width(std::string_view s) const {
    int x = 0;
    size_t start = 0;
    for (;;) {
      size_t tab = s.find('\t', start);
      x += RunWidth(style_, s.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
      if (tab == std::string_view::npos) return x;
      // Moves to the next stop even from exactly on one: with stops 64 apart, 70 goes to 128 and
      // 64 also goes to 128.
      x = (x / tabWidth_ + 1) * tabWidth_;
      start = tab + 1;
    }
  }

  void Draw(Painter& p, int x, int y, const LayoutLine& line) const {
    std::string_view s = line.text;
    int at = x;
    size_t start = 0;
    for (;;) {
      size_t tab = s.find('\t', start);
      at += DrawRun(p, style_, at, y, s.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
      if (tab == std::string_view::npos) break;
      // Stops are counted from the start of the line, not from the device edge, to agree with
      // Width.
      at = x + ((at - x) / tabWidth_ + 1) * tabWidth_;
      start = tab + 1;
    }
    if (line.underline >= 0 && size_t(line.underline) < s.size()) {
      // The whole UTF-8 character is underlined, however many bytes it has.
      size_t len = DecodeUtf8At(s, size_t(line.underline)).len;
      // Measuring the text before the mark takes tabs and extra spacing into account.
      int ux = x + Width(s.substr(0, size_t(line.underline)));
      int uw = Width(s.substr(size_t(line.underline), len));
      int uy = y + style_.font.ascent + 1;
      FillDeviceBox(p, RECT{ux, uy, ux + uw, uy + 1}, style_.color);
    }
  }

  // Breaks at spaces so each line fits limit; a single word wider than
  // the limit stays whole on its own line.
  std::vector<LayoutLine> Wrap(const LayoutLine& line, int limit) const {
    // Gives at least one piece, so an empty line still takes up its height.
    std::vector<LayoutLine> out;
    const std::string& s = line.text;
    size_t start = 0;
    while (start <= s.size()) {
      size_t end = start;
      // End of the last word accepted on this line; npos until one has been, which lets the first
      // word through even if it is too wide.
      size_t lastFit = std::string::npos;
      // The usual case first: the rest of the line fits as it is.
      if (Width(std::string_view(s).substr(start)) <= limit) end = lastFit = s.size();
      while (end < s.size()) {
        size_t space = s.find(' ', end);
        size_t wordEnd = space == std::string::npos ? s.size() : space;
        // Measured from the line start each time, since tab stops depend on what comes before. For
        // "aa bb cc" with room for five characters, "aa bb" is accepted, "aa bb cc" is not, and
        // the cut falls at 5.
        if (Width(std::string_view(s).substr(start, wordEnd - start)) > limit && lastFit != std::string::npos) break;
        lastFit = wordEnd;
        end = wordEnd;
        if (space == std::string::npos) break;
        end = space + 1;
      }
      size_t cut = lastFit == std::string::npos ? s.size() : lastFit;
      LayoutLine piece;
      piece.text = s.substr(start, cut - start);
      // The mark goes to the piece that contains it, rebased to that piece's start.
      if (line.underline >= int(start) && line.underline < int(cut)) piece.underline = line.underline - int(start);
      out.push_back(std::move(piece));
      // Spaces at the break are dropped, so the next line starts with a word; trailing ones do not
      // create an empty line.
      start = cut;
      while (start < s.size() && s[start] == ' ') ++start;
      if (start >= s.size()) break;
    }
    return out;
  }

  // Shortens the line with "..." until it fits limit: the longest run of
  // whole characters that fits with the dots, found by halving.
  void Ellipsize(LayoutLine& line, int limit) const {
    // Text that already fits gets no dots. If not even the dots fit, the line still becomes "...".
    if (Width(line.text) <= limit) return;
    std::vector<size_t> cuts{0};  // byte offsets at character starts
    for (size_t i = 0; i < line.text.size();) {
      // Steps by at least one byte so that the loop ends.
      i += std::max<size_t>(1, DecodeUtf8At(line.text, i).len);
      cuts.push_back(std::min(i, line.text.size()));
    }
    size_t lo = 0, hi = cuts.size() - 1;  // cuts[lo] fits (the empty run always counts)
    while (lo < hi) {
      // Rounds up so that lo = mid always advances; rounding down would loop forever once hi is lo
      // + 1. With five characters of which three fit, mid is 3 (fits), then 4 (does not), leaving
      // 3.
      size_t mid = (lo + hi + 1) / 2;
      if (Width(line.text.substr(0, cuts[mid]) + "...") <= limit)
        lo = mid;
      else
        hi = mid - 1;
    }
    size_t keep = cuts[lo];
    // A mark in the removed text is cleared, or it would underline one of the dots.
    if (line.underline >= int(keep)) line.underline = -1;
    line.text = line.text.substr(0, keep) + "...";
  }

private:
  const TextStyle& style_;
  UINT format_;
  int tabWidth_;
};

// A single line drops the breaks; otherwise CR LF, CR and LF each break.
std::vector<std::string> DrawnLines(const std::string& s, bool single) {
  // "a\r\nb" becomes "ab": the break leaves no space behind.
  if (single) {
    std::string one;
    for (char c : s)
      if (c != '\r' && c != '\n') one += c;
    return {std::move(one)};
  }
  const std::vector<std::string_view> lines = SplitLines(s);
  return std::vector<std::string>(lines.begin(), lines.end());
}

}  // namespace

BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* r, const char* text, UINT count, const INT*) {
  if (r)
    GdiLogCall("ExtTextOutA", {dc, x, y, options, count, r->left, r->top, r->right, r->bottom});
  else
    GdiLogCall("ExtTextOutA", {dc, x, y, options, count});
  DeviceContext* d = DCFromHandle(dc);
  if (!d || (count > 0 && !text)) return FALSE;
  // Capped at the largest int because TextOf takes a negative count as "up to the NUL", which a
  // huge UINT would turn into.
  std::string s = TextOf(text, int(std::min<UINT>(count, 0x7FFFFFFF)), d->Font());
  auto font = FontFor(d->Font());
  TextStyle style{*font, d->Font(), d->state.textColor, d->state.charExtra};
  int width = RunWidth(style, s);

  UINT align = d->state.textAlign;
  // The current position replaces the x and y arguments, and is moved on after drawing.
  if (align & TA_UPDATECP) {
    x = d->state.position.x;
    y = d->state.position.y;
  }
  int64_t left = x, top = y;
  // TA_CENTER includes the TA_RIGHT bit, and TA_BASELINE the TA_BOTTOM bit, so the wider value has
  // to be compared in full before the single bit is tested.
  if ((align & TA_CENTER) == TA_CENTER)
    left -= width / 2;
  else if (align & TA_RIGHT)
    left -= width;
  if ((align & TA_BASELINE) == TA_BASELINE)
    top -= font->ascent;
  else if (align & TA_BOTTOM)
    top -= font->height;

  Painter p(*d);
  if (r) {
    RECT box = NormalRect(d->DX(Near(r->left)), d->DY(Near(r->top)), d->DX(Near(r->right)), d->DY(Near(r->bottom)));
    // The rectangle is filled before any clipping to it, and before the text background, which
    // would otherwise be painted over.
    if (options & ETO_OPAQUE) FillDeviceBox(p, box, d->state.bkColor);
    if (options & ETO_CLIPPED) p.RestrictTo(box);
  }
  int dx = d->DX(Near(left)), dy = d->DY(Near(top));
  if (d->state.bkMode == OPAQUE && width > 0) FillDeviceBox(p, RECT{dx, dy, dx + width, dy + font->height}, d->state.bkColor);
  DrawRun(p, style, dx, dy, s);
  if (align & TA_UPDATECP) {
    // Centred text leaves the position alone; right-aligned text moves it left by the width and
    // other text moves it right.
    if ((align & TA_CENTER) == TA_CENTER) {
    } else if (align & TA_RIGHT) {
      d->state.position.x = Near(int64_t(d->state.position.x) - width);
    } else {
      d->state.position.x = Near(int64_t(d->state.position.x) + width);
    }
  }
  return TRUE;
}

BOOL TextOutA(HDC dc, int x, int y, const char* text, int count) {
  // Refused before the cast, which would turn a negative count into a huge one.
  if (count < 0) return FALSE;
  return ExtTextOutA(dc, x, y, 0, nullptr, text, UINT(count), nullptr);
}

int DrawTextA(HDC dc, const char* text, int count, RECT* r, UINT format) {
  DeviceContext* d = DCFromHandle(dc);
  // Null text is accepted only with a count of 0, which lays out an empty string.
  if (!d || !r || (!text && count != 0)) return 0;
  std::string s = TextOf(text, count, d->Font());
  auto font = FontFor(d->Font());
  TextStyle style{*font, d->Font(), d->state.textColor, d->state.charExtra};
  Layout layout(style, format);
  bool single = format & DT_SINGLELINE;
  const int limit = Near(int64_t(r->right) - r->left);

  std::vector<LayoutLine> lines;
  // Prefixes are removed before wrapping, so the '&' signs take up no width when the breaks are
  // chosen.
  for (const std::string& raw : DrawnLines(s, single)) {
    LayoutLine line = (format & DT_NOPREFIX) ? LayoutLine{raw, -1} : StripPrefix(raw, format & DT_HIDEPREFIX);
    if ((format & DT_WORDBREAK) && !single) {
      for (LayoutLine& piece : layout.Wrap(line, limit)) lines.push_back(std::move(piece));
    } else {
      lines.push_back(std::move(line));
    }
  }
  // Comes after wrapping, so each wrapped piece is shortened by itself, and before measuring, so
  // the widths include the dots.
  if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS))
    for (LayoutLine& line : lines) layout.Ellipsize(line, limit);

  int lineHeight = font->height;
  int total = lineHeight * int(lines.size());
  int widest = 0;
  for (const LayoutLine& line : lines) widest = std::max(widest, layout.Width(line.text));

  // Leaves before a Painter exists. The top-left corner is the anchor: left 10 and a widest line
  // of 50 set right to 60, whatever the alignment flags say.
  if (format & DT_CALCRECT) {
    r->right = Near(int64_t(Near(r->left)) + widest);
    r->bottom = Near(int64_t(Near(r->top)) + total);
    return total;
  }

  int64_t top = r->top;
  // Vertical placement applies to single lines only. For top 10, bottom 50 and a line height of
  // 16, the text starts at 10 + (40 - 16) / 2 = 22.
  if (single && (format & DT_VCENTER))
    top = r->top + (int64_t(r->bottom) - r->top - lineHeight) / 2;
  else if (single && (format & DT_BOTTOM))
    top = int64_t(r->bottom) - lineHeight;

  Painter p(*d);
  if (!(format & DT_NOCLIP))
    p.RestrictTo(NormalRect(d->DX(Near(r->left)), d->DY(Near(r->top)), d->DX(Near(r->right)), d->DY(Near(r->bottom))));
  int64_t y = top;
  for (const LayoutLine& line : lines) {
    int w = layout.Width(line.text);
    int64_t x = r->left;
    if (format & DT_RIGHT)
      x = int64_t(r->right) - w;
    else if (format & DT_CENTER)
      x = r->left + (int64_t(limit) - w) / 2;
    int dx = d->DX(Near(x)), dy = d->DY(Near(y));
    // Only the width of the text gets a background, not the full width of the rectangle, and it
    // must be painted before the glyphs.
    if (d->state.bkMode == OPAQUE && w > 0) FillDeviceBox(p, RECT{dx, dy, dx + w, dy + lineHeight}, d->state.bkColor);
    layout.Draw(p, dx, dy, line);
    y += lineHeight;
  }
  // Measured from r->top: text starting 12 pixels down with a height of 16 returns 28.
  if (single && (format & (DT_VCENTER | DT_BOTTOM))) return Near(top - r->top + total);
  return total;
}

int DrawTextExA(HDC dc, char* text, int count, RECT* r, UINT format, void*) {
  GdiLogCall("DrawTextExA", {dc, count, format});
  return DrawTextA(dc, text, count, r, format);
}

BOOL GetTextExtentPoint32A(HDC dc, const char* text, int count, SIZE* size) {
  GdiLogCall("GetTextExtentPoint32A", {dc, count});
  DeviceContext* d = DCFromHandle(dc);
  // Unlike DrawTextA, a negative count is an error here and does not mean NUL-terminated.
  if (!d || !size || count < 0 || (count > 0 && !text)) return FALSE;
  std::string s = TextOf(text, count, d->Font());
  auto font = FontFor(d->Font());
  TextStyle style{*font, d->Font(), d->state.textColor, d->state.charExtra};
  size->cx = RunWidth(style, s);
  size->cy = font->height;
  return TRUE;
}

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* tm) {
  DeviceContext* d = DCFromHandle(dc);
  if (!d || !tm) return FALSE;
  const LOGFONTA& lf = d->Font();
  auto font = FontFor(lf);
  *tm = TEXTMETRICA{};
  tm->tmHeight = font->height;
  tm->tmAscent = font->ascent;
  tm->tmDescent = font->descent;
  tm->tmInternalLeading = std::max(0, font->height - font->em);
  tm->tmExternalLeading = 0;
  tm->tmAveCharWidth = font->aveCharWidth;
  tm->tmMaxCharWidth = font->maxCharWidth;
  tm->tmWeight = lf.lfWeight == FW_DONTCARE ? FW_NORMAL : lf.lfWeight;
  tm->tmDigitizedAspectX = 96;
  tm->tmDigitizedAspectY = 96;
  tm->tmFirstChar = 0x20;
  tm->tmLastChar = 0xFF;
  tm->tmDefaultChar = '?';
  tm->tmBreakChar = ' ';
  tm->tmItalic = lf.lfItalic ? 1 : 0;
  tm->tmUnderlined = lf.lfUnderline ? 1 : 0;
  tm->tmStruckOut = lf.lfStrikeOut ? 1 : 0;
  // The font counts as fixed-pitch if a narrow and a wide letter measure the same.
  bool fixed = font->Width("i") == font->Width("W");
  tm->tmPitchAndFamily = BYTE((lf.lfPitchAndFamily & 0xF0) | TMPF_VECTOR | TMPF_TRUETYPE | (fixed ? 0 : TMPF_FIXED_PITCH));
  tm->tmCharSet = lf.lfCharSet;
  return TRUE;
}

BOOL GetCharWidth32A(HDC dc, UINT first, UINT last, INT* widths) {
  GdiLogCall("GetCharWidth32A", {dc, first, last});
  DeviceContext* d = DCFromHandle(dc);
  // The order is checked first because the unsigned subtraction would wrap. widths must have room
  // for last - first + 1 entries.
  if (!d || !widths || last < first || last - first > 0x10000) return FALSE;
  auto font = FontFor(d->Font());
  TextStyle style{*font, d->Font(), d->state.textColor, d->state.charExtra};
  for (UINT c = first; c <= last; ++c) {
    std::string one;
    AppendUtf8(one, IsSymbolFace(d->Font()) ? SymbolToUnicode(char32_t(c)) : char32_t(c));
    // Includes the extra spacing, so the entries add up the way RunWidth does.
    widths[c - first] = RunWidth(style, one);
  }
  return TRUE;
}

int GetTextFaceA(HDC dc, int size, char* face) {
  DeviceContext* d = DCFromHandle(dc);
  if (!d) return 0;
  const LOGFONTA& lf = d->Font();
  // Bounded because a name may fill the whole array without a NUL.
  size_t len = strnlen(lf.lfFaceName, LF_FACESIZE);
  if (!face) return int(len + 1);
  if (size <= 0) return 0;
  // One byte is kept for the NUL: "Arial" in a buffer of 4 gives "Ari" and returns 3, while a null
  // buffer returns 6.
  size_t n = std::min(len, size_t(size - 1));
  std::memcpy(face, lf.lfFaceName, n);
  face[n] = 0;
  return int(n);
}
