// vMREWSynchronizer: a many-readers/one-writer lock. Reads nest per thread
// and never block a thread that already reads; one thread at a time writes,
// writes nest, and a thread that reads may ask to write (it gets the write
// once it is the only thread that reads). The engines' painting takes it for
// writing (CANVASCOMMONSET); a book's host also takes one around its commands.
//
// Misuse fails loudly in every build: an EndRead by a thread that holds no
// read, and an EndWrite by a thread that does not write, throw
// std::logic_error and leave the lock as it was.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "QolnLib/core/Optimum.h"

// One reading thread (id 0 marks a free record) and how many reads it holds.
struct vActiveThreadRecord {
  uint32_t threadId;
  int32_t recursionCount;
};

// Resizes an owned array, keeping the first min(old, new) items; with zero
// fill the new items past the old length are zeroed. A new length of 0 frees it.
template <class T>
void MREWResizeArray(std::unique_ptr<T[]>* array, int32_t* length, int32_t newLength, bool zeroFill) {
  if (newLength == *length) return;
  if (newLength <= 0) {
    array->reset();
    *length = 0;
    return;
  }
  auto fresh = std::make_unique_for_overwrite<T[]>(size_t(newLength));
  const int32_t kept = *length < newLength ? *length : newLength;
  for (int32_t i = 0; i < kept; ++i) fresh[size_t(i)] = (*array)[size_t(i)];
  if (zeroFill && newLength > kept) VZeroMem(&fresh[size_t(kept)], unsigned(sizeof(T) * size_t(newLength - kept)));
  *array = std::move(fresh);
  *length = newLength;
}

class vMREWSynchronizer {
public:
  vMREWSynchronizer();
  // Waits until no other thread reads or writes, then tears the lock down;
  // whatever this thread itself still holds is let go first.
  virtual ~vMREWSynchronizer();
  vMREWSynchronizer(const vMREWSynchronizer&) = delete;
  vMREWSynchronizer& operator=(const vMREWSynchronizer&) = delete;

  void BeginRead();
  void EndRead();
  void BeginWrite();
  void EndWrite();
  // A thread waits to write and every registered reader is that thread.
  bool WriterIsOnlyReader() const;

  // While nobody writes: the reads held by all threads; while a thread
  // writes: its write depth.
  int32_t Count() const;
  bool Writing() const;
  // The calling thread holds the write lock.
  bool IsWriter() const;
  // The number of thread records that searches visit.
  int32_t RecordHigh() const;

private:
  bool WriterIsOnlyReaderLocked() const;
  vActiveThreadRecord* FindRecord(uint32_t threadId);
  vActiveThreadRecord& RegisterReader(uint32_t threadId);

  std::recursive_mutex lock_;            // held by the writer for the whole write
  mutable std::mutex guard_;             // guards every field below
  std::condition_variable readersGone_;  // a waiting writer is told the readers left
  int32_t count_ = 0;
  int32_t savedCount_ = 0;  // the read total put aside while a thread writes
  int32_t recordHigh_ = 0;
  int32_t recordLength_ = 0;  // always recordHigh_ + 1: the last record is spare
  std::unique_ptr<vActiveThreadRecord[]> records_;
  uint32_t writeRequester_ = 0;
  uint32_t writer_ = 0;
  bool writing_ = false;
};
