#include "app/analysis/vCommonTxtSource.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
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

uint64_t ContentHash(const char* bytes, size_t n, uint64_t from) {
  uint64_t h = from;
  for (size_t i = 0; i < n; ++i) h = (h ^ uint8_t(bytes[i])) * 1099511628211ull;
  return h;
}

ContentTail::ContentTail() : ring_(std::make_unique_for_overwrite<char[]>(kCopySampleBytes)) {}

void ContentTail::Add(const char* bytes, size_t n) {
  constexpr size_t kRing = kCopySampleBytes;
  // Only the last bytes can stay; each sits at its position modulo the ring.
  const size_t keep = std::min(n, kRing);
  size_t at = size_t((passed_ + int64_t(n - keep)) % int64_t(kRing));
  for (const char* from = bytes + (n - keep); from < bytes + n;) {
    const size_t part = std::min(size_t(bytes + n - from), kRing - at);
    std::memcpy(ring_.get() + at, from, part);
    from += part;
    at = (at + part) % kRing;
  }
  passed_ += int64_t(n);
}

int ContentTail::Last(char* out, int n) const {
  const int count = int(std::min<int64_t>({int64_t(std::max(n, 0)), passed_, int64_t(kCopySampleBytes)}));
  for (int done = 0; done < count;) {
    const int64_t at = (passed_ - count + done) % kCopySampleBytes;
    const int part = std::min(count - done, int(kCopySampleBytes - at));
    std::memcpy(out + done, ring_.get() + at, size_t(part));
    done += part;
  }
  return count;
}

uint64_t ContentTail::Hash() const {
  const int count = int(std::min<int64_t>(passed_, kCopySampleBytes));
  const int64_t start = (passed_ - count) % kCopySampleBytes;
  const int first = std::min(count, int(kCopySampleBytes - start));
  return ContentHash(ring_.get(), size_t(count - first), ContentHash(ring_.get() + start, size_t(first)));
}

LogWeight LinesOfContent(double contentBytes, double leastBytes, int64_t sampleBytes, int64_t sampleLines) {
  if (contentBytes <= 0 || sampleBytes <= 0) return {};
  // A last line without its line end is a line too.
  const double lines = std::max<double>(sampleLines, 1);
  if (double(sampleBytes) >= contentBytes) return {lines, lines};
  const double perLine = double(sampleBytes) / lines;
  return {contentBytes / perLine, std::max(leastBytes / perLine / 2, double(sampleLines))};
}

namespace {

constexpr int kContentChunkBytes = 1 << 18;

// Reads up to n bytes at the reader's position, as many as it gives.
size_t ReadFully(vCommonTxtSource& reader, char* out, size_t n) {
  size_t got = 0;
  for (int part; got < n && (part = reader.Read(out + got, int(std::min<size_t>(n - got, kContentChunkBytes)))) > 0;)
    got += size_t(part);
  return got;
}

// `read` over the named file opened by a sibling of `reader`, or by the
// reader itself where it has none, closed again: what `read` answers, false
// when the file cannot be opened.
template <class Read>
bool ReadOwnOpening(vCommonTxtSource& reader, const char* name, Read read) {
  std::unique_ptr<vCommonTxtSource> own = reader.NewSibling();
  vCommonTxtSource& use = own ? *own : reader;
  const bool ok = use.Open(name) && read(use);
  use.Open(nullptr);
  return ok;
}

std::atomic<int64_t> logFileBytesTaken{0};

// Line ends in bytes [0, n) of `fd` from `offset`, counted as read; false
// when they cannot be read whole.
bool CountLineEnds(int fd, int64_t offset, int64_t n, int64_t& lines) {
  std::string bytes(size_t(n), '\0');
  for (int64_t got = 0; got < n;) {
    const ssize_t part = pread(fd, bytes.data() + got, size_t(n - got), off_t(offset + got));
    if (part < 0 && errno == EINTR) continue;
    if (part <= 0) return false;
    CountLogFileBytes(part);
    got += part;
  }
  lines += std::count(bytes.begin(), bytes.end(), '\n');
  return true;
}

}  // namespace

std::string vCommonTxtSource::ContentHead(const char* name) {
  std::string head;
  ReadOwnOpening(*this, name, [&](vCommonTxtSource& use) {
    head.resize(size_t(kCopySampleBytes));
    head.resize(ReadFully(use, head.data(), head.size()));
    return true;
  });
  return head;
}

bool vCommonTxtSource::ContentEnd(const char* name, int64_t& length, uint64_t& endHash) {
  return ReadOwnOpening(*this, name, [&](vCommonTxtSource& use) {
    // Where the size is known only the end is read; else all of it.
    const int64_t size = use.GetSize();
    const int64_t from = size != kUnknownLogSize && size > kCopySampleBytes ? size - kCopySampleBytes : 0;
    use.Seek(from);
    ContentTail tail;
    auto chunk = std::make_unique_for_overwrite<char[]>(kContentChunkBytes);
    for (int got; (got = use.Read(chunk.get(), kContentChunkBytes)) > 0;) tail.Add(chunk.get(), size_t(got));
    length = from + tail.Passed();
    endHash = tail.Hash();
    return true;
  });
}

bool vCommonTxtSource::StretchHashes(const char* name, const std::vector<int64_t>& ends,
                                     std::vector<uint64_t>& hashes) {
  hashes.clear();
  return ReadOwnOpening(*this, name, [&](vCommonTxtSource& use) {
    // The content [at - window.size(), at): what the stretch before left.
    std::string window;
    int64_t at = -1;
    for (const int64_t end : ends) {
      const int64_t from = end - kCopySampleBytes;
      if (from < 0 || end < at) return false;
      if (from >= at) {
        use.Seek(from);
        window.clear();
        at = from;
      } else {
        window.erase(0, window.size() - size_t(at - from));
      }
      const size_t had = window.size(), want = size_t(end - at);
      window.resize(had + want);
      if (ReadFully(use, window.data() + had, want) != want) return false;
      at = end;
      hashes.push_back(ContentHash(window.data(), window.size()));
    }
    return true;
  });
}

int64_t vCommonTxtSource::ForeseenLength(const char* name) { return FileSizeByName(AnsiString(name)); }

int64_t LogFileBytesTaken() { return logFileBytesTaken.load(std::memory_order_relaxed); }

void CountLogFileBytes(int64_t n) { logFileBytesTaken.fetch_add(n, std::memory_order_relaxed); }

LogWeight vCommonTxtSource::ContentWeight(const char* name) {
  const int fd = OpenRegularFile(AnsiString(name));
  if (fd < 0) return {};
  struct stat st {};
  const int64_t size = fstat(fd, &st) == 0 ? int64_t(st.st_size) : 0;
  // The whole of a small file; its first and last bytes otherwise.
  const bool whole = size <= 2 * kWeightSampleBytes;
  const int64_t first = whole ? size : kWeightSampleBytes, last = whole ? 0 : kWeightSampleBytes;
  int64_t lines = 0;
  const bool read =
      size > 0 && CountLineEnds(fd, 0, first, lines) && CountLineEnds(fd, size - last, last, lines);
  close(fd);
  return read ? LinesOfContent(double(size), double(size), first + last, lines) : LogWeight{};
}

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
