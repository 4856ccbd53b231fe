// GIF chart pictures encoded and written on a thread of their own while the
// report goes on drawing the next chart and writing its pages. Pictures are
// written in the order they were handed over, so a name used twice ends as
// the later picture, as when each was written at once.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/image/PixelBuffer.h"

class ChartImageWriter {
public:
  // Whether the run may use a second processor; on one the pictures are
  // written at once, as the thread would only take turns with the drawing.
  static bool Worthwhile();

  ChartImageWriter() = default;
  ~ChartImageWriter();  // waits for the pictures handed over
  ChartImageWriter(const ChartImageWriter&) = delete;
  ChartImageWriter& operator=(const ChartImageWriter&) = delete;

  // Copies the pixels; waits while a few pictures are still to be written,
  // so the copies in memory stay few.
  void Add(const PixelView& view, std::string fileName);
  // Encodes and writes one picture at once: why it could not be written
  // (the reasons TGIFImage::SaveToFile gives), empty when it was.
  static std::string WriteGif(const PixelView& view, const std::string& fileName);
  // Waits for every picture handed over. Each that could not be written
  // gives its file name and the reason, in the order they were handed over.
  std::vector<std::pair<std::string, std::string>> Finish();

private:
  struct Job {
    PixelBuffer pixels;
    std::string fileName;
  };
  static constexpr size_t kMaxWaiting = 3;
  void Work();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> jobs_;
  bool stop_ = false;
  std::vector<std::pair<std::string, std::string>> failures_;
  std::thread thread_;
};
