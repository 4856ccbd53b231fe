// Threads kept for the short pieces of work that come back again and again
// in a run: a day's finishing, the helpers of the closing steps. On a virtual
// machine a thread's start and end cost far more than handing it a job: its
// stack is mapped and faulted in afresh each time, and given back at its end
// with a TLB flush on every processor the process runs on.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// One thread, one job at a time. The thread starts with the first job and
// ends with the object.
class KeptThread {
public:
  KeptThread() = default;
  ~KeptThread();
  KeptThread(const KeptThread&) = delete;
  KeptThread& operator=(const KeptThread&) = delete;

  // Hands the job over; the job before it must have been waited for. Throws
  // std::system_error when no thread can be had, the job then not taken. The
  // job must not throw: its failures are the caller's to catch.
  void Run(std::function<void()> job);
  // Until the job handed over last has ended; at once when there is none.
  void Wait();
  // A job was handed over and not yet waited for.
  bool Pending() const { return pending_; }

private:
  void Work();

  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> job_;
  bool busy_ = false;
  bool quit_ = false;
  // Only the owner's side reads and writes it.
  bool pending_ = false;
};

// A kept thread lent out of a pool shared by the whole process, and given
// back when the lease ends (after waiting for its job).
class KeptThreadLease {
public:
  KeptThreadLease();
  ~KeptThreadLease();
  KeptThreadLease(const KeptThreadLease&) = delete;
  KeptThreadLease& operator=(const KeptThreadLease&) = delete;

  KeptThread& operator*() { return *thread_; }
  KeptThread* operator->() { return thread_.get(); }

private:
  std::unique_ptr<KeptThread> thread_;
};
