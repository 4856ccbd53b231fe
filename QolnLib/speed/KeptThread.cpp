#include "QolnLib/speed/KeptThread.h"

#include <utility>
#include <vector>

KeptThread::~KeptThread() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void KeptThread::Run(std::function<void()> job) {
  if (!thread_.joinable()) {
    // Before the job is set, so that a thread refused leaves nothing behind.
    thread_ = std::thread([this] { Work(); });
  }
  {
    std::lock_guard lock(mutex_);
    job_ = std::move(job);
    busy_ = true;
  }
  pending_ = true;
  changed_.notify_all();
}

void KeptThread::Wait() {
  if (!pending_) return;
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !busy_; });
  pending_ = false;
}

void KeptThread::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return busy_ || quit_; });
    if (!busy_) return;
    std::function<void()> job = std::move(job_);
    lock.unlock();
    job();
    // What the job holds goes before its end is told.
    job = nullptr;
    lock.lock();
    busy_ = false;
    changed_.notify_all();
  }
}

namespace {

// The threads not lent out. They end with the process, each after its job.
class KeptThreadPool {
public:
  std::unique_ptr<KeptThread> Take() {
    std::lock_guard lock(mutex_);
    if (idle_.empty()) return std::make_unique<KeptThread>();
    std::unique_ptr<KeptThread> thread = std::move(idle_.back());
    idle_.pop_back();
    return thread;
  }
  void GiveBack(std::unique_ptr<KeptThread> thread) {
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(thread));
  }

private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<KeptThread>> idle_;
};

KeptThreadPool& Pool() {
  static KeptThreadPool pool;
  return pool;
}

}  // namespace

KeptThreadLease::KeptThreadLease() : thread_(Pool().Take()) {}

KeptThreadLease::~KeptThreadLease() {
  thread_->Wait();
  Pool().GiveBack(std::move(thread_));
}
