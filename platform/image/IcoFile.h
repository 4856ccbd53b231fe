// Icon files (.ico): the reader picks the largest image (then the deepest),
// held as a device-independent bitmap with its transparency mask or as PNG.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/image/PixelBuffer.h"

bool DecodeIco(const uint8_t* bytes, size_t size, PixelBuffer& out, std::string* error = nullptr);
bool LoadIcoFile(const std::string& path, PixelBuffer& out, std::string* error = nullptr);
