// PathsCountedAside: click paths counted into a path collection on a thread
// of its own, in the order they are given, while the giver goes on. The
// closing of the whole range's visits at the end of a run gives one path for
// most visits; counting it there (splitting it into pages, numbering them,
// finding its row) is a large part of that walk, which nothing else runs
// beside. The collection is the thread's alone until Finish.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class PathPieces;
class vPathCollection;

class PathsCountedAside {
public:
  explicit PathsCountedAside(vPathCollection* into);
  // Waits for the paths given; a failure there is lost (call Finish to hear it).
  ~PathsCountedAside();
  PathsCountedAside(const PathsCountedAside&) = delete;
  PathsCountedAside& operator=(const PathsCountedAside&) = delete;

  // Copies the path to be counted once.
  void Add(std::string_view path);
  // The same for the path of these pieces of the numbering, joined by '*'
  // straight into the copy.
  void Add(std::span<const uint32_t> pieces, const PathPieces& numbering);
  // Counts what is left and waits until every path given is counted; throws
  // what the counting threw.
  void Finish();

private:
  // Paths end to end and where each ends.
  struct Batch {
    std::string bytes;
    std::vector<uint32_t> ends;
  };
  static constexpr size_t kBatchBytes = 64 * 1024;
  // Batches handed over and not counted yet, at most: the copies stay few.
  static constexpr size_t kMaxWaiting = 4;
  void HandOver();
  void Work();

  vPathCollection* into_;
  Batch filling_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Batch> waiting_;
  bool done_ = false;
  std::exception_ptr failure_;
  std::thread thread_;
};
