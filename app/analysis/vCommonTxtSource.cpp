#include "app/analysis/vCommonTxtSource.h"

#include <algorithm>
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

namespace {

inline bool EndsSampleLine(char c) { return c == '\n' || c == '\r' || c == 0; }

}  // namespace

bool StretchLogSample(std::string& sample, bool full, const std::function<int(char*, int)>& readMore) {
  if (!full || std::any_of(sample.begin(), sample.end(), EndsSampleLine)) return false;
  const size_t before = sample.size();
  char chunk[4096];
  while (sample.size() < size_t(kMaxLogSampleBytes)) {
    const int want = int(std::min(sizeof chunk, size_t(kMaxLogSampleBytes) - sample.size()));
    const int got = readMore(chunk, want);
    if (got <= 0) break;
    const char* end = std::find_if(chunk, chunk + got, EndsSampleLine);
    sample.append(chunk, size_t(end - chunk));
    if (end != chunk + got || got < want) break;
  }
  return sample.size() > before;
}
