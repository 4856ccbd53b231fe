// JPEG files through libjpeg-turbo: baseline colour files at a chosen quality.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/image/PixelBuffer.h"

// The quality a picture is saved at when nobody asks for another.
constexpr int kDefaultJpegQuality = 90;

// quality 1..100 (clamped). Alpha is dropped.
bool EncodeJpeg(const PixelView& view, int quality, std::vector<uint8_t>& out, std::string* error = nullptr);
bool SaveJpegFile(const PixelView& view, const std::string& path, int quality = kDefaultJpegQuality,
                  std::string* error = nullptr);

// Colour and greyscale files; the pixels come out opaque.
bool DecodeJpeg(const uint8_t* bytes, size_t size, PixelBuffer& out, std::string* error = nullptr);
bool LoadJpegFile(const std::string& path, PixelBuffer& out, std::string* error = nullptr);
