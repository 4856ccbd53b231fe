// PNG files through cairo. Used for screenshots of the headless surfaces and
// for reading pictures back in tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/image/PixelBuffer.h"

// keepAlpha false writes an opaque picture whatever the alpha bytes hold, which
// is what the GDI surfaces (no alpha of their own) need.
bool EncodePng(const PixelView& view, bool keepAlpha, std::vector<uint8_t>& out, std::string* error = nullptr);
bool SavePngFile(const PixelView& view, const std::string& path, bool keepAlpha = false,
                 std::string* error = nullptr);

bool DecodePng(const uint8_t* bytes, size_t size, PixelBuffer& out, std::string* error = nullptr);
bool LoadPngFile(const std::string& path, PixelBuffer& out, std::string* error = nullptr);
