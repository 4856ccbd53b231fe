// Reading and parsing ahead of the counting, as a pipeline of stages, each
// handing batches of records on to the next:
//
//   reading   the log's content block by block, decompressed where it is
//             compressed; on a thread of its own where a processor is there
//             for it, else by the cutting stage (LogBlocks)
//   cutting   the content cut into lines, each into the next free record of
//             a batch, and parsed: by one cutting thread, or where the
//             machine has processors to spare by parsing threads that each
//             cut a batch in turn and parse it (CuttingStage)
//   catching  the parsed batches handed in line order to the catcher, on the
//             calling thread (CatchingStage)
//   second    beside parsing threads, a catcher with a second stage gets each
//             caught batch once more on a thread of its own (SecondStage)
//
// The last stage a batch passes hands it back empty to be filled again. The
// catcher (and with it the statistics, the progress and the messages) stays
// on the calling thread; the other threads touch only the reader, this
// format's layout, their records, and the catcher's PrepareRecord, which is
// safe for that. The threads, the batches and the blocks are the format's
// ReadingCrew, kept from one file to the next of a parsing: a run of many
// small files would otherwise pay for them with every file.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <type_traits>
#include <vector>

#include "QolnLib/speed/KeptThread.h"
#include "QolnLib/speed/LineEnd.h"
#include "QolnLib/speed/PrefetchLine.h"
#include "QolnLib/speed/SleepWord.h"
#include "QolnLib/speed/ThreadHeapRoom.h"
#include "app/analysis/HandOver.h"
#include "app/analysis/Processors.h"
#include "app/analysis/vFieldProvider.h"
#include "app/analysis/vRunMessages.h"
#include "platform/rtl/PagesAhead.h"

namespace {

// A batch is a few hundred lines, so that handing it to the next thread is
// rare beside the work on its lines; the batches in flight are few enough
// that their records stay small beside the statistics.
constexpr int kBatchRecords = 256;
constexpr int kBatches = 4;
// Each thread a batch passes holds one or two: with parsing threads and the
// second catching stage a batch passes three or four. Their batches are
// three quarters as long, which takes a quarter off the records in flight,
// alive at the run's peak, at no cost in time; half as long cost the
// parsing threads a few percent in hand-overs, and fewer batches instead
// left the counting waiting on the parsing.
constexpr int kBatchesWithParsers = 10;
constexpr int kBatchRecordsWithParsers = kBatchRecords * 3 / 4;

// A batch's records lie in one block whose pages come in one call: all
// batches are made at the start of a reading, on the thread that then reads,
// and made one by one their pages came with a fault each.
struct RecordInRoom {
  void operator()(vFieldProvider* record) const { record->~vFieldProvider(); }
};
struct FreeRoom {
  void operator()(void* room) const { ::operator delete(room, std::align_val_t(alignof(vFieldProvider))); }
};

// Set once a batch is parsed. The calling thread waits for it, and is woken
// only when it went to sleep: the parsing threads set one for every batch,
// and a wake call for each, or the library's wait with its own yields
// between spins, cost calls to the kernel that nobody needed.
class ReadyFlag {
public:
  // Only while no thread waits on the flag or sets it.
  void Reset(bool ready) {
    ready_.store(ready, std::memory_order_relaxed);
    sleeping_.store(false, std::memory_order_relaxed);
  }
  bool IsSet() const { return ready_.load(std::memory_order_acquire); }
  void Set() {
    // Sequentially consistent with the sleeper's: either it sees the flag
    // set, or this side sees it asleep.
    ready_.store(true, std::memory_order_seq_cst);
    if (sleeping_.load(std::memory_order_seq_cst)) word_.WakeOne();
  }
  // One waiter at a time.
  void SleepUntilSet() {
    sleeping_.store(true, std::memory_order_seq_cst);
    for (;;) {
      const uint32_t ticket = word_.Ticket();
      if (ready_.load(std::memory_order_seq_cst)) break;
      word_.Sleep(ticket);
    }
    sleeping_.store(false, std::memory_order_relaxed);
  }

private:
  std::atomic<bool> ready_{false};
  std::atomic<bool> sleeping_{false};
  SleepWord word_;
};

struct RecordBatch {
  // Before the records: it goes after them.
  std::unique_ptr<void, FreeRoom> room;
  std::vector<std::unique_ptr<vFieldProvider, RecordInRoom>> records;
  int count = 0;
  // Which records became records (a line may not parse); set when ready.
  std::array<bool, kBatchRecords> parsed{};
  // Set once the batch is parsed; the calling thread waits for it.
  ReadyFlag ready;
};

// Parsing threads, which then also cut, when the machine has processors
// for them beside the reading, counting and second-stage threads, unless
// the options choose. Two keep up with the counting; a third only adds hand-overs and
// takes a processor from the others, on six processors and on eight alike.
// Without them one thread cuts and parses. The catcher's second stage runs
// beside the parsing threads only: it pays only where it has a processor of
// its own and they keep it fed, which is from five processors. On four,
// plain and W3C runs were no faster with it and took 10-20 % more processor
// time; a compressed log's run, whose decompressing thread keeps a processor
// busy, was about a tenth slower. A third catching stage between the two,
// which took the whole range's rows and the periods off the catching, made
// whole runs on seven and eight processors 5-10 % slower than with two: its
// hand-overs cost more than it took off.
int ParseThreads(const RunOptions& options) {
  if (options.parseThreads >= 0) return options.parseThreads;
  return UsableProcessors() >= 5 ? 2 : 0;
}

// Without parsing threads, whether the catcher's second stage may start
// during the reading, when the catcher finds that it would pay: unless the
// options choose, where a second processor is there for it. On one it
// would only take turns with the counting.
bool LateSecondStage(const RunOptions& options) {
  return options.lateSecondStage >= 0 ? options.lateSecondStage > 0 : UsableProcessors() >= 2;
}

// Whether a compressed log is decompressed on a thread of its own: unless
// the options choose, only where a third processor is there for it, since on
// two the thread only takes turns with the parsing and counting ones.
bool DecompressAside(const RunOptions& options) {
  return options.decompressAside >= 0 ? options.decompressAside > 0 : UsableProcessors() >= 3;
}

// Whether a plain log is read on a thread of its own, handing its blocks to
// the cutting thread as the decompressing thread does: the kernel's copy out
// of the page cache is then off the cutting thread. Unless the options
// choose, from this many processors, where the thread has one of its own.
constexpr int kReadAsideFromProcessors = 3;

bool ReadAside(const RunOptions& options) {
  return options.readAside >= 0 ? options.readAside > 0 : UsableProcessors() >= kReadAsideFromProcessors;
}

// The room the reading's threads make in their heaps as they start their
// first file, about what each takes over a run of a million lines (the
// records' fields, the second stage's rows, visits and address sets), so
// that the pages come in a few calls rather than a fault each. Less rather
// than more: room left unused counts toward the run's peak until the trim
// after the reading, which is where the peak lies; a parsing thread's share
// of the records' fields is small with its short batches. Smaller logs get
// room by their size.
constexpr size_t kParsingRoom = size_t(576) << 10;
constexpr size_t kSecondStageRoom = size_t(1536) << 10;
constexpr int64_t kLogBytesPerRoomByte = 128;

size_t RoomFor(size_t most, int64_t logBytes) {
  if (logBytes == kUnknownLogSize || logBytes < 0) return most;
  return std::min(most, size_t(logBytes / kLogBytesPerRoomByte));
}

// A failure on a parsing thread, kept for the calling thread.
class ParseFailure {
public:
  void Set(std::exception_ptr failure) {
    std::lock_guard lock(mutex_);
    if (!failure_) failure_ = failure;
    failed_.store(true, std::memory_order_release);
  }
  bool Failed() const { return failed_.load(std::memory_order_acquire); }
  std::exception_ptr Get() {
    std::lock_guard lock(mutex_);
    return failure_;
  }

private:
  std::mutex mutex_;
  std::exception_ptr failure_;
  std::atomic<bool> failed_{false};
};

// A block of a compressed log's content, decompressed on a thread of its own.
struct ByteBlock {
  std::unique_ptr<char[]> bytes;
  int count = 0;
};

// Decompressed blocks in flight: enough that the parser rarely waits. A
// quarter of the plain reading block each: handing one over costs little
// beside decompressing it, and a few megabytes of blocks would be a tenth of
// the statistics of a million lines.
constexpr int kByteBlocks = 3;
constexpr int kByteBlockBytes = kReadBlockBytes / 4;

using BatchQueue = HandOver<RecordBatch>;
using BlockQueue = HandOver<ByteBlock>;

}  // namespace

// What the reading ahead keeps from one file to the next: the batches of
// records and the blocks of content, made for the first file, and the
// threads the stages of each file run on, each with the room it made in its
// heap on its first file.
class ReadingCrew {
public:
  // A thread that a stage of every file's reading runs on.
  struct Hand {
    KeptThread thread;
    std::unique_ptr<ThreadHeapRoom> room;
    // On the thread, as its stage starts: room for what the stage makes,
    // made once, so that a file's stage finds what the ones before left.
    void MakeRoom(size_t bytes) {
      if (!room) room = std::make_unique<ThreadHeapRoom>(bytes);
    }
  };

  ReadingCrew(const vFieldProvider& format, int parseThreads);
  ReadingCrew(const ReadingCrew&) = delete;
  ReadingCrew& operator=(const ReadingCrew&) = delete;

  // The crew serves readings with this many parsing threads only.
  const int parseThreads;
  std::vector<RecordBatch> batches;
  // Those a second stage begun during a reading adds (BeginSecondStageLate).
  std::unique_ptr<RecordBatch[]> added;
  // The content's blocks, their bytes made when first read into.
  ByteBlock blocks[kByteBlocks];
  // Last, so that they go first: each thread, idle between files, ends
  // before the batches and blocks it used.
  Hand reading;
  std::unique_ptr<Hand[]> cutting;  // one, or one for each parsing thread
  Hand second;
};

void ReadingCrewEnd::operator()(ReadingCrew* crew) const { delete crew; }

namespace {

// The bytes of a block of the crew, made when first needed.
char* BytesOf(ByteBlock& block) {
  if (!block.bytes) block.bytes = std::make_unique_for_overwrite<char[]>(kByteBlockBytes);
  return block.bytes.get();
}

// The reading thread, of a compressed or a plain log: the reader's content
// block by block.
void ReadAhead(vCommonTxtSource* reader, BlockQueue& blocks, vRunMessageQueue& messages) {
  vRunMessageQueue::Capture capture(messages);
  try {
    for (;;) {
      ByteBlock* block = blocks.TakeEmpty();
      if (!block) break;
      const int n = reader->Read(block->bytes.get(), kByteBlockBytes);
      block->count = n > 0 ? n : 0;
      blocks.PutFull(block);
      if (n < kByteBlockBytes) break;
    }
    blocks.Done(nullptr);
  } catch (...) {
    blocks.Done(std::current_exception());
  }
}

// Where a compressed log has no thread of its own, the cutting thread
// decompresses the next block when it needs one, and the counting thread,
// which waits for the cutting one there, decompresses blocks ahead instead
// of waiting. Blocks are read and queued under one lock, so they stay in
// order whoever reads them.
class SharedBlocks {
public:
  SharedBlocks(vCommonTxtSource* reader, ByteBlock (&blocks)[kByteBlocks]) : reader_(reader) {
    for (ByteBlock& b : blocks) {
      BytesOf(b);
      free_.push_back(&b);
    }
  }
  // The cutting thread: the next block, null past the end.
  ByteBlock* Next() {
    std::lock_guard lock(mutex_);
    if (!ready_.empty()) {
      ByteBlock* block = ready_.front();
      ready_.pop_front();
      return block;
    }
    if (ended_) return nullptr;
    return ReadInto(TakeFree());
  }
  void Return(ByteBlock* block) {
    std::lock_guard lock(mutex_);
    free_.push_back(block);
  }
  // The counting thread, where it would wait: one block ahead, when there is
  // room for it and the cutting thread is not reading; false otherwise.
  bool Help() {
    std::unique_lock lock(mutex_, std::try_to_lock);
    if (!lock || ended_ || free_.empty()) return false;
    ready_.push_back(ReadInto(TakeFree()));
    return true;
  }

private:
  ByteBlock* TakeFree() {
    ByteBlock* b = free_.back();
    free_.pop_back();
    return b;
  }
  ByteBlock* ReadInto(ByteBlock* block) {
    const int n = reader_->Read(block->bytes.get(), kByteBlockBytes);
    block->count = n > 0 ? n : 0;
    if (n < kByteBlockBytes) ended_ = true;
    return block;
  }
  vCommonTxtSource* const reader_;
  std::mutex mutex_;
  std::vector<ByteBlock*> free_;
  std::deque<ByteBlock*> ready_;
  bool ended_ = false;
};

// The parts of a record that counting reads, fetched before its turn: the
// parsing thread wrote them on another core. They lead the record, up to
// its keys of a search phrase, with the referrer's place after them; lines
// beyond stay with the parsing thread, which writes them again for its next
// line. Through PrefetchLine: with bare prefetches GCC took these helpers
// for ones without effect and dropped every call to them.
void PrefetchRecordObject(const vFieldProvider* r) {
  const char* object = reinterpret_cast<const char*>(r);
  const char* end = reinterpret_cast<const char*>(&r->preparedKeys.phrase);
  for (const char* at = object; at < end; at += 64) PrefetchLine(at);
  PrefetchLine(end - 1);
  PrefetchLine(&r->referrer.chars.data);
}
void PrefetchRecordTexts(const vFieldProvider* r) {
  for (const vOptStr* field : {&r->uri, &r->referrer, &r->userAgent})
    if (field->chars.data) {
      PrefetchLine(field->chars.data);
      PrefetchLine(field->chars.data + 64);
    }
}

// A line from another processor's cache takes longer here than a record's
// counting, so a record's own lines are asked for a few records ahead, and
// its texts, whose places lie in those lines, once those lines are there.
constexpr int kObjectAhead = 4;
constexpr int kTextsAhead = 2;
void PrefetchLaterBatch(const RecordBatch& batch) {
  for (int i = 0; i < std::min(batch.count, kObjectAhead); ++i) PrefetchRecordObject(batch.records[size_t(i)].get());
  for (int i = 0; i < std::min(batch.count, kTextsAhead); ++i) PrefetchRecordTexts(batch.records[size_t(i)].get());
}
void PrefetchLaterRecords(const RecordBatch& batch, int i) {
  if (i + kObjectAhead < batch.count) PrefetchRecordObject(batch.records[size_t(i + kObjectAhead)].get());
  if (i + kTextsAhead < batch.count) PrefetchRecordTexts(batch.records[size_t(i + kTextsAhead)].get());
}

// Appends the characters of [p, end) up to the next line end to the record's
// line (length characters so far), as GatherLinePart does; the record's line
// buffer grows as a long line needs. Inline in both cutting loops: it runs
// once a line, and its count is best kept in a register there.
[[gnu::always_inline]] inline const char* GatherIntoRecord(const char* p, const char* end, vArray<char>& line, int& length) {
  // Most lines fit the buffer the record has: copied as they are searched.
  const int room = std::min(line.count - 2, kMaxLineChars) - length;
  if (room > 0) {
    const char* copied = CopyToLineEnd(p, end, line.data + length, size_t(room));
    length += int(copied - p);
    p = copied;
    if (p < end && (*p == '\n' || *p == '\r' || *p == 0)) return p;
  }
  const char* q = FindLineEnd(p, end);
  const int take = int(std::min<ptrdiff_t>(q - p, kMaxLineChars - length));
  if (length + take + 2 > line.count)
    line.SetSize(std::min(kLineBufferBytes, std::max(line.count * 2, length + take + 2)));
  std::memcpy(line.data + length, p, size_t(take));
  length += take;
  return q;
}

// Ends the line of `length` characters gathered into the record and splits
// it into fields; true when it is a record. Both cutting loops run it once a
// line.
[[gnu::always_inline]] inline bool EndLine(vFieldProvider& format, vFieldProvider& record, int& length) {
  char* const out = record.line.data;
  out[length] = 0;
  record.lineChars = length;
  const bool isRecord = length > 0 && format.SplitLine(record, out);
  length = 0;
  return isRecord;
}

// The log's content in blocks, for the thread that cuts it into lines. It is
// read on a thread of its own where it has a processor of its own; else
// compressed content is decompressed in the blocks shared with the counting
// thread and plain content is read by the cutting thread. Each comes in
// blocks small enough to stay in that processor's cache, and whose pages
// add little to the run's memory while the records are in flight.
class LogBlocks {
public:
  struct Bytes {
    const char* p;
    int n;  // fewer than kByteBlockBytes in the last block
  };

  LogBlocks(vCommonTxtSource* reader, SharedBlocks* shared, ReadingCrew& crew, BatchQueue& toCatch,
            vRunMessageQueue& messages, const RunOptions& options)
      : reader_(reader), shared_(shared), toCatch_(toCatch), reading_(crew.reading.thread) {
    const bool plain = reader->GetSize() != kUnknownLogSize;
    readAside_ = !shared && (plain ? ReadAside(options) : DecompressAside(options));
    if (!readAside_ && !shared) ownBlock_ = BytesOf(crew.blocks[0]);
    for (ByteBlock& b : crew.blocks) {
      if (!readAside_) break;
      BytesOf(b);
      b.count = 0;
      blocks_.Seed(&b);
    }
    // A plain log's block is read in a fraction of the time its lines take
    // to cut: the reading thread, which would sleep after nearly every
    // block, sleeps until two are free and reads them in one go.
    if (plain) blocks_.WakeForEmpties(2);
    if (readAside_)
      reading_.Run([reader, this, &messages] { ReadAhead(reader, blocks_, messages); });
  }
  ~LogBlocks() {
    blocks_.Abandon();
    reading_.Wait();
  }
  LogBlocks(const LogBlocks&) = delete;
  LogBlocks& operator=(const LogBlocks&) = delete;

  // The next block, held until Release; throws what failed the reading.
  Bytes Take() {
    Bytes block{ownBlock_, 0};
    if (readAside_) {
      if (!blocks_.HasFull()) toCatch_.Kick();
      taken_ = blocks_.TakeFull();
      if (taken_) {
        block = {taken_->bytes.get(), taken_->count};
      } else if (std::exception_ptr failure = blocks_.Failure()) {
        std::rethrow_exception(failure);
      }
    } else if (shared_) {
      taken_ = shared_->Next();
      if (taken_) block = {taken_->bytes.get(), taken_->count};
    } else {
      block.n = std::max(0, reader_->Read(ownBlock_, kByteBlockBytes));
    }
    return block;
  }
  void Release() {
    if (!taken_) return;
    if (shared_)
      shared_->Return(taken_);
    else
      blocks_.PutEmpty(taken_);
    taken_ = nullptr;
  }

private:
  vCommonTxtSource* const reader_;
  SharedBlocks* const shared_;
  BatchQueue& toCatch_;
  KeptThread& reading_;
  bool readAside_ = false;
  char* ownBlock_ = nullptr;
  BlockQueue blocks_;
  ByteBlock* taken_ = nullptr;
};

// The cutting thread where there are no parsing threads: the reader's
// content cut into lines, each parsed into the next free record and made
// ready for counting.
void ParseAhead(vFieldProvider& format, vCommonTxtSource* reader, SharedBlocks* shared, ReadingCrew& crew,
                vRecordCatcher* catcher, BatchQueue& toCatch, vRunMessageQueue& messages,
                const std::atomic<bool>& stop) {
  vRunMessageQueue::Capture capture(messages);
  try {
    RecordBatch* batch = toCatch.TakeEmpty();
    if (!batch) return toCatch.Done(nullptr);
    vFieldProvider* record = batch->records[0].get();
    int length = 0;
    // A full batch, parsed, to the calling thread.
    auto hand = [&] {
      batch->ready.Reset(true);
      toCatch.PutFull(batch);
    };
    // A finished line to its record; false when the catcher gave up.
    auto deliver = [&]() -> bool {
      if (!EndLine(format, *record, length)) return true;
      if (!format.ParseLineInto(*record, record->line.data)) return true;
      if (!(record->carryMask & kPreparedFromFields)) catcher->PrepareRecord(record);
      batch->parsed[size_t(batch->count)] = true;
      if (++batch->count == kBatchRecords) {
        hand();
        batch = toCatch.TakeEmpty();
        if (!batch) return false;
      }
      record = batch->records[size_t(batch->count)].get();
      return true;
    };
    LogBlocks source(reader, shared, crew, toCatch, messages, format.Options());
    bool going = true;
    // Where the block and the line being cut start in the content.
    int64_t blockAt = 0, lineStart = 0;
    for (;;) {
      const LogBlocks::Bytes block = source.Take();
      const char* p = block.p;
      const int n = block.n;
      const char* const end = p + n;
      while (p < end) {
        const char* q = GatherIntoRecord(p, end, record->line, length);
        if (q == end) break;
        record->lineStart = lineStart;
        if (stop.load(std::memory_order_relaxed) || !deliver()) {
          going = false;
          break;
        }
        p = q + 1;
        lineStart = blockAt + (p - block.p);
      }
      blockAt += n;
      source.Release();
      if (!going || n < kByteBlockBytes) break;
    }
    if (going && length > 0 && !stop.load(std::memory_order_relaxed)) {
      record->lineStart = lineStart;
      going = deliver();
    }
    if (going && batch->count > 0) hand();
    toCatch.Done(nullptr);
  } catch (...) {
    toCatch.Done(std::current_exception());
  }
}

// A parsing thread's work on a batch it cut. The batch is always marked
// ready, whatever happened, so that the calling thread never waits for it in
// vain.
void ParseBatch(vFieldProvider& format, vRecordCatcher* catcher, RecordBatch& batch, ParseFailure& failure) {
  for (int i = 0; i < batch.count; ++i) {
    vFieldProvider* record = batch.records[size_t(i)].get();
    bool parsed = false;
    if (!failure.Failed()) {
      try {
        parsed = format.ParseLineInto(*record, record->line.data);
        if (parsed && !(record->carryMask & kPreparedFromFields)) catcher->PrepareRecord(record);
      } catch (...) {
        failure.Set(std::current_exception());
        parsed = false;
      }
    }
    batch.parsed[size_t(i)] = parsed;
  }
  batch.ready.Set();
}

// Where parsing threads are there, they cut their batches themselves, one
// at a time under a lock, rather than have a thread of its own cut every
// batch and hand it to them: that thread slept and was woken for nearly
// every batch, and woke a parsing thread for each in turn, and each line it
// wrote was read again from its processor's cache. The cutter holds what
// lies between two batches: the block being cut and the reading behind it.
class LineCutter {
public:
  LineCutter(vFieldProvider& format, vCommonTxtSource* reader, SharedBlocks* shared, ReadingCrew& crew,
             BatchQueue& toCatch, vRunMessageQueue& messages, const std::atomic<bool>& stop)
      : format_(format), source_(reader, shared, crew, toCatch, messages, format.Options()), stop_(stop) {}
  LineCutter(const LineCutter&) = delete;
  LineCutter& operator=(const LineCutter&) = delete;

  // The next lines into the empty batch, up to a full one: true while more
  // may follow; false at the end of the log (the batch holds the last
  // lines, if any) or once stopped (what the batch holds is not to count).
  bool Fill(RecordBatch& batch) {
    vFieldProvider* record = batch.records[size_t(batch.count)].get();
    int length = 0;
    for (;;) {
      while (p_ < end_) {
        const char* q = GatherIntoRecord(p_, end_, record->line, length);
        if (q == end_) {
          p_ = end_;
          break;
        }
        if (stop_.load(std::memory_order_relaxed)) {
          stopped_ = ended_ = true;
          return false;
        }
        p_ = q + 1;
        record->lineStart = lineStart_;
        lineStart_ = blockAt_ + (p_ - blockBegin_);
        if (!Deliver(batch, *record, length)) continue;
        if (batch.count == kBatchRecordsWithParsers) {
          if (p_ == end_) ReleaseBlock();
          return true;
        }
        record = batch.records[size_t(batch.count)].get();
      }
      ReleaseBlock();
      if (lastBlock_) break;
      TakeBlock();
    }
    if (length > 0 && !stop_.load(std::memory_order_relaxed)) {
      record->lineStart = lineStart_;
      Deliver(batch, *record, length);
    }
    ended_ = true;
    return false;
  }
  bool Ended() const { return ended_; }
  bool Stopped() const { return stopped_; }
  // After a failure: nothing more is cut.
  void End() { ended_ = true; }

private:
  // A finished line of `length` characters to its record; true when it
  // became one.
  bool Deliver(RecordBatch& batch, vFieldProvider& record, int& length) {
    const bool isRecord = EndLine(format_, record, length);
    if (isRecord) ++batch.count;
    return isRecord;
  }
  void TakeBlock() {
    const LogBlocks::Bytes block = source_.Take();
    p_ = blockBegin_ = block.p;
    end_ = block.p + block.n;
    blockAt_ = nextBlockAt_;
    nextBlockAt_ += block.n;
    lastBlock_ = block.n < kByteBlockBytes;
  }
  void ReleaseBlock() { source_.Release(); }

  vFieldProvider& format_;
  LogBlocks source_;
  const std::atomic<bool>& stop_;
  const char* p_ = nullptr;
  const char* end_ = nullptr;
  // Where the block being cut, the next one and the line being cut start in
  // the content.
  const char* blockBegin_ = nullptr;
  int64_t blockAt_ = 0, nextBlockAt_ = 0, lineStart_ = 0;
  bool lastBlock_ = false, ended_ = false, stopped_ = false;
};

// A parsing thread that cuts its own batches: each empty batch it gets is
// filled under the cutting lock and handed to the calling thread there, so
// batches keep the lines' order; then parsed outside it.
void CutAndParse(vFieldProvider& format, LineCutter& cutter, std::mutex& cutting, vRecordCatcher* catcher,
                 BatchQueue& toCatch, vRunMessageQueue& messages, ParseFailure& failure) {
  vRunMessageQueue::Capture capture(messages);
  while (RecordBatch* batch = toCatch.TakeEmpty()) {
    bool more = false;
    {
      std::lock_guard lock(cutting);
      if (cutter.Ended()) {
        toCatch.PutEmpty(batch);
        return;
      }
      try {
        more = cutter.Fill(*batch);
      } catch (...) {
        cutter.End();
        toCatch.PutEmpty(batch);
        toCatch.Done(std::current_exception());
        return;
      }
      const bool counts = batch->count > 0 && !cutter.Stopped();
      if (counts) {
        batch->ready.Reset(false);
        toCatch.PutFull(batch);
      } else {
        toCatch.PutEmpty(batch);
      }
      if (!more) toCatch.Done(nullptr);
      if (!counts) return;
    }
    ParseBatch(format, catcher, *batch, failure);
    if (!more) return;
  }
}

// Waits until the batch is parsed: a short spin first, since a parsing
// thread is usually about to finish it.
void WaitUntilReady(RecordBatch* batch) {
  for (int spin = 0; spin < 256; ++spin) {
    if (batch->ready.IsSet()) return;
    SpinPause();
  }
  batch->ready.SleepUntilSet();
}

// The catcher's second stage, on a thread of its own: each batch the
// catching stage caught, in order, then back to be filled again. After a
// failure here the batches still pass, uncounted, so no thread is left
// waiting.
void CatchSecondStage(vRecordCatcher* catcher, BatchQueue& toSecondStage, BatchQueue& toCatch,
                      vRunMessageQueue& messages, std::atomic<bool>& failed, std::exception_ptr& failure) {
  vRunMessageQueue::Capture capture(messages);
  for (;;) {
    // Where this thread would wait for lines, the catcher's work put off.
    while (!toSecondStage.HasFull() && catcher->UseSpareTimeSecondStage()) {
    }
    RecordBatch* batch = toSecondStage.TakeFull();
    if (!batch) break;
    if (!failed.load(std::memory_order_acquire)) {
      try {
        PrefetchLaterBatch(*batch);
        for (int i = 0; i < batch->count; ++i) {
          if (!batch->parsed[size_t(i)]) continue;
          PrefetchLaterRecords(*batch, i);
          catcher->CatchRecordSecondStage(batch->records[size_t(i)].get());
        }
      } catch (...) {
        failure = std::current_exception();
        failed.store(true, std::memory_order_release);
      }
    }
    toCatch.PutEmpty(batch);
  }
}

// A batch's records made, each ready for the format's lines.
void MakeRecords(const vFieldProvider& format, int parseThreads, RecordBatch& batch) {
  const int records = parseThreads > 0 ? kBatchRecordsWithParsers : kBatchRecords;
  batch.records.reserve(size_t(records));
  const size_t room = sizeof(vFieldProvider) * size_t(records);
  batch.room.reset(::operator new(room, std::align_val_t(alignof(vFieldProvider))));
  FreshPagesNow(batch.room.get(), room);
  for (int i = 0; i < records; ++i) {
    void* at = static_cast<char*>(batch.room.get()) + size_t(i) * sizeof(vFieldProvider);
    std::unique_ptr<vFieldProvider, RecordInRoom> record(
        ::new (at) vFieldProvider(format.owner, vFieldProvider::RecordOnly{}));
    record->addressKeys = format.addressKeys;
    record->deferClientKeys = parseThreads > 0;
    // A format whose lines may leave fields out works out what a record
    // takes from the line before when it gives the record a layout: a
    // layout handed over here, without that, would carry nothing over.
    if (!format.CarriesFieldsOver()) format.GiveLayoutTo(*record);
    batch.records.push_back(std::move(record));
  }
}

}  // namespace

ReadingCrew::ReadingCrew(const vFieldProvider& format, int parseThreadCount)
    : parseThreads(parseThreadCount),
      batches(parseThreadCount > 0 ? kBatchesWithParsers : kBatches),
      cutting(std::make_unique<Hand[]>(size_t(std::max(1, parseThreadCount)))) {
  for (RecordBatch& batch : batches) MakeRecords(format, parseThreads, batch);
}

namespace {

// The hand-overs the crew's batches go round by in one reading: `toCatch`
// takes them empty to the cutting stage and full, in line order, to the
// catching stage; `toSecondStage` from there on to the second stage. The last
// stage a batch passes puts them back into `toCatch` empty.
struct BatchRound {
  BatchRound(ReadingCrew& crew, const vFieldProvider& format, bool withSecondStage);
  BatchRound(const BatchRound&) = delete;
  BatchRound& operator=(const BatchRound&) = delete;

  // A second stage begun while the reading runs, where no parsing threads
  // cut: a batch then passes three threads, which the batches in flight for
  // two kept waiting on each other, so as many more join them.
  void BeginSecondStageLate();

  BatchQueue toCatch;
  BatchQueue toSecondStage;

private:
  // The hand-overs where a second stage takes every batch after the counting.
  void WakeForSecondStage();

  ReadingCrew& crew_;
  const vFieldProvider& format_;
};

BatchRound::BatchRound(ReadingCrew& crew, const vFieldProvider& format, bool withSecondStage)
    : crew_(crew), format_(format) {
  for (RecordBatch& batch : crew.batches) {
    batch.count = 0;
    toCatch.Seed(&batch);
  }
  // The one cutting thread is the faster side: it sleeps until half the
  // batches are back. Parsing threads take the empty batches each for
  // itself: each returned batch goes to one asleep, as one woken for several
  // would cut and parse them one after the other.
  toCatch.WakeForEmpties(crew.parseThreads > 0 ? 1 : crew.batches.size() / 2);
  if (withSecondStage) WakeForSecondStage();
}

void BatchRound::WakeForSecondStage() {
  // With the second stage, the counting is the slowest thread and a batch
  // passes four. The counting, and the second stage after it, are woken for
  // two batches at a time: a second stage held back until several batches
  // were there for it left too few in flight, and the counting waited on
  // them. The parsing threads are also woken whenever the counting is about
  // to run out. Without the second stage the counting is the slower side.
  toCatch.WakeForFulls(2);
  toSecondStage.WakeForFulls(2);
  toCatch.FeedTakerFirst();
  toCatch.ReturnedThrough(&toSecondStage);
}

void BatchRound::BeginSecondStageLate() {
  WakeForSecondStage();
  // Side by side as the first ones lie: batches each in a block of its own
  // made a log in time order read up to a tenth slower on two processors.
  // The format's layout is only read here, as the cutting thread reads it.
  if (!crew_.added) {
    crew_.added = std::make_unique<RecordBatch[]>(kBatches);
    for (int i = 0; i < kBatches; ++i) MakeRecords(format_, crew_.parseThreads, crew_.added[i]);
  }
  for (int i = 0; i < kBatches; ++i) toCatch.PutEmpty(&crew_.added[i]);
}

// The cutting stage: the one cutting thread, or the parsing threads, and the
// reading behind them. However the reading ends, they are told and waited
// for before the batches go.
class CuttingStage {
public:
  CuttingStage(vFieldProvider& format, vCommonTxtSource* reader, vRecordCatcher* catcher, ReadingCrew& crew,
               BatchQueue& toCatch, vRunMessageQueue& messages, int64_t logBytes)
      : toCatch_(toCatch), threads_{toCatch, {}} {
    if (logBytes == kUnknownLogSize && !DecompressAside(format.Options()))
      shared_ = std::make_unique<SharedBlocks>(reader, crew.blocks);
    const size_t room = RoomFor(kParsingRoom, logBytes);
    if (crew.parseThreads == 0) {
      threads_.Run(crew.cutting[0], [&format, reader, &crew, catcher, &toCatch, &messages, this, room] {
        crew.cutting[0].MakeRoom(room);
        ParseAhead(format, reader, shared_.get(), crew, catcher, toCatch, messages, stop_);
      });
      return;
    }
    // The parsing threads cut their batches with this cutter.
    cutter_.emplace(format, reader, shared_.get(), crew, toCatch, messages, stop_);
    for (int i = 0; i < crew.parseThreads; ++i) {
      ReadingCrew::Hand& hand = crew.cutting[size_t(i)];
      threads_.Run(hand, [&format, &hand, catcher, &toCatch, &messages, this, room] {
        hand.MakeRoom(room);
        CutAndParse(format, *cutter_, cutting_, catcher, toCatch, messages, failure_);
      });
    }
  }
  CuttingStage(const CuttingStage&) = delete;
  CuttingStage& operator=(const CuttingStage&) = delete;

  // Lines cut from now on are dropped, and the cutting ends.
  void Stop() { stop_.store(true, std::memory_order_relaxed); }
  bool Failed() const { return failure_.Failed(); }
  // Where the cutting thread decompresses the log itself, the catching stage
  // decompresses blocks ahead rather than wait for it.
  void HelpWhileNothingParsed() {
    if (shared_)
      while (!toCatch_.HasFull() && shared_->Help()) {
      }
  }
  // Throws what failed a parsing thread.
  void RethrowFailure() {
    if (std::exception_ptr failure = failure_.Get()) std::rethrow_exception(failure);
  }

private:
  BatchQueue& toCatch_;
  // The catching stage's stop, for the threads of this one.
  std::atomic<bool> stop_{false};
  std::unique_ptr<SharedBlocks> shared_;
  std::mutex cutting_;
  std::optional<LineCutter> cutter_;
  ParseFailure failure_;
  // Last, so they go first.
  struct Threads {
    BatchQueue& toCatch;
    std::vector<KeptThread*> running;
    void Run(ReadingCrew::Hand& hand, std::function<void()> job) {
      hand.thread.Run(std::move(job));
      running.push_back(&hand.thread);
    }
    ~Threads() {
      toCatch.Abandon();
      for (KeptThread* t : running) t->Wait();
    }
  } threads_;
};

// The catcher's second stage on a thread of its own, where it was begun:
// before the first record, or (`mayStartLate`) between records once the
// catcher finds it would pay. `begun` is set while the catcher has one.
class SecondStage {
public:
  SecondStage(vRecordCatcher* catcher, bool on, bool mayStartLate, bool& begun, BatchRound& round,
              ReadingCrew::Hand& hand, vRunMessageQueue& messages, int64_t logBytes)
      : catcher_(catcher),
        mayStartLate_(mayStartLate && !on),
        begun_(begun),
        round_(round),
        hand_(hand),
        messages_(messages),
        roomBytes_(RoomFor(kSecondStageRoom, logBytes)) {
    if (on) Start();
  }
  ~SecondStage() { End(); }
  SecondStage(const SecondStage&) = delete;
  SecondStage& operator=(const SecondStage&) = delete;

  bool On() const { return on_; }
  // On the catching thread, between batches: the stage started if the
  // catcher finds it would pay now and begins it. True once it runs.
  bool StartIfItPays() {
    if (on_ || !mayStartLate_ || !catcher_->SecondStageWouldPay()) return on_;
    mayStartLate_ = false;
    if (!catcher_->BeginSecondStage()) return false;
    begun_ = true;
    round_.BeginSecondStageLate();
    Start();
    return true;
  }
  bool Failed() const { return failed_.load(std::memory_order_relaxed); }
  // Before the catching stage may wait: this stage gets what waits for it.
  void Kick() { round_.toSecondStage.Kick(); }
  void Take(RecordBatch* batch) { round_.toSecondStage.PutFull(batch); }
  // Waits until the stage counted what it was given; throws what failed it.
  void Finish() {
    End();
    if (failure_) std::rethrow_exception(failure_);
  }

private:
  void Start() {
    hand_.thread.Run([this] {
      hand_.MakeRoom(roomBytes_);
      CatchSecondStage(catcher_, round_.toSecondStage, round_.toCatch, messages_, failed_, failure_);
    });
    on_ = true;
  }
  void End() {
    round_.toSecondStage.Done(nullptr);
    hand_.thread.Wait();
  }
  vRecordCatcher* const catcher_;
  bool on_ = false;
  bool mayStartLate_;
  bool& begun_;
  BatchRound& round_;
  ReadingCrew::Hand& hand_;
  vRunMessageQueue& messages_;
  const size_t roomBytes_;
  std::atomic<bool> failed_{false};
  std::exception_ptr failure_;
};

// The catching stage, on the calling thread: the parsed batches in line
// order to the catcher, then on to the second stage or back to be filled.
class CatchingStage {
public:
  CatchingStage(vFieldProvider& format, vRecordCatcher* catcher, BatchQueue& toCatch, CuttingStage& cutting,
                SecondStage& secondStage, vRunMessageQueue& messages)
      : format_(format),
        catcher_(catcher),
        toCatch_(toCatch),
        cutting_(cutting),
        secondStage_(secondStage),
        messages_(messages) {}

  // Until every batch was caught, or the stop flag or another stage's
  // failure ended the catching.
  void Run();

private:
  vFieldProvider& format_;
  vRecordCatcher* const catcher_;
  BatchQueue& toCatch_;
  CuttingStage& cutting_;
  SecondStage& secondStage_;
  vRunMessageQueue& messages_;
};

void CatchingStage::Run() {
  bool withSecondStage = secondStage_.On();
  const bool carries = format_.CarriesFieldsOver();
  bool stopped = false;
  while (!stopped) {
    // Before this thread may wait, the second stage gets what waits for it.
    if (withSecondStage && !toCatch_.HasFull()) secondStage_.Kick();
    // Rather than wait for the cutting thread, take its decompressing on,
    // then the catcher's work put off.
    cutting_.HelpWhileNothingParsed();
    while (!toCatch_.HasFull() && catcher_->UseSpareTime()) {
    }
    RecordBatch* batch = toCatch_.TakeFull();
    if (!batch) break;
    if (withSecondStage && !batch->ready.IsSet()) secondStage_.Kick();
    while (!batch->ready.IsSet() && catcher_->UseSpareTime()) {
    }
    WaitUntilReady(batch);
    // The record before in line order, as its catching left it; before the
    // first of a batch, the format holds the last one caught.
    vFieldProvider* previous = nullptr;
    int caught = 0;
    // With the second stage beside it this thread is the busiest, and its
    // records come from the parsing threads' processors: they are fetched
    // ahead there, in a loop of its own, so that without that stage a line
    // pays nothing for it.
    auto catchBatch = [&](auto fetchAhead) __attribute__((always_inline)) {
      if constexpr (fetchAhead) PrefetchLaterBatch(*batch);
      for (; caught < batch->count; ++caught) {
        // The stop flag ends the catching at a line end, as the one-thread
        // reading does; lines parsed ahead of it are dropped.
        if (format_.StopAsked() || secondStage_.Failed() || cutting_.Failed()) {
          cutting_.Stop();
          stopped = true;
          break;
        }
        if (!batch->parsed[size_t(caught)]) continue;
        vFieldProvider* record = batch->records[size_t(caught)].get();
        if constexpr (fetchAhead) PrefetchLaterRecords(*batch, caught);
        record->ResolvePendingClient();
        if (record->carryMask) record->TakeFieldsFrom(previous ? *previous : format_, record->carryMask);
        catcher_->CatchRecord(record);
        previous = record;
      }
    };
    if (withSecondStage)
      catchBatch(std::true_type{});
    else
      catchBatch(std::false_type{});
    // The next batch's first record, and the next file, may need them.
    if (carries && previous) format_.TakeFieldsFrom(*previous, kCarriedFields);
    if (withSecondStage) {
      // Only what was caught here goes on to the second stage.
      batch->count = caught;
      secondStage_.Take(batch);
    } else {
      toCatch_.PutEmpty(batch);
      // Counted whole here: the next batch may go on to a second stage.
      if (!stopped) withSecondStage = secondStage_.StartIfItPays();
    }
    messages_.Flush();
  }
}

}  // namespace

bool vFieldProvider::ReadLogLinesAhead(vCommonTxtSource* reader, vRecordCatcher* catcher) {
  reader->Seek(0);
  const int parseThreads = ParseThreads(Options());
  // The crew of the files before serves this one.
  if (!crew_ || crew_->parseThreads != parseThreads) crew_.reset(new ReadingCrew(*this, parseThreads));
  ReadingCrew& crew = *crew_;
  const bool withSecondStage = parseThreads > 0 && catcher->BeginSecondStage();
  const bool mayStartLate = parseThreads == 0 && LateSecondStage(Options());
  // The second stage begun is ended however the reading ends, once its
  // thread is done.
  struct SecondStageEnder {
    vRecordCatcher* catcher;
    bool begun;
    ~SecondStageEnder() {
      if (begun) catcher->EndSecondStage();
    }
  } secondStageEnder{catcher, withSecondStage};
  BatchRound round(crew, *this, withSecondStage);
  // What the reader says on the other threads (a damaged file) is shown here.
  vRunMessageQueue messages;
  // Asked here, before the reading's threads start: the reader is theirs then.
  const int64_t logBytes = reader->GetSize();
  {
    CuttingStage cutting(*this, reader, catcher, crew, round.toCatch, messages, logBytes);
    SecondStage secondStage(catcher, withSecondStage, mayStartLate, secondStageEnder.begun, round, crew.second,
                            messages, logBytes);
    CatchingStage(*this, catcher, round.toCatch, cutting, secondStage, messages).Run();
    secondStage.Finish();
    cutting.RethrowFailure();
  }
  messages.Flush();
  if (std::exception_ptr failure = round.toCatch.Failure()) std::rethrow_exception(failure);
  return true;
}

void vFieldProvider::EndReading() { crew_.reset(); }
