/*
 * Gathers paths into batches of about 64 KB and counts them in order on a second thread. Add fills
 * a batch that only the giver touches, without locking; HandOver moves it into a queue under the
 * mutex, and Work takes batches off the front and counts them unlocked. Finish hands over the
 * remainder and joins the thread, so no path may be added after it.
 */
#include "app/statistics/PathsCountedAside.h"

#include <utility>

#include "app/statistics/PathPieces.h"
#include "app/statistics/vPathCollection.h"

PathsCountedAside::PathsCountedAside(vPathCollection* into) : into_(into) {
  thread_ = std::thread([this] { Work(); });
}

PathsCountedAside::~PathsCountedAside() {
  try {
    Finish();
  } catch (...) {
  }
}

void PathsCountedAside::Add(std::string_view path) {
  filling_.bytes.append(path);
  filling_.ends.push_back(uint32_t(filling_.bytes.size()));
  if (filling_.bytes.size() >= kBatchBytes) HandOver();
}

void PathsCountedAside::Add(std::span<const uint32_t> pieces, const PathPieces& numbering) {
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) filling_.bytes += '*';
    filling_.bytes.append(numbering.Text(pieces[i]));
  }
  filling_.ends.push_back(uint32_t(filling_.bytes.size()));
  if (filling_.bytes.size() >= kBatchBytes) HandOver();
}

void PathsCountedAside::HandOver() {
  if (filling_.ends.empty()) return;
  std::unique_lock<std::mutex> lock(mutex_);
  // A failure also ends the wait, since the thread that would make room has returned.
  changed_.wait(lock, [this] { return waiting_.size() < kMaxWaiting || failure_; });
  waiting_.push_back(std::move(filling_));
  filling_ = Batch();
  changed_.notify_all();
}

void PathsCountedAside::Finish() {
  if (thread_.joinable()) {
    HandOver();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
      changed_.notify_all();
    }
    thread_.join();
  }
  // Read without the lock because the thread is joined; the exchange makes a second Finish return
  // quietly.
  if (std::exception_ptr failure = std::exchange(failure_, nullptr)) std::rethrow_exception(failure);
}

void PathsCountedAside::Work() {
  for (;;) {
    Batch batch;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return !waiting_.empty() || done_; });
      // Tested on the queue rather than on done_, so batches handed over before Finish are still
      // counted.
      if (waiting_.empty()) return;
      batch = std::move(waiting_.front());
      waiting_.pop_front();
      changed_.notify_all();
    }
    try {
      uint32_t start = 0;
      for (const uint32_t end : batch.ends) {
        if (into_) into_->CountItem(std::string_view(batch.bytes).substr(start, end - start));
        start = end;
      }
    } catch (...) {
      // What is left is dropped: the giver hears of it at Finish.
      std::lock_guard<std::mutex> lock(mutex_);
      failure_ = std::current_exception();
      waiting_.clear();
      changed_.notify_all();
      return;
    }
  }
}
