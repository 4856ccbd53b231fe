// The times a log file spans: its first line's and its last line's, found
// from a head and a tail of the content, widened by every whole line read on
// the way. Apache writes a line when its request ends and stamps it with the
// request's start, so a file's last line may be older than the lines before
// it, and a line moved in from elsewhere may be newer than the first.
#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <string>

#include "app/analysis/vFieldProvider.h"

namespace {

// How far back from the end the search for a last line with a time goes
// when the tail holds none (a very long last line, junk at the end).
constexpr int64_t kFirstTailSearchBytes = 16384;
constexpr int64_t kMaxTailSearchBytes = int64_t(16) << 20;
constexpr int kTailSearchGrowth = 8;

// A line shorter than this is a fragment, never a record's line: the same
// 21 bytes with its line end that the rule for the last line asks for.
constexpr int64_t kShortestWholeLine = 20;

inline bool EndsLine(char c) { return c == '\n' || c == '\r' || c == 0; }

// f(line) for every line of text[0, n) that lies whole in it: one that starts
// after a line end (or at 0 when startsAtLineStart) and stops at a line end
// (or at n when endsAtContentEnd), and is no fragment. Each line is
// zero-terminated for the call, so text[n] must be writable.
template <class F>
void ForEachWholeLine(char* text, int64_t n, bool startsAtLineStart, bool endsAtContentEnd, F f) {
  int64_t start = startsAtLineStart ? 0 : -1;
  for (int64_t i = 0; i <= n; ++i) {
    if (i < n && !EndsLine(text[i])) continue;
    if ((i < n || endsAtContentEnd) && start >= 0 && i - start >= kShortestWholeLine) {
      const char kept = text[i];
      text[i] = 0;
      f(text + start);
      text[i] = kept;
    }
    start = i + 1;
  }
}

// lo..hi grown to take t in; a time of 0 is none.
inline void Widen(double t, double& lo, double& hi) {
  if (t == 0) return;
  if (lo == 0 || t < lo) lo = t;
  if (hi == 0 || t > hi) hi = t;
}

// The last up to `window` bytes of content that must be read whole to reach
// its end, read again from its start.
std::string ReadLastBytes(vCommonTxtSource* reader, int64_t window) {
  std::deque<std::string> chunks;
  int64_t kept = 0;
  reader->Seek(0);
  for (;;) {
    std::string chunk(size_t(kGzTailChunkBytes), '\0');
    int got = reader->Read(chunk.data(), kGzTailChunkBytes);
    if (got < 0) got = 0;
    chunk.resize(size_t(got));
    kept += got;
    chunks.push_back(std::move(chunk));
    while (!chunks.empty() && kept - int64_t(chunks.front().size()) >= window) {
      kept -= int64_t(chunks.front().size());
      chunks.pop_front();
    }
    if (got < kGzTailChunkBytes) break;
  }
  std::string all;
  all.reserve(size_t(kept));
  for (const std::string& c : chunks) all += c;
  if (int64_t(all.size()) > window) all.erase(0, all.size() - size_t(window));
  return all;
}

}  // namespace

double vFieldProvider::HeadFirstTime(char* head, int headCount) {
  double lo = GetLineTime(head), hi = 0;
  if (lo != 0) ForEachWholeLine(head, headCount, true, false, [&](const char* line) { Widen(GetLineTime(line), lo, hi); });
  return lo;
}

double vFieldProvider::WidenByEnds(char* head, int headCount, char* tail, int tailLength, bool tailFromStart,
                                   double& lo) {
  // The last line starts after the last line end that has at least 21 bytes
  // after it, so that a short final fragment or a trailing line end is passed over.
  const int bufferLength = tailLength + 1;
  int start = 0;
  for (int i = bufferLength - 2; i >= 0; --i) {
    if ((tail[i] == '\r' || tail[i] == '\n') && i < bufferLength - 22) {
      start = i + 1;
      break;
    }
  }
  double hi = GetLineTime(tail + start);
  // Every whole line of the tail widens the span; a tail that covers the
  // whole content begins with a line. A final fragment without its line end
  // may still be being written and is left to the rule above.
  ForEachWholeLine(tail, tailLength, tailFromStart, false, [&](const char* line) { Widen(GetLineTime(line), lo, hi); });
  // The head's lines count as well once the content is known to end in a time.
  if (hi != 0) ForEachWholeLine(head, headCount, true, false, [&](const char* line) { Widen(GetLineTime(line), lo, hi); });
  return hi;
}

bool vFieldProvider::SpanOfEnds(const char* headBytes, int headCount, const char* tailBytes, int tailLength,
                                double* first, double* last) {
  if (headCount < 0 || headCount > kTimeSpanHeadBytes || tailLength < 0 || tailLength > kTimeSpanHeadBytes) return false;
  char head[kTimeSpanHeadBytes + 1] = {};
  char tail[kTimeSpanHeadBytes + 1] = {};
  std::memcpy(head, headBytes, size_t(headCount));
  std::memcpy(tail, tailBytes, size_t(tailLength));
  double lo = GetLineTime(head);
  if (lo == 0) return false;
  const double hi = WidenByEnds(head, headCount, tail, tailLength, tailLength < kTimeSpanHeadBytes, lo);
  if (hi == 0) return false;
  *first = lo;
  *last = hi;
  return true;
}

bool vFieldProvider::ReadFileTimeSpan(vCommonTxtSource* reader, double* first, double* last) {
  if (!reader) return false;
  char head[kTimeSpanHeadBytes + 1] = {};
  reader->Seek(0);
  int headCount = reader->Read(head, kTimeSpanHeadBytes);
  if (headCount < 0) headCount = 0;
  head[headCount] = 0;
  if (!first) return IsOwnFormat(head, kTimeSpanHeadBytes);
  double lo = GetLineTime(head);
  *first = lo;
  if (lo == 0) return false;

  // The tail: the last (at most) 2048 bytes of the content, zero-terminated.
  char tail[kTimeSpanHeadBytes + 1] = {};
  int tailLength = 0;
  const int64_t size = reader->GetSize();
  const bool sized = size != kUnknownLogSize;
  if (!sized) {
    // The size of compressed content is not known: read on to its end and keep
    // a window of its last bytes, unless an earlier run did so.
    tailLength = reader->RememberedTail(tail, kTimeSpanHeadBytes);
    if (tailLength < 0) {
      std::memcpy(tail, head, size_t(headCount));
      tailLength = headCount;
      auto chunk = std::make_unique_for_overwrite<char[]>(kGzTailChunkBytes);
      for (;;) {
        int got = reader->Read(chunk.get(), kGzTailChunkBytes);
        if (got < 0) got = 0;
        if (got >= kTimeSpanHeadBytes) {
          std::memcpy(tail, chunk.get() + got - kTimeSpanHeadBytes, kTimeSpanHeadBytes);
          tailLength = kTimeSpanHeadBytes;
        } else if (got > 0) {
          const int keep = tailLength + got > kTimeSpanHeadBytes ? kTimeSpanHeadBytes - got : tailLength;
          std::memmove(tail, tail + tailLength - keep, size_t(keep));
          std::memcpy(tail + keep, chunk.get(), size_t(got));
          tailLength = keep + got;
        }
        if (got < kGzTailChunkBytes) break;
      }
      reader->RememberTail(tail, tailLength, kTimeSpanHeadBytes);
    }
  } else {
    const int64_t known = size < 0 ? 0 : size;
    const int want = known < kTimeSpanHeadBytes ? int(known) : kTimeSpanHeadBytes;
    reader->Seek(known - want);
    const int got = want > 0 ? reader->Read(tail, want) : 0;
    tailLength = want;
    if (got >= 0 && got < want) std::memset(tail + got, 0, size_t(want - got));
  }
  tail[tailLength] = 0;

  const bool tailFromStart = sized ? size <= kTimeSpanHeadBytes : tailLength < kTimeSpanHeadBytes;
  double hi = WidenByEnds(head, headCount, tail, tailLength, tailFromStart, lo);

  // A tail without a time (its last line longer than the tail, junk at the
  // end): further back until a line with a time is found, the last line
  // counting whole. Compressed content is read once more, keeping the most
  // this search looks at.
  if (hi == 0) {
    const auto widen = [&](const char* line) { Widen(GetLineTime(line), lo, hi); };
    for (int64_t window = sized ? kFirstTailSearchBytes : kMaxTailSearchBytes;; window *= kTailSearchGrowth) {
      std::string bytes;
      bool fromStart = false;
      if (sized) {
        const int64_t want = std::min({window, std::max<int64_t>(size, 0), kMaxTailSearchBytes});
        bytes.resize(size_t(want));
        reader->Seek(size - want);
        const int got = want > 0 ? reader->Read(bytes.data(), int(want)) : 0;
        bytes.resize(size_t(got > 0 ? got : 0));
        fromStart = want >= size;
      } else {
        bytes = ReadLastBytes(reader, window);
        fromStart = int64_t(bytes.size()) < window;
      }
      const int64_t n = int64_t(bytes.size());
      bytes.push_back(0);
      ForEachWholeLine(bytes.data(), n, fromStart, true, widen);
      if (hi != 0 || fromStart || window >= kMaxTailSearchBytes) break;
    }
    // The head's lines count as well once the content is known to end in a time.
    if (hi != 0) ForEachWholeLine(head, headCount, true, false, widen);
  }
  *first = lo;
  if (last) *last = hi;
  return true;
}
