// GIF chart pictures encoded and written on threads of their own while the
// report goes on with its pages. A picture is either handed over drawn (a
// bitmap) or as a chart still to draw, which a writer thread draws, encodes
// and writes. Pictures of one name are written in the order they were handed
// over, so a name used twice ends as the later picture, as when each was
// written at once.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "QolnLib/speed/KeptThread.h"
#include "platform/image/GifFile.h"
#include "platform/image/PixelBuffer.h"

class TBitmap;
class TChart;

class ChartImageWriter {
public:
  // Whether the run may use a second processor; on one the pictures are
  // written at once, as the thread would only take turns with the drawing.
  static bool Worthwhile();
  // Writer threads for a report on this machine: one per processor beside
  // the one rendering the pages, at most two. Each picture in hand holds a
  // whole bitmap and each thread its encoding room: with four the report
  // took some 1.5 MiB more at its peak, which became the run's, and was
  // done a few milliseconds sooner.
  static int ThreadsWorthwhile();

  explicit ChartImageWriter(int threads = 1);
  ~ChartImageWriter();  // waits for the pictures handed over
  ChartImageWriter(const ChartImageWriter&) = delete;
  ChartImageWriter& operator=(const ChartImageWriter&) = delete;

  int Threads() const { return threads_; }

  // Takes the drawn bitmap, whose pixels a thread encodes as they stand
  // (no copy); waits while a few bitmaps are still to be written, so the
  // bitmaps in memory stay few.
  void Add(std::unique_ptr<TBitmap> bitmap, std::string fileName);
  // Takes a chart to be drawn at width x height and written as a GIF. The
  // chart must stay as it is, and alive, while Busy(chart) says so.
  void AddChart(TChart* chart, int width, int height, std::string fileName);
  // Whether a chart handed over is not yet drawn.
  bool Busy(const TChart* chart);
  // Draws and writes one waiting picture on the calling thread, or, when
  // none can be taken, waits until a thread has finished one. For a caller
  // that needs a chart back.
  void HelpOrWait();
  // Frees the bitmaps handed over by Add and written so far, on the thread
  // that draws: called before the next bitmap is made, so that it can take
  // their room.
  void FreeWritten();
  // Encodes and writes one picture at once: why it could not be written
  // (the reasons TGIFImage::SaveToFile gives), empty when it was. scratch,
  // when given, is the encoding's room kept from one picture to the next.
  static std::string WriteGif(const PixelView& view, const std::string& fileName, GifScratch* scratch = nullptr);
  // Helps with the pictures still waiting, then waits for every picture
  // handed over. Each that could not be drawn or written gives its file name
  // and the reason, in the order they were handed over.
  std::vector<std::pair<std::string, std::string>> Finish();

private:
  struct Job {
    uint64_t order = 0;
    std::unique_ptr<TBitmap> bitmap;  // or chart
    TChart* chart = nullptr;
    int width = 0;
    int height = 0;
    std::string fileName;
  };
  struct Failure {
    uint64_t order;
    std::string fileName;
    std::string reason;
  };
  // One bitmap waits while another is encoded: the drawing keeps pace with
  // the encoding, and every further bitmap waiting is a whole picture's
  // memory held at the end of the run, where its memory peaks.
  static constexpr size_t kMaxWaitingBitmaps = 1;

  void Work();
  void Start(std::unique_lock<std::mutex>& lock);
  // The first waiting job whose name no thread is writing now; false when
  // there is none. Called with the lock held.
  bool TakeJob(Job& job);
  // Draws (for a chart) and writes the job outside the lock, then books it.
  void Run(Job& job, GifScratch& scratch);

  const int threads_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> jobs_;
  size_t waitingBitmaps_ = 0;
  std::multiset<std::string> writing_;        // names being written now
  std::multiset<const TChart*> busyCharts_;   // handed over, not yet drawn
  std::vector<std::unique_ptr<TBitmap>> written_;
  uint64_t nextOrder_ = 0;
  bool stop_ = false;
  std::vector<Failure> failures_;
  // Threads kept from the run's closing steps where there are some.
  std::vector<std::unique_ptr<KeptThreadLease>> workers_;
  GifScratch helperScratch_;  // the helping caller's room, used under its own turn only
};
