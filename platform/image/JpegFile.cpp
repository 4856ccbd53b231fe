#include "platform/image/JpegFile.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "platform/image/ImageFile.h"

namespace {

// libjpeg reports fatal errors through error_exit, which must not return; we
// jump back to the setjmp in RunCompress or RunDecompress. What is read after
// the jump lives in the caller's state struct, never among the locals of the
// frame that holds setjmp (those are indeterminate after a jump), and those
// two functions create no C++ objects with destructors, so the jump skips none.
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

struct JpegEncodeState {
  jpeg_compress_struct info{};
  JpegError err{};
  std::vector<uint8_t> row;
  unsigned char* buffer = nullptr;
  unsigned long bufferSize = 0;  // the library's own type for the size
};

// False when the library reported a fatal error (its text is in state.err).
bool RunCompress(JpegEncodeState& state, const PixelView& view, int quality) {
  jpeg_compress_struct& info = state.info;
  if (setjmp(state.err.jump)) return false;
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &state.buffer, &state.bufferSize);
  info.image_width = JDIMENSION(view.width);
  info.image_height = JDIMENSION(view.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  uint8_t* row = state.row.data();
  while (info.next_scanline < info.image_height) {
    const uint32_t* src = view.Row(int32_t(info.next_scanline));
    for (int32_t x = 0; x < view.width; ++x) {
      row[size_t(x) * 3] = ArgbRed(src[x]);
      row[size_t(x) * 3 + 1] = ArgbGreen(src[x]);
      row[size_t(x) * 3 + 2] = ArgbBlue(src[x]);
    }
    JSAMPROW rows[1] = {row};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  return true;
}

struct JpegDecodeState {
  jpeg_decompress_struct info{};
  JpegError err{};
  PixelBuffer decoded;
  std::vector<uint8_t> row;
  bool sizeAllowed = true;
};

bool RunDecompress(JpegDecodeState& state, const uint8_t* bytes, size_t size) {
  jpeg_decompress_struct& info = state.info;
  if (setjmp(state.err.jump)) return false;
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes, size);
  jpeg_read_header(&info, TRUE);
  if (!ImageSizeAllowed(info.image_width, info.image_height)) {
    state.sizeAllowed = false;
    return false;
  }
  // Greyscale stays greyscale; every other colour space comes out as RGB.
  if (info.jpeg_color_space != JCS_GRAYSCALE) info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  state.decoded.Resize(int32_t(info.output_width), int32_t(info.output_height));
  state.row.resize(size_t(info.output_width) * info.output_components);
  uint8_t* row = state.row.data();
  while (info.output_scanline < info.output_height) {
    uint32_t* dst = state.decoded.Row(int32_t(info.output_scanline));
    JSAMPROW rows[1] = {row};
    jpeg_read_scanlines(&info, rows, 1);
    for (JDIMENSION x = 0; x < info.output_width; ++x) {
      if (info.output_components == 1) {
        dst[x] = PackArgb(row[x], row[x], row[x]);
      } else {
        const uint8_t* p = row + size_t(x) * info.output_components;
        dst[x] = PackArgb(p[0], p[1], p[2]);
      }
    }
  }
  jpeg_finish_decompress(&info);
  return true;
}

}  // namespace

bool EncodeJpeg(const PixelView& view, int quality, std::vector<uint8_t>& out, std::string* error) {
  if (!view.Valid() || view.width > JPEG_MAX_DIMENSION || view.height > JPEG_MAX_DIMENSION)
    return ImageFail(error, "JPEG: no picture or a size out of range");
  if (quality < 1) quality = 1;
  if (quality > 100) quality = 100;

  JpegEncodeState state;
  state.row.resize(size_t(view.width) * 3);
  state.info.err = jpeg_std_error(&state.err.mgr);
  state.err.mgr.error_exit = OnJpegError;
  state.err.mgr.emit_message = OnJpegMessage;
  const bool done = RunCompress(state, view, quality);
  jpeg_destroy_compress(&state.info);
  if (done) out.assign(state.buffer, state.buffer + state.bufferSize);
  std::free(state.buffer);
  if (!done) return ImageFail(error, std::string("JPEG: ") + state.err.message);
  return true;
}

bool SaveJpegFile(const PixelView& view, const std::string& path, int quality, std::string* error) {
  std::vector<uint8_t> bytes;
  return EncodeJpeg(view, quality, bytes, error) && WriteImageFileBytes(path, bytes, error);
}

bool DecodeJpeg(const uint8_t* bytes, size_t size, PixelBuffer& out, std::string* error) {
  if (size < 4) return ImageFail(error, "JPEG: not a JPEG file");
  JpegDecodeState state;
  state.info.err = jpeg_std_error(&state.err.mgr);
  state.err.mgr.error_exit = OnJpegError;
  state.err.mgr.emit_message = OnJpegMessage;
  const bool done = RunDecompress(state, bytes, size);
  jpeg_destroy_decompress(&state.info);
  if (!state.sizeAllowed) return ImageFail(error, "JPEG: picture size out of range");
  if (!done) return ImageFail(error, std::string("JPEG: ") + state.err.message);
  out = std::move(state.decoded);
  return true;
}

bool LoadJpegFile(const std::string& path, PixelBuffer& out, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!ReadImageFileBytes(path, bytes, error)) return false;
  if (DecodeJpeg(bytes.data(), bytes.size(), out, error)) return true;
  if (error) *error = path + ": " + *error;
  return false;
}
