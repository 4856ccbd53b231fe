// The bitmap cache: rows of equal height kept off screen, so that only the
// rows that changed are painted again. A channel (OneChannelCache) is a
// 16-bit X1R5G5B5 bottom-up bitmap of bands stacked one under the other,
// each band of rowsPerBand rows, plus a 32-bit bitmap one row high through
// which a row is recoloured on its way out: its white pixels (0x7FFF) take a
// colour. vPatVisualCache holds channels and moves their rows when rows are
// inserted or removed.
//
// The row operations come in two mappings, each kept for its callers: in
// AddLines and RemoveLines row r starts at pixel r x rowHeight; in AddLines2
// and RemoveLines2 (which skip flagged rows) row r (from 1) starts at
// (r - 1) x rowHeight. A caller keeps to one of the two.
#pragma once

#include <cstdint>

#include "QolnLib/core/ObjArray.h"
#include "QolnLib/core/vArray.h"
#include "QolnLib/core/vDualList.h"
#include "QolnLib/core/vObject.h"
#include "platform/win32/Bitmaps.h"
#include "platform/win32/Win32Types.h"

class vPatVisualCache {
public:
  class OneChannelCache : public FOBJECT {
  public:
    HBITMAP Bitmap16 = 0;  // owned
    HBITMAP Bitmap32 = 0;  // owned
    HGDIOBJ PrevBitmap16 = 0;
    HGDIOBJ PrevBitmap32 = 0;
    HDC DC16 = 0;  // owned
    HDC DC32 = 0;  // owned
    int32_t Bands = 1;
    int32_t Width = 0;
    int32_t BandHeight = 0;
    int32_t RowsPerBand = 0;
    BITMAPINFO Header16{};
    BITMAPINFO Header32{};
    uint8_t* Pixels16 = nullptr;  // rows of Width 16-bit pixels, 4-byte aligned, last row first
    uint8_t* Pixels32 = nullptr;  // one row height of 32-bit pixels 0x00RRGGBB, last row first

    OneChannelCache() = default;
    OneChannelCache(const OneChannelCache&) = delete;
    OneChannelCache& operator=(const OneChannelCache&) = delete;
    ~OneChannelCache() override;

    // Makes the bitmaps (width x bandHeight x bands, and width x one row) in
    // memory contexts compatible with dc, giving up any made before. False
    // when rowsPerBand is below 1 or the sizes cannot be made.
    bool CreateBitmapCache(HDC dc, int32_t width, int32_t bandHeight, int32_t rowsPerBand, int32_t bands);
    // Copies w x h cached pixels from (sx, sy) to dc at (x, y). With a colour
    // other than white the row height from picture row sy is recoloured
    // first (it must lie inside the picture, else nothing is drawn), and
    // the copy comes from that recoloured row.
    void DrawRect(int32_t x, int32_t y, HDC dc, int32_t sx, int32_t sy, int32_t w, int32_t h, uint32_t colour);

    // bandHeight / rowsPerBand; 16 while rowsPerBand is 0.
    int32_t RowHeight() const;
    // The picture's height in pixels.
    int32_t PictureHeight() const { return BandHeight * Bands; }

  private:
    void Release();
    void RecolourRow(int32_t sy, uint32_t colour);
  };

  vDualList<OneChannelCache> Channels;  // owned
  int32_t ChannelCount = 0;

  vPatVisualCache() = default;
  vPatVisualCache(const vPatVisualCache&) = delete;
  vPatVisualCache& operator=(const vPatVisualCache&) = delete;

  // Appends a channel (owned from now on) and returns it.
  OneChannelCache* AddChannel(OneChannelCache* channel);
  // Channel n, or null outside 0..ChannelCount-1.
  OneChannelCache* Channel(int32_t n);

  // channel -1 means every channel in turn; another number outside the list, none.
  // Room for count rows at first, in the first two bands.
  void AddLines(int32_t first, int32_t count, int32_t channel);
  // Rows first..last removed, in the first two bands.
  void RemoveLines(int32_t first, int32_t last, int32_t channel);
  // The same in the first band only, leaving rows whose flag is true where
  // they are; the rows left without content, unflagged, are appended to
  // points as (value, row) when points is given. With channel -1 these call
  // AddLines / RemoveLines for every channel instead.
  void AddLines2(int32_t first, int32_t count, ObjArray<bool>& flags, int32_t channel, vArray<POINT>* points,
                 int32_t value);
  void RemoveLines2(int32_t first, int32_t last, ObjArray<bool>& flags, int32_t channel, vArray<POINT>* points,
                    int32_t value);

private:
  template <class F>
  void ForChannels(int32_t channel, F&& f);
};
