// Icon files (.ico): the reader picks the largest image (then the deepest),
// held as a device-independent bitmap with its transparency mask or as PNG.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/image/PixelBuffer.h"

// One image, stored as PNG inside the icon (as Windows has read since Vista),
// so any size and alpha survive. Sides above 256 are refused.
bool EncodeIco(const PixelView& view, std::vector<uint8_t>& out, std::string* error = nullptr);

bool DecodeIco(const uint8_t* bytes, size_t size, PixelBuffer& out, std::string* error = nullptr);
bool LoadIcoFile(const std::string& path, PixelBuffer& out, std::string* error = nullptr);
