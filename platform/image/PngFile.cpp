/*
 * Converts between pixel rows and PNG bytes through cairo's stream functions, with callbacks that
 * append to a vector or read from a memory block. Both directions build their result in a local
 * and move it to the caller's output only at the end, so a failure leaves that output as it was.
 * The file functions add reading, writing and the path in messages.
 */
#include "platform/image/PngFile.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <cairo.h>

#include "platform/image/ImageFile.h"

namespace {

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// Cairo may call this many times for one picture, so each piece is appended to the vector passed
// as closure.
cairo_status_t WriteToVector(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

// at counts the bytes already handed out and never passes size, so size - at cannot wrap.
struct ReadSource {
  const uint8_t* bytes;
  size_t size;
  size_t at;
};

cairo_status_t ReadFromMemory(void* closure, unsigned char* data, unsigned int length) {
  auto* src = static_cast<ReadSource*>(closure);
  // Cairo needs exactly length bytes; a shorter rest means a truncated file and is an error, not a
  // partial read.
  if (src->size - src->at < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, src->bytes + src->at, length);
  src->at += length;
  return CAIRO_STATUS_SUCCESS;
}

// PNG stores the most significant byte first: 00 00 01 00 gives 256.
uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

}  // namespace

bool EncodePng(const PixelView& view, bool keepAlpha, std::vector<uint8_t>& out, std::string* error) {
  if (!view.Valid()) return ImageFail(error, "PNG: no picture or a size out of range");
  // cairo wants its own stride and writable memory, so the rows are copied.
  PixelBuffer copy(view.width, view.height);
  // Row by row, because the view's stride may be larger than width * 4 while the copy is packed
  // tightly.
  for (int32_t y = 0; y < view.height; ++y) std::copy_n(view.Row(y), view.width, copy.Row(y));
  // With RGB24 cairo ignores the top byte, so the alpha is left out of the file.
  const cairo_format_t format = keepAlpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24;
  // The surface borrows the copy's memory. copy is declared first and so destroyed last, which
  // keeps the pixels alive as long as the surface.
  SurfacePtr surface(cairo_image_surface_create_for_data(copy.Data(), format, copy.Width(), copy.Height(),
                                                         copy.Stride()));
  // On failure cairo returns a surface in an error state rather than null, so the status is what
  // must be tested.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    return ImageFail(error, std::string("PNG: ") + cairo_status_to_string(cairo_surface_status(surface.get())));
  std::vector<uint8_t> bytes;
  const cairo_status_t status = cairo_surface_write_to_png_stream(surface.get(), WriteToVector, &bytes);
  if (status != CAIRO_STATUS_SUCCESS) return ImageFail(error, std::string("PNG: ") + cairo_status_to_string(status));
  out = std::move(bytes);
  return true;
}

bool SavePngFile(const PixelView& view, const std::string& path, bool keepAlpha, std::string* error) {
  std::vector<uint8_t> bytes;
  return EncodePng(view, keepAlpha, bytes, error) && WriteImageFileBytes(path, bytes, error);
}

bool DecodePng(const uint8_t* bytes, size_t size, PixelBuffer& out, std::string* error) {
  // The size is checked from the header first: cairo would allocate whatever it names.
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // 24 bytes cover the signature (0 to 7), the chunk length (8), the chunk name (12), the width
  // (16) and the height (20).
  if (size < 24 || std::memcmp(bytes, kSignature, 8) != 0 || std::memcmp(bytes + 12, "IHDR", 4) != 0)
    return ImageFail(error, "PNG: not a PNG file");
  // The unsigned values widen to 64 bits, so 0xFFFFFFFF stays a huge number and is refused instead
  // of turning into -1.
  if (!ImageSizeAllowed(BigEndian32(bytes + 16), BigEndian32(bytes + 20)))
    return ImageFail(error, "PNG: picture size out of range");

  ReadSource source{bytes, size, 0};
  SurfacePtr surface(cairo_image_surface_create_from_png_stream(ReadFromMemory, &source));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    return ImageFail(error, std::string("PNG: ") + cairo_status_to_string(cairo_surface_status(surface.get())));
  // Cairo requires a flush before its pixel memory is read directly.
  cairo_surface_flush(surface.get());
  const cairo_format_t format = cairo_image_surface_get_format(surface.get());
  // The loop below reads 32-bit words with 8 bits per channel, so any other layout must stop here.
  if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return ImageFail(error, "PNG: unexpected pixel format");
  const int width = cairo_image_surface_get_width(surface.get());
  const int height = cairo_image_surface_get_height(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  const uint8_t* data = cairo_image_surface_get_data(surface.get());
  PixelBuffer decoded;
  if (!data || !decoded.Resize(width, height)) return ImageFail(error, "PNG: picture size out of range");
  for (int y = 0; y < height; ++y) {
    const auto* src = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
    uint32_t* dst = decoded.Row(y);
    // RGB24 leaves the top byte undefined, so it is forced opaque: 0x00123456 becomes 0xFF123456.
    // ARGB32 is already premultiplied like the buffer and is copied unchanged.
    for (int x = 0; x < width; ++x) dst[x] = format == CAIRO_FORMAT_RGB24 ? (src[x] | 0xFF000000u) : src[x];
  }
  out = std::move(decoded);
  return true;
}

bool LoadPngFile(const std::string& path, PixelBuffer& out, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!ReadImageFileBytes(path, bytes, error)) return false;
  if (DecodePng(bytes.data(), bytes.size(), out, error)) return true;
  if (error) *error = path + ": " + *error;
  return false;
}
