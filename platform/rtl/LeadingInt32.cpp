#include "platform/rtl/LeadingInt32.h"

std::optional<int32_t> LeadingInt32(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // The magnitude of INT32_MIN is the largest that fits; any digit past it
  // ends the reading, so the sum never overflows however long the text.
  constexpr int64_t kLimit = int64_t(INT32_MAX) + 1;
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > kLimit) return std::nullopt;
  }
  if (negative) return int32_t(-value);
  if (value > INT32_MAX) return std::nullopt;
  return int32_t(value);
}
