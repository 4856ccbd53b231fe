#include "app/analysis/vCommonTxtSource.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/FileSystem.h"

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

int64_t vCommonTxtSource::ContentWeight(const char* name) { return FileSizeByName(AnsiString(name)); }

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

inline bool IsUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }

// Whether a line holds a request: a method (an upper-case word of three
// letters or more after a double quote or a blank, as "GET or " POST give
// it) followed by a blank and what it asks for. An empty line, the rest of
// a line cut off (a fragment) and a W3C directive hold none.
bool HoldsRequest(std::string_view line) {
  if (line.empty() || line[0] == '#') return false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '"' && line[i] != ' ') continue;
    size_t j = i + 1;
    while (j < line.size() && IsUpperLetter(line[j])) ++j;
    if (j - i > 3 && j + 1 < line.size() && line[j] == ' ' && line[j + 1] != ' ') return true;
  }
  return false;
}

}  // namespace

bool StretchLogSample(std::string& sample, bool full, const std::function<int(char*, int)>& readMore) {
  // A whole line within the sample that holds a request needs nothing more.
  size_t lineStart = 0;
  for (size_t i = 0; i < sample.size(); ++i) {
    if (!EndsSampleLine(sample[i])) continue;
    if (HoldsRequest(std::string_view(sample).substr(lineStart, i - lineStart))) return false;
    lineStart = i + 1;
  }
  if (!full) return false;
  const size_t before = sample.size();
  char chunk[4096];
  while (sample.size() < size_t(kMaxLogSampleBytes)) {
    const int want = int(std::min(sizeof chunk, size_t(kMaxLogSampleBytes) - sample.size()));
    const int got = readMore(chunk, want);
    if (got <= 0) break;
    const size_t from = sample.size();
    sample.append(chunk, size_t(got));
    for (size_t i = from; i < sample.size(); ++i) {
      if (!EndsSampleLine(sample[i])) continue;
      if (HoldsRequest(std::string_view(sample).substr(lineStart, i - lineStart))) {
        sample.resize(i);
        return true;
      }
      lineStart = i + 1;
    }
    if (got < want) break;
  }
  return sample.size() > before;
}
