// An in-memory 32-bit picture: what windows, bitmaps and device contexts
// draw into. A pixel is a uint32_t 0xAARRGGBB in native byte order (bytes
// B, G, R, A on little-endian machines: cairo's ARGB32). GDI drawing keeps the
// alpha byte at 0xFF, so every surface is opaque.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/Win32Types.h"

// COLORREF (0x00BBGGRR) to an opaque pixel and back.
constexpr uint32_t ColorToPixel(COLORREF c) {
  return 0xFF000000u | (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}
constexpr COLORREF PixelToColor(uint32_t p) { return RGB(BYTE(p >> 16), BYTE(p >> 8), BYTE(p)); }
constexpr uint32_t kOpaqueBlack = 0xFF000000u;

// Sets n pixels from p on to pixel (none when n <= 0). The plain loop is compiled to one store a
// pixel; pictures are filled whole several times each, so this goes through
// the library's wide moves instead.
void FillPixels(uint32_t* p, ptrdiff_t n, uint32_t pixel);

class Surface {
public:
  // Most pixels a surface holds (256 MB); a larger request gives an empty surface.
  static constexpr int64_t kMaxPixels = int64_t(1) << 26;

  // A surface of 0x0 is allowed (a window not yet sized). Negative sizes count as 0.
  // New pixels are opaque black unless another pixel is given. bottomUp stores
  // the last row first in memory, as a bottom-up DIB section exposes its bits;
  // Row() hides the order.
  Surface(int width = 0, int height = 0, bool bottomUp = false, uint32_t pixel = kOpaqueBlack);
  ~Surface();
  Surface(const Surface&) = default;
  Surface& operator=(const Surface&) = default;
  Surface(Surface&& other) noexcept = default;
  Surface& operator=(Surface&& other) noexcept;

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Bytes from one row to the next in memory (width * 4).
  int Stride() const { return width_ * 4; }
  bool BottomUp() const { return bottomUp_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }

  // The first byte of memory (the bottom row when bottomUp); null when empty.
  uint8_t* Data() { return pixels_.empty() ? nullptr : reinterpret_cast<uint8_t*>(pixels_.data()); }
  const uint8_t* Data() const {
    return pixels_.empty() ? nullptr : reinterpret_cast<const uint8_t*>(pixels_.data());
  }
  // Row y counted from the top; y must be in [0, Height()).
  uint32_t* Row(int y) { return pixels_.data() + size_t(bottomUp_ ? height_ - 1 - y : y) * size_t(width_); }
  const uint32_t* Row(int y) const {
    return pixels_.data() + size_t(bottomUp_ ? height_ - 1 - y : y) * size_t(width_);
  }

  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  // 0 outside the surface.
  uint32_t Pixel(int x, int y) const { return Contains(x, y) ? Row(y)[x] : 0; }
  // Ignored outside the surface.
  void SetPixel(int x, int y, uint32_t pixel) {
    if (Contains(x, y)) Row(y)[x] = pixel;
  }

  void Fill(uint32_t pixel);
  // New size; the overlapping top-left part keeps its pixels, new ones are
  // opaque black. Too large a size empties the surface, as in the constructor.
  void Resize(int width, int height);

private:
  int width_ = 0;
  int height_ = 0;
  bool bottomUp_ = false;
  // Leaves new pixels unset, so fresh ones are written once, with their colour.
  template <class T>
  struct UnsetAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
      using other = UnsetAllocator<U>;
    };
    UnsetAllocator() = default;
    template <class U>
    UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept {
      ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
      ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
  };

public:
  // The pixels' memory, as kept between surfaces.
  using Pixels = std::vector<uint32_t, UnsetAllocator<uint32_t>>;

private:
  Pixels pixels_;
};

// While one of these lives, the pixels of large surfaces that go are kept (a
// few) for the next surface of about their size. A report draws its charts,
// each a fresh picture of the same size, one after another: fresh memory
// there costs a page fault on every page touched, kept memory none. What is
// kept goes back when the last of these ends.
class SurfaceMemoryReuse {
public:
  SurfaceMemoryReuse();
  ~SurfaceMemoryReuse();
  SurfaceMemoryReuse(const SurfaceMemoryReuse&) = delete;
  SurfaceMemoryReuse& operator=(const SurfaceMemoryReuse&) = delete;

  // How many blocks are kept now, for tests.
  static size_t KeptBlocks();

  // Moves the pixels into the kept blocks when one of these lives and they
  // are worth keeping (else leaves them); a kept block that holds count
  // pixels without much waste, or an empty one.
  static void Keep(Surface::Pixels& pixels);
  static Surface::Pixels Take(size_t count);
};

// Writes the surface as a PNG file of exactly its size (opaque, alpha ignored).
// False with the reason in *error (when given) for an empty surface or a write failure.
bool SaveSurfaceToPng(const Surface& surface, const std::string& path, std::string* error = nullptr);
