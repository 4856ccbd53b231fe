// What the image file units share: telling a format from a file's first
// bytes, reading and writing whole files, and loading a picture of any of the
// known formats.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/image/PixelBuffer.h"

enum class ImageFormat { Unknown, Bmp, Jpeg, Gif, Png, Ico };

// From the signature bytes, never from a file name.
ImageFormat DetectImageFormat(const uint8_t* bytes, size_t size);

// Both set *error (when given) to a message naming the file on failure.
bool ReadImageFileBytes(const std::string& path, std::vector<uint8_t>& bytes, std::string* error);
// Replaces an existing file. A write that fails part way removes what it wrote,
// so no truncated picture is left behind.
bool WriteImageFileBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);

// Decodes BMP, JPEG, GIF (first frame), PNG or ICO (the largest image) by content.
bool DecodeImage(const uint8_t* bytes, size_t size, PixelBuffer& out, std::string* error);
bool LoadImageFile(const std::string& path, PixelBuffer& out, std::string* error);

// Internal helper for the units: stores msg in *error when error is given.
inline bool ImageFail(std::string* error, const std::string& msg) {
  if (error) *error = msg;
  return false;
}
