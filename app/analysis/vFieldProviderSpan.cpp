// The times a log file spans: its first line's and its last line's, found
// from a head and a tail of the content, widened by every whole line read on
// the way that agrees with the rest of its head or tail (SampleTimes).
// Apache writes a line when its request ends and stamps it with the
// request's start, so a file's last line may be older than the lines before
// it, and a line moved in from elsewhere may be newer than the first. A head
// or a tail without a time sends the search on, past long lines and zero
// bytes: forward for the first line that has one, back for the last. A time
// of day without a date (a W3C line cut before its date) is no time here.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/analysis/RecordDays.h"
#include "app/analysis/vFieldProvider.h"

namespace {

// How much is read at a time when the search for a last line with a time
// goes back from the end (a very long last line, junk or zero bytes at the
// end): a little at first, more as it goes on, to the start if need be.
constexpr int64_t kFirstTailSearchBytes = 16384;
constexpr int64_t kMaxTailSearchStep = int64_t(1) << 20;
constexpr int kTailSearchGrowth = 8;

// A line shorter than this is a fragment, never a record's line: the same
// 21 bytes with its line end that the rule for the last line asks for.
constexpr int64_t kShortestWholeLine = 20;

// How far a search for the first line not stamped ahead of the clock reads
// into the content (a clock set right after some thousands of lines), and
// how much at a time.
constexpr int64_t kAheadHeadBytes = int64_t(4) << 20;
constexpr int kAheadChunkBytes = 1 << 16;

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

inline double Dated(double t) { return HasDate(t) ? t : 0; }

// lo..hi grown to take t in; a time of 0 is none.
inline void Widen(double t, double& lo, double& hi) {
  if (t == 0) return;
  if (lo == 0 || t < lo) lo = t;
  if (hi == 0 || t > hi) hi = t;
}

// The dated times of the lines of a head or a tail. Their span is that of
// the lines that agree: when more than half of them lie within a week of
// each other (chained, as records are), a line or a few stamped more than
// a week from those (a clock wrong for a line, a line pasted in from another
// log) widen nothing, wherever they stand; the records read decide about
// them (RangeFromRecords). Otherwise every line counts. The records' own
// rule (KeptStretches) does not serve here, only its chaining: a sample
// holds a dozen lines or so, where one in a hundred means nothing and half
// of the lines before the clock would be the sample's half, not the log's.
// What the majority lets in, the records read then judge.
class SampleTimes {
public:
  void Add(double t) {
    if (t != 0) times_.push_back(t);
  }
  bool Empty() const { return times_.empty(); }
  // lo..hi grown by the span of the lines that agree.
  void WidenBySpan(double& lo, double& hi) const {
    if (times_.empty()) return;
    std::vector<double> sorted = times_;
    std::sort(sorted.begin(), sorted.end());
    std::vector<TimeStretch> lines;
    lines.reserve(sorted.size());
    for (double t : sorted) lines.push_back({t, t, 1, false});
    size_t from = 0, to = sorted.size() - 1;
    for (const StretchGroup& group : ChainStretches(lines, kRecordGapDays)) {
      if (size_t(group.weight) * 2 > sorted.size()) {
        from = group.begin;
        to = group.end;
        break;
      }
    }
    Widen(sorted[from], lo, hi);
    Widen(sorted[to], lo, hi);
  }

private:
  std::vector<double> times_;
};

// The dated times of the whole lines of text[0, n), the last one not closed
// by the content's end (ForEachWholeLine), to `times`; `line` (a line's
// start in text, or null) tells whether the line starting there was one.
bool AddWholeLines(vFieldProvider& format, char* text, int64_t n, bool startsAtLineStart, SampleTimes& times,
                   const char* line = nullptr) {
  bool met = false;
  ForEachWholeLine(text, n, startsAtLineStart, false, [&](const char* whole) {
    met = met || whole == line;
    times.Add(Dated(format.GetLineTime(whole)));
  });
  return met;
}

// The head's lines: its first line (whole or not) and every whole line; a
// head without a time (a long first line) has `found`, the first line with a
// time that the search found past it.
SampleTimes HeadTimes(vFieldProvider& format, char* head, int headCount, double found = 0) {
  SampleTimes times;
  const double first = Dated(format.GetLineTime(head));
  if (!AddWholeLines(format, head, headCount, true, times, head)) times.Add(first);
  if (times.Empty()) times.Add(found);
  return times;
}

}  // namespace

// The time of a line as its record gets it: from its first kMaxLineChars
// characters, as ReadLogLines keeps them.
double vFieldProvider::TimeOfLine(const char* bytes, int64_t length) {
  char text[kLineBufferBytes];
  const auto n = size_t(std::min<int64_t>(length, kMaxLineChars));
  std::memcpy(text, bytes, n);
  text[n] = 0;
  return Dated(GetLineTime(text));
}

vFieldProvider::LineTimes vFieldProvider::ScanLineTimes(vCommonTxtSource* reader, bool toEnd, double latest,
                                                        int64_t limit) {
  LineTimes found;
  const auto firstTime = [latest](double t) { return t > latest ? 0 : t; };
  // The line being read: its first characters, and how long it is so far.
  std::string open;
  int64_t openLength = 0;
  const auto take = [&](const char* bytes, int64_t n) {
    const int64_t room = kMaxLineChars - int64_t(open.size());
    if (room > 0) open.append(bytes, size_t(std::min(n, room)));
    openLength += n;
  };
  // A search that may give up reads a little at a time: what it looks for
  // mostly lies near the start.
  const int chunkBytes = toEnd || limit == INT64_MAX ? kGzTailChunkBytes : kAheadChunkBytes;
  auto chunk = std::make_unique_for_overwrite<char[]>(size_t(chunkBytes));
  reader->Seek(0);
  for (int64_t read = 0;; read += chunkBytes) {
    // Given up: a line the limit cuts is no last line.
    if (!toEnd && read >= limit) return found;
    int got = reader->Read(chunk.get(), chunkBytes);
    if (got < 0) got = 0;
    const char* const bytes = chunk.get();
    int firstEnd = 0;
    while (firstEnd < got && !EndsLine(bytes[firstEnd])) ++firstEnd;
    if (firstEnd == got) {
      take(bytes, got);
    } else {
      int lastEnd = got - 1;
      while (!EndsLine(bytes[lastEnd])) --lastEnd;
      // The line that the chunk's first line end closes.
      take(bytes, firstEnd);
      const std::string closed = std::move(open);
      const int64_t closedLength = openLength;
      open.clear();
      openLength = 0;
      if (found.first == 0) {
        // Every line in turn, the closed one first, until one has a time.
        if (closedLength > 0) found.first = firstTime(TimeOfLine(closed.data(), int64_t(closed.size())));
        for (int start = firstEnd + 1, i = start; found.first == 0 && i <= lastEnd; ++i) {
          if (!EndsLine(bytes[i])) continue;
          if (i > start) found.first = firstTime(TimeOfLine(bytes + start, i - start));
          start = i + 1;
        }
        if (found.first != 0 && !toEnd) return found;
      }
      if (toEnd) {
        // The chunk's last line with a time, from its end back.
        double last = 0;
        for (int end = lastEnd, i = lastEnd - 1; last == 0 && i >= firstEnd; --i) {
          if (!EndsLine(bytes[i])) continue;
          if (end - i - 1 >= kShortestWholeLine) last = TimeOfLine(bytes + i + 1, end - i - 1);
          end = i;
        }
        if (last == 0 && closedLength >= kShortestWholeLine) last = TimeOfLine(closed.data(), int64_t(closed.size()));
        if (last != 0) found.last = last;
      }
      take(bytes + lastEnd + 1, got - lastEnd - 1);
    }
    if (got < chunkBytes) break;
  }
  // A last line without a line end counts as well.
  if (openLength > 0) {
    const double t = TimeOfLine(open.data(), int64_t(open.size()));
    if (found.first == 0) found.first = firstTime(t);
    if (openLength >= kShortestWholeLine && t != 0) found.last = t;
  }
  return found;
}

double vFieldProvider::LastTimeReadingBack(vCommonTxtSource* reader, int64_t size) {
  std::vector<char> bytes;
  // The line after the bytes still to search ends here.
  int64_t lineEnd = size;
  int64_t step = kFirstTailSearchBytes;
  for (int64_t pos = size; pos > 0; step = std::min(step * kTailSearchGrowth, kMaxTailSearchStep)) {
    const int64_t from = std::max<int64_t>(0, pos - step);
    // On past pos as far as a line starting right before it is read.
    const int64_t to = std::min<int64_t>(size, pos + kMaxLineChars);
    bytes.assign(size_t(to - from), 0);
    reader->Seek(from);
    const int got = reader->Read(bytes.data(), int(to - from));
    if (got < int(to - from)) std::fill(bytes.begin() + std::max(got, 0), bytes.end(), 0);
    // Lines start after a line end, the first one at the content's start.
    for (int64_t i = pos - 1; i >= from - (from == 0 ? 1 : 0); --i) {
      if (i >= from && !EndsLine(bytes[size_t(i - from)])) continue;
      const int64_t start = i + 1;
      if (lineEnd - start >= kShortestWholeLine) {
        const double t = TimeOfLine(bytes.data() + (start - from), lineEnd - start);
        if (t != 0) return t;
      }
      lineEnd = i;
    }
    pos = from;
  }
  return 0;
}

double vFieldProvider::StartNotAhead(vCommonTxtSource* reader, double first) {
  const double ahead = RunClockOf(Options()) + kFutureMarginDays;
  return first > ahead ? ScanLineTimes(reader, false, ahead, kAheadHeadBytes).first : 0;
}

double vFieldProvider::HeadFirstTime(char* head, int headCount) {
  if (Dated(GetLineTime(head)) == 0) return 0;
  double lo = 0, hi = 0;
  HeadTimes(*this, head, headCount).WidenBySpan(lo, hi);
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
  // Every whole line of the tail counts with the last; a tail that covers the
  // whole content begins with a line. A final fragment without its line end
  // may still be being written and is left to the rule above.
  SampleTimes tailTimes;
  const double last = Dated(GetLineTime(tail + start));
  if (!AddWholeLines(*this, tail, tailLength, tailFromStart, tailTimes, tail + start)) tailTimes.Add(last);
  if (tailTimes.Empty()) return 0;
  // The head's lines count as well once the content is known to end in a
  // time.
  const SampleTimes headTimes = HeadTimes(*this, head, headCount, lo);
  double hi = 0;
  lo = 0;
  tailTimes.WidenBySpan(lo, hi);
  headTimes.WidenBySpan(lo, hi);
  return hi;
}

bool vFieldProvider::SpanOfEnds(const char* headBytes, int headCount, const char* tailBytes, int tailLength,
                                double* first, double* last) {
  if (headCount < 0 || headCount > kTimeSpanHeadBytes || tailLength < 0 || tailLength > kTimeSpanHeadBytes) return false;
  char head[kTimeSpanHeadBytes + 1] = {};
  char tail[kTimeSpanHeadBytes + 1] = {};
  std::memcpy(head, headBytes, size_t(headCount));
  std::memcpy(tail, tailBytes, size_t(tailLength));
  double lo = Dated(GetLineTime(head));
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
  if (!first) {
    if (IsOwnFormat(head, kTimeSpanHeadBytes)) return true;
    std::string sample(head, size_t(headCount));
    return StretchLogSample(sample, headCount == kTimeSpanHeadBytes,
                            [reader](char* more, int n) { return reader->Read(more, n); }) &&
           IsOwnFormat(sample.c_str(), int(sample.size()) + 1);
  }
  const int64_t size = reader->GetSize();
  const bool sized = size != kUnknownLogSize;
  double lo = Dated(GetLineTime(head));
  const double headFirst = lo;
  if (lo == 0) {
    // The first line with a time lies past the head, behind long lines or
    // lines without one. Compressed content is read on to its end at once,
    // which tells its last line too.
    const LineTimes found = ScanLineTimes(reader, !sized, kPastCalendarTime, INT64_MAX);
    *first = found.first;
    if (found.first == 0) return false;
    if (!sized) {
      double hi = 0;
      lo = 0;
      Widen(found.first, lo, hi);
      Widen(found.last, lo, hi);
      *first = lo;
      if (last) *last = hi;
      return true;
    }
    lo = found.first;
  }
  *first = lo;

  // The tail: the last (at most) 2048 bytes of the content, zero-terminated.
  char tail[kTimeSpanHeadBytes + 1] = {};
  int tailLength = 0;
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

  // A tail without a time (its last line longer than the tail, junk or zero
  // bytes at the end; a remembered tail so made): the last line that has
  // one, read back to the start if need be. Compressed content is read once
  // more from its start.
  if (hi == 0) {
    const double found =
        sized ? LastTimeReadingBack(reader, size) : ScanLineTimes(reader, true, kPastCalendarTime, INT64_MAX).last;
    // The head's lines count as well once the content is known to end in a time.
    if (found != 0) {
      double headLo = 0, headHi = 0;
      HeadTimes(*this, head, headCount, lo).WidenBySpan(headLo, headHi);
      lo = 0;
      Widen(found, lo, hi);
      Widen(headLo, lo, hi);
      Widen(headHi, lo, hi);
    }
    // Only fragments after the first line with a time: that line ends the span.
    if (hi == 0) hi = lo;
  }
  if (const double start = StartNotAhead(reader, headFirst)) lo = std::min(lo, start);
  *first = lo;
  if (last) *last = hi;
  return true;
}
