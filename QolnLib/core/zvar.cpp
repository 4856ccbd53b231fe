/*
 * Builds, searches and edits a zero-terminated text in one growable buffer, where count includes
 * the terminator. Copying from outside goes through SetText or the copy assignment, which either
 * reuse the buffer or make a new one. The Find functions move searchPos on a hit and leave it on a
 * miss, while the word functions set it on each call, so a later call can continue from it.
 * Operations that return a new text leave the source as it was, and those that resize in place end
 * with a terminator at the new end.
 */
#include "QolnLib/core/zvar.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "QolnLib/core/Optimum.h"

const char* const quotesSymbols = "\"'";

namespace {

// The test for 0 is needed because strchr also matches the set's own terminator. Without it, a
// zero in the text would count as a set character.
inline bool InSet(const char* set, char c) { return c != 0 && set && std::strchr(set, c) != nullptr; }

inline bool IsQuote(char c) { return c == '"' || c == '\''; }

// Translation table of a pair list: each character maps to the other member
// of the first pair that names it on the searched side.
struct PairTable {
  // Left uninitialized; an entry may be read only where has is true.
  unsigned char to[256];
  bool has[256] = {};
  bool valid = false;

  // An odd or empty list leaves valid false, and the callers then change nothing. For the list
  // "axbx", forward maps both a and b to x; reversed, x maps to a, because the first pair keeps
  // the key.
  PairTable(const char* pairs, bool reverse) {
    if (!pairs) return;
    const size_t n = std::strlen(pairs);
    if (n % 2 != 0) return;
    for (size_t k = 0; k < n; k += 2) {
      // Plain char may be signed, so without the cast a character above 127 would give a negative
      // index.
      const auto a = static_cast<unsigned char>(pairs[k]);
      const auto b = static_cast<unsigned char>(pairs[k + 1]);
      const unsigned char key = reverse ? b : a;
      if (!has[key]) {
        has[key] = true;
        to[key] = reverse ? a : b;
      }
    }
    valid = n > 0;
  }

  void Apply(char& c) const {
    const auto u = static_cast<unsigned char>(c);
    if (has[u]) c = static_cast<char>(to[u]);
  }
};

}  // namespace

// ---- construction and assignment ----

zvar::zvar(const char* s) { SetText(s, s ? int(std::strlen(s)) : 0); }

zvar::zvar(const char* s, int n) { SetText(s, n); }

zvar::zvar(const AnsiString& s) { SetText(s.data(), s.Length()); }

zvar::zvar(std::string_view s) { SetText(s.data(), int(s.size())); }

zvar::zvar(const std::string& s) { SetText(s.data(), int(s.size())); }

zvar::zvar(const zvar& src) : vSimpleArray<char>() { *this = src; }

// Unlike the copy constructor, which leaves searchPos at 0, this carries it over, so a tag kept
// there moves with the text. Only the base part is moved, so src.searchPos is still readable here.
zvar::zvar(zvar&& src) noexcept : vSimpleArray<char>(std::move(src)), searchPos(src.searchPos) {}

zvar::~zvar() { SetSize(0); }

zvar& zvar::operator=(const zvar& src) {
  if (&src == this) return *this;
  // A buffer at least as long and less than one step longer is kept, so
  // texts of similar length assigned in turn do not reallocate.
  if (src.count != 0 && count >= src.count && int64_t(count) < int64_t(src.count) + growStep) {
    count = src.count;
    VCopyMemFromTo(src.data, data, unsigned(src.count));
    return *this;
  }
  Assign(&src);
  return *this;
}

zvar& zvar::operator=(zvar&& src) noexcept {
  // Without this test, ReleaseBuffer would drop the very buffer that is about to be taken over.
  if (&src == this) return *this;
  ReleaseBuffer();
  data = src.data;
  count = src.count;
  capacity = src.capacity;
  growStep = src.growStep;
  src.data = nullptr;
  src.count = 0;
  src.capacity = 0;
  return *this;
}

zvar& zvar::operator=(const char* s) {
  SetText(s, s ? int(std::strlen(s)) : 0);
  return *this;
}

zvar& zvar::operator=(const AnsiString& s) {
  SetText(s.data(), s.Length());
  return *this;
}

// A null s or negative n gives an empty text that still has a buffer with its terminator. With a
// growStep of 16, a count of 20 is reused for a needed size of 5 to 20; any other size recreates
// the buffer.
void zvar::SetText(const char* s, int n) {
  if (!s || n < 0) n = 0;
  const int32_t need = n + 1;
  if (data && count >= need && int64_t(count) < int64_t(need) + growStep) {
    std::memmove(data, s ? s : "", size_t(n));  // s may lie in our own buffer
    count = need;
    data[n] = 0;
    return;
  }
  if (n > 0 && Holds(s)) {  // recreating would free the source
    std::string keep(s, size_t(n));
    SetText(keep.data(), n);
    return;
  }
  Recreate(need);
  if (n > 0) VCopyMemFromTo(s, data, unsigned(n));
  data[n] = 0;
}

int32_t zvar::HashTag(bool withTerminator) const {
  if (!data || count < 1) return 0;
  const int n = withTerminator ? count : count - 1;
  // The narrowing gives the sign extension: a hash of 0x8001 becomes -32767.
  return int16_t(uint16_t(GetHashCode(data, unsigned(n))));
}

// ---- searching ----

int zvar::ResolveFrom(int from) const {
  // Only the lower end is bounded here; callers compare the result with Length themselves before
  // using it.
  if (from == -1) from = searchPos;
  return from < 0 ? 0 : from;
}

int zvar::ResolveWordPos(int pos) const {
  const int len = Length();
  // searchPos may hold a tag instead of a position, so it is clamped to the text after being taken
  // as the fallback.
  if (pos < 0 || pos > len) pos = searchPos;
  if (pos < 0) pos = 0;
  if (pos > len) pos = len;
  return pos;
}

// searchPos is left at the start of the match, not behind it, so repeating the call with -1 finds
// the same match again. To go on, the caller passes a later position.
char* zvar::Find(const char* s, int from) {
  if (!data || !s) return nullptr;
  from = ResolveFrom(from);
  if (from > Length()) return nullptr;
  const size_t k = View().find(s, size_t(from));
  if (k == std::string_view::npos) return nullptr;
  searchPos = int32_t(k);
  return data + k;
}

char* zvar::Find(const zvar& s, int from) {
  if (!data || !s.data) return nullptr;
  from = ResolveFrom(from);
  if (from > Length()) return nullptr;
  const size_t k = View().find(s.View(), size_t(from));
  if (k == std::string_view::npos) return nullptr;
  searchPos = int32_t(k);
  return data + k;
}

char* zvar::FindChar(char c, int from) {
  if (!data) return nullptr;
  from = ResolveFrom(from);
  const int len = Length();
  if (from > len) return nullptr;
  // The terminator is part of the scan, so c = 0 finds the end.
  auto* p = static_cast<char*>(std::memchr(data + from, c, size_t(len - from + 1)));
  if (!p) return nullptr;
  searchPos = int32_t(p - data);
  return p;
}

char* zvar::FindCharBack(char c, int from) {
  // Here -1 does not stand for searchPos: a negative start finds nothing.
  if (!data || from < 0) return nullptr;
  const int len = Length();
  if (from > len) from = len;
  for (int i = from; i >= 0; --i) {
    if (data[i] == c) {
      searchPos = i;
      return data + i;
    }
  }
  return nullptr;
}

bool zvar::MatchAt(const char* s, int pos, int len) const {
  if (!s) s = "";
  if (pos == -1) pos = searchPos;
  if (pos < 0 || len < 0) return false;
  // A len of 0 means all of s. An empty s therefore matches at each position from 0 to the length.
  if (len == 0) len = int(std::strlen(s));
  if (int64_t(pos) + len > Length()) return false;
  return len == 0 || std::strncmp(data + pos, s, size_t(len)) == 0;
}

// A quote unlike the innermost open one nests, and an equal one closes it. In "a" with its quotes,
// position 2 is the closing quote and is inside, while position 3 is past the end and outside.
bool zvar::IsInQuotes(int pos) const {
  if (pos == -1) pos = searchPos;
  if (!data || pos < 0) return false;
  const int len = Length();
  const int last = pos < len ? pos : len - 1;
  // Open quotes, innermost last; deeper nesting than any real text has
  // simply grows the stack.
  std::string open;
  for (int i = 0; i <= last; ++i) {
    const char c = data[i];
    if (c == 0) break;
    if (!IsQuote(c)) continue;
    if (open.empty() || c != open.back()) {
      open.push_back(c);
    } else if (!(i == pos && open.size() == 1)) {  // a quote at pos itself counts as inside
      open.pop_back();
    }
  }
  return !open.empty();
}

// Only an argument that comes in as -1 is searched for, and it stays -1 if no quote is found. Both
// searches begin at pos itself, so a quote there is returned for both. Quote kinds and nesting
// play no part.
void zvar::FindEnclosingQuotes(int& before, int& after, int pos) const {
  if (pos == -1) pos = searchPos;
  if (!data) return;
  const int len = Length();
  if (before == -1) {
    for (int i = pos < len ? pos : len - 1; i >= 0; --i) {
      if (IsQuote(data[i])) {
        before = i;
        break;
      }
    }
  }
  if (after == -1) {
    for (int i = pos < 0 ? 0 : pos; i < len; ++i) {
      if (IsQuote(data[i])) {
        after = i;
        break;
      }
    }
  }
}

char* zvar::SkipChars(const char* set, int pos) {
  if (!data) {
    searchPos = 0;
    return nullptr;
  }
  pos = ResolveWordPos(pos);
  const int len = Length();
  while (pos < len && InSet(set, data[pos])) ++pos;
  searchPos = pos;
  return data + pos;
}

char* zvar::NextWordEnd(const char* delims, int pos) {
  if (!data) {
    searchPos = 0;
    return nullptr;
  }
  pos = ResolveWordPos(pos);
  const int len = Length();
  // Stepping on first lets repeated calls advance: in "ab cd" with a space as delimiter, position
  // 0 gives 2, and 2 gives 5.
  if (pos < len) ++pos;
  while (pos < len && InSet(delims, data[pos])) ++pos;
  while (pos < len && data[pos] != 0 && !InSet(delims, data[pos])) ++pos;
  searchPos = pos;
  return data + pos;
}

char* zvar::PrevWordStart(const char* delims, int pos) {
  if (!data) {
    searchPos = 0;
    return nullptr;
  }
  pos = ResolveWordPos(pos);
  if (pos > 0) --pos;
  while (pos > 0 && InSet(delims, data[pos])) --pos;
  while (pos > 1 && !InSet(delims, data[pos - 1])) --pos;
  // The loop above stops at 1 so that it never reads before the text; this line takes the last
  // step. In "ab cd", position 5 gives 3, and 3 gives 0.
  if (pos == 1 && !InSet(delims, data[0])) pos = 0;
  searchPos = pos;
  return data + pos;
}

// ---- new texts ----

zvar zvar::SubStr(int from, int n) const {
  const int len = Length();
  if (from < 0) {
    // The part before the text is taken off n, in 64 bits so that the sum can't overflow:
    // SubStr(-2, 5) returns the first 3 characters.
    n = int(int64_t(n) + from < INT32_MIN ? INT32_MIN : n + int64_t(from));
    from = 0;
  }
  if (n <= 0 || from >= len) return zvar("");
  if (int64_t(from) + n > len) n = len - from;
  return zvar(data + from, n);
}

zvar zvar::Trim(const char* set, bool left, bool right) const {
  if (!data) return zvar("");
  const int len = Length();
  int j = 0;
  if (left)
    while (j < len && InSet(set, data[j])) ++j;
  int i = len - 1;
  if (right)
    while (i >= 0 && InSet(set, data[i])) --i;
  // Nothing was cut, which also covers an empty text, so a plain copy is returned.
  if (j == 0 && i == len - 1) return *this;
  if (i < j) return zvar("");
  return zvar(data + j, i - j + 1);
}

// Takes what lies after the first set character and before the last one. For "ab" in quotes, j is
// 1 and i is 2. If the text has just one set character, i ends up below j and the result is empty.
zvar zvar::ExtractBetween(const char* set, bool left, bool right) const {
  if (!data) return zvar("");
  const int len = Length();
  int j = 0;
  bool leftFound = false;
  if (left) {
    j = len;
    for (int k = 0; k < len; ++k) {
      if (InSet(set, data[k])) {
        j = k + 1;
        leftFound = true;
        break;
      }
    }
  }
  // No set character on the left: the whole text. A set character that ends
  // the text has nothing after it, which is an empty result, not the whole text.
  const bool whole = j == len && !leftFound;
  int i = len - 1;
  if (right && !whole) {
    i = -1;
    for (int k = len - 1; k >= 0; --k) {
      if (InSet(set, data[k])) {
        i = k - 1;
        break;
      }
    }
  }
  if (whole) return *this;
  if (i < j) return zvar("");
  return zvar(data + j, i - j + 1);
}

zvar operator+(const zvar& a, const zvar& b) {
  const int la = a.Length();
  const int lb = b.Length();
  zvar r;
  r.SetSize(la + lb + 1);
  if (la > 0) VCopyMemFromTo(a.data, r.data, unsigned(la));
  if (lb > 0) VCopyMemFromTo(b.data, r.data + la, unsigned(lb));
  r.data[la + lb] = 0;
  return r;
}

zvar operator+(const char* a, const zvar& b) {
  const int la = a ? int(std::strlen(a)) : 0;
  const int lb = b.Length();
  zvar r;
  r.SetSize(la + lb + 1);
  if (la > 0) VCopyMemFromTo(a, r.data, unsigned(la));
  if (lb > 0) VCopyMemFromTo(b.data, r.data + la, unsigned(lb));
  r.data[la + lb] = 0;
  return r;
}

AnsiString zvar::AsAnsiString() const {
  if (!data || count < 1) return AnsiString();
  // The result ends at the first zero, even if the text goes on behind it; count bounds the scan.
  return AnsiString(data, int(strnlen(data, size_t(count))));
}

// ---- changes in place ----

void zvar::AppendBytes(const char* s, int n) {
  if (n <= 0) return;
  if (Holds(s)) {  // opening the gap may move our buffer
    std::string keep(s, size_t(n));
    AppendBytes(keep.data(), n);
    return;
  }
  const int at = count - 1;
  InsertSpace(at, n);  // moves the terminator to the new end
  VCopyMemFromTo(s, data + at, unsigned(n));
}

zvar& zvar::operator+=(const zvar& s) {
  if (count < 2) return *this = s;
  if (s.count < 2) return *this;
  AppendBytes(s.data, s.count - 1);
  return *this;
}

zvar& zvar::operator+=(const char* s) {
  const int n = s ? int(std::strlen(s)) : 0;
  if (count < 2) {
    SetText(s, n);
    return *this;
  }
  AppendBytes(s, n);
  return *this;
}

void zvar::SetLength(int n, char fill) {
  if (n <= 0) {
    // Leaves an empty text that has a buffer, not one without.
    SetSize(0);
    SetSize(1);
    data[0] = 0;
    return;
  }
  if (n == count - 1) return;
  const int old = Length();
  SetSize(n + 1);
  data[n] = 0;
  // Starts at the old length, so the old terminator is overwritten too. Growing "ab" to 4 fills
  // positions 2 and 3, with the new terminator at 4.
  if (n > old) std::memset(data + old, fill, size_t(n - old));
}

void zvar::Delete(int pos, int n) {
  if (!data || count < 1) return;
  const int len = count - 1;
  if (pos >= len) return;
  // A negative n means up to the end. Clipping keeps the terminator out of the deleted range: in a
  // text of 5, Delete(3, 9) removes 2 characters.
  if (n < 0 || int64_t(pos) + n > len) n = int(int64_t(len) - pos > INT32_MAX ? INT32_MAX : len - pos);
  vSimpleArray<char>::Delete(pos, n);
  data[count - 1] = 0;
}

void zvar::ReplaceChar(char from, char to) {
  if (!data) return;
  for (int i = 0; i < count - 1 && data[i] != 0; ++i)
    if (data[i] == from) data[i] = to;
}

void zvar::TranslateChars(const char* pairs, bool reverse) {
  if (!data) return;
  const PairTable table(pairs, reverse);
  if (!table.valid) return;
  // Each character is looked up once, so a list such as "abba" swaps a and b instead of turning
  // one back.
  for (int i = 0; i < count - 1 && data[i] != 0; ++i) table.Apply(data[i]);
}

void zvar::SwapCharsInQuotes(const char* pairs, bool reverse) {
  if (!data) return;
  const PairTable table(pairs, reverse);
  if (!table.valid) return;
  bool inside = false;
  for (int i = 0; i < count - 1 && data[i] != 0; ++i) {
    // Either quote character flips the one flag, without nesting, and quotes themselves are never
    // translated. With the pairs ",;" only commas between quotes become semicolons.
    if (IsQuote(data[i]))
      inside = !inside;
    else if (inside)
      table.Apply(data[i]);
  }
}

int zvar::vprintf(const char* format, va_list ap) {
  AnsiString text;
  // Formatting into a separate text before resizing lets the arguments point into this text's own
  // buffer.
  text.vprintf(format, ap);
  const int n = text.Length();
  SetSize(n + 1);
  if (n > 0) VCopyMemFromTo(text.data(), data, unsigned(n));
  data[n] = 0;
  return n;
}

int zvar::printf(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  const int n = vprintf(format, ap);
  va_end(ap);
  return n;
}
