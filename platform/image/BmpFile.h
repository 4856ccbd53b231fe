// Windows bitmap files. The writer makes uncompressed bottom-up files of 24
// bits (rows padded to 4 bytes) or 32 bits per pixel; the reader takes the
// uncompressed kinds Windows writes (1, 4, 8, 16, 24 and 32 bits, bottom-up or
// top-down, with colour masks for 16 and 32 bits).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/image/PixelBuffer.h"

// bitsPerPixel is 24 or 32; 24 drops alpha. False for an invalid view.
bool EncodeBmp(const PixelView& view, int bitsPerPixel, std::vector<uint8_t>& out, std::string* error = nullptr);
bool SaveBmpFile(const PixelView& view, const std::string& path, int bitsPerPixel = 24,
                 std::string* error = nullptr);

// Pixels come out opaque, except from a 32-bit file whose alpha bytes are not
// all 0 (a zero alpha channel is the usual "no alpha" of 32-bit bitmaps).
bool DecodeBmp(const uint8_t* bytes, size_t size, PixelBuffer& out, std::string* error = nullptr);
bool LoadBmpFile(const std::string& path, PixelBuffer& out, std::string* error = nullptr);

// Decodes a device-independent bitmap without its file header (the form ICO
// files hold): header, palette and pixels. heightIsDoubled is for icons, whose
// header counts the AND mask rows too; a 1-bit mask after the colour rows then
// makes its pixels transparent.
bool DecodeDib(const uint8_t* bytes, size_t size, bool heightIsDoubled, PixelBuffer& out, std::string* error);
