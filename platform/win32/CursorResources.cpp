/*
 * Finds an embedded cursor file by name and turns the first image of such a file into one
 * CursorPixel per pixel. The decoder checks the directory, then the image header, then the length
 * the masks need, and writes to its output only after these checks, so a refused file leaves the
 * output as it was.
 */
#include "platform/win32/CursorResources.h"

#include "platform/rtl/TextCase.h"

namespace {

// Little-endian, low byte first: bytes 0x20 0x01 give 0x0120. The caller must have checked the
// length.
uint32_t Read16(std::span<const uint8_t> b, size_t at) { return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8); }
uint32_t Read32(std::span<const uint8_t> b, size_t at) { return Read16(b, at) | (Read16(b, at + 2) << 16); }

}  // namespace

std::span<const uint8_t> FindCursorResource(std::string_view name) {
  for (const EmbeddedCursor& c : EmbeddedCursors())
    if (FoldedEquals(c.name, name)) return {c.bytes, c.size};
  return {};
}

bool DecodeCursorFile(std::span<const uint8_t> b, CursorImage& out) {
  // The directory: reserved 0, type 2 (cursor), at least one entry.
  if (b.size() < 22 || Read16(b, 0) != 0 || Read16(b, 2) != 2 || Read16(b, 4) < 1) return false;
  const uint32_t size = Read32(b, 14), offset = Read32(b, 18);
  // The size is compared with what is left after the offset, because offset + size could wrap in
  // 32 bits. At least 40 bytes are needed to read the header fields below.
  if (offset < 22 || offset > b.size() || size > b.size() - offset || size < 40) return false;
  const std::span<const uint8_t> image = b.subspan(offset, size);
  const int32_t width = int32_t(Read32(image, 4));
  const int32_t doubleHeight = int32_t(Read32(image, 8));
  const uint32_t headerSize = Read32(image, 0), bits = Read16(image, 14);
  if (headerSize < 40 || bits != 1 || width <= 0 || width > 256 || doubleHeight <= 0 || doubleHeight > 512 ||
      doubleHeight % 2 != 0)
    return false;
  // The header's height counts the XOR and AND masks stacked on each other, so 64 means a cursor
  // 32 rows high.
  const int height = doubleHeight / 2;
  const size_t palette = headerSize + 8;
  // Mask rows are padded to 4 bytes: a width of 32 takes 4 bytes, 33 takes 8.
  const size_t stride = ((size_t(width) + 31) / 32) * 4;
  const size_t xorAt = palette, andAt = xorAt + stride * size_t(height);
  if (andAt + stride * size_t(height) > image.size()) return false;
  // The palette's two entries: index 1 is white unless the file says otherwise.
  const bool oneIsWhite = image[headerSize + 4] != 0;
  out.width = width;
  out.height = height;
  out.hotSpot = POINT{LONG(Read16(b, 10)), LONG(Read16(b, 12))};
  out.pixels.assign(size_t(width) * size_t(height), CursorPixel::Transparent);
  for (int y = 0; y < height; ++y) {
    const size_t row = size_t(height - 1 - y) * stride;  // bottom-up
    for (int x = 0; x < width; ++x) {
      const int mask = 0x80 >> (x % 8);
      const bool andBit = image[andAt + row + size_t(x) / 8] & mask;
      const bool xorBit = image[xorAt + row + size_t(x) / 8] & mask;
      CursorPixel& p = out.pixels[size_t(y) * size_t(width) + size_t(x)];
      // A set AND bit keeps the screen, inverted if the XOR bit is set too. A clear one shows a
      // palette colour: where index 1 is white, XOR 1 gives white and 0 black; otherwise the two
      // swap.
      if (andBit)
        p = xorBit ? CursorPixel::Inverted : CursorPixel::Transparent;
      else
        p = (xorBit == oneIsWhite) ? CursorPixel::White : CursorPixel::Black;
    }
  }
  return true;
}
