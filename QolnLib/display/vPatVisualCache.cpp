/*
 * Keeps painted rows in a 16-bit bitmap and copies them out to a device context, swapping white
 * for a wanted colour on the way. CreateBitmapCache has to succeed before a channel is of use; the
 * row operations then shift pixels inside DC16, and DrawRect copies from there. GDI calls count
 * rows from the top, while RecolourRow reads the bits, where the bottom row comes first. Rows
 * vacated by an insert or removal are not erased and show old pixels until painted again.
 */
#include "QolnLib/display/vPatVisualCache.h"

#include <algorithm>
#include <climits>

#include "platform/win32/DeviceContext.h"
#include "platform/win32/Drawing.h"

using OneChannelCache = vPatVisualCache::OneChannelCache;

OneChannelCache::~OneChannelCache() { Release(); }

// Bitmaps are deselected first, since GDI does not delete one still selected into a context.
// Handles and pixel pointers are cleared, so a second call finds nothing to free.
void OneChannelCache::Release() {
  if (DC16 && PrevBitmap16) SelectObject(DC16, PrevBitmap16);
  if (DC32 && PrevBitmap32) SelectObject(DC32, PrevBitmap32);
  if (Bitmap16) DeleteObject(Bitmap16);
  if (Bitmap32) DeleteObject(Bitmap32);
  Width = BandHeight = 0;
  if (DC16) DeleteDC(DC16);
  if (DC32) DeleteDC(DC32);
  Bitmap16 = Bitmap32 = 0;
  PrevBitmap16 = PrevBitmap32 = 0;
  DC16 = DC32 = 0;
  Pixels16 = Pixels32 = nullptr;
}

// Whole division: a band of 100 pixels with 6 rows gives 16, and the last 4 pixels belong to no
// row.
int32_t OneChannelCache::RowHeight() const { return RowsPerBand > 0 ? BandHeight / RowsPerBand : 16; }

bool OneChannelCache::CreateBitmapCache(HDC dc, int32_t width, int32_t bandHeight, int32_t rowsPerBand,
                                        int32_t bands) {
  // A cache made again gives up its old bitmaps and contexts first.
  Release();
  if (rowsPerBand < 1) return false;
  const int64_t height = int64_t(bandHeight) * bands;
  if (height > INT32_MAX) return false;
  Width = width;
  BandHeight = bandHeight;
  Bands = bands;
  RowsPerBand = rowsPerBand;
  Header16 = BITMAPINFO{};
  BITMAPINFOHEADER& h16 = Header16.bmiHeader;
  h16.biSize = sizeof(BITMAPINFOHEADER);
  h16.biWidth = width;
  // A positive height makes a bottom-up bitmap. With width 100, bandHeight 200, 10 rows and 2
  // bands this one is 100 x 400 and the 32-bit one 100 x 20.
  h16.biHeight = int32_t(height);
  h16.biPlanes = 1;
  h16.biBitCount = 16;
  h16.biCompression = BI_RGB;
  Header32 = Header16;
  Header32.bmiHeader.biHeight = bandHeight / rowsPerBand;
  Header32.bmiHeader.biBitCount = 32;

  DC16 = CreateCompatibleDC(dc);
  DC32 = CreateCompatibleDC(dc);
  void* bits = nullptr;
  Bitmap32 = CreateDIBSection(dc, &Header32, DIB_RGB_COLORS, &bits, 0, 0);
  Pixels32 = static_cast<uint8_t*>(bits);
  Bitmap16 = CreateDIBSection(dc, &Header16, DIB_RGB_COLORS, &bits, 0, 0);
  Pixels16 = static_cast<uint8_t*>(bits);
  if (!Bitmap32 || !Bitmap16 || !DC16) return false;
  PrevBitmap16 = SelectObject(DC16, Bitmap16);
  if (!DC32) return false;
  PrevBitmap32 = SelectObject(DC32, Bitmap32);
  return true;
}

void OneChannelCache::RecolourRow(int32_t sy, uint32_t colour) {
  const int32_t rows = RowHeight();
  const int32_t pictureHeight = PictureHeight();
  // DIB rows are padded to 4 bytes: width 3 takes 6 bytes, rounded up to 8.
  const size_t stride16 = (size_t(Width) * 2 + 3) & ~size_t(3);
  // A COLORREF holds red in its low byte, the DIB pixel in bits 16 to 23, so 0x0000FF becomes
  // 0xFF0000.
  const uint32_t key = (uint32_t(colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
  for (int32_t t = 0; t < rows; ++t) {
    // Both bitmaps are bottom-up: the picture's top row is the last in memory.
    const uint8_t* in = Pixels16 + size_t(pictureHeight - 1 - (sy + t)) * stride16;
    auto* out = reinterpret_cast<uint32_t*>(Pixels32 + size_t(rows - 1 - t) * size_t(Width) * 4);
    for (int32_t x = 0; x < Width; ++x) {
      const unsigned v = unsigned(in[2 * x]) | (unsigned(in[2 * x + 1]) << 8);
      out[x] = v == 0x7FFF ? key
                           : (uint32_t((v >> 10) & 31) << 19) | (uint32_t((v >> 5) & 31) << 11) |
                                 (uint32_t(v & 31) << 3);
    }
  }
}

void OneChannelCache::DrawRect(int32_t x, int32_t y, HDC dc, int32_t sx, int32_t sy, int32_t w, int32_t h,
                               uint32_t colour) {
  if (!DC16) return;
  // White pixels would stay white, so the picture is copied straight from the 16-bit context.
  if ((colour & 0xFFFFFF) == 0xFFFFFF) {
    BitBlt(dc, x, y, w, h, DC16, sx, sy, SRCCOPY);
    return;
  }
  // The recoloured row is read whole from the picture: it must lie inside.
  if (!DC32 || !Pixels16 || !Pixels32 || sy < 0 || int64_t(sy) + RowHeight() > PictureHeight()) return;
  RecolourRow(sy, colour);
  BitBlt(dc, x, y, w, h, DC32, sx, 0, SRCCOPY);
}

vPatVisualCache::OneChannelCache* vPatVisualCache::AddChannel(OneChannelCache* channel) {
  Channels.Add(channel);
  ChannelCount = Channels.count;
  return channel;
}

vPatVisualCache::OneChannelCache* vPatVisualCache::Channel(int32_t n) {
  return n >= 0 && n < Channels.count ? Channels.itemPtrs.data[n] : nullptr;
}

template <class F>
void vPatVisualCache::ForChannels(int32_t channel, F&& f) {
  if (channel == -1) {
    for (int32_t n = 0; n < Channels.count; ++n) f(*Channels.itemPtrs.data[n]);
  } else if (OneChannelCache* c = Channel(channel)) {
    f(*c);
  }
}

namespace {

// A usable channel's row height, 0 for one not made (nothing to move then).
int32_t UsableRowHeight(const OneChannelCache& c) { return c.DC16 ? std::max(c.RowHeight(), 0) : 0; }

// Moves the pixel rows [top, bottom) of the picture by dy; the clip is the
// whole picture, so rows may move past the end of the part they came from.
void ScrollRows(const OneChannelCache& c, int64_t top, int64_t bottom, int64_t dy) {
  top = std::max<int64_t>(top, 0);
  bottom = std::min<int64_t>(bottom, c.PictureHeight());
  if (top >= bottom || dy == 0) return;
  const RECT part{0, LONG(top), c.Width, LONG(bottom)};
  const RECT picture{0, 0, c.Width, c.PictureHeight()};
  ScrollDC(c.DC16, 0, int(dy), &part, &picture, 0, nullptr);
}

// Row r of the flagged operations, 1-based: pixels from (r - 1) x row height.
void CopyRow(const OneChannelCache& c, int32_t rh, int32_t from, int32_t to) {
  BitBlt(c.DC16, 0, (to - 1) * rh, c.Width, rh, c.DC16, 0, (from - 1) * rh, SRCCOPY);
}

// A row's flag through the array's current order; rows it has no entry for are unflagged.
bool Flagged(ObjArray<bool>& flags, int32_t row) { return row >= 0 && row < flags.count && *flags.GetOrderedItem(row); }

}  // namespace

// With band height 200, row height 20, first 3 and count 2, pixel rows 60 to 159 move down by 40.
// The band's last count rows are left out, because they would land in the next band.
void vPatVisualCache::AddLines(int32_t first, int32_t count, int32_t channel) {
  if (count <= 0) return;
  ForChannels(channel, [&](OneChannelCache& c) {
    const int64_t rh = UsableRowHeight(c), H = c.BandHeight;
    if (rh == 0) return;
    for (int64_t band = 0; band < std::min<int32_t>(c.Bands, 2); ++band)
      ScrollRows(c, band * H + first * rh, band * H + H - count * rh, count * rh);
  });
}

// Rows after last move up over the removed ones: with band height 200, row height 20, first 3 and
// last 4, pixel rows 100 to 199 move up by 40.
void vPatVisualCache::RemoveLines(int32_t first, int32_t last, int32_t channel) {
  if (last < first) return;
  ForChannels(channel, [&](OneChannelCache& c) {
    const int64_t rh = UsableRowHeight(c), H = c.BandHeight;
    if (rh == 0) return;
    for (int64_t band = 0; band < std::min<int32_t>(c.Bands, 2); ++band)
      ScrollRows(c, band * H + (int64_t(last) + 1) * rh, band * H + H, -(int64_t(last) + 1 - first) * rh);
  });
}

// src walks the rows to keep and dst the places to fill, both in rising order, so a row is read
// before it is overwritten. With N 10, first 3, last 4 and row 6 flagged, the copies are 5 to 3, 7
// to 4, 8 to 5 and 9 to 7, and rows 8 and 9 go to points.
void vPatVisualCache::RemoveLines2(int32_t first, int32_t last, ObjArray<bool>& flags, int32_t channel,
                                   vArray<POINT>* points, int32_t value) {
  if (channel == -1) return RemoveLines(first, last, -1);
  OneChannelCache* c = Channel(channel);
  if (!c || first < 1 || last < first) return;
  const int32_t rh = UsableRowHeight(*c);
  if (rh == 0) return;
  const int32_t N = c->BandHeight / rh;
  int32_t src = last + 1, dst = first;
  while (src < N) {
    while (src < N && Flagged(flags, src)) ++src;
    while (dst < src && Flagged(flags, dst)) ++dst;
    if (src >= N) break;
    if (src != dst) CopyRow(*c, rh, src, dst);
    ++src;
    ++dst;
  }
  if (points)
    for (int32_t r = dst; r < src; ++r)
      if (!Flagged(flags, r)) points->Add(POINT{value, r});
}

// Works from the bottom up, so that no row is overwritten before it is copied. With N 10, first 3,
// count 2 and row 8 flagged, src starts at 6 and the copies are 6 to 9, 5 to 7, 4 to 6 and 3 to 5,
// leaving rows 3 and 4 for points.
void vPatVisualCache::AddLines2(int32_t first, int32_t count, ObjArray<bool>& flags, int32_t channel,
                                vArray<POINT>* points, int32_t value) {
  if (channel == -1) return AddLines(first, count, -1);
  OneChannelCache* c = Channel(channel);
  if (!c || first < 1 || count < 1) return;
  const int32_t rh = UsableRowHeight(*c);
  if (rh == 0) return;
  const int32_t N = c->BandHeight / rh;
  // The lowest row that still keeps its content: count unflagged rows below it make the room.
  int32_t src = N - 1;
  // With too few unflagged rows src ends at first - 1: nothing is copied, and the unflagged rows
  // from first to N - 1 all count as vacated.
  for (int32_t unflagged = 0; src >= first; --src)
    if (!Flagged(flags, src) && ++unflagged > count) break;
  int32_t dst = N - 1;
  while (src >= first) {
    while (src >= first && Flagged(flags, src)) --src;
    while (dst > src && Flagged(flags, dst)) --dst;
    if (src < first) break;
    if (src != dst) CopyRow(*c, rh, src, dst);
    --src;
    --dst;
  }
  if (points)
    for (int32_t r = src + 1; r <= dst; ++r)
      if (!Flagged(flags, r)) points->Add(POINT{value, r});
}
