#include "app/analysis/vCommonTxtSource.h"

#include <cstring>
#include <string_view>

namespace {

// The text part of a sample: its first n - 1 bytes up to the first zero.
std::string_view SampleText(const char* buffer, int n) {
  if (!buffer || n <= 1) return {};
  const size_t limit = size_t(n - 1);
  const void* zero = std::memchr(buffer, 0, limit);
  return std::string_view(buffer, zero ? size_t(static_cast<const char*>(zero) - buffer) : limit);
}

bool HasThreeDots(const char* buffer, int n) {
  if (!buffer || n <= 1) return false;
  int dots = 0;
  for (int i = 0; i < n - 1; ++i)
    if (buffer[i] == '.' && ++dots >= 3) return true;
  return false;
}

}  // namespace

bool IsApacheSample(const char* buffer, int n) {
  const std::string_view text = SampleText(buffer, n);
  return text.find("\"GET") != std::string_view::npos && text.find("HTTP") != std::string_view::npos &&
         HasThreeDots(buffer, n);
}

bool IsW3CSample(const char* buffer, int n) {
  const std::string_view text = SampleText(buffer, n);
  return text.find("c-ip") != std::string_view::npos && text.find("cs-uri-stem") != std::string_view::npos &&
         HasThreeDots(buffer, n);
}

bool IsLogSample(const char* buffer, int n) { return IsApacheSample(buffer, n) || IsW3CSample(buffer, n); }
