#include "platform/win32/Surface.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/rtl/PagesNow.h"

void FillPixels(uint32_t* p, ptrdiff_t count, uint32_t pixel) {
  if (count <= 0) return;
  const size_t n = size_t(count);
  const uint8_t byte = uint8_t(pixel);
  if (pixel == byte * 0x01010101u) {
    std::memset(p, byte, n * sizeof(uint32_t));
    return;
  }
  // A few pixels set one by one, then copied onward in doubling pieces, each
  // small enough to be read back from the first-level cache.
  constexpr size_t kSeed = 16, kMaxPiece = 4096;
  size_t done = std::min(n, kSeed);
  for (size_t i = 0; i < done; ++i) p[i] = pixel;
  while (done < n) {
    const size_t take = std::min({done, n - done, kMaxPiece});
    std::memcpy(p + done, p, take * sizeof(uint32_t));
    done += take;
  }
}

namespace {

// Blocks smaller than this come from the heap's own free room anyway; larger
// ones are mapped afresh by malloc each time.
constexpr size_t kKeptMinPixels = 32 * 1024;
// Two charts are in hand at a time (one drawn, one encoded), one more waits.
constexpr size_t kKeptMaxBlocks = 3;

struct KeptPixels {
  std::mutex mutex;
  int users = 0;
  std::vector<Surface::Pixels> blocks;
};

KeptPixels& Kept() {
  static KeptPixels* kept = new KeptPixels;  // surfaces may go at exit, after statics
  return *kept;
}

}  // namespace

SurfaceMemoryReuse::SurfaceMemoryReuse() {
  KeptPixels& k = Kept();
  std::lock_guard<std::mutex> lock(k.mutex);
  // Keeping a block then never needs room of its own (nor fails).
  k.blocks.reserve(kKeptMaxBlocks);
  ++k.users;
}

SurfaceMemoryReuse::~SurfaceMemoryReuse() {
  std::vector<Surface::Pixels> gone;
  KeptPixels& k = Kept();
  {
    std::lock_guard<std::mutex> lock(k.mutex);
    if (--k.users == 0) gone.swap(k.blocks);
  }
}

void SurfaceMemoryReuse::Keep(Surface::Pixels& pixels) {
  if (pixels.capacity() < kKeptMinPixels) return;
  KeptPixels& k = Kept();
  std::lock_guard<std::mutex> lock(k.mutex);
  if (k.users == 0 || k.blocks.size() >= kKeptMaxBlocks) return;
  k.blocks.push_back(std::move(pixels));
  pixels = Surface::Pixels();
}

Surface::Pixels SurfaceMemoryReuse::Take(size_t count) {
  Surface::Pixels pixels;
  if (count < kKeptMinPixels) return pixels;
  KeptPixels& k = Kept();
  std::lock_guard<std::mutex> lock(k.mutex);
  for (auto it = k.blocks.begin(); it != k.blocks.end(); ++it) {
    // A much larger block would hold memory the surface never uses.
    if (it->capacity() < count || it->capacity() - count > count / 8) continue;
    pixels = std::move(*it);
    k.blocks.erase(it);
    break;
  }
  return pixels;
}

Surface::Surface(int width, int height, bool bottomUp, uint32_t pixel)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), bottomUp_(bottomUp) {
  if (width_ == 0 || height_ == 0 || int64_t(width_) * int64_t(height_) > kMaxPixels) width_ = height_ = 0;
  const size_t count = size_t(width_) * size_t(height_);
  pixels_ = SurfaceMemoryReuse::Take(count);
  pixels_.clear();
  // Fresh room is filled whole at once: its pages are asked for in one go.
  ReserveNow(pixels_, count);
  pixels_.resize(count);
  Fill(pixel);
}

Surface::~Surface() { SurfaceMemoryReuse::Keep(pixels_); }

Surface& Surface::operator=(Surface&& other) noexcept {
  if (this == &other) return *this;
  SurfaceMemoryReuse::Keep(pixels_);
  width_ = other.width_;
  height_ = other.height_;
  bottomUp_ = other.bottomUp_;
  pixels_ = std::move(other.pixels_);
  other.width_ = other.height_ = 0;
  other.pixels_.clear();
  return *this;
}

size_t SurfaceMemoryReuse::KeptBlocks() {
  KeptPixels& k = Kept();
  std::lock_guard<std::mutex> lock(k.mutex);
  return k.blocks.size();
}

void Surface::Fill(uint32_t pixel) { FillPixels(pixels_.data(), ptrdiff_t(pixels_.size()), pixel); }

void Surface::Resize(int width, int height) {
  Surface resized(width, height, bottomUp_);
  int w = std::min(width_, resized.width_);
  int h = std::min(height_, resized.height_);
  for (int y = 0; y < h; ++y) std::copy(Row(y), Row(y) + w, resized.Row(y));
  *this = std::move(resized);
}
