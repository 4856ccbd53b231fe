// Reading and parsing on a second thread: the parsing thread fills batches of
// record objects, the calling thread hands them to the catcher. The catcher
// (and with it the statistics, the progress and the messages) stays on the
// calling thread; the parsing thread touches only the reader, this format's
// layout, its records and the address keys, which lock for themselves.
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "app/analysis/vFieldProvider.h"

namespace {

// Enough records in flight to even out slow lines on either side; few enough
// that their line buffers stay small beside the statistics.
constexpr int kBatchRecords = 64;
constexpr int kBatches = 3;

struct RecordBatch {
  std::vector<std::unique_ptr<vFieldProvider>> records;
  int count = 0;
};

class BatchQueue {
public:
  // The parser's next batch to fill; null once the catcher gave up.
  RecordBatch* TakeEmpty() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return abandoned_ || !empty_.empty(); });
    if (abandoned_) return nullptr;
    RecordBatch* batch = empty_.back();
    empty_.pop_back();
    return batch;
  }
  void PutFull(RecordBatch* batch) {
    {
      std::lock_guard lock(mutex_);
      full_.push_back(batch);
    }
    changed_.notify_all();
  }
  // The catcher's next batch in parsing order; null when the parser is done
  // and every batch was taken.
  RecordBatch* TakeFull() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return done_ || nextFull_ < full_.size(); });
    if (nextFull_ == full_.size()) return nullptr;
    return full_[nextFull_++];
  }
  void PutEmpty(RecordBatch* batch) {
    batch->count = 0;
    {
      std::lock_guard lock(mutex_);
      empty_.push_back(batch);
      if (nextFull_ == full_.size()) {
        full_.clear();
        nextFull_ = 0;
      }
    }
    changed_.notify_all();
  }
  void Done(std::exception_ptr failure) {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
      failure_ = failure;
    }
    changed_.notify_all();
  }
  void Abandon() {
    {
      std::lock_guard lock(mutex_);
      abandoned_ = true;
    }
    changed_.notify_all();
  }
  std::exception_ptr Failure() {
    std::lock_guard lock(mutex_);
    return failure_;
  }
  void Seed(RecordBatch* batch) { empty_.push_back(batch); }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<RecordBatch*> empty_;
  std::vector<RecordBatch*> full_;
  size_t nextFull_ = 0;
  bool done_ = false;
  bool abandoned_ = false;
  std::exception_ptr failure_;
};

// The parts of a record that counting reads, fetched before its turn: the
// parsing thread wrote them on another core.
void PrefetchRecord(const vFieldProvider* r) {
  const char* object = reinterpret_cast<const char*>(r);
  for (size_t offset = 0; offset < sizeof(vFieldProvider); offset += 64) __builtin_prefetch(object + offset);
  for (const vOptStr* field : {&r->uri, &r->uriLower, &r->referrer, &r->referrerLower, &r->userAgent})
    if (field->chars.data) {
      __builtin_prefetch(field->chars.data);
      __builtin_prefetch(field->chars.data + 64);
    }
}

inline bool IsLineEnd(unsigned char c) { return c <= '\r' && (c == '\n' || c == '\r' || c == 0); }

inline uint64_t HasZeroByte(uint64_t v) { return (v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull; }

const char* FindLineEnd(const char* p, const char* end) {
  constexpr uint64_t kLF = 0x0A0A0A0A0A0A0A0Aull, kCR = 0x0D0D0D0D0D0D0D0Dull;
  while (end - p >= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    if (HasZeroByte(w) | HasZeroByte(w ^ kLF) | HasZeroByte(w ^ kCR)) break;
    p += 8;
  }
  while (p < end && !IsLineEnd(static_cast<unsigned char>(*p))) ++p;
  return p;
}

// The parsing thread: the reader's content cut into lines, each parsed into
// the next free record.
void ParseAhead(vFieldProvider& format, vCommonTxtSource* reader, vRecordCatcher* catcher, BatchQueue& queue) {
  try {
    RecordBatch* batch = queue.TakeEmpty();
    if (!batch) return queue.Done(nullptr);
    vFieldProvider* record = batch->records[0].get();
    char* out = record->line.data;
    int length = 0;
    const volatile uint8_t* stop = format.stopFlag;
    // A finished line to its record; false when the catcher gave up.
    auto deliver = [&]() -> bool {
      out[length] = 0;
      const bool parsed = length > 0 && format.ParseLineInto(*record, out);
      length = 0;
      if (!parsed) return true;
      catcher->PrepareRecord(record);
      if (++batch->count == kBatchRecords) {
        queue.PutFull(batch);
        batch = queue.TakeEmpty();
        if (!batch) return false;
      }
      record = batch->records[size_t(batch->count)].get();
      out = record->line.data;
      return true;
    };
    auto block = std::make_unique_for_overwrite<char[]>(kReadBlockBytes);
    bool going = true;
    for (;;) {
      int n = reader->Read(block.get(), kReadBlockBytes);
      if (n < 0) n = 0;
      const char* p = block.get();
      const char* const end = p + n;
      while (p < end) {
        const char* q = FindLineEnd(p, end);
        // Characters after the 8192nd of a line are dropped up to its end.
        size_t take = size_t(q - p);
        if (take > size_t(kMaxLineChars - length)) take = size_t(kMaxLineChars - length);
        std::memcpy(out + length, p, take);
        length += int(take);
        if (q == end) break;
        if ((stop && *stop) || !deliver()) {
          going = false;
          break;
        }
        p = q + 1;
      }
      if (!going || n < kReadBlockBytes) break;
    }
    if (going && length > 0 && !(stop && *stop)) going = deliver();
    if (going && batch->count > 0)
      queue.PutFull(batch);
    queue.Done(nullptr);
  } catch (...) {
    queue.Done(std::current_exception());
  }
}

}  // namespace

bool vFieldProvider::ReadLogLinesAhead(vCommonTxtSource* reader, vRecordCatcher* catcher) {
  reader->Seek(0);
  std::vector<RecordBatch> batches(kBatches);
  BatchQueue queue;
  for (RecordBatch& batch : batches) {
    batch.records.reserve(kBatchRecords);
    for (int i = 0; i < kBatchRecords; ++i) {
      auto record = std::make_unique<vFieldProvider>(owner, RecordOnly{});
      record->addressKeys = addressKeys;
      record->stopFlag = stopFlag;
      GiveLayoutTo(*record);
      batch.records.push_back(std::move(record));
    }
    queue.Seed(&batch);
  }

  {
    std::thread parser(ParseAhead, std::ref(*this), reader, catcher, std::ref(queue));
    // However the catching ends, the parser is told and waited for before the
    // batches go.
    struct Joiner {
      BatchQueue& queue;
      std::thread& parser;
      ~Joiner() {
        queue.Abandon();
        parser.join();
      }
    } joiner{queue, parser};

    bool stopped = false;
    while (!stopped) {
      RecordBatch* batch = queue.TakeFull();
      if (!batch) break;
      for (int i = 0; i < batch->count; ++i) {
        // The stop flag ends the catching at a line end, as the one-thread
        // reading does; lines parsed ahead of it are dropped.
        if (stopFlag && *stopFlag) {
          stopped = true;
          break;
        }
        if (i + 1 < batch->count) PrefetchRecord(batch->records[size_t(i) + 1].get());
        catcher->CatchRecord(batch->records[size_t(i)].get());
      }
      queue.PutEmpty(batch);
    }
  }
  if (std::exception_ptr failure = queue.Failure()) std::rethrow_exception(failure);
  return true;
}
