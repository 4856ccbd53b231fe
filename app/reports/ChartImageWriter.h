// GIF chart pictures encoded and written on a thread of their own while the
// report goes on drawing the next chart and writing its pages. Pictures are
// written in the order they were handed over, so a name used twice ends as
// the later picture, as when each was written at once.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/image/PixelBuffer.h"

class TBitmap;
struct GifScratch;

class ChartImageWriter {
public:
  // Whether the run may use a second processor; on one the pictures are
  // written at once, as the thread would only take turns with the drawing.
  static bool Worthwhile();

  ChartImageWriter() = default;
  ~ChartImageWriter();  // waits for the pictures handed over
  ChartImageWriter(const ChartImageWriter&) = delete;
  ChartImageWriter& operator=(const ChartImageWriter&) = delete;

  // Takes the drawn bitmap, whose pixels the thread encodes as they stand
  // (no copy); waits while a few pictures are still to be written, so the
  // bitmaps in memory stay few.
  void Add(std::unique_ptr<TBitmap> bitmap, std::string fileName);
  // Frees the bitmaps written so far, on the thread that draws: freeing one
  // gives back a handle that the drawing's handle table holds. Called before
  // the next bitmap is made, so that it can take their room.
  void FreeWritten();
  // Encodes and writes one picture at once: why it could not be written
  // (the reasons TGIFImage::SaveToFile gives), empty when it was. scratch,
  // when given, is the encoding's room kept from one picture to the next.
  static std::string WriteGif(const PixelView& view, const std::string& fileName, GifScratch* scratch = nullptr);
  // Waits for every picture handed over. Each that could not be written
  // gives its file name and the reason, in the order they were handed over.
  std::vector<std::pair<std::string, std::string>> Finish();

private:
  struct Job {
    std::unique_ptr<TBitmap> bitmap;
    std::string fileName;
  };
  // One picture waits while another is encoded: the drawing keeps pace with
  // the encoding, and every further bitmap waiting is a whole picture's
  // memory held at the end of the run, where its memory peaks.
  static constexpr size_t kMaxWaiting = 1;
  void Work();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> jobs_;
  std::vector<std::unique_ptr<TBitmap>> written_;
  bool stop_ = false;
  std::vector<std::pair<std::string, std::string>> failures_;
  std::thread thread_;
};
