// GIF files, written here and read through giflib. A picture of at most 256 colours is written with
// exactly its own colours; a richer one is reduced to 256 by median cut
// (no dithering, so flat chart areas stay flat).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/image/PixelBuffer.h"

// The palette a GIF of the picture gets (at most 256 colours, 0xRRGGBB, sorted
// when exact) and each pixel's index into it, row after row. Alpha is ignored.
struct IndexedImage {
  std::vector<uint32_t> palette;
  std::vector<uint8_t> indices;
  bool exact = false;  // every pixel kept its colour
};
IndexedImage IndexColors(const PixelView& view);
// The same into `into`, whose room is used again.
void IndexColors(const PixelView& view, IndexedImage& into);

// What encoding a picture works in, kept by a caller that encodes many
// pictures one after another, so that each after the first finds its room
// made and touched already rather than fresh pages to fault in.
struct GifScratch {
  IndexedImage indexed;
  std::vector<uint16_t> strings;  // the LZW strings' table; all zero between pictures
  std::vector<uint8_t> codes;
};

bool EncodeGif(const PixelView& view, std::vector<uint8_t>& out, std::string* error = nullptr,
               GifScratch* scratch = nullptr);
bool SaveGifFile(const PixelView& view, const std::string& path, std::string* error = nullptr);

// The first frame on the logical screen; the transparent colour comes out as
// transparent pixels, the screen outside the frame too.
bool DecodeGif(const uint8_t* bytes, size_t size, PixelBuffer& out, std::string* error = nullptr);
bool LoadGifFile(const std::string& path, PixelBuffer& out, std::string* error = nullptr);
