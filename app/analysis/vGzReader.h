// The reader of gzip-compressed log files named ".gz". Positions and sizes
// are those of the decompressed content. A damaged or cut-off archive ends
// its content with one message line; what was read before the damage stays.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/analysis/GzipStream.h"
#include "app/analysis/vCommonTxtSource.h"
#include "platform/rtl/AnsiString.h"

class vGzReader : public vCommonTxtSource {
public:
  // The open file's stream, null when none is open.
  std::unique_ptr<GzipStream> handle;

  ~vGzReader() override;
  bool IsValidFile(const char* name) override;
  bool Open(const char* name) override;
  int64_t GetSize() override { return kUnknownLogSize; }
  int Read(void* buffer, int n) override;
  void Seek(int64_t position) override;

  // Finding a compressed log's last line means decompressing all of it; the
  // next run over the same unchanged file takes the tail from here.
  int RememberedTail(char* tail, int n) override;
  void RememberTail(const char* tail, int n, int window) override;
  // Keeps the last kCopySampleBytes of what the reads from the start gave.
  int TailReadSoFar(char* tail, int n) override;
  // A log read to its end this run, or remembered, tells its length and end
  // without being decompressed again; a remembered log keeps the stretches
  // other files asked of it too.
  bool ContentEnd(const char* name, int64_t& length, uint64_t& endHash) override;
  bool StretchHashes(const char* name, const std::vector<int64_t>& ends, std::vector<uint64_t>& hashes) override;
  // The content length its trailer tells; the stretches foreseen are taken
  // in passing by a reading from the start, this run.
  int64_t ForeseenLength(const char* name) override;
  void ForeseeStretches(const char* name, const std::vector<int64_t>& ends) override;
  // Shares the remembered tails, the damage already reported and the
  // settling time.
  std::unique_ptr<vCommonTxtSource> NewSibling() override;
  // A run reads a file more than once (its span, then its lines); its damage
  // is reported once per run. With a store, what other runs remembered
  // since is taken in.
  void NewRun() override;
  // Where the remembered tails are kept between runs, so that a program
  // started anew reads a settled file's content once, not twice; empty (the
  // default) keeps them for the life of the process. A store that cannot be
  // read, or is damaged, counts as empty.
  void SetTailStore(const AnsiString& path);
  // Writes the tails this run remembered to the store, beside what other
  // runs put there.
  void KeepRemembered() override;
  // The lines of the content (LinesOfContent) by the line ends of its head,
  // its size the compressed size times the ratio at which the head inflates
  // (a file that ends within the head: its lines). The size the trailer
  // tells (that of the last member alone, modulo 4 GiB, and garbage where
  // the file is cut) weighs it more where it is plausible, never less: a
  // head that compresses worse than the rest (a scan of random paths first)
  // would weigh a fraction of the lines.
  LogWeight ContentWeight(const char* name) override;
  static constexpr int kWeightHeadBytes = 1 << 16;
  // Before a read reaches the end: the size the trailer tells, where it is
  // plausible; where it is wrong (several members, a cut file) the reading
  // soon tells so.
  int64_t ContentSizeKnown() const override;

  // Content bytes every reader of this kind has given so far, or passed
  // over to seek, in this process: how often compressed logs were
  // decompressed (tests, benchmarks).
  static int64_t ContentBytesGiven();

  // True once a read of the open file met damaged or missing data.
  bool damaged = false;
  // A tail is remembered only for a file that had not been changed for this
  // long when it was opened: a later change then shows in its change time
  // even where the clock that stamps files runs a little behind.
  int64_t settleNanoseconds = 2000000000;
  // Beyond this many files the remembered tails start afresh.
  static constexpr size_t kMaxRememberedTails = 512;
  // Beyond this many stretches of one file no more are remembered.
  static constexpr size_t kMaxRememberedStretches = 1024;

private:
  // What tells the same unchanged file.
  struct FileStamp {
    uint64_t device = 0, inode = 0;
    int64_t size = -1, modified = 0, changed = 0;  // times in nanoseconds
    bool operator==(const FileStamp&) const = default;
  };
  // A content's length and the hash of its last kCopySampleBytes.
  struct KnownEnd {
    int64_t length = -1;  // -1: not known
    uint64_t hash = 0;
  };
  // The hashes of the kCopySampleBytes ending at each offset.
  using Stretches = std::unordered_map<int64_t, uint64_t>;
  struct KnownTail {
    FileStamp stamp;
    std::string tail;
    int window = 0;  // the n it answers
    int64_t usedAt = 0;  // seconds since 1970; the least recently used go first
    KnownEnd end;
    Stretches stretches;
  };
  // What a reading from the start to the end found of a file.
  struct ReadEnd {
    FileStamp stamp;
    KnownEnd end;
    Stretches stretches;
  };
  static bool StampOf(const char* name, FileStamp& stamp);

  AnsiString openName_;
  // What the reads gave since the content's start; valid while
  // tailFromStart_.
  ContentTail readTail_;
  bool tailFromStart_ = false;
  bool readToEnd_ = false;
  int64_t position_ = 0;  // in the content
  // The open file's length and end, once reads from its start reached it.
  KnownEnd EndReadSoFar() const;
  // The stretches foreseen of the open file, and those its reading from the
  // start has passed.
  std::vector<int64_t> watch_;
  Stretches taken_;
  // Bytes read from the start: kept in readTail_, the foreseen stretches
  // among them hashed.
  void TakeIn(const char* bytes, size_t n);
  // Set by the thread that reads once it reached the end; the plausible
  // length the open file's trailer tells.
  std::atomic<int64_t> contentSize_{-1};
  int64_t trailerSize_ = -1;
  bool reported_ = false;  // the open file's damage was reported, or is not to be
  FileStamp openStamp_;
  bool openStamped_ = false;
  int64_t openedAt_ = 0;   // nanoseconds since 1970
  // Shared with the siblings, which remember on other threads.
  using TailMap = std::unordered_map<std::string, KnownTail>;
  struct KnownTails {
    std::mutex mutex;
    TailMap byName;
    std::unordered_set<std::string> damageReported;  // this run
    // This run: what readings to the end found of files, settled or not,
    // and the stretches foreseen of each.
    std::unordered_map<std::string, ReadEnd> endsThisRun;
    std::unordered_map<std::string, std::vector<int64_t>> foreseen;
    std::string storePath;
    FileStamp storeStamp;  // of the store as last read or written
    bool changed = false;  // remembered something the store lacks
  };
  // The store's tails are taken in where they are newer (lock held).
  static void TakeInStore(KnownTails& known);
  static void MakeRoom(TailMap& tails, size_t room);
  // True the first time this run that the open file's damage is to be told.
  bool FirstDamageReport();
  std::shared_ptr<KnownTails> knownTails_ = std::make_shared<KnownTails>();
};
