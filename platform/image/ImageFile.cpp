/*
 * Moves whole files between disk and memory and sends bytes to the decoder their signature names.
 * LoadImageFile chains the steps: read, detect, decode, and on failure put the path before the
 * decoder's message. The format units call back into the same read and write helpers, so system
 * errors read alike for all of them.
 */
#include "platform/image/ImageFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/image/BmpFile.h"
#include "platform/image/GifFile.h"
#include "platform/image/IcoFile.h"
#include "platform/image/JpegFile.h"
#include "platform/image/PngFile.h"
#include "platform/rtl/FileSystem.h"

namespace {

std::string SystemMessage(const std::string& path, int code) { return path + ": " + std::strerror(code); }

}  // namespace

ImageFormat DetectImageFormat(const uint8_t* bytes, size_t size) {
  if (size >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return ImageFormat::Bmp;
  if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return ImageFormat::Jpeg;
  if (size >= 6 && (std::memcmp(bytes, "GIF87a", 6) == 0 || std::memcmp(bytes, "GIF89a", 6) == 0))
    return ImageFormat::Gif;
  if (size >= 8 && std::memcmp(bytes, "\x89PNG\r\n\x1A\n", 8) == 0) return ImageFormat::Png;
  // Icons carry no signature text, so the header fields must do: two zero bytes, type 1 or 2 in
  // little-endian, and an image count that is not zero.
  if (size >= 6 && bytes[0] == 0 && bytes[1] == 0 && (bytes[2] == 1 || bytes[2] == 2) && bytes[3] == 0 &&
      (bytes[4] | bytes[5]) != 0)
    return ImageFormat::Ico;
  return ImageFormat::Unknown;
}

bool ReadImageFileBytes(const std::string& path, std::vector<uint8_t>& bytes, std::string* error) {
  std::string data;
  int code = 0;
  if (!ReadFileBytes(AnsiString(path), data, &code)) return ImageFail(error, SystemMessage(path, code));
  bytes.assign(data.begin(), data.end());
  return true;
}

bool WriteImageFileBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return ImageFail(error, SystemMessage(path, errno));
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Taken at once, because the fclose and remove calls below may change errno.
  int code = ok ? 0 : errno;
  // Buffered bytes may reach the disk only here, so a full disk can first show up as a failed
  // close. After a failed write the earlier code is kept, as it names the first cause.
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    code = errno;
  }
  if (ok) return true;
  std::remove(path.c_str());
  // EIO fills in when the failing call left errno at zero, so the message never reports success.
  return ImageFail(error, SystemMessage(path, code ? code : EIO));
}

bool DecodeImage(const uint8_t* bytes, size_t size, PixelBuffer& out, std::string* error) {
  switch (DetectImageFormat(bytes, size)) {
    case ImageFormat::Bmp: return DecodeBmp(bytes, size, out, error);
    case ImageFormat::Jpeg: return DecodeJpeg(bytes, size, out, error);
    case ImageFormat::Gif: return DecodeGif(bytes, size, out, error);
    case ImageFormat::Png: return DecodePng(bytes, size, out, error);
    case ImageFormat::Ico: return DecodeIco(bytes, size, out, error);
    case ImageFormat::Unknown: break;
  }
  return ImageFail(error, "unknown picture format");
}

bool LoadImageFile(const std::string& path, PixelBuffer& out, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!ReadImageFileBytes(path, bytes, error)) return false;
  if (DecodeImage(bytes.data(), bytes.size(), out, error)) return true;
  if (error) *error = path + ": " + *error;
  return false;
}
