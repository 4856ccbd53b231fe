#include "platform/image/JpegFile.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "platform/image/ImageFile.h"

namespace {

// libjpeg reports fatal errors through error_exit, which must not return; we
// jump back to the caller's setjmp. The functions below create no C++ objects
// with destructors between setjmp and the library calls, so the jump skips none.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void OnJpegError(j_common_ptr info) {
  auto* err = reinterpret_cast<JpegError*>(info->err);
  (*info->err->format_message)(info, err->message);
  std::longjmp(err->jump, 1);
}

// Warnings (for example a damaged but readable file) are not failures.
void OnJpegMessage(j_common_ptr, int) {}

}  // namespace

bool EncodeJpeg(const PixelView& view, int quality, std::vector<uint8_t>& out, std::string* error) {
  if (!view.Valid() || view.width > JPEG_MAX_DIMENSION || view.height > JPEG_MAX_DIMENSION)
    return ImageFail(error, "JPEG: no picture or a size out of range");
  if (quality < 1) quality = 1;
  if (quality > 100) quality = 100;

  std::vector<uint8_t> row(size_t(view.width) * 3);
  jpeg_compress_struct info{};
  JpegError err{};
  unsigned char* buffer = nullptr;
  unsigned long bufferSize = 0;  // the library's own type for the size

  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = OnJpegError;
  err.mgr.emit_message = OnJpegMessage;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return ImageFail(error, std::string("JPEG: ") + err.message);
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &buffer, &bufferSize);
  info.image_width = JDIMENSION(view.width);
  info.image_height = JDIMENSION(view.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    const uint32_t* src = view.Row(int32_t(info.next_scanline));
    for (int32_t x = 0; x < view.width; ++x) {
      row[size_t(x) * 3] = ArgbRed(src[x]);
      row[size_t(x) * 3 + 1] = ArgbGreen(src[x]);
      row[size_t(x) * 3 + 2] = ArgbBlue(src[x]);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  out.assign(buffer, buffer + bufferSize);
  std::free(buffer);
  return true;
}

bool SaveJpegFile(const PixelView& view, const std::string& path, int quality, std::string* error) {
  std::vector<uint8_t> bytes;
  return EncodeJpeg(view, quality, bytes, error) && WriteImageFileBytes(path, bytes, error);
}

bool DecodeJpeg(const uint8_t* bytes, size_t size, PixelBuffer& out, std::string* error) {
  if (size < 4) return ImageFail(error, "JPEG: not a JPEG file");
  PixelBuffer decoded;
  std::vector<uint8_t> row;
  jpeg_decompress_struct info{};
  JpegError err{};

  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = OnJpegError;
  err.mgr.emit_message = OnJpegMessage;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&info);
    return ImageFail(error, std::string("JPEG: ") + err.message);
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes, size);
  jpeg_read_header(&info, TRUE);
  if (!ImageSizeAllowed(info.image_width, info.image_height)) {
    jpeg_destroy_decompress(&info);
    return ImageFail(error, "JPEG: picture size out of range");
  }
  // Greyscale stays greyscale; every other colour space comes out as RGB.
  if (info.jpeg_color_space != JCS_GRAYSCALE) info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  decoded.Resize(int32_t(info.output_width), int32_t(info.output_height));
  row.resize(size_t(info.output_width) * info.output_components);
  while (info.output_scanline < info.output_height) {
    uint32_t* dst = decoded.Row(int32_t(info.output_scanline));
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&info, rows, 1);
    for (JDIMENSION x = 0; x < info.output_width; ++x) {
      if (info.output_components == 1) {
        dst[x] = PackArgb(row[x], row[x], row[x]);
      } else {
        const uint8_t* p = row.data() + size_t(x) * info.output_components;
        dst[x] = PackArgb(p[0], p[1], p[2]);
      }
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  out = std::move(decoded);
  return true;
}

bool LoadJpegFile(const std::string& path, PixelBuffer& out, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!ReadImageFileBytes(path, bytes, error)) return false;
  if (DecodeJpeg(bytes.data(), bytes.size(), out, error)) return true;
  if (error) *error = path + ": " + *error;
  return false;
}
