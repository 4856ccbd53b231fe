/*
 * Turns pixel views into BMP bytes and BMP bytes back into premultiplied pixels, in memory; the
 * load and save functions add only the file access. Both decoding entry points end in DecodeDibAt,
 * which walks header, colour masks or palette, and pixel rows, then settles alpha in a second pass
 * and applies an icon's mask last. Multi-byte fields are put together byte by byte, low byte
 * first, so neither alignment nor the machine's byte order matters.
 */
#include "platform/image/BmpFile.h"

#include "platform/image/ImageFile.h"

namespace {

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
// 96 dots per inch, what Windows writes for screen bitmaps.
constexpr int32_t kPelsPerMeter = 3780;

// Overwrites bytes that must already exist; EncodeBmp sizes the vector before the first call.
void Put16(std::vector<uint8_t>& out, size_t at, uint16_t v) {
  out[at] = uint8_t(v);
  out[at + 1] = uint8_t(v >> 8);
}
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
}
uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Adding 127 rounds to the nearest value: 200 at alpha 128 gives 25727 / 255 = 100, and alpha 255
// leaves c unchanged.
uint8_t Premultiply(uint8_t c, uint8_t a) { return uint8_t((unsigned(c) * a + 127) / 255); }

// One channel of a masked 16- or 32-bit pixel, scaled to 8 bits.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;

  // Mask 0x03E0 gives shift 5 and bits 5. A zero mask must return early, since the search for its
  // lowest set bit would not end within the 32 bits.
  explicit Channel(uint32_t m = 0) : mask(m) {
    if (!m) return;
    while (!((m >> shift) & 1)) ++shift;
    while (shift + bits < 32 && ((m >> (shift + bits)) & 1)) ++bits;
  }
  uint8_t Get(uint32_t v) const {
    if (!mask) return 0;
    uint32_t x = (v & mask) >> shift;
    uint32_t max = bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1);
    // Wide fields keep their top 8 bits; narrow ones are stretched with rounding, so 16 of 31
    // becomes (4080 + 15) / 31 = 132 and 31 becomes 255.
    return uint8_t(bits >= 8 ? x >> (bits - 8) : (x * 255 + max / 2) / max);
  }
};

}  // namespace

bool EncodeBmp(const PixelView& view, int bitsPerPixel, std::vector<uint8_t>& out, std::string* error) {
  if (!view.Valid()) return ImageFail(error, "BMP: no picture or a size out of range");
  if (bitsPerPixel != 24 && bitsPerPixel != 32) return ImageFail(error, "BMP: only 24 and 32 bits per pixel are written");
  const uint32_t bytesPerPixel = uint32_t(bitsPerPixel / 8);
  // Rounds the row up to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes, stored as 16.
  const uint32_t rowSize = (uint32_t(view.width) * bytesPerPixel + 3) & ~3u;
  const uint32_t imageSize = rowSize * uint32_t(view.height);
  const uint32_t offBits = kFileHeaderSize + kInfoHeaderSize;
  // The zero fill also supplies the row padding and the header fields not set below.
  out.assign(size_t(offBits) + imageSize, 0);

  out[0] = 'B';
  out[1] = 'M';
  Put32(out, 2, offBits + imageSize);
  Put32(out, 10, offBits);
  Put32(out, 14, kInfoHeaderSize);
  Put32(out, 18, uint32_t(view.width));
  Put32(out, 22, uint32_t(view.height));  // positive: bottom-up
  Put16(out, 26, 1);
  Put16(out, 28, uint16_t(bitsPerPixel));
  Put32(out, 30, kBiRgb);
  Put32(out, 34, imageSize);
  Put32(out, 38, uint32_t(kPelsPerMeter));
  Put32(out, 42, uint32_t(kPelsPerMeter));

  for (int32_t y = 0; y < view.height; ++y) {
    const uint32_t* src = view.Row(y);
    // The view's top row lands last in the file. Starting each row from its own offset steps over
    // the padding.
    uint8_t* dst = out.data() + offBits + size_t(view.height - 1 - y) * rowSize;
    for (int32_t x = 0; x < view.width; ++x) {
      const uint32_t p = src[x];
      *dst++ = ArgbBlue(p);
      *dst++ = ArgbGreen(p);
      *dst++ = ArgbRed(p);
      if (bytesPerPixel == 4) *dst++ = ArgbAlpha(p);
    }
  }
  return true;
}

bool SaveBmpFile(const PixelView& view, const std::string& path, int bitsPerPixel, std::string* error) {
  std::vector<uint8_t> bytes;
  // A failed encoding stops here, before the file is touched.
  return EncodeBmp(view, bitsPerPixel, bytes, error) && WriteImageFileBytes(path, bytes, error);
}

namespace {

// Decodes the header at dib; pixels start at pixelOffset (from dib) when it is
// given, else right after the palette.
bool DecodeDibAt(const uint8_t* dib, size_t size, size_t pixelOffset, bool heightIsDoubled, PixelBuffer& out,
                 std::string* error) {
  if (size < 12) return ImageFail(error, "BMP: header cut short");
  const uint32_t headerSize = Get32(dib);
  const bool core = headerSize == 12;
  if (!core && (headerSize < kInfoHeaderSize || headerSize > size))
    return ImageFail(error, "BMP: unknown header kind");

  // 64 bits wide, so that negating the lowest 32-bit height cannot overflow.
  int64_t width, height;
  uint32_t bits, compression = kBiRgb, colorsUsed = 0;
  if (core) {
    width = Get16(dib + 4);
    height = Get16(dib + 6);
    bits = Get16(dib + 10);
  } else {
    width = int32_t(Get32(dib + 4));
    height = int32_t(Get32(dib + 8));
    bits = Get16(dib + 14);
    compression = Get32(dib + 16);
    colorsUsed = Get32(dib + 32);
  }
  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (heightIsDoubled) height /= 2;
  if (!ImageSizeAllowed(width, height)) return ImageFail(error, "BMP: picture size out of range");
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return ImageFail(error, "BMP: unsupported bits per pixel");
  if (compression != kBiRgb && !(compression == kBiBitfields && (bits == 16 || bits == 32)))
    return ImageFail(error, "BMP: compressed bitmaps are not supported");

  size_t at = headerSize;
  Channel red, green, blue, alpha;
  bool masked = false;
  if (compression == kBiBitfields) {
    const uint8_t* m = dib + 40;
    // A 40-byte header is followed by three masks, which push the palette or pixels 12 bytes on;
    // headers of 52 bytes or more hold them inside, at the same offset 40.
    if (headerSize < 52) {
      if (at + 12 > size) return ImageFail(error, "BMP: colour masks cut short");
      m = dib + at;
      at += 12;
    }
    red = Channel(Get32(m));
    green = Channel(Get32(m + 4));
    blue = Channel(Get32(m + 8));
    if (headerSize >= 56) alpha = Channel(Get32(m + 12));
    masked = true;
  } else if (bits == 16) {
    // Without masks, 16-bit pixels are 5 bits per channel and the top bit is ignored.
    red = Channel(0x7C00);
    green = Channel(0x03E0);
    blue = Channel(0x001F);
    masked = true;
  }

  std::vector<uint32_t> palette;
  if (bits <= 8) {
    const size_t entrySize = core ? 3 : 4;
    // Zero colours used means a full palette, 16 entries at 4 bits.
    size_t count = colorsUsed ? colorsUsed : (size_t(1) << bits);
    if (count > 256) return ImageFail(error, "BMP: palette too large");
    if (at + count * entrySize > size) return ImageFail(error, "BMP: palette cut short");
    // Sized for every index the bits can form, so a pixel pointing past a short palette gets black
    // instead of reading outside the vector.
    palette.assign(size_t(1) << bits, PackArgb(0, 0, 0));
    // A file may list more entries than its pixels can index; the surplus is not stored, but at
    // still moves past it.
    for (size_t i = 0; i < count && i < palette.size(); ++i) {
      const uint8_t* e = dib + at + i * entrySize;
      palette[i] = PackArgb(e[2], e[1], e[0]);
    }
    at += count * entrySize;
  }
  if (pixelOffset) at = pixelOffset;

  // Rows are padded to 32 bits: 33 pixels of 1 bit need 64 / 32 = 2 words, 8 bytes.
  const size_t rowSize = ((size_t(width) * bits + 31) / 32) * 4;
  // Dividing the remaining bytes avoids a product that could overflow, and testing at first keeps
  // the subtraction from wrapping.
  if (at > size || (size - at) / rowSize < size_t(height)) return ImageFail(error, "BMP: pixel data cut short");
  // The input checks are all behind us, so a file refused by them leaves out untouched.
  if (!out.Resize(int32_t(width), int32_t(height))) return ImageFail(error, "BMP: picture size out of range");

  bool anyAlpha = false;
  for (int64_t row = 0; row < height; ++row) {
    const uint8_t* src = dib + at + size_t(row) * rowSize;
    uint32_t* dst = out.Row(int32_t(topDown ? row : height - 1 - row));
    for (int64_t x = 0; x < width; ++x) {
      uint32_t p;
      switch (bits) {
        // The leftmost pixel sits in the highest bit: x = 9 reads byte 1, shifted by 6.
        case 1: p = palette[(src[x >> 3] >> (7 - (x & 7))) & 1]; break;
        case 4: p = palette[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F]; break;
        case 8: p = palette[src[x]]; break;
        case 16: {
          const uint32_t v = Get16(src + x * 2);
          p = PackArgb(red.Get(v), green.Get(v), blue.Get(v));
          break;
        }
        case 24: p = PackArgb(src[x * 3 + 2], src[x * 3 + 1], src[x * 3]); break;
        default: {
          const uint32_t v = Get32(src + x * 4);
          if (masked) {
            // With no alpha mask anyAlpha stays false, and the second pass makes the picture
            // opaque.
            const uint8_t a = alpha.mask ? alpha.Get(v) : 0;
            p = PackArgb(red.Get(v), green.Get(v), blue.Get(v), a);
            anyAlpha |= a != 0;
          } else {
            // Bytes stored blue, green, red, alpha already read as an ARGB value.
            p = v;
            anyAlpha |= ArgbAlpha(v) != 0;
          }
        }
      }
      dst[x] = p;
    }
  }

  // Waits for the whole picture, because one nonzero alpha anywhere decides whether the alpha
  // bytes count or every pixel becomes opaque.
  if (bits == 32) {
    for (int32_t y = 0; y < out.Height(); ++y) {
      uint32_t* row = out.Row(y);
      for (int32_t x = 0; x < out.Width(); ++x) {
        const uint32_t p = row[x];
        const uint8_t a = anyAlpha ? ArgbAlpha(p) : 0xFF;
        row[x] = PackArgb(Premultiply(ArgbRed(p), a), Premultiply(ArgbGreen(p), a), Premultiply(ArgbBlue(p), a), a);
      }
    }
  }

  // An icon's AND mask: set bits are transparent. Icons with real alpha ignore it.
  if (heightIsDoubled && !(bits == 32 && anyAlpha)) {
    const size_t maskAt = at + rowSize * size_t(height);
    const size_t maskRow = ((size_t(width) + 31) / 32) * 4;
    // A missing or short mask is ignored rather than failing the icon, which then keeps its
    // colours as decoded.
    if (maskAt <= size && (size - maskAt) / maskRow >= size_t(height)) {
      for (int64_t row = 0; row < height; ++row) {
        const uint8_t* src = dib + maskAt + size_t(row) * maskRow;
        uint32_t* dst = out.Row(int32_t(topDown ? row : height - 1 - row));
        for (int64_t x = 0; x < width; ++x)
          if ((src[x >> 3] >> (7 - (x & 7))) & 1) dst[x] = 0;
      }
    }
  }
  return true;
}

}  // namespace

bool DecodeDib(const uint8_t* bytes, size_t size, bool heightIsDoubled, PixelBuffer& out, std::string* error) {
  return DecodeDibAt(bytes, size, 0, heightIsDoubled, out, error);
}

bool DecodeBmp(const uint8_t* bytes, size_t size, PixelBuffer& out, std::string* error) {
  // The size test comes first so the signature and offset can be read; it also leaves at least the
  // 12 bytes of the smallest header.
  if (size < kFileHeaderSize + 12 || bytes[0] != 'B' || bytes[1] != 'M') return ImageFail(error, "BMP: not a bitmap file");
  const uint32_t offBits = Get32(bytes + 10);
  if (offBits < kFileHeaderSize + 12 || offBits > size) return ImageFail(error, "BMP: bad pixel data offset");
  // The file counts the offset from its start, the decoder from the header: 54 becomes 40. The
  // check above keeps it from reaching 0, which would mean not given.
  return DecodeDibAt(bytes + kFileHeaderSize, size - kFileHeaderSize, offBits - kFileHeaderSize, false, out, error);
}

bool LoadBmpFile(const std::string& path, PixelBuffer& out, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!ReadImageFileBytes(path, bytes, error)) return false;
  if (DecodeBmp(bytes.data(), bytes.size(), out, error)) return true;
  // Only decoding errors get the path here; a failed read has already returned with its own
  // message.
  if (error) *error = path + ": " + *error;
  return false;
}
