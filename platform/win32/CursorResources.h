// Cursors the program carries inside itself, found by name as Windows finds a
// program's cursor resources. The build embeds every .cur file of
// resources/cursors under its name without the extension ("EXCELCROSS.cur"
// is the cursor "EXCELCROSS"). LoadCursorA registers one when first asked
// for it, with the hot spot its file gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/win32/Win32Types.h"

// One embedded cursor: its name and the bytes of its .cur file.
struct EmbeddedCursor {
  const char* name;
  const uint8_t* bytes;
  size_t size;
};

// Every embedded cursor, in the order of their names (made by the build).
std::span<const EmbeddedCursor> EmbeddedCursors();

// The .cur bytes of the named cursor (case-blind), empty when there is none.
std::span<const uint8_t> FindCursorResource(std::string_view name);

// How a pixel of a cursor shows.
enum class CursorPixel : uint8_t { Transparent, Black, White, Inverted };

// The first image of a .cur file with its hot spot: a monochrome image of
// AND and XOR masks, as cursors are.
struct CursorImage {
  int width = 0;
  int height = 0;
  POINT hotSpot{0, 0};
  std::vector<CursorPixel> pixels;  // rows top first
  CursorPixel At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// False for anything but a cursor file with a 1-bit image whose bytes are all there.
bool DecodeCursorFile(std::span<const uint8_t> bytes, CursorImage& out);
