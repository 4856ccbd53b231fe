// Log readers: the bytes of one log file for the line formats, and the sample
// tests by which readers and formats recognise a log.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// GetSize's answer when the size of the content is not known in advance.
constexpr int64_t kUnknownLogSize = INT_MAX;
// How much of a file a reader looks at to recognise a log.
constexpr int kLogSampleBytes = 512;
// How much of a content's start, and of its end, copies of one log are told
// apart by (LogCopies).
constexpr int kCopySampleBytes = 64 * 1024;

// The hash by which stretches of content are compared and remembered:
// `from` is the hash of the bytes before them, so a hash grows byte by byte.
constexpr uint64_t kContentHashStart = 1469598103934665603ull;
uint64_t ContentHash(const char* bytes, size_t n, uint64_t from = kContentHashStart);

// The last kCopySampleBytes bytes of what passed through it, and how many
// passed.
class ContentTail {
public:
  ContentTail();
  void Add(const char* bytes, size_t n);
  void Clear() { passed_ = 0; }
  int64_t Passed() const { return passed_; }
  // The last up to n bytes into out: their count.
  int Last(char* out, int n) const;
  // The hash of the last kCopySampleBytes bytes (of all, when fewer passed).
  uint64_t Hash() const;

private:
  std::unique_ptr<char[]> ring_;
  int64_t passed_ = 0;
};

// A sample without a whole request line is read on to the end of its first
// one, so that a long first request still shows its protocol behind a blank
// line or a fragment; never beyond this.
constexpr int kMaxLogSampleBytes = 1 << 20;

// What a run weighs a log by before it reads its lines: about how many lines
// its content holds, and no fewer than how many as far as the weighing can
// tell.
struct LogWeight {
  double lines = 0;
  double leastLines = 0;
};

// How many bytes of content a reader weighs a plain log's lines by: its
// first and its last as many.
constexpr int kWeightSampleBytes = 1 << 15;

// The lines of `contentBytes` of content of which `sampleBytes` (its first
// ones, or its first and last) hold `sampleLines` line ends, and no fewer
// than those of `leastBytes` of it: lines taken as the sample's bytes per
// line tell, the least of them half as many, but never fewer than the
// sample holds. Content that the sample covers whole has as many as it
// holds.
LogWeight LinesOfContent(double contentBytes, double leastBytes, int64_t sampleBytes, int64_t sampleLines);

// Bytes every reader took from log files on disk for their content so far in
// this process, however often each was read: what a run costs in reading
// (tests, benchmarks).
int64_t LogFileBytesTaken();
void CountLogFileBytes(int64_t n);

class vCommonTxtSource {
public:
  virtual ~vCommonTxtSource() = default;
  // True when this reader can read the named file as a log. Works on a file
  // of its own and leaves the open one alone.
  virtual bool IsValidFile(const char* /*name*/) { return false; }
  // A null name closes the open file and answers true.
  virtual bool Open(const char* /*name*/) { return false; }
  // Bytes of the content; kUnknownLogSize when not known in advance.
  virtual int64_t GetSize() { return 0; }
  // Up to n bytes at the current position; the count read, 0 at the end.
  virtual int Read(void* /*buffer*/, int /*n*/) { return 0; }
  // Position counted from the start of the content.
  virtual void Seek(int64_t /*position*/) {}
  // The last up to n bytes of the open file's content into tail, when an
  // earlier read of the same unchanged file found them: their count, or -1.
  // For content that must be read whole to reach its end.
  virtual int RememberedTail(char* /*tail*/, int /*n*/) { return -1; }
  // The last n bytes of the open file's content, just read to its end
  // keeping a window of `window` bytes.
  virtual void RememberTail(const char* /*tail*/, int /*n*/, int /*window*/) {}
  // The last up to n bytes of the content into tail, once reads from its
  // start have reached its end (a read gave fewer bytes than asked): their
  // count, or -1 before that and for a reader that does not keep them. A
  // compressed log read once for its lines so tells its last line too.
  virtual int TailReadSoFar(char* /*tail*/, int /*n*/) { return -1; }
  // A reader of the same kind that may read another file on another thread
  // at the same time, sharing what this one remembers; null when there is
  // none.
  virtual std::unique_ptr<vCommonTxtSource> NewSibling() { return nullptr; }
  // A run begins: what the reader said about a file is said again once.
  virtual void NewRun() {}
  // The files of a run are known: what was remembered of them is kept for
  // later runs, when the reader keeps it beyond the process.
  virtual void KeepRemembered() {}
  // The first kCopySampleBytes of the named file's content (all of a
  // shorter one); empty when it cannot be read. Read, as what follows,
  // through a sibling where the reader has one, else through this reader,
  // which then holds no file.
  std::string ContentHead(const char* name);
  // The named file's content length and the hash of its last
  // kCopySampleBytes (of the whole, when shorter): told from what the reader
  // remembers of it where it can, else read. False when the file cannot be
  // read.
  virtual bool ContentEnd(const char* name, int64_t& length, uint64_t& endHash);
  // The hashes of the kCopySampleBytes of content that end at each of
  // `ends` (ascending, each at least kCopySampleBytes and within the
  // content), read in one pass or told from memory as ContentEnd; false
  // when the content cannot be read that far.
  virtual bool StretchHashes(const char* name, const std::vector<int64_t>& ends, std::vector<uint64_t>& hashes);
  // The content length the named file will most likely turn out to have,
  // told without reading it: its size; -1 when it cannot be told.
  virtual int64_t ForeseenLength(const char* name);
  // The stretches (StretchHashes) the named file is likely to be asked for,
  // told before it is read whole: a reader that can takes them in passing.
  virtual void ForeseeStretches(const char* /*name*/, const std::vector<int64_t>& /*ends*/) {}
  // About how many lines the named file holds, told without reading it
  // whole: what a run weighs its files by before it reads their lines. A
  // plain file's size on disk over the bytes per line of its first and last
  // kWeightSampleBytes (LinesOfContent); nothing when it cannot be read.
  // Leaves the open file alone.
  virtual LogWeight ContentWeight(const char* name);
  // The content's size as far as it is known: a plain file's from its
  // opening, a compressed one's once a read reached its end (and what the
  // reader can tell before); -1 when nothing is. The thread that opened the
  // file may ask while another reads it.
  virtual int64_t ContentSizeKnown() const { return -1; }
};

// Each looks at the first n - 1 bytes: the text searches stop at the first
// zero byte, the count of dots runs over all of them.
bool IsApacheSample(const char* buffer, int n);
bool IsW3CSample(const char* buffer, int n);
bool IsLogSample(const char* buffer, int n);

// `sample` holds the first bytes of a content, as many as were asked when
// `full`. Unless a line that ends within them holds a request (an empty
// line or the rest of a line cut off, say, holds none), the sample is read
// on from `readMore` (which reads on from there like vCommonTxtSource::Read)
// to the end of the first line that does, the content's end or
// kMaxLogSampleBytes. False when nothing was appended: the sample is to be
// tested as it was. A sample that passes a test as it was passes it
// stretched too, so callers stretch only one that fails.
bool StretchLogSample(std::string& sample, bool full, const std::function<int(char*, int)>& readMore);
