// Log readers: the bytes of one log file for the line formats, and the sample
// tests by which readers and formats recognise a log.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// GetSize's answer when the size of the content is not known in advance.
constexpr int64_t kUnknownLogSize = INT_MAX;
// How much of a file a reader looks at to recognise a log.
constexpr int kLogSampleBytes = 512;
// A sample without a whole request line is read on to the end of its first
// one, so that a long first request still shows its protocol behind a blank
// line or a fragment; never beyond this.
constexpr int kMaxLogSampleBytes = 1 << 20;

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
  // About how many bytes of content the named file holds, told without
  // reading it whole: what a run weighs its files by before it reads their
  // lines. Its size on disk; -1 when it cannot be told. Leaves the open
  // file alone.
  virtual int64_t ContentWeight(const char* name);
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
