#include "app/statistics/vOptStr.h"

#include <cstring>

#include "QolnLib/core/Optimum.h"

int32_t StatTextHash(std::string_view text) {
  if (text.empty()) return 0;
  // The text hash is 16 bits wide; stored hashes are compared sign-extended.
  return int32_t(int16_t(uint16_t(GetHashCode(text.data(), unsigned(text.size())))));
}

void vOptStr::Assign(std::string_view text) {
  if (text.size() > size_t(kMaxLength)) text = text.substr(0, size_t(kMaxLength));
  const int32_t n = int32_t(text.size());
  chars.SetSize(n + 1);
  if (n > 0) std::memcpy(chars.data, text.data(), size_t(n));
  chars.data[n] = 0;
  length = int16_t(n);
  hash = int16_t(StatTextHash(text));
}

void vOptStr::CopyFrom(const vOptStr& src) {
  const int32_t n = src.length > 0 ? src.length : 0;
  chars.SetSize(n + 1);
  if (n > 0 && src.chars.data) std::memcpy(chars.data, src.chars.data, size_t(n));
  chars.data[n] = 0;
  hash = src.hash;
  length = int16_t(n);
}

bool vOptStr::Equals(const vOptStr& other) const {
  return length == other.length && hash == other.hash && View() == other.View();
}
