/*
 * Copies a Surface row by row into a cairo image and has cairo encode that as a PNG. Each failure
 * goes through fail, which fills error if the caller passed one and returns false.
 */
#include <cairo.h>

#include <cstring>
#include <memory>

#include "platform/win32/Surface.h"

bool SaveSurfaceToPng(const Surface& surface, const std::string& path, std::string* error) {
  auto fail = [&](std::string message) {
    if (error) *error = std::move(message);
    return false;
  };
  if (surface.Empty()) return fail("cannot save an empty picture to " + path);
  // RGB24 ignores the alpha byte, so the file is opaque whatever it holds.
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> image(
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, surface.Width(), surface.Height()), cairo_surface_destroy);
  if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS) return fail("out of memory for " + path);
  cairo_surface_flush(image.get());
  unsigned char* data = cairo_image_surface_get_data(image.get());
  int stride = cairo_image_surface_get_stride(image.get());
  // Rows are copied singly because cairo's stride may exceed Width() * 4 bytes.
  for (int y = 0; y < surface.Height(); ++y)
    std::memcpy(data + size_t(y) * size_t(stride), surface.Row(y), size_t(surface.Width()) * 4);
  // cairo has to be told about pixels written directly into its buffer before it reads them.
  cairo_surface_mark_dirty(image.get());
  cairo_status_t status = cairo_surface_write_to_png(image.get(), path.c_str());
  if (status != CAIRO_STATUS_SUCCESS) return fail("cannot write " + path + ": " + cairo_status_to_string(status));
  return true;
}
