/*
 * Writes chart pictures as GIF files on worker threads. Add queues a finished bitmap and AddChart
 * a chart still to be drawn; TakeJob hands a job to a worker, or to the calling thread in
 * HelpOrWait and Finish, and Run draws, encodes and records the outcome. mutex_ guards the queue
 * and the sets of busy charts and names, and changed_ wakes those waiting on them. Finish drains
 * the queue, ends the workers and returns the failures.
 */
#include "app/reports/ChartImageWriter.h"

#include <algorithm>
#include <exception>

#include "app/analysis/Processors.h"
#include "app/reports/ChartImages.h"
#include "platform/chart/ChartExport.h"
#include "platform/image/ImageFile.h"
#include "platform/vcl/Pictures.h"

namespace {

constexpr int kMaxThreads = 2;

}  // namespace

bool ChartImageWriter::Worthwhile() { return UsableProcessors() >= 2; }

// Leaves one processor to the caller: 2 usable ones give 1 thread, 3 or more give 2.
int ChartImageWriter::ThreadsWorthwhile() { return std::clamp(UsableProcessors() - 1, 1, kMaxThreads); }

ChartImageWriter::ChartImageWriter(int threads) : threads_(std::max(threads, 1)) {}

ChartImageWriter::~ChartImageWriter() { Finish(); }

std::string ChartImageWriter::WriteGif(const PixelView& view, const std::string& fileName, GifScratch* scratch) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!EncodeGif(view, bytes, &error, scratch)) return fileName + ": " + error;
  if (!WriteImageFileBytes(fileName, bytes, &error)) return "Cannot create file " + error;
  return {};
}

// The caller holds mutex_, as the lock parameter shows. Each queued job adds at most one worker,
// until threads_ of them run.
void ChartImageWriter::Start(std::unique_lock<std::mutex>&) {
  if (int(workers_.size()) >= threads_) return;
  // Finish leaves this set; without the reset, workers started afterwards would end as soon as the
  // queue was empty.
  stop_ = false;
  auto worker = std::make_unique<KeptThreadLease>();
  (*worker)->Run([this] { Work(); });
  workers_.push_back(std::move(worker));
}

void ChartImageWriter::Add(std::unique_ptr<TBitmap> bitmap, std::string fileName) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Holds the caller back while too many bitmaps are queued, which bounds their memory; TakeJob
  // makes room. Chart jobs hold no bitmap yet, so AddChart does not wait.
  changed_.wait(lock, [this] { return waitingBitmaps_ < kMaxWaitingBitmaps; });
  Job job;
  job.order = nextOrder_++;
  job.bitmap = std::move(bitmap);
  job.fileName = std::move(fileName);
  jobs_.push_back(std::move(job));
  ++waitingBitmaps_;
  Start(lock);
  changed_.notify_all();
}

// Only the pointer is queued and another thread may draw from it later, so the chart must stay
// alive and unchanged until Busy answers false for it.
void ChartImageWriter::AddChart(TChart* chart, int width, int height, std::string fileName) {
  std::unique_lock<std::mutex> lock(mutex_);
  Job job;
  job.order = nextOrder_++;
  job.chart = chart;
  job.width = width;
  job.height = height;
  job.fileName = std::move(fileName);
  jobs_.push_back(std::move(job));
  busyCharts_.insert(chart);
  Start(lock);
  changed_.notify_all();
}

bool ChartImageWriter::Busy(const TChart* chart) {
  std::lock_guard<std::mutex> lock(mutex_);
  return busyCharts_.count(chart) != 0;
}

// Needs mutex_ held. False does not mean an empty queue: the jobs left may all wait for names
// being written.
bool ChartImageWriter::TakeJob(Job& job) {
  for (auto it = jobs_.begin(); it != jobs_.end(); ++it) {
    // A later picture of a name being written waits for it, so the later
    // one is what the file ends as.
    if (writing_.count(it->fileName)) continue;
    job = std::move(*it);
    jobs_.erase(it);
    if (job.bitmap) --waitingBitmaps_;
    writing_.insert(job.fileName);
    changed_.notify_all();
    return true;
  }
  return false;
}

void ChartImageWriter::Run(Job& job, GifScratch& scratch) {
  std::unique_ptr<TBitmap> drawn;
  std::string reason;
  if (job.chart) {
    // The reasons SaveChartImage gives for a picture it draws itself.
    try {
      drawn = TeeCreateBitmap(job.chart, clWhite, TRect(0, 0, job.width, job.height), pf32bit);
      if (drawn->Empty()) reason = job.fileName + ": the picture is empty";
    } catch (...) {
      reason = ReasonOfCurrentException();
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Encoding needs only the drawn bitmap, so the chart is released before it, also when
      // drawing threw.
      busyCharts_.erase(busyCharts_.find(job.chart));
      changed_.notify_all();
    }
    if (reason.empty()) reason = WriteGif(drawn->View(), job.fileName, &scratch);
    // Freed here, where it was made, before this thread draws its next one.
    drawn.reset();
  } else {
    reason = WriteGif(job.bitmap->View(), job.fileName, &scratch);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  writing_.erase(writing_.find(job.fileName));
  // The bitmap is handed back rather than freed on this thread; FreeWritten or Finish lets it go.
  if (job.bitmap) written_.push_back(std::move(job.bitmap));
  if (!reason.empty()) failures_.push_back(Failure{job.order, std::move(job.fileName), std::move(reason)});
  changed_.notify_all();
}

void ChartImageWriter::HelpOrWait() {
  Job job;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!TakeJob(job)) {
      const size_t before = busyCharts_.size() + writing_.size() + jobs_.size();
      if (before == 0) return;
      // One wait without a condition: any wake-up returns, so the caller has to check again for
      // what it needs.
      changed_.wait(lock);
      return;
    }
  }
  // The scratch is used outside the lock, here and in Finish, so these two must not run at the
  // same time.
  Run(job, helperScratch_);
}

void ChartImageWriter::FreeWritten() {
  // Declared before the lock, so it is destroyed after it: the bitmaps are freed with the mutex
  // already released.
  std::vector<std::unique_ptr<TBitmap>> written;
  std::lock_guard<std::mutex> lock(mutex_);
  written.swap(written_);
}

std::vector<std::pair<std::string, std::string>> ChartImageWriter::Finish() {
  // The caller's own processor is free now: it takes pictures as the
  // threads do, instead of only waiting for them.
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (jobs_.empty()) break;
      if (!TakeJob(job)) {
        changed_.wait(lock);
        continue;
      }
    }
    Run(job, helperScratch_);
  }
  {
    std::unique_lock<std::mutex> lock(mutex_);
    stop_ = true;
    changed_.notify_all();
  }
  // Waits without mutex_, which the workers still need to record their last jobs.
  for (std::unique_ptr<KeptThreadLease>& worker : workers_) (*worker)->Wait();
  workers_.clear();
  std::lock_guard<std::mutex> lock(mutex_);
  written_.clear();
  // Jobs can end out of turn, so the failures are put back in the order the pictures were added.
  std::sort(failures_.begin(), failures_.end(), [](const Failure& a, const Failure& b) { return a.order < b.order; });
  std::vector<std::pair<std::string, std::string>> told;
  for (Failure& f : failures_) told.emplace_back(std::move(f.fileName), std::move(f.reason));
  failures_.clear();
  return told;
}

void ChartImageWriter::Work() {
  // The pictures are mostly of one size: each after the first is encoded in
  // the room the one before used.
  GifScratch scratch;
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // The condition itself takes the job, under the lock; waking with neither bitmap nor chart
      // therefore means stop.
      changed_.wait(lock, [&] { return TakeJob(job) || (stop_ && jobs_.empty()); });
      if (!job.bitmap && !job.chart) return;
    }
    Run(job, scratch);
  }
}
