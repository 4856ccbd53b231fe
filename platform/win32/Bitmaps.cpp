/*
 * Creates bitmaps behind handles in the GDI handle table and keeps their pixels in a 32-bit
 * Surface, whatever depth was asked for. A 16-bit DIB section also has bits16, the memory its
 * owner writes directly. PullBits carries that memory into the surface and PushBits carries the
 * surface back, with pushed_ recording the state at the last transfer. The creating functions
 * return 0 for arguments they refuse.
 */
#include "platform/win32/Bitmaps.h"

#include <cstring>
#include <memory>

#include "platform/win32/DeviceContext.h"

namespace {

GdiHandleTable& Table() { return GdiHandleTable::Instance(); }

constexpr int kMaxSide = 32767;

bool SizeOk(int width, int height) {
  return width >= 0 && height >= 0 && width <= kMaxSide && height <= kMaxSide &&
         int64_t(width) * int64_t(height) <= Surface::kMaxPixels;
}

HBITMAP AddBitmap(int width, int height, bool bottomUp, bool dib, uint32_t pixel = kOpaqueBlack) {
  // One zero side is enough: 0 by 40 becomes 1 by 1, not 1 by 40.
  if (width == 0 || height == 0) width = height = 1;
  return Table().Add(std::make_unique<GdiBitmap>(width, height, bottomUp, dib, pixel));
}

}  // namespace

GdiBitmap::GdiBitmap(int width, int height, bool bottomUp, bool dib, uint32_t pixel)
    : GdiObject(OBJ_BITMAP), surface(width, height, bottomUp, pixel), dibSection(dib) {}

// Refills record_ on each call, so the returned pointer belongs to the bitmap and a later call
// overwrites what it shows.
const void* GdiBitmap::Record() const {
  record_.bmType = 0;
  record_.bmWidth = surface.Width();
  record_.bmHeight = surface.Height();
  bool sixteen = !bits16.empty();
  record_.bmWidthBytes = sixteen ? Stride16() : surface.Stride();
  record_.bmPlanes = 1;
  record_.bmBitsPixel = sixteen ? 16 : 32;
  record_.bmBits = !dibSection ? nullptr : sixteen ? const_cast<uint8_t*>(bits16.data()) : const_cast<uint8_t*>(surface.Data());
  return &record_;
}

namespace {

// Repeats the top bits at the bottom so the full range is reached: 31 gives 255, 16 gives 132.
uint8_t Expand5(unsigned v) { return uint8_t((v << 3) | (v >> 2)); }

size_t MemoryRow(const Surface& s, int y) { return size_t(s.BottomUp() ? s.Height() - 1 - y : y); }

}  // namespace

void GdiBitmap::PullBits() {
  // Unchanged memory must not be pulled: that would replace newer drawing in the surface, or cut
  // its colours to five bits a channel.
  if (bits16.empty() || bits16 == pushed_) return;
  size_t stride = size_t(Stride16());
  for (int y = 0; y < surface.Height(); ++y) {
    const uint8_t* row = bits16.data() + MemoryRow(surface, y) * stride;
    uint32_t* out = surface.Row(y);
    for (int x = 0; x < surface.Width(); ++x) {
      unsigned v = unsigned(row[2 * x]) | (unsigned(row[2 * x + 1]) << 8);
      out[x] = 0xFF000000u | (uint32_t(Expand5((v >> 10) & 31)) << 16) | (uint32_t(Expand5((v >> 5) & 31)) << 8) |
               Expand5(v & 31);
    }
  }
  pushed_ = bits16;
}

void GdiBitmap::PushBits() {
  if (bits16.empty()) return;
  size_t stride = size_t(Stride16());
  for (int y = 0; y < surface.Height(); ++y) {
    uint8_t* row = bits16.data() + MemoryRow(surface, y) * stride;
    const uint32_t* in = surface.Row(y);
    for (int x = 0; x < surface.Width(); ++x) {
      uint32_t p = in[x];
      // Drops the low three bits of each channel, so 200 is stored as 25 and would come back as
      // 206.
      unsigned v = (((p >> 19) & 31) << 10) | (((p >> 11) & 31) << 5) | ((p >> 3) & 31);
      row[2 * x] = uint8_t(v);
      row[2 * x + 1] = uint8_t(v >> 8);
    }
  }
  // Without this copy the next PullBits would take the pushed pixels for a write by the owner.
  pushed_ = bits16;
}

// A selection counts only while its device context still exists; a stale handle does not block
// deletion.
bool GdiBitmap::Deletable() const { return selectedInto == 0 || DCFromHandle(selectedInto) == nullptr; }

GdiBitmap* BitmapFromHandle(HBITMAP bitmap) { return Table().FindAs<GdiBitmap>(bitmap, OBJ_BITMAP); }

HBITMAP StockBitmap() {
  static const HBITMAP stock = Table().Add(std::make_unique<GdiBitmap>(1, 1, false, false), true);
  return stock;
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
  if (!SizeOk(width, height)) return 0;
  return AddBitmap(width, height, false, false);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (!SizeOk(width, height) || planes != 1) return 0;
  if (bitsPerPixel != 1 && bitsPerPixel != 32) return 0;
  HBITMAP handle = AddBitmap(width, height, false, false);
  // With a zero side the bitmap is the 1 by 1 substitute, and there are no source pixels to copy.
  if (!bits || width == 0 || height == 0) return handle;
  Surface& s = BitmapFromHandle(handle)->surface;
  const auto* bytes = static_cast<const uint8_t*>(bits);
  if (bitsPerPixel == 32) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        uint32_t v;
        std::memcpy(&v, bytes + (size_t(y) * size_t(width) + size_t(x)) * 4, 4);
        s.Row(y)[x] = 0xFF000000u | v;
      }
  } else {
    // Monochrome rows are padded to 16 bits: width 16 takes 2 bytes, width 17 takes 4.
    size_t rowBytes = ((size_t(width) + 15) / 16) * 2;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 5.
        bool white = (bytes[size_t(y) * rowBytes + size_t(x) / 8] >> (7 - x % 8)) & 1;
        s.Row(y)[x] = white ? 0xFFFFFFFFu : 0xFF000000u;
      }
  }
  return handle;
}

namespace {

HBITMAP MakeDIBSection(const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, uint32_t pixel) {
  if (bits) *bits = nullptr;
  if (!info || usage != DIB_RGB_COLORS || section != 0) return 0;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || (h.biBitCount != 32 && h.biBitCount != 16) ||
      h.biCompression != BI_RGB)
    return 0;
  int width = h.biWidth;
  int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  if (width <= 0 || height <= 0 || !SizeOk(width, height)) return 0;
  // A positive biHeight means the bottom row comes first in memory, a negative one the top row.
  HBITMAP handle = AddBitmap(width, height, h.biHeight > 0, true, pixel);
  GdiBitmap* bitmap = BitmapFromHandle(handle);
  // A fresh DIB section is zeroed memory: black, as a new surface is already.
  if (h.biBitCount == 16) {
    // Sized before PushBits, which does nothing while bits16 is empty. The caller keeps a pointer
    // into this buffer, so it must not be reallocated later.
    bitmap->bits16.assign(size_t(bitmap->Stride16()) * size_t(height), 0);
    bitmap->PushBits();
    if (bits) *bits = bitmap->bits16.data();
    return handle;
  }
  if (bits) *bits = bitmap->surface.Data();
  return handle;
}

}  // namespace

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
  return MakeDIBSection(info, usage, bits, section, kOpaqueBlack);
}

HBITMAP CreateDIBSectionOf(const BITMAPINFO* info, void** bits, uint32_t pixel) {
  if (bits) *bits = nullptr;
  if (!info || info->bmiHeader.biBitCount != 32) return 0;
  return MakeDIBSection(info, DIB_RGB_COLORS, bits, 0, pixel);
}
