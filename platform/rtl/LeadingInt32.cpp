#include "platform/rtl/LeadingInt32.h"

#include <limits>

namespace {

struct Leading {
  bool negative = false;
  uint64_t magnitude = 0;  // limit + 1 stands for anything beyond limit
};

// Blanks, a sign and the digits; the magnitude stops growing past limit, so
// the sum never overflows however long the text.
Leading ScanLeading(std::string_view text, uint64_t limit) {
  Leading r;
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) r.negative = text[i++] == '-';
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const uint64_t digit = uint64_t(text[i] - '0');
    if (r.magnitude > (limit - digit) / 10) {
      r.magnitude = limit + 1;
      break;
    }
    r.magnitude = r.magnitude * 10 + digit;
  }
  return r;
}

// The magnitude of the negative limit is the largest that fits.
template <class Int>
constexpr uint64_t kNegativeLimit = uint64_t(std::numeric_limits<Int>::max()) + 1;

template <class Int>
Int Clamped(std::string_view text) {
  const Leading r = ScanLeading(text, kNegativeLimit<Int>);
  constexpr Int kMin = std::numeric_limits<Int>::min(), kMax = std::numeric_limits<Int>::max();
  if (r.negative) return r.magnitude >= kNegativeLimit<Int> ? kMin : Int(-int64_t(r.magnitude));
  return r.magnitude > uint64_t(kMax) ? kMax : Int(r.magnitude);
}

}  // namespace

std::optional<int32_t> LeadingInt32(std::string_view text) {
  const Leading r = ScanLeading(text, kNegativeLimit<int32_t>);
  if (r.magnitude > kNegativeLimit<int32_t>) return std::nullopt;
  if (r.negative) return int32_t(-int64_t(r.magnitude));
  if (r.magnitude > uint64_t(INT32_MAX)) return std::nullopt;
  return int32_t(r.magnitude);
}

int32_t ClampedLeadingInt32(std::string_view text) { return Clamped<int32_t>(text); }

int64_t ClampedLeadingInt64(std::string_view text) { return Clamped<int64_t>(text); }
