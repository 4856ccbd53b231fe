// Bitmaps the program carries inside itself, found by name as Windows finds
// a program's bitmap resources. The build embeds every file of
// resources/bitmaps under its name without the extension ("TVGLEFT1.bmp" is
// the bitmap "TVGLEFT1").
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// One embedded bitmap: its name and the bytes of its BMP file.
struct EmbeddedBitmap {
  const char* name;
  const uint8_t* bytes;
  size_t size;
};

// Every embedded bitmap, in the order of their names (made by the build).
std::span<const EmbeddedBitmap> EmbeddedBitmaps();

// The BMP bytes of the named bitmap, empty when the program has none.
// Names compare case-blind, as resource names do on Windows.
std::span<const uint8_t> FindBitmapResource(std::string_view name);
