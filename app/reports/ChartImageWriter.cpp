#include "app/reports/ChartImageWriter.h"

#include <algorithm>

#include "app/analysis/Processors.h"
#include "platform/image/GifFile.h"
#include "platform/image/ImageFile.h"
#include "platform/vcl/Pictures.h"

bool ChartImageWriter::Worthwhile() { return UsableProcessors() >= 2; }

ChartImageWriter::~ChartImageWriter() { Finish(); }

std::string ChartImageWriter::WriteGif(const PixelView& view, const std::string& fileName, GifScratch* scratch) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!EncodeGif(view, bytes, &error, scratch)) return fileName + ": " + error;
  if (!WriteImageFileBytes(fileName, bytes, &error)) return "Cannot create file " + error;
  return {};
}

void ChartImageWriter::Add(std::unique_ptr<TBitmap> bitmap, std::string fileName) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return jobs_.size() < kMaxWaiting; });
  jobs_.push_back(Job{std::move(bitmap), std::move(fileName)});
  if (!thread_.joinable()) {
    stop_ = false;
    thread_ = std::thread([this] { Work(); });
  }
  changed_.notify_all();
}

void ChartImageWriter::FreeWritten() {
  std::vector<std::unique_ptr<TBitmap>> written;
  std::lock_guard<std::mutex> lock(mutex_);
  written.swap(written_);
}

std::vector<std::pair<std::string, std::string>> ChartImageWriter::Finish() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    stop_ = true;
    changed_.notify_all();
  }
  if (thread_.joinable()) thread_.join();
  std::lock_guard<std::mutex> lock(mutex_);
  written_.clear();
  return std::exchange(failures_, {});
}

void ChartImageWriter::Work() {
  // The pictures are mostly of one size: each after the first is encoded in
  // the room the one before used.
  GifScratch scratch;
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return !jobs_.empty() || stop_; });
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
      changed_.notify_all();
    }
    std::string reason = WriteGif(job.bitmap->View(), job.fileName, &scratch);
    std::lock_guard<std::mutex> lock(mutex_);
    written_.push_back(std::move(job.bitmap));
    if (!reason.empty()) failures_.emplace_back(std::move(job.fileName), std::move(reason));
  }
}
