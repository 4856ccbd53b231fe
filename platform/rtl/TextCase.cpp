/*
 * Folds, compares, searches and hashes UTF-8 text without regard to case. Text is decoded one
 * character at a time; valid characters go through FoldChar or UpperChar, while invalid bytes pass
 * through unchanged. CompareFolded decides equality and is the first stage of CompareCollated,
 * which adds tie-breaks. FoldedHash runs over the same folded bytes that equality compares, so a
 * change to folding must reach both. The only shared state is the locale object, made on first
 * use.
 */
#include "platform/rtl/TextCase.h"

#include <locale.h>
#include <wctype.h>

#include "platform/rtl/Utf8.h"

namespace {

// Created once and kept for the life of the process. The result is null when neither spelling of
// the locale exists, so callers must test it before using it.
locale_t Utf8Locale() {
  static const locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    if (!l) l = newlocale(LC_CTYPE_MASK, "C.utf8", locale_t(0));
    return l;
  }();
  return loc;
}

// Without the C.UTF-8 locale (a stripped system) the common alphabets still fold.
char32_t FallbackLower(char32_t c) {
  // Capitals in these blocks lie 0x20 below their small letters (0x410 gives 0x430); the excluded
  // values are not capitals.
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) || (c >= 0x410 && c <= 0x42F))
    return c + 0x20;
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
    // Here the two cases are neighbours, but the parity of the capital changes by range: 0x100
    // gives 0x101, while 0x139 gives 0x13A.
    const bool evenUpper = (c < 0x138) || (c > 0x148 && c < 0x178);
    if (evenUpper ? (c % 2 == 0) : (c % 2 == 1)) return c + 1;
  }
  return c;
}

char32_t FallbackUpper(char32_t c) {
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) || (c >= 0x430 && c <= 0x44F))
    return c - 0x20;
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  // Inverts the paired range through FallbackLower, so the parity rule and its exceptions stay in
  // one place.
  if (c > 0x100 && c <= 0x17F && FallbackLower(c - 1) == c) return c - 1;
  return c;
}

// Calls fn(cp, valid, bytes) for each character of s.
template <class Fn>
void ForEachChar(std::string_view s, Fn fn) {
  for (size_t i = 0; i < s.size();) {
    const Utf8Char c = DecodeUtf8At(s, i);
    // fn receives the decoded Utf8Char and a view of its source bytes. Since len is at least 1,
    // the loop always advances.
    fn(c, s.substr(i, c.len));
    i += c.len;
  }
}

template <class Map>
std::string MapText(std::string_view s, Map map) {
  std::string out;
  out.reserve(s.size());
  ForEachChar(s, [&](const Utf8Char& c, std::string_view bytes) {
    // Encoding the cp of an invalid byte would turn it into a two-byte Latin-1 character, so the
    // raw byte is copied instead.
    if (!c.valid) out.append(bytes);
    else AppendUtf8(out, map(c.cp));
  });
  return out;
}

int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

int CompareBytes(std::string_view a, std::string_view b) { return Sign(a.compare(b)); }

}  // namespace

char32_t FoldChar(char32_t cp) {
  if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
  if (const locale_t loc = Utf8Locale()) return char32_t(towlower_l(wint_t(cp), loc));
  return FallbackLower(cp);
}

char32_t UpperChar(char32_t cp) {
  if (cp < 0x80) return (cp >= 'a' && cp <= 'z') ? cp - 32 : cp;
  if (const locale_t loc = Utf8Locale()) return char32_t(towupper_l(wint_t(cp), loc));
  return FallbackUpper(cp);
}

std::string FoldCase(std::string_view s) { return MapText(s, FoldChar); }
std::string UpperCaseText(std::string_view s) { return MapText(s, UpperChar); }

int CompareFolded(std::string_view a, std::string_view b) {
  // Sorting compares mostly ASCII: fold in place until the first byte beyond it.
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    auto x = static_cast<unsigned char>(a[i]);
    auto y = static_cast<unsigned char>(b[i]);
    // All earlier bytes were ASCII and equal once folded, so i starts a character in both texts
    // and comparing the folded tails gives the result for the whole.
    if (x >= 0x80 || y >= 0x80) return CompareBytes(FoldCase(a.substr(i)), FoldCase(b.substr(i)));
    if (x >= 'A' && x <= 'Z') x += 32;
    if (y >= 'A' && y <= 'Z') y += 32;
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

int CompareCollated(std::string_view a, std::string_view b) {
  if (const int folded = CompareFolded(a, b)) return folded;
  // Same letters: the first case difference decides, lower case first.
  for (size_t i = 0, j = 0; i < a.size() && j < b.size();) {
    const Utf8Char ca = DecodeUtf8At(a, i);
    const Utf8Char cb = DecodeUtf8At(b, j);
    if (ca.cp != cb.cp || ca.valid != cb.valid) {
      if (ca.valid && cb.valid && FoldChar(ca.cp) == FoldChar(cb.cp)) {
        // A character that folding leaves alone counts as lower case: "a" against "A" gives true
        // and false, hence -1.
        const bool aLower = FoldChar(ca.cp) == ca.cp;
        const bool bLower = FoldChar(cb.cp) == cb.cp;
        if (aLower != bLower) return aLower ? -1 : 1;
      }
      // Case cannot decide here, for example when both characters change on folding, so the byte
      // order below does.
      break;
    }
    i += ca.len;
    j += cb.len;
  }
  return CompareBytes(a, b);
}

bool FoldedEquals(std::string_view a, std::string_view b) { return CompareFolded(a, b) == 0; }

size_t FoldedHash(std::string_view s) {
  uint64_t h = 14695981039346656037ull;  // FNV-1a over the folded bytes
  std::string buf;
  ForEachChar(s, [&](const Utf8Char& c, std::string_view bytes) {
    // The buffer is reused for each character, which avoids building the whole folded text.
    buf.clear();
    if (c.valid) AppendUtf8(buf, FoldChar(c.cp));
    else buf.assign(bytes);
    for (const char ch : buf) {
      h ^= static_cast<unsigned char>(ch);
      h *= 1099511628211ull;
    }
  });
  return size_t(h);
}

// The returned length is counted in s and may differ from pattern.size(), because the two cases of
// a letter can differ in encoded length. An empty pattern matches with length 0.
size_t MatchFoldedAt(std::string_view s, size_t pos, std::string_view pattern) {
  size_t i = pos;
  for (size_t j = 0; j < pattern.size();) {
    if (i >= s.size()) return std::string_view::npos;
    const Utf8Char cs = DecodeUtf8At(s, i);
    const Utf8Char cp = DecodeUtf8At(pattern, j);
    // Validity must agree too: a stray byte 0xE9 does not match a properly encoded U+00E9, though
    // both have cp 0xE9.
    const bool same = cs.valid && cp.valid ? FoldChar(cs.cp) == FoldChar(cp.cp)
                                           : (cs.valid == cp.valid && cs.cp == cp.cp);
    if (!same) return std::string_view::npos;
    i += cs.len;
    j += cp.len;
  }
  return i - pos;
}

size_t FindFolded(std::string_view s, std::string_view pattern, size_t from) {
  // MatchFoldedAt would accept an empty pattern everywhere; a search for one finds nothing.
  if (pattern.empty()) return std::string_view::npos;
  for (size_t i = from; i < s.size(); i += DecodeUtf8At(s, i).len)
    if (MatchFoldedAt(s, i, pattern) != std::string_view::npos) return i;
  return std::string_view::npos;
}

int CompareStringA(uint32_t /*locale*/, uint32_t flags, const char* a, int lenA, const char* b, int lenB) {
  if (!a || !b) return 0;
  const std::string_view sa = lenA < 0 ? std::string_view(a) : std::string_view(a, size_t(lenA));
  const std::string_view sb = lenB < 0 ? std::string_view(b) : std::string_view(b, size_t(lenB));
  const int r = (flags & NORM_IGNORECASE) ? CompareFolded(sa, sb) : CompareCollated(sa, sb);
  // The results 1, 2 and 3 stay distinct from the 0 for null, and subtracting 2 gives the usual
  // sign.
  return r < 0 ? CSTR_LESS_THAN : r == 0 ? CSTR_EQUAL : CSTR_GREATER_THAN;
}
