/*
 * Wraps and unwraps icon containers, leaving the pixels to the PNG and BMP code. Encoding puts a
 * PNG behind a 22-byte header; decoding picks one directory entry and hands its bytes to DecodePng
 * or DecodeDib, depending on how they begin. Loading reads the whole file first and puts the path
 * before the decoder's message.
 */
#include "platform/image/IcoFile.h"

#include <vector>

#include "platform/image/BmpFile.h"
#include "platform/image/ImageFile.h"
#include "platform/image/PngFile.h"

namespace {

uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

}  // namespace

bool EncodeIco(const PixelView& view, std::vector<uint8_t>& out, std::string* error) {
  if (!view.Valid() || view.width > 256 || view.height > 256) return ImageFail(error, "ICO: no picture or a size out of range");
  std::vector<uint8_t> png;
  if (!EncodePng(view, true, png, error)) return false;
  // Six bytes of file header and one 16-byte directory entry; bytes not set below stay zero.
  std::vector<uint8_t> ico(22, 0);
  ico[2] = 1;  // icon
  ico[4] = 1;  // one image
  ico[6] = uint8_t(view.width & 0xFF);  // 256 is written as 0
  ico[7] = uint8_t(view.height & 0xFF);
  ico[10] = 1;   // planes
  ico[12] = 32;  // bits per pixel
  const uint32_t length = uint32_t(png.size());
  // Both fields are little-endian, as Get32 reads them: the PNG's length at 14, its offset (22,
  // right after the entry) at 18.
  for (int i = 0; i < 4; ++i) {
    ico[14 + i] = uint8_t(length >> (8 * i));
    ico[18 + i] = uint8_t(22u >> (8 * i));
  }
  ico.insert(ico.end(), png.begin(), png.end());
  out = std::move(ico);
  return true;
}

bool DecodeIco(const uint8_t* bytes, size_t size, PixelBuffer& out, std::string* error) {
  if (size < 6 || Get16(bytes) != 0 || (Get16(bytes + 2) != 1 && Get16(bytes + 2) != 2))
    return ImageFail(error, "ICO: not an icon file");
  const size_t count = Get16(bytes + 4);
  if (count == 0 || 6 + count * 16 > size) return ImageFail(error, "ICO: directory cut short");

  // The value count stands for "nothing chosen yet", since valid indices end at count - 1.
  size_t best = count;
  uint32_t bestArea = 0, bestBits = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* e = bytes + 6 + i * 16;
    const uint32_t w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256, bits = Get16(e + 6);
    const uint32_t offset = Get32(e + 12), length = Get32(e + 8);
    // Subtracting avoids a 32-bit wrap in offset + length. With size 100, offset 90 and length 20,
    // 20 > 10 skips this entry, while later ones still compete.
    if (offset > size || length > size - offset) continue;
    // Strict comparisons keep the earlier of two equal entries.
    if (best == count || w * h > bestArea || (w * h == bestArea && bits > bestBits)) {
      best = i;
      bestArea = w * h;
      bestBits = bits;
    }
  }
  if (best == count) return ImageFail(error, "ICO: no readable image");
  const uint8_t* e = bytes + 6 + best * 16;
  const uint8_t* data = bytes + Get32(e + 12);
  const size_t length = Get32(e + 8);
  if (length >= 8 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G')
    return DecodePng(data, length, out, error);
  return DecodeDib(data, length, true, out, error);
}

bool LoadIcoFile(const std::string& path, PixelBuffer& out, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!ReadImageFileBytes(path, bytes, error)) return false;
  if (DecodeIco(bytes.data(), bytes.size(), out, error)) return true;
  if (error) *error = path + ": " + *error;
  return false;
}
