/*
 * Scans the embedded bitmaps in order and returns the first whose name matches.
 */
#include "platform/image/BitmapResources.h"

#include "platform/rtl/TextCase.h"

std::span<const uint8_t> FindBitmapResource(std::string_view name) {
  for (const EmbeddedBitmap& b : EmbeddedBitmaps())
    if (FoldedEquals(b.name, name)) return {b.bytes, b.size};
  return {};
}
