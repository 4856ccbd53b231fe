#include "QolnLib/display/vMREWSynchronizer.h"

#include <atomic>
#include <stdexcept>

namespace {

constexpr int32_t kFirstRecords = 4;
constexpr int32_t kGrowth = 3;

// A small id per thread (0 never: it marks a free record).
uint32_t CurrentThreadId() {
  static std::atomic<uint32_t> next{1};
  thread_local const uint32_t id = next.fetch_add(1);
  return id;
}

}  // namespace

vMREWSynchronizer::vMREWSynchronizer() {
  MREWResizeArray(&records_, &recordLength_, kFirstRecords, true);
  recordHigh_ = kFirstRecords - 1;
}

vMREWSynchronizer::~vMREWSynchronizer() {
  BeginWrite();
  int32_t depth = 0;
  {
    std::lock_guard g(guard_);
    depth = count_;
    count_ = savedCount_ = 0;
    writing_ = false;
    writer_ = 0;
  }
  // A mutex must never be destroyed locked: every level this thread holds goes.
  for (int32_t i = 0; i < depth; ++i) lock_.unlock();
  MREWResizeArray(&records_, &recordLength_, 0, false);
  recordHigh_ = 0;
}

vActiveThreadRecord* vMREWSynchronizer::FindRecord(uint32_t threadId) {
  for (int32_t i = 0; i < recordHigh_; ++i)
    if (records_[size_t(i)].threadId == threadId) return &records_[size_t(i)];
  return nullptr;
}

vActiveThreadRecord& vMREWSynchronizer::RegisterReader(uint32_t threadId) {
  if (vActiveThreadRecord* own = FindRecord(threadId)) return *own;
  for (int32_t i = 0; i < recordHigh_; ++i) {
    vActiveThreadRecord& r = records_[size_t(i)];
    if (r.threadId == 0) {
      r = vActiveThreadRecord{threadId, 0};
      return r;
    }
  }
  // The former spare record takes the thread; the array keeps one spare after it.
  const int32_t at = recordHigh_;
  MREWResizeArray(&records_, &recordLength_, recordLength_ + kGrowth, true);
  recordHigh_ += kGrowth;
  records_[size_t(at)] = vActiveThreadRecord{threadId, 0};
  return records_[size_t(at)];
}

bool vMREWSynchronizer::WriterIsOnlyReaderLocked() const {
  if (writeRequester_ == 0) return false;
  for (int32_t i = 0; i < recordHigh_; ++i) {
    const uint32_t id = records_[size_t(i)].threadId;
    if (id != 0 && id != writeRequester_) return false;
  }
  return true;
}

bool vMREWSynchronizer::WriterIsOnlyReader() const {
  std::lock_guard g(guard_);
  return WriterIsOnlyReaderLocked();
}

void vMREWSynchronizer::BeginRead() {
  const uint32_t self = CurrentThreadId();
  {
    std::lock_guard g(guard_);
    if (writing_ && writer_ == self) {
      // The writer's reads are counted into the total it gets back when the
      // write ends, so a read begun inside a write may end after it.
      ++RegisterReader(self).recursionCount;
      ++savedCount_;
      return;
    }
    // A thread that already reads never waits: no writer passes while it reads.
    if (vActiveThreadRecord* own = FindRecord(self)) {
      ++own->recursionCount;
      ++count_;
      return;
    }
  }
  // A new reader waits here while another thread writes or is about to.
  std::lock_guard entry(lock_);
  std::lock_guard g(guard_);
  ++RegisterReader(self).recursionCount;
  ++count_;
}

void vMREWSynchronizer::EndRead() {
  const uint32_t self = CurrentThreadId();
  std::lock_guard g(guard_);
  vActiveThreadRecord* own = FindRecord(self);
  if (!own) throw std::logic_error("vMREWSynchronizer::EndRead: the thread holds no read (I < endThreadIndex)");
  if (--own->recursionCount == 0) own->threadId = 0;
  if (writing_) {
    --savedCount_;
    return;
  }
  --count_;
  if (count_ == 0 || WriterIsOnlyReaderLocked()) readersGone_.notify_all();
}

void vMREWSynchronizer::BeginWrite() {
  const uint32_t self = CurrentThreadId();
  lock_.lock();
  std::unique_lock g(guard_);
  if (!writing_) {
    writeRequester_ = self;
    readersGone_.wait(g, [this] { return count_ == 0 || WriterIsOnlyReaderLocked(); });
    savedCount_ = count_;
    count_ = 0;
    writeRequester_ = 0;
    writing_ = true;
    writer_ = self;
  }
  ++count_;
}

void vMREWSynchronizer::EndWrite() {
  const uint32_t self = CurrentThreadId();
  {
    std::lock_guard g(guard_);
    if (!writing_ || writer_ != self)
      throw std::logic_error("vMREWSynchronizer::EndWrite: the thread does not write");
    if (--count_ == 0) {
      count_ = savedCount_;
      savedCount_ = 0;
      writing_ = false;
      writer_ = 0;
    }
  }
  lock_.unlock();
}

int32_t vMREWSynchronizer::Count() const {
  std::lock_guard g(guard_);
  return count_;
}

bool vMREWSynchronizer::Writing() const {
  std::lock_guard g(guard_);
  return writing_;
}

bool vMREWSynchronizer::IsWriter() const {
  std::lock_guard g(guard_);
  return writing_ && writer_ == CurrentThreadId();
}

int32_t vMREWSynchronizer::RecordHigh() const {
  std::lock_guard g(guard_);
  return recordHigh_;
}
