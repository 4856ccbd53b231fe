#include "app/analysis/vFields.h"

#include <bit>
#include <memory>
#include <cstring>
#include <iterator>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "QolnLib/core/Optimum.h"
#include "app/analysis/LastTwoMet.h"
#include "app/analysis/TextNumbers.h"
#include "app/analysis/vFieldProvider.h"
#include "app/statistics/AddressText.h"
#include "app/statistics/RotatedStrips.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/LeadingInt32.h"

namespace {

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline int TwoDigits(const char* p) { return (p[0] - '0') * 10 + (p[1] - '0'); }
inline bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool EndsToken(char c) { return c == ' ' || c == '"' || c == 0; }

// Up to maxDigits decimal digits; false when there is none.
bool ReadNumber(const char*& p, int maxDigits, int& value) {
  int v = 0;
  int n = 0;
  while (n < maxDigits && IsDigit(p[n])) {
    v = v * 10 + (p[n] - '0');
    ++n;
  }
  if (n == 0) return false;
  p += n;
  value = v;
  return true;
}

inline bool Expect(const char*& p, char c) {
  if (*p != c) return false;
  ++p;
  return true;
}

// The extent of the token at p (up to a blank, a double quote or the end).
inline const char* TokenEnd(const char* p) {
  while (!EndsToken(*p)) ++p;
  return p;
}

inline int32_t Clamp32(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v); }

// TryEncodeDate, answered from the line before when it named the same date,
// as the lines of a log mostly do.
bool EncodeDateOnce(int year, int month, int day, TDateTime& date) {
  thread_local int lastYear = -1, lastMonth = -1, lastDay = -1;
  thread_local bool lastValid = false;
  thread_local TDateTime lastDate;
  if (year != lastYear || month != lastMonth || day != lastDay) {
    lastValid = TryEncodeDate(uint16_t(year), uint16_t(month), uint16_t(day), lastDate);
    lastYear = year;
    lastMonth = month;
    lastDay = day;
  }
  date = lastDate;
  return lastValid;
}

// The smallest buffer a written field gets; a field grows as its texts need,
// and the records parsed ahead are many. Most of a record's fields (user,
// host, protocol, status) hold a few characters: the allocator's smallest
// block holds them.
constexpr int kFirstFieldCapacity = 16;

// Room for `bytes` bytes (the text and its zero), at most kFieldCapacity: a
// field grows when a longer text comes, and keeps its text and hash.
void GrowField(vOptStr& field, int bytes);
inline void EnsureCapacity(vOptStr& field, int bytes) {
  if (field.chars.count >= bytes || field.chars.count >= kFieldCapacity) return;
  GrowField(field, bytes);
}

void GrowField(vOptStr& field, int bytes) {
  int capacity = field.chars.count < kFirstFieldCapacity ? kFirstFieldCapacity : field.chars.count;
  while (capacity < bytes && capacity < kFieldCapacity) capacity *= 2;
  if (capacity > kFieldCapacity) capacity = kFieldCapacity;
  const int16_t hash = field.hash;
  const int16_t length = field.length;
  field.chars.SetSize(capacity);
  field.hash = hash;
  field.length = length < capacity ? length : 0;
  field.chars.data[field.length] = 0;
}

// n bytes from s to d. Fields are mostly a few dozen bytes: the short ones
// move in two overlapping words, the rest through the C library, whose copy
// starts faster than the string move the compiler would put inline for a
// length it knows to be bounded.
inline void CopyFieldBytes(char* d, const char* s, size_t n) {
  if (n <= 16) {
    if (n >= 8) {
      uint64_t a, b;
      std::memcpy(&a, s, 8);
      std::memcpy(&b, s + n - 8, 8);
      std::memcpy(d, &a, 8);
      std::memcpy(d + n - 8, &b, 8);
    } else if (n >= 4) {
      uint32_t a, b;
      std::memcpy(&a, s, 4);
      std::memcpy(&b, s + n - 4, 4);
      std::memcpy(d, &a, 4);
      std::memcpy(d + n - 4, &b, 4);
    } else if (n > 0) {
      d[0] = s[0];
      d[n / 2] = s[n / 2];
      d[n - 1] = s[n - 1];
    }
    return;
  }
#if defined(__SSE2__)
  if (n <= 32) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + n - 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + n - 16), b);
    return;
  }
#endif
  // The bound the compiler knows is hidden from it here.
  __asm__("" : "+r"(n));
  std::memcpy(d, s, n);
}

// The line a parse walks: its start and its terminating zero. Knowing where
// the line ends lets a field's end be sought sixteen bytes at a time without
// ever reading past the line.
struct LineBounds {
  const char* begin;
  const char* end;
};

// The first byte from p on that is a, b or c, or the line's end: the length
// of the field that starts at p. The stopping bytes are known where it is
// put in place, so their patterns are constants and a repeated one is
// compared once.
template <char a, char b, char c>
[[gnu::always_inline]] inline size_t SpanUntil(const char* p, const LineBounds& line) {
  const char* const start = p;
  const char* const end = line.end;
#if defined(__SSE2__)
  auto hitBytes = [](const char* at) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(a)), _mm_cmpeq_epi8(v, _mm_set1_epi8(b))),
                        _mm_cmpeq_epi8(v, _mm_set1_epi8(c)));
  };
  auto hits = [&](const char* at) { return unsigned(_mm_movemask_epi8(hitBytes(at))); };
  // Most fields end within sixteen bytes; past them, the long ones (agents,
  // referrers) are searched thirty-two bytes a step.
  if (end - p >= 16) {
    if (const unsigned m = hits(p)) return size_t(p + __builtin_ctz(m) - start);
    p += 16;
  }
  for (; end - p >= 32; p += 32) {
    const __m128i first = hitBytes(p), second = hitBytes(p + 16);
    if (_mm_movemask_epi8(_mm_or_si128(first, second))) {
      const unsigned m = unsigned(_mm_movemask_epi8(first)) | unsigned(_mm_movemask_epi8(second)) << 16;
      return size_t(p + __builtin_ctz(m) - start);
    }
  }
  for (; end - p >= 16; p += 16)
    if (const unsigned m = hits(p)) return size_t(p + __builtin_ctz(m) - start);
  if (p < end && end - line.begin >= 16) {
    // The last sixteen bytes of the line, those before p left out.
    const char* const last = end - 16;
    const unsigned m = hits(last) & (~0u << (p - last));
    return size_t((m ? last + __builtin_ctz(m) : end) - start);
  }
#endif
  while (p < end && *p != a && *p != b && *p != c) ++p;
  return size_t(p - start);
}

// A token ends at a blank or a double quote, a quoted text at its quote.
[[gnu::always_inline]] inline size_t FieldSpan(const char* p, const LineBounds& line, bool stopAtBlank) {
  return stopAtBlank ? SpanUntil<'"', ' ', '"'>(p, line) : SpanUntil<'"', '"', '"'>(p, line);
}

#if defined(__SSE2__)
// Sixteen zeros, then sixteen 0xFF bytes: loaded from r on, the mask of the
// last r bytes of sixteen.
alignas(16) constexpr uint8_t kTrailingBytesMask[32] = {0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
                                                        0,    0,    0,    0,    0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// TextHash16 of the n (>= 1) bytes at p, for a text with at least sixteen
// bytes of its line before it: the strips are taken from the end, the first
// one loaded with the line's bytes before the text and those masked off, so
// every strip's bytes turn alike and no short load is pieced together.
inline uint16_t EndStripHash16(const char* p, size_t n) {
  __m128i sum = _mm_setzero_si128();
  size_t left = n;
  while (left >= 16) {
    left -= 16;
    sum = _mm_xor_si128(sum, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + left)));
  }
  if (left > 0)
    sum = _mm_xor_si128(sum, _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + left - 16)),
                                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(kTrailingBytesMask + left))));
  // Every strip ends where the text does: its last byte is the strip's last.
  return HashOfRotatedStrips(sum, 15);
}
#endif

// TextHash16 of the n (>= 1) bytes at p in a line that starts at lineBegin
// (null: not known).
[[gnu::always_inline]] inline uint16_t LineTextHash16(const char* p, size_t n, const char* lineBegin) {
#if defined(__SSE2__)
  if (lineBegin && p - lineBegin >= 16) return EndStripHash16(p, n);
#endif
  return TextHash16(p, n);
}

// StoreField, put in place in this file's readers: a field is stored seven
// times a line, and the call's own entry and exit cost a third of it. With
// the line's start known, the hash may read the line's bytes before the field.
[[gnu::always_inline]] inline void StoreFieldInline(vOptStr& field, const char*& cursor, size_t span, bool noHash,
                                                    const char* lineBegin = nullptr) {
  const char* p = cursor;
  const int n = span < size_t(kMaxFieldText) ? int(span) : kMaxFieldText;
  EnsureCapacity(field, n + 2);
  char* d = field.chars.data;
  CopyFieldBytes(d, p, size_t(n));
  d[n] = 0;
  // A field cut at its limit is still read to its end: what is left of it
  // is no part of the fields that follow.
  cursor = p + span;
  field.length = int16_t(n);
  // Hashed from the line, not the copy: reading back bytes just stored in
  // wide overlapping moves stalls on store forwarding.
  // A text of one byte (the "-" of most users and hosts) is its own hash.
  if (!noHash) field.hash = int16_t(n > 1 ? LineTextHash16(p, size_t(n), lineBegin) : n == 1 ? uint8_t(p[0]) : 0);
}

#if defined(__SSE2__)
// The sixteen bytes of v, those that hit marks replaced by to's: a field's
// pluses made blanks as it is copied, or later in place.
inline __m128i ReplacedBytes(__m128i v, __m128i hit, __m128i to) {
  return _mm_or_si128(_mm_andnot_si128(hit, v), _mm_and_si128(hit, to));
}
#endif

// StoreFieldInline and ReplaceChar(field, '+', ' ') of a token agent, as a
// W3C line writes it: the bytes move sixteen at a time with every plus made
// a blank on the way, and the hash is that of the text as written.
[[gnu::always_inline]] inline void StorePlusAsBlank(vOptStr& field, const char*& cursor, size_t span,
                                                    bool noHash = false, const char* lineBegin = nullptr) {
#if defined(__SSE2__)
  const char* const p = cursor;
  const int n = span < size_t(kMaxFieldText) ? int(span) : kMaxFieldText;
  if (n >= 16) {
    EnsureCapacity(field, n + 2);
    char* const d = field.chars.data;
    const __m128i plus = _mm_set1_epi8('+'), blank = _mm_set1_epi8(' ');
    auto move = [&](int at) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + at), ReplacedBytes(v, _mm_cmpeq_epi8(v, plus), blank));
    };
    int i = 0;
    for (; i + 16 <= n; i += 16) move(i);
    // The last sixteen bytes of the field, overlapping those moved.
    if (i < n) move(n - 16);
    d[n] = 0;
    cursor = p + span;
    field.length = int16_t(n);
    if (!noHash) field.hash = int16_t(LineTextHash16(p, size_t(n), lineBegin));
    return;
  }
#endif
  StoreFieldInline(field, cursor, span, noHash, lineBegin);
  ReplaceChar(field, '+', ' ');
}

// The agent texts a thread's lines named lately, one slot for each few
// clients: a client names the same agent line after line, so a line whose
// agent is the very text its client's slot holds takes the slot's hash
// instead of hashing its text, and the slot's number, by which whoever
// works out what the agent means knows it without comparing texts again.
constexpr size_t kRememberedAgentChars = 176;
constexpr int kRememberedAgentSlotBits = 10;

struct RememberedAgent {
  uint64_t number = 0;  // 0: none
  uint32_t length = 0;
  int16_t hash = 0;
  // Whether "+" was read as a blank: the same bytes then store another text,
  // and a thread may read a W3C log and an Apache log in one run.
  bool plusAsBlank = false;
  char text[kRememberedAgentChars];
};

struct RememberedAgents {
  RememberedAgent slots[size_t(1) << kRememberedAgentSlotBits];
  TextNumbers numbers;
};

// A thread's own T, value-initialised when the thread first asks for it and
// freed when the thread ends; a line reads it through a plain thread_local
// pointer set from this, which costs less than the guarded owner.
template <class T>
[[gnu::noinline]] T* MakeThreadOwned() {
  thread_local std::unique_ptr<T> owned = std::make_unique<T>();
  return owned.get();
}

thread_local RememberedAgents* threadRememberedAgents = nullptr;

// An agent stored as StoreFieldInline (or, with plusAsBlank,
// StorePlusAsBlank) stores it.
template <bool plusAsBlank>
[[gnu::always_inline]] inline void StoreAgentText(vOptStr& field, const char*& cursor, size_t span, bool noHash,
                                                  const char* lineBegin) {
  if constexpr (plusAsBlank)
    StorePlusAsBlank(field, cursor, span, noHash, lineBegin);
  else
    StoreFieldInline(field, cursor, span, noHash, lineBegin);
}

// The agent at the cursor, stored and numbered. Its client's slot is asked
// before the agent's end is sought: a slot's text holds none of the bytes
// that end an agent (it was cut at the first of them), so when the line
// starts with that text and one of them, or the line's end, follows it, the
// agent is that text and the long search for its end is saved. Otherwise
// spanOf() finds the end, and an agent it stops at a backslash (escaped,
// never remembered) goes to `escaped`.
template <bool plusAsBlank, class SpanOf, class Escaped>
[[gnu::always_inline]] inline void ReadAgent(vFieldProvider& r, const char*& cursor, const LineBounds& line,
                                             SpanOf spanOf, Escaped escaped) {
  vOptStr& field = r.userAgent;
  RememberedAgents* agents = threadRememberedAgents;
  if (!agents) agents = threadRememberedAgents = MakeThreadOwned<RememberedAgents>();
  const char* const text = cursor;
  RememberedAgent& slot = agents->slots[(r.ClientAddress() * 0x9E3779B1u) >> (32 - kRememberedAgentSlotBits)];
  const size_t known = slot.length;
  if (slot.number != 0 && slot.plusAsBlank == plusAsBlank && known <= size_t(line.end - text) &&
      (text + known == line.end || text[known] == '"' || (plusAsBlank && text[known] == ' ')) &&
      std::memcmp(slot.text, text, known) == 0) {
    StoreAgentText<plusAsBlank>(field, cursor, known, true, line.begin);
    field.hash = slot.hash;
    r.agentNumber = slot.number;
    return;
  }
  const size_t span = spanOf();
  if (!plusAsBlank && text[span] == '\\') {
    escaped();
    r.agentNumber = 0;
    return;
  }
  if (span == 0 || span > kRememberedAgentChars) {
    StoreAgentText<plusAsBlank>(field, cursor, span, false, line.begin);
    r.agentNumber = 0;
    return;
  }
  StoreAgentText<plusAsBlank>(field, cursor, span, false, line.begin);
  slot.number = agents->numbers.Next();
  slot.length = uint32_t(span);
  slot.hash = field.hash;
  slot.plusAsBlank = plusAsBlank;
  std::memcpy(slot.text, text, span);
  r.agentNumber = slot.number;
}

// ReadEscapedField's way for a field that holds a backslash, which is rare.
[[gnu::noinline]] void StoreEscapedField(vOptStr& field, const char*& cursor, bool stopAtBlank, bool noHash) {
  const char* p = cursor;
  EnsureCapacity(field, kFieldCapacity);
  char* d = field.chars.data;
  int n = 0;
  while (n < kMaxFieldText) {
    char c = *p;
    if (c == 0 || c == '"' || (stopAtBlank && c == ' ')) break;
    if (c == '\\' && (p[1] == '"' || p[1] == '\\')) c = *++p;
    d[n++] = c;
    ++p;
  }
  // The rest of a field cut at its limit is passed over, escapes and all.
  for (char c = *p; c != 0 && c != '"' && !(stopAtBlank && c == ' '); c = *p)
    p += c == '\\' && (p[1] == '"' || p[1] == '\\') ? 2 : 1;
  d[n] = 0;
  cursor = p;
  field.length = int16_t(n);
  if (!noHash) field.hash = n > 0 ? int16_t(TextHash16(d, size_t(n))) : 0;
}

// A field of a line that writes a double quote inside a field as \" and a
// backslash as \\ (Apache's request, referrer and agent): read like
// ReadTextField, but an escaped quote does not end it and both escapes are
// stored as the character they stand for. Put in place, like the readers
// below: a line reads about ten fields, and each call's own entry and exit
// were a fifth of a short field's cost.
[[gnu::always_inline]] inline void ReadEscapedField(vOptStr& field, const char*& cursor, const LineBounds& line,
                                                    bool stopAtBlank, bool noHash = false) {
  const char* p = cursor;
  // The field's end or a backslash before it, many bytes at a time.
  const size_t span = stopAtBlank ? SpanUntil<'"', ' ', '\\'>(p, line) : SpanUntil<'"', '"', '\\'>(p, line);
  if (p[span] != '\\') {
    StoreFieldInline(field, cursor, span, noHash, line.begin);
    return;
  }
  StoreEscapedField(field, cursor, stopAtBlank, noHash);
}

// A token read as ReadLineField or, escaped, ReadEscapedField does, that is
// mostly the very text the record held before, as a line's protocol is: then
// the text and its hash stay as they are and only the cursor moves.
[[gnu::always_inline]] inline void ReadUsuallySameToken(vOptStr& field, const char*& c, const LineBounds& line,
                                                        bool escaped) {
  const size_t span = escaped ? SpanUntil<'"', ' ', '\\'>(c, line) : FieldSpan(c, line, true);
  if (escaped && c[span] == '\\') return StoreEscapedField(field, c, true, false);
  if (span >= 2 && span <= 16 && span == size_t(field.length) && field.chars.data &&
      std::memcmp(field.chars.data, c, span) == 0) {
    c += span;
    return;
  }
  StoreFieldInline(field, c, span, false, line.begin);
}

// Quoted text (the quotes dropped) or a token.
// ReadTextField within a line of known end.
[[gnu::always_inline]] inline void ReadLineField(vOptStr& field, const char*& c, const LineBounds& line,
                                                 bool stopAtBlank, bool noHash) {
  StoreFieldInline(field, c, FieldSpan(c, line, stopAtBlank), noHash, line.begin);
}

// A token read as ReadLineField reads it (up to a blank, a double quote or
// the end, hashed) that is mostly "-", as a line's user and remote user
// are: when the field holds "-" already and the line writes "-" and a
// blank, the text, its zero and its hash stay as they are.
[[gnu::always_inline]] inline void ReadUsuallyDashToken(vOptStr& field, const char*& c, const LineBounds& line) {
  if (c[0] == '-' && c[1] == ' ' && field.length == 1 && field.hash == '-' && field.chars.data &&
      field.chars.data[0] == '-' && field.chars.data[1] == 0) {
    ++c;
    return;
  }
  ReadLineField(field, c, line, true, false);
}

[[gnu::always_inline]] inline void ReadQuotedOrToken(vOptStr& field, const char*& c, const LineBounds& line,
                                                    bool escaped) {
  if (*c == '"') {
    ++c;
    if (escaped)
      ReadEscapedField(field, c, line, false);
    else
      ReadLineField(field, c, line, false, false);
    if (*c == '"') ++c;
  } else if (escaped) {
    ReadEscapedField(field, c, line, true);
  } else {
    ReadLineField(field, c, line, true, false);
  }
}

// The value of the n bytes at p when they are one to eight digits and eight
// bytes from p lie in the line: read as one word, as a status or a size
// mostly is. False otherwise, which LeadingInteger then reads.
[[gnu::always_inline]] inline bool EightDigitsValue(const char* p, size_t n, const LineBounds& line, int64_t& value) {
  if (std::endian::native != std::endian::little || n == 0 || n > 8 || line.end - p < 8) return false;
  uint64_t w;
  std::memcpy(&w, p, 8);
  // Each byte less '0' must be 0..9: no high half, and no carry out of its
  // low half when 6 is added (no byte's sum reaches into the next one).
  const uint64_t t = w ^ 0x3030303030303030ull;
  const uint64_t kept = n == 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * n)) - 1;
  if ((((t & 0xF0F0F0F0F0F0F0F0ull) | ((t + 0x0606060606060606ull) & 0x1010101010101010ull)) & kept) != 0)
    return false;
  // The digits moved to the word's top with zeros before them, then joined
  // in pairs, fours and eights.
  uint64_t x = (t & kept) << (8 * (8 - n));
  x = (x * 2561) >> 8 & 0x00FF00FF00FF00FFull;
  x = (x * 6553601) >> 16 & 0x0000FFFF0000FFFFull;
  value = int64_t((x * 42949672960001ull) >> 32);
  return true;
}

// A number field's leading integer, the field kept as its text.
[[gnu::always_inline]] inline int64_t ReadLineNumber(vOptStr& field, const char*& c, const LineBounds& line) {
  const char* const start = c;
  const size_t span = FieldSpan(c, line, true);
  StoreFieldInline(field, c, span, true);
  int64_t value;
  return EightDigitsValue(start, span, line, value) ? value : LeadingInteger(field.View());
}

// The status of a line, read as ReadLineNumber reads it into the status
// text: most lines write the three digits the record holds already (a
// line's status is mostly that of many lines before), and then only the
// value is worked out.
[[gnu::always_inline]] inline int64_t ReadStatus(vOptStr& field, const char*& c, const LineBounds& line) {
  if (std::endian::native == std::endian::little && line.end - c >= 4 && c[3] == ' ' && field.length == 3 &&
      field.chars.data) {
    uint32_t written, held;
    std::memcpy(&written, c, 4);
    std::memcpy(&held, field.chars.data, 4);
    // Three digits: each byte less '0' is 0..9.
    const uint32_t t = written ^ 0x30303030u;
    if (((written ^ held) & 0xFFFFFFu) == 0 && ((t & 0xF0F0F0u) | ((t + 0x060606u) & 0x101010u)) == 0) {
      c += 3;
      return int64_t((t & 0xFF) * 100 + (t >> 8 & 0xFF) * 10 + (t >> 16 & 0xFF));
    }
  }
  return ReadLineNumber(field, c, line);
}

[[gnu::always_inline]] inline void ReadNumberField(vFieldProvider& r, const char*& c, const LineBounds& line,
                                                  int64_t& dest) {
  dest = ReadLineNumber(r.scratch, c, line);
}

void ReadNumberField(vFieldProvider& r, const char*& c, const LineBounds& line, int32_t& dest) {
  dest = Clamp32(ReadLineNumber(r.scratch, c, line));
}

// A client or server field that is not a plain IPv4 address is consumed whole,
// so the next field reads what follows it and no address of an earlier line is
// kept.
#if defined(__SSE2__)
// The IPv4 clients a thread met lately, their texts with the address each
// reads as: a client's requests come in bursts among a few other clients',
// and the same text reads as the same address. A slot for each few texts,
// chosen by the text; the text kept as sixteen bytes, zeros after it. A
// slot made zero (as a thread's are) holds none: no client text is empty.
struct KnownIPv4 {
  __m128i text;
  uint8_t address[4];
};
constexpr int kKnownIPv4SlotBits = 10;
struct KnownIPv4s {
  KnownIPv4 slots[size_t(1) << kKnownIPv4SlotBits];
};

thread_local KnownIPv4s* threadKnownIPv4s = nullptr;

// Sixteen 0xFF bytes, then sixteen zeros: loaded from 16 - n on, the mask of
// a text's first n bytes.
alignas(16) constexpr uint8_t kLeadingBytesMask[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                       0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// ParseIPv4 of a client at c, the address of a text met lately taken again
// when the same text (up to the blank, quote or zero that ends it) starts c.
[[gnu::always_inline]] inline bool ParseClientIPv4(const char*& c, const LineBounds& line, uint8_t dest[4]) {
  const char* const start = c;
  if (line.end - start < 16) return ParseIPv4(c, dest);
  const __m128i now = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start));
  const unsigned ends = unsigned(_mm_movemask_epi8(_mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi8(now, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(now, _mm_set1_epi8('"'))),
      _mm_cmpeq_epi8(now, _mm_setzero_si128()))));
  // A token of sixteen bytes or more is no IPv4 address.
  if (ends == 0) return ParseIPv4(c, dest);
  const unsigned length = unsigned(__builtin_ctz(ends));
  const __m128i text = _mm_and_si128(
      now, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLeadingBytesMask + 16 - length)));
  const uint64_t low = uint64_t(_mm_cvtsi128_si64(text));
  const uint64_t high = uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(text, text)));
  KnownIPv4s* known = threadKnownIPv4s;
  if (!known) known = threadKnownIPv4s = MakeThreadOwned<KnownIPv4s>();
  KnownIPv4& slot = known->slots[((low ^ high * 31) * 0x9E3779B97F4A7C15ull) >> (64 - kKnownIPv4SlotBits)];
  if (length != 0 && _mm_movemask_epi8(_mm_cmpeq_epi8(text, slot.text)) == 0xFFFF) {
    std::memcpy(dest, slot.address, 4);
    c = start + length;
    return true;
  }
  if (!ParseIPv4(c, dest)) return false;
  slot.text = text;
  std::memcpy(slot.address, dest, 4);
  return true;
}
#else
inline bool ParseClientIPv4(const char*& c, const LineBounds&, uint8_t dest[4]) { return ParseIPv4(c, dest); }
#endif

[[gnu::always_inline]] inline void ReadAddressField(vFieldProvider& r, const char*& c, const LineBounds& line,
                                                   bool client) {
  uint8_t* dest = client ? r.clientIp : r.serverIp;
  const char* const start = c;
  if (client ? ParseClientIPv4(c, line, dest) : ParseIPv4(c, dest)) {
    // A client of the block substitute keys come from takes one as well, as
    // a client text does; a server address is only ever shown.
    const uint32_t address = uint32_t(dest[0]) << 24 | uint32_t(dest[1]) << 16 | uint32_t(dest[2]) << 8 | dest[3];
    if (!client || !TakesSubstituteKey(address)) [[likely]]
      return;
    c = start;
  }
  // The line holds no zero before its end: a token ends at a blank or a quote.
  const char* end = c + SpanUntil<' ', '"', '"'>(c, line);
  const std::string_view text(c, size_t(end - c));
  c = end;
  uint32_t key = 0;
  if (client && r.deferClientKeys && !r.addressKeys->KnownKey(text, key)) {
    // A new text gets its key in line order, on the thread that counts.
    r.pendingClient = text;
    std::memset(dest, 0, 4);
    return;
  }
  if (client && !r.deferClientKeys) key = r.addressKeys->KeyFor(text);
  dest[0] = uint8_t(key >> 24);
  dest[1] = uint8_t(key >> 16);
  dest[2] = uint8_t(key >> 8);
  dest[3] = uint8_t(key);
}

}  // namespace

void SkipSpaces(const char*& cursor) {
  const char* p = cursor;
  while (*p == ' ') ++p;
  if (*p != 0) cursor = p;
}

void PrepareTextField(vOptStr& field) {
  field.chars.SetSize(kFieldCapacity);
  std::memset(field.chars.data, 0, kFieldCapacity);
  field.length = 0;
  field.hash = 0;
}

void ReadTextField(vOptStr& field, const char*& cursor, bool stopAtBlank, bool noHash) {
  ReadLineField(field, cursor, LineBounds{cursor, cursor + std::strlen(cursor)}, stopAtBlank, noHash);
}

void StoreField(vOptStr& field, const char*& cursor, size_t span, bool noHash) {
  StoreFieldInline(field, cursor, span, noHash);
}

void ReplaceChar(vOptStr& field, char from, char to) {
  char* d = field.chars.data;
  if (!d) return;
  const int n = field.length;
  int i = 0;
#if defined(__SSE2__)
  // Sixteen characters at a time: a W3C client text holds one of these
  // every few characters, and its every line has one.
  const __m128i fromBytes = _mm_set1_epi8(from), toBytes = _mm_set1_epi8(to);
  auto strip = [&](int at) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + at));
    const __m128i hit = _mm_cmpeq_epi8(bytes, fromBytes);
    if (_mm_movemask_epi8(hit) == 0) return;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + at), ReplacedBytes(bytes, hit, toBytes));
  };
  for (; i + 16 <= n; i += 16) strip(i);
  // The rest as the last sixteen characters, which overlap those done: a
  // character replaced already is not `from` any more (unless from == to).
  if (i < n && n >= 16) {
    strip(n - 16);
    return;
  }
#endif
  for (; i < n; ++i)
    if (d[i] == from) d[i] = to;
}

bool ParseIPv4(const char*& cursor, uint8_t dest[4]) {
  const char* p = cursor;
  uint8_t bytes[4];
  // Each part one to three digits, each digit looked at once: every line
  // starts with one of these.
  for (int i = 0; i < 4; ++i) {
    unsigned v = unsigned(uint8_t(p[0] - '0'));
    if (v > 9) return false;
    const unsigned second = unsigned(uint8_t(p[1] - '0'));
    if (second > 9) {
      p += 1;
    } else {
      v = v * 10 + second;
      const unsigned third = unsigned(uint8_t(p[2] - '0'));
      if (third > 9) {
        p += 2;
      } else {
        v = v * 10 + third;
        p += 3;
      }
    }
    if (v > 255) return false;
    bytes[i] = uint8_t(v);
    if (i < 3 && !Expect(p, '.')) return false;
  }
  if (!EndsToken(*p)) return false;
  std::memcpy(dest, bytes, 4);
  cursor = p;
  return true;
}

namespace {

// ParseMethod for a p past the quote that is no GET and a blank.
[[gnu::noinline]] int8_t ParseOtherMethod(const char*& cursor, const char* p) {
  cursor = p;
  const char c = *p;
  if (!IsLetter(c)) return 2;
  cursor = TokenEnd(p);
  switch (c) {
    case 'G': return kMethodGet;
    case 'H': return 0;
    case 'P': return -1;
    default: return 2;
  }
}

// ParseMethod, put in place where a line's fields are read. Nearly every
// request is a GET: known by its four bytes without a walk.
[[gnu::always_inline]] inline int8_t ReadMethod(const char*& cursor) {
  const char* p = *cursor == '"' ? cursor + 1 : cursor;
  if (p[0] == 'G' && p[1] == 'E' && p[2] == 'T' && p[3] == ' ') {
    cursor = p + 3;
    return kMethodGet;
  }
  return ParseOtherMethod(cursor, p);
}

}  // namespace

int8_t ParseMethod(const char*& cursor) { return ReadMethod(cursor); }

bool ParseW3CDate(const char*& cursor, double& acc) {
  const char* p = cursor;
  int year = 0, month = 0, day = 0;
  if (!ReadNumber(p, 4, year) || !Expect(p, '-') || !ReadNumber(p, 2, month) || !Expect(p, '-') ||
      !ReadNumber(p, 2, day))
    return false;
  TDateTime date;
  if (!EncodeDateOnce(year, month, day, date)) return false;
  acc += double(date);
  cursor = p;
  return true;
}

namespace {

// A W3C time whose numbers were read up to p: added to acc, the cursor past
// it, unless it is no time of day.
// A time of day in days whose text ends at p: added to acc, the cursor past
// it.
[[gnu::always_inline]] inline void AddTimeOfDay(const char*& cursor, const char* p, double time, double& acc) {
  // Writers that add fractions of a second would otherwise shift every later field.
  if (*p == '.' && IsDigit(p[1])) {
    ++p;
    while (IsDigit(*p)) ++p;
  }
  acc += time;
  cursor = p;
}

[[gnu::always_inline]] inline bool AddTimeOfDay(const char*& cursor, const char* p, int hour, int minute, int second,
                                                double& acc) {
  TDateTime time;
  if (!TryEncodeTime(uint16_t(hour), uint16_t(minute), uint16_t(second), 0, time)) return false;
  AddTimeOfDay(cursor, p, double(time), acc);
  return true;
}

}  // namespace

bool ParseW3CTime(const char*& cursor, double& acc) {
  const char* p = cursor;
  int hour = 0, minute = 0, second = 0;
  if (!ReadNumber(p, 2, hour) || !Expect(p, ':') || !ReadNumber(p, 2, minute) || !Expect(p, ':') ||
      !ReadNumber(p, 2, second))
    return false;
  return AddTimeOfDay(cursor, p, hour, minute, second, acc);
}

bool ParseW3CDate(const char*& cursor, double& acc, const char* lineEnd) {
  // The date of the line before, when this line writes the very same ten
  // bytes, as a log's lines mostly do: the reading depends on them alone.
  thread_local uint64_t lastHead = 0;
  thread_local uint16_t lastTail = 0;
  thread_local double lastValue = 0;
  thread_local bool lastKnown = false;
  if (lineEnd - cursor < 10) return ParseW3CDate(cursor, acc);
  uint64_t head;
  uint16_t tail;
  std::memcpy(&head, cursor, 8);
  std::memcpy(&tail, cursor + 8, 2);
  if (lastKnown && head == lastHead && tail == lastTail) {
    acc += lastValue;
    cursor += 10;
    return true;
  }
  const char* p = cursor;
  double value = 0;
  if (!ParseW3CDate(p, value)) return false;
  if (p - cursor == 10) {
    lastHead = head;
    lastTail = tail;
    lastValue = value;
    lastKnown = true;
  }
  acc += value;
  cursor = p;
  return true;
}

bool ParseW3CTime(const char*& cursor, double& acc, const char* lineEnd) {
  const char* p = cursor;
  if (std::endian::native != std::endian::little || lineEnd - p < 8) return ParseW3CTime(cursor, acc);
  // "hh:mm:ss" tested as one word: each byte less '0' must be a digit's
  // 0..9, or 10 at the colons.
  constexpr uint64_t kZeros = 0x3030303030303030ull;
  constexpr uint64_t kColons = 0x0000FF0000FF0000ull;
  constexpr uint64_t kDigits = 0x1010001010001010ull;
  uint64_t w;
  std::memcpy(&w, p, 8);
  // The time of the line before on this thread when the same eight bytes,
  // as lines of one second write them.
  thread_local uint64_t lastWord = 0;
  thread_local double lastTime = 0;
  if (w == lastWord && lastWord != 0) {
    AddTimeOfDay(cursor, p + 8, lastTime, acc);
    return true;
  }
  const uint64_t t = w ^ kZeros;
  if ((t & 0xF0F0F0F0F0F0F0F0ull) != 0 || (t & kColons) != 0x00000A00000A0000ull ||
      ((t + 0x0606060606060606ull) & kDigits) != 0)
    return ParseW3CTime(cursor, acc);
  TDateTime time;
  if (!TryEncodeTime(uint16_t(TwoDigits(p)), uint16_t(TwoDigits(p + 3)), uint16_t(TwoDigits(p + 6)), 0, time))
    return false;
  lastWord = w;
  lastTime = double(time);
  AddTimeOfDay(cursor, p + 8, lastTime, acc);
  return true;
}

int MonthIndexOrInvalid(const char* letters) {
  static const char kMonths[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  if (!letters) return -1;
  for (int i = 0; i < 12; ++i)
    if (letters[0] == kMonths[i][0] && letters[0] && letters[1] == kMonths[i][1] && letters[1] &&
        letters[2] == kMonths[i][2])
      return i;
  return -1;
}

int MonthIndex(const char* letters) {
  const int m = MonthIndexOrInvalid(letters);
  return m < 0 ? 0 : m;
}

namespace {

// Whether p starts with "dd/Mon/yyyy:hh:mm:ss +hhmm]", as nearly every
// line writes it, the month any three bytes. Each byte is looked at only once
// every byte before it was found not to end the line.
bool IsUsualApacheTime(const char* p) {
  auto digits = [p](int from, int count) {
    for (int i = from; i < from + count; ++i)
      if (!IsDigit(p[i])) return false;
    return true;
  };
  return digits(0, 2) && p[2] == '/' && p[3] && p[4] && p[5] && p[6] == '/' && digits(7, 4) && p[11] == ':' &&
         digits(12, 2) && p[14] == ':' && digits(15, 2) && p[17] == ':' && digits(18, 2) && p[20] == ' ' &&
         (p[21] == '+' || p[21] == '-') && digits(22, 4) && p[26] == ']';
}

#if defined(__SSE2__)
// IsUsualApacheTime sixteen bytes at a time, for a p whose 27 bytes are known
// to lie in the line: two overlapping loads, every byte's class at once.
bool IsUsualApacheTimeInLine(const char* p) {
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 11));
  const __m128i zero = _mm_setzero_si128();
  auto digitBits = [zero](__m128i v) {
    const __m128i d = _mm_sub_epi8(v, _mm_set1_epi8('0'));
    return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_subs_epu8(d, _mm_set1_epi8(9)), zero)));
  };
  // Bytes 0..15 from a, 11..26 from b (b's bit i is byte 11 + i).
  constexpr unsigned kDigitsA = 1u << 0 | 1u << 1 | 1u << 7 | 1u << 8 | 1u << 9 | 1u << 10 | 1u << 12 | 1u << 13;
  constexpr unsigned kDigitsB = 1u << 4 | 1u << 5 | 1u << 7 | 1u << 8 | 1u << 11 | 1u << 12 | 1u << 13 | 1u << 14;
  const __m128i signsA = _mm_setr_epi8(0, 0, '/', 0, 0, 0, '/', 0, 0, 0, 0, ':', 0, 0, ':', 0);
  const __m128i signsB = _mm_setr_epi8(0, 0, 0, 0, 0, 0, ':', 0, 0, ' ', 0, 0, 0, 0, 0, ']');
  constexpr unsigned kSignsA = 1u << 2 | 1u << 6 | 1u << 11 | 1u << 14;
  constexpr unsigned kSignsB = 1u << 6 | 1u << 9 | 1u << 15;
  const unsigned signsInA = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(a, signsA)));
  const unsigned signsInB = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(b, signsB)));
  const unsigned zerosInA = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(a, zero)));
  return (digitBits(a) & kDigitsA) == kDigitsA && (digitBits(b) & kDigitsB) == kDigitsB &&
         (signsInA & kSignsA) == kSignsA && (signsInB & kSignsB) == kSignsB &&
         (zerosInA & (1u << 3 | 1u << 4 | 1u << 5)) == 0 && (p[21] == '+' || p[21] == '-');
}
#else
bool IsUsualApacheTimeInLine(const char* p) { return IsUsualApacheTime(p); }
#endif

// The time of a p in the usual shape, read at fixed places, its date taken
// from a line before when the same text (of the last two dates met: lines
// written late go back a day and forth again); false when the date or the
// time is invalid, which the general reading then finds as well.
bool ReadUsualApacheTime(const char* p, double& value, double& date, double& zoneDays) {
  // The date text "dd/Mon/yyyy" as two overlapping words, all of it known
  // to be there now.
  struct Date {
    bool valid = false;
    TDateTime date;
  };
  thread_local LastTwoMet<std::pair<uint64_t, uint64_t>, Date> dates({0, 0});
  uint64_t head, tail;
  std::memcpy(&head, p, 8);
  std::memcpy(&tail, p + 3, 8);
  const Date& last = dates.Of({head, tail}, [p] {
    Date made;
    const int month = MonthIndexOrInvalid(p + 3);
    made.valid = month >= 0 &&
                 EncodeDateOnce(TwoDigits(p + 7) * 100 + TwoDigits(p + 9), month + 1, TwoDigits(p), made.date);
    return made;
  });
  TDateTime time;
  if (!last.valid ||
      !TryEncodeTime(uint16_t(TwoDigits(p + 12)), uint16_t(TwoDigits(p + 15)), uint16_t(TwoDigits(p + 18)), 0, time))
    return false;
  const int zone = TwoDigits(p + 22) * 100 + TwoDigits(p + 24);
  const int offsetMinutes = (p[21] == '-' ? -1 : 1) * ((zone / 100) * 60 + zone % 100);
  date = double(last.date);
  zoneDays = offsetMinutes / 1440.0;
  value = date + double(time) - zoneDays;
  return true;
}

bool ReadUsualApacheTime(const char* p, double& value) {
  double date, zoneDays;
  return ReadUsualApacheTime(p, value, date, zoneDays);
}

// Whether the eight bytes of w are "hh:mm:ss" in digits: each byte less '0'
// must be a digit's 0..9, or 10 at the colons.
inline bool IsClockText(uint64_t w) {
  constexpr uint64_t kZeros = 0x3030303030303030ull;
  constexpr uint64_t kColons = 0x0000FF0000FF0000ull;
  constexpr uint64_t kDigits = 0x1010001010001010ull;
  const uint64_t t = w ^ kZeros;
  return (t & 0xF0F0F0F0F0F0F0F0ull) == 0 && (t & kColons) == 0x00000A00000A0000ull &&
         ((t + 0x0606060606060606ull) & kDigits) == 0;
}

// The general reading of "dd/Mon/yyyy:hh:mm:ss +hhmm]" from p on, past the
// bracket; 0 when no valid time.
double ReadAnyApacheTime(const char*& cursor);

}  // namespace

double ParseApacheTime(const char*& cursor) {
  const char* p = cursor;
  if (*p == '[') ++p;
  cursor = p;
  if (double value; IsUsualApacheTime(p) && ReadUsualApacheTime(p, value)) {
    cursor = p + 27;
    return value;
  }
  return ReadAnyApacheTime(cursor);
}

namespace {

#if defined(__SSE2__)
// The time of the line before on this thread, and its text: lines of one
// second write the very same 27 bytes, and the reading depends on them
// alone. Kept only of a valid time in the usual shape.
struct LastApacheTime {
  __m128i head, tail;
  double value;
  // The parts of the value its date and its zone give, which the lines of
  // a day share while their times of day differ.
  double date, zoneDays;
  bool known;
};
thread_local LastApacheTime lastApacheTime{};

// The time of the line before when p (with 27 bytes in the line) writes
// the same text: put in place where a line's fields are read, since most
// lines find it.
[[gnu::always_inline]] inline bool SameApacheTimeAsBefore(const char* p, double& value) {
  const LastApacheTime& last = lastApacheTime;
  const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 11));
  if (!last.known ||
      _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(head, last.head), _mm_cmpeq_epi8(tail, last.tail))) != 0xFFFF)
    return false;
  value = last.value;
  return true;
}
#endif

// ParseApacheTime for a p past the bracket with 27 bytes in the line whose
// text is not the line before's.
[[gnu::noinline]] double ParseOtherApacheTime(const char*& cursor, const char* p) {
  cursor = p;
#if defined(__SSE2__)
  // The date and zone of the line before, only the time of day another:
  // the text is in the usual shape when the time's eight bytes are.
  if (LastApacheTime& last = lastApacheTime; last.known) {
    const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 11));
    // Bytes 0..11 from head, 20..26 from tail (its bytes 9..15).
    const unsigned same = (unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(head, last.head))) & 0x0FFFu) |
                          (unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(tail, last.tail))) & 0xFE00u) << 16;
    uint64_t clock;
    std::memcpy(&clock, p + 12, 8);
    TDateTime time;
    if (same == (0x0FFFu | 0xFE00u << 16) && IsClockText(clock) &&
        TryEncodeTime(uint16_t(TwoDigits(p + 12)), uint16_t(TwoDigits(p + 15)), uint16_t(TwoDigits(p + 18)), 0,
                      time)) {
      const double value = last.date + double(time) - last.zoneDays;
      last.head = head;
      last.tail = tail;
      last.value = value;
      cursor = p + 27;
      return value;
    }
  }
#endif
  if (double value, date, zoneDays; IsUsualApacheTimeInLine(p) && ReadUsualApacheTime(p, value, date, zoneDays)) {
#if defined(__SSE2__)
    lastApacheTime = LastApacheTime{_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 11)), value, date, zoneDays,
                                    true};
#endif
    cursor = p + 27;
    return value;
  }
  return ReadAnyApacheTime(cursor);
}

// ParseApacheTime(cursor, lineEnd), put in place.
[[gnu::always_inline]] inline double ReadApacheTime(const char*& cursor, const char* lineEnd) {
  const char* p = cursor;
  if (*p == '[') ++p;
  if (lineEnd - p < 27) return ParseApacheTime(cursor);
#if defined(__SSE2__)
  if (double value; SameApacheTimeAsBefore(p, value)) {
    cursor = p + 27;
    return value;
  }
#endif
  return ParseOtherApacheTime(cursor, p);
}

}  // namespace

double ParseApacheTime(const char*& cursor, const char* lineEnd) { return ReadApacheTime(cursor, lineEnd); }

namespace {

double ReadAnyApacheTime(const char*& cursor) {
  const char* p = cursor;
  int day = 0, year = 0, hour = 0, minute = 0, second = 0;
  if (!ReadNumber(p, 2, day) || !Expect(p, '/')) return 0;
  const char* monthLetters = p;
  // An unknown month gives no time rather than a wrong one.
  const int month = MonthIndexOrInvalid(monthLetters);
  if (month < 0) return 0;
  p += 3;
  if (!Expect(p, '/') || !ReadNumber(p, 4, year) || !Expect(p, ':') || !ReadNumber(p, 2, hour) || !Expect(p, ':') ||
      !ReadNumber(p, 2, minute) || !Expect(p, ':') || !ReadNumber(p, 2, second))
    return 0;
  TDateTime date, time;
  if (!EncodeDateOnce(year, month + 1, day, date) ||
      !TryEncodeTime(uint16_t(hour), uint16_t(minute), uint16_t(second), 0, time))
    return 0;
  // The zone is the local time's offset from UTC; its minutes count (+0530).
  int offsetMinutes = 0;
  if (*p == ' ') {
    const char* z = p + 1;
    int sign = 1;
    if (*z == '+' || *z == '-') {
      sign = *z == '-' ? -1 : 1;
      ++z;
    }
    int zone = 0;
    if (ReadNumber(z, 4, zone)) {
      offsetMinutes = sign * ((zone / 100) * 60 + zone % 100);
      p = z;
    }
  }
  if (*p == ']') ++p;
  cursor = p;
  return double(date) + double(time) - offsetMinutes / 1440.0;
}

}  // namespace

int64_t LeadingInteger(std::string_view text) {
  // Most fields are a few plain digits, which cannot reach the limits.
  if (!text.empty() && text.size() <= 18 && IsDigit(text[0])) {
    int64_t v = 0;
    for (const char c : text) {
      if (!IsDigit(c)) break;
      v = v * 10 + (c - '0');
    }
    return v;
  }
  return ClampedLeadingInt64(text);
}

void LowerAsciiBytes(char* dest, const char* src, int n) {
  // Every log line is lowered once; eight bytes at a time, each byte's own
  // sums never carry into its neighbour, and bytes of 0x80 and up stay as
  // they are.
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, src + i, 8);
    const uint64_t low7 = w & (0x7F * kOnes);
    const uint64_t atLeastA = low7 + (0x80 - 'A') * kOnes;
    const uint64_t pastZ = low7 + (0x80 - 'Z' - 1) * kOnes;
    const uint64_t upper = (atLeastA ^ pastZ) & ~w & (0x80 * kOnes);
    w |= upper >> 2;
    std::memcpy(dest + i, &w, 8);
  }
  for (; i < n; ++i) {
    const char c = src[i];
    dest[i] = (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
  }
}

void LowerCopy(vOptStr& dest, const vOptStr& src) {
  int n = src.length > 0 ? src.length : 0;
  EnsureCapacity(dest, n + 2);
  if (n > dest.chars.count - 1) n = dest.chars.count - 1;
  if (n > 0 && src.chars.data) LowerAsciiBytes(dest.chars.data, src.chars.data, n);
  dest.chars.data[n] = 0;
  dest.length = int16_t(n);
  dest.hash = src.hash;
}

namespace {

// Whether a field of this code stores its text in the scratch field.
constexpr bool WritesScratch(vFields code) {
  return code == kFieldSkip || code == kFieldUriQuery || code == kFieldBytesSent || code == kFieldBytesReceived ||
         code == kFieldTimeTaken;
}

// One field of a layout read at c, and the blanks after it passed over.
// With scratchLater a later field of the line stores its text in the scratch
// field, so a field passed over need not store its own there.
template <vFields code, bool scratchLater = false>
[[gnu::always_inline]] inline void ReadLayoutField(vFieldProvider& r, const char*& c, const LineBounds& bounds) {
  if constexpr ((code == kFieldSkip || code == kFieldUriQuery) && scratchLater) {
    const size_t span = FieldSpan(c, bounds, true);
    c += span;
  } else if constexpr (code == kFieldSkip || code == kFieldUriQuery) {
    ReadLineField(r.scratch, c, bounds, true, true);
  } else if constexpr (code == kFieldDate) {
    // A field that is no date is passed over so the fields after it stay in step.
    if (!ParseW3CDate(c, r.recordTime, bounds.end)) c = TokenEnd(c);
  } else if constexpr (code == kFieldTime) {
    if (!ParseW3CTime(c, r.recordTime, bounds.end)) c = TokenEnd(c);
  } else if constexpr (code == kFieldClientIp) {
    ReadAddressField(r, c, bounds, true);
  } else if constexpr (code == kFieldUserName) {
    ReadUsuallyDashToken(r.userName, c, bounds);
  } else if constexpr (code == kFieldServerIp) {
    ReadAddressField(r, c, bounds, false);
  } else if constexpr (code == kFieldMethod) {
    r.method = ReadMethod(c);
  } else if constexpr (code == kFieldUriStem) {
    if (r.quotesEscaped)
      ReadEscapedField(r.uri, c, bounds, true);
    else
      ReadLineField(r.uri, c, bounds, true, false);
    r.uriLowerPending = true;
  } else if constexpr (code == kFieldStatus) {
    r.status = Clamp32(ReadStatus(r.statusText, c, bounds));
  } else if constexpr (code == kFieldBytesSent) {
    ReadNumberField(r, c, bounds, r.bytesSent);
  } else if constexpr (code == kFieldBytesReceived) {
    ReadNumberField(r, c, bounds, r.bytesReceived);
  } else if constexpr (code == kFieldTimeTaken) {
    ReadNumberField(r, c, bounds, r.timeTaken);
  } else if constexpr (code == kFieldVersion) {
    ReadUsuallySameToken(r.protocol, c, bounds, r.quotesEscaped);
    if (*c == '"') ++c;
  } else if constexpr (code == kFieldHost) {
    ReadUsuallyDashToken(r.host, c, bounds);
  } else if constexpr (code == kFieldUserAgent) {
    const bool quoted = *c == '"';
    if (!quoted && !r.quotesEscaped) {
      ReadAgent<true>(r, c, bounds, [&] { return FieldSpan(c, bounds, true); }, [] {});
    } else if (quoted && r.quotesEscaped) {
      // The quoted agent of an Apache line, as ReadQuotedOrToken reads it.
      ++c;
      ReadAgent<false>(r, c, bounds, [&] { return SpanUntil<'"', '"', '\\'>(c, bounds); },
                       [&] { StoreEscapedField(r.userAgent, c, false, false); });
      if (*c == '"') ++c;
    } else {
      r.agentNumber = 0;
      ReadQuotedOrToken(r.userAgent, c, bounds, r.quotesEscaped);
      if (!quoted) ReplaceChar(r.userAgent, '+', ' ');
    }
  } else if constexpr (code == kFieldCookie) {
    ReadLineField(r.Rare().cookie, c, bounds, true, false);
  } else if constexpr (code == kFieldReferrer) {
    ReadQuotedOrToken(r.referrer, c, bounds, r.quotesEscaped);
    r.referrerLowerPending = true;
  } else if constexpr (code == kFieldApacheTime) {
    if (*c == '[') {
      const char* open = c;
      r.recordTime = ReadApacheTime(c, bounds.end);
      if (r.recordTime == 0) {
        // Past the whole bracketed term, so the request is read where it starts.
        const char* q = open;
        while (*q && *q != ']' && *q != '"') ++q;
        c = *q == ']' ? q + 1 : q;
      }
    } else {
      c = TokenEnd(c);
    }
  }
  // Fields are mostly parted by one blank: passed over here without a call.
  if (*c == ' ') {
    if (c[1] != ' ' && c[1] != 0)
      ++c;
    else
      SkipSpaces(c);
  }
}

// A layout known when this is compiled: its fields read one after the other
// without a choice per field.
template <const auto& kCodes>
struct KnownLayout {
  static bool Is(const vFields* layout, int32_t count) {
    return count == int32_t(sizeof kCodes) && std::memcmp(layout, kCodes, sizeof kCodes) == 0;
  }
  [[gnu::always_inline]] static void Read(vFieldProvider& r, const char* c, const LineBounds& bounds) {
    ReadEach(r, c, bounds, std::make_index_sequence<std::size(kCodes)>{});
  }

private:
  template <size_t... i>
  [[gnu::always_inline]] static void ReadEach(vFieldProvider& r, const char* c, const LineBounds& bounds,
                                              std::index_sequence<i...>) {
    (ReadLayoutField<kCodes[i], ScratchWrittenAfter(i)>(r, c, bounds), ...);
  }
  static constexpr bool ScratchWrittenAfter(size_t at) {
    for (size_t j = at + 1; j < std::size(kCodes); ++j)
      if (WritesScratch(kCodes[j])) return true;
    return false;
  }
};

// The Apache layout, which nearly every log of the web has, and the usual
// IIS ones.
using ApacheLayout = KnownLayout<kApacheCombinedFields>;
using IisDefaultLayout = KnownLayout<kIisDefaultFields>;
using IisShortLayout = KnownLayout<kIisShortFields>;

}  // namespace

bool ParseFields(vFieldProvider& r, const char* line) {
  r.recordTime = 0;
  // A line whose layout has no agent keeps the agent text it carries over
  // from the line before, but not a number.
  r.agentNumber = 0;
  r.pendingClient = {};
  const LineBounds bounds{line, r.lineChars >= 0 && line == r.line.data ? line + r.lineChars : line + std::strlen(line)};
  r.lineChars = -1;
  const char* c = line;
  const int32_t count = r.layout.count;
  const vFields* codes = r.layout.data;
  if (ApacheLayout::Is(codes, count)) {
    ApacheLayout::Read(r, c, bounds);
    return true;
  }
  if (IisShortLayout::Is(codes, count)) {
    IisShortLayout::Read(r, c, bounds);
    return true;
  }
  if (IisDefaultLayout::Is(codes, count)) {
    IisDefaultLayout::Read(r, c, bounds);
    return true;
  }
  for (int32_t i = 0; i < count; ++i) {
    switch (codes[i]) {
      case kFieldSkip: ReadLayoutField<kFieldSkip>(r, c, bounds); break;
      case kFieldUriQuery: ReadLayoutField<kFieldUriQuery>(r, c, bounds); break;
      case kFieldDate: ReadLayoutField<kFieldDate>(r, c, bounds); break;
      case kFieldTime: ReadLayoutField<kFieldTime>(r, c, bounds); break;
      case kFieldClientIp: ReadLayoutField<kFieldClientIp>(r, c, bounds); break;
      case kFieldUserName: ReadLayoutField<kFieldUserName>(r, c, bounds); break;
      case kFieldServerIp: ReadLayoutField<kFieldServerIp>(r, c, bounds); break;
      case kFieldMethod: ReadLayoutField<kFieldMethod>(r, c, bounds); break;
      case kFieldUriStem: ReadLayoutField<kFieldUriStem>(r, c, bounds); break;
      case kFieldStatus: ReadLayoutField<kFieldStatus>(r, c, bounds); break;
      case kFieldBytesSent: ReadLayoutField<kFieldBytesSent>(r, c, bounds); break;
      case kFieldBytesReceived: ReadLayoutField<kFieldBytesReceived>(r, c, bounds); break;
      case kFieldTimeTaken: ReadLayoutField<kFieldTimeTaken>(r, c, bounds); break;
      case kFieldVersion: ReadLayoutField<kFieldVersion>(r, c, bounds); break;
      case kFieldHost: ReadLayoutField<kFieldHost>(r, c, bounds); break;
      case kFieldUserAgent: ReadLayoutField<kFieldUserAgent>(r, c, bounds); break;
      case kFieldCookie: ReadLayoutField<kFieldCookie>(r, c, bounds); break;
      case kFieldReferrer: ReadLayoutField<kFieldReferrer>(r, c, bounds); break;
      case kFieldApacheTime: ReadLayoutField<kFieldApacheTime>(r, c, bounds); break;
      // An unknown field reads nothing; the blanks after it are passed over.
      default: ReadLayoutField<vFields(255)>(r, c, bounds); break;
    }
  }
  return true;
}
