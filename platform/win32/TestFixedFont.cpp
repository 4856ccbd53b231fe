#include "platform/win32/TestFixedFont.h"

#include <cairo.h>

#include "platform/win32/FontMap.h"

namespace {

// Font space is one em of kTestFixedHeight pixels.
constexpr double kEm = kTestFixedHeight;

cairo_status_t InitFace(cairo_scaled_font_t*, cairo_t*, cairo_font_extents_t* extents) {
  extents->ascent = kTestFixedAscent / kEm;
  extents->descent = (kTestFixedHeight - kTestFixedAscent) / kEm;
  extents->height = 1.0;
  extents->max_x_advance = kTestFixedAdvance / kEm;
  extents->max_y_advance = 0;
  return CAIRO_STATUS_SUCCESS;
}

cairo_status_t RenderGlyph(cairo_scaled_font_t*, unsigned long glyph, cairo_t* cr, cairo_text_extents_t* extents) {
  extents->x_advance = kTestFixedAdvance / kEm;
  if (glyph != ' ') {
    // A box one pixel in from each side, from the baseline up to 3 pixels below the cell top.
    const double top = kTestFixedAscent - 3;
    cairo_rectangle(cr, 1 / kEm, -top / kEm, (kTestFixedAdvance - 2) / kEm, top / kEm);
    cairo_fill(cr);
  }
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

bool IsTestFixedFace(std::string_view face) { return SameFontFace(face, kTestFixedFace); }

cairo_font_face_t* MakeTestFixedFontFace() {
  cairo_font_face_t* face = cairo_user_font_face_create();
  cairo_user_font_face_set_init_func(face, InitFace);
  cairo_user_font_face_set_render_glyph_func(face, RenderGlyph);
  return face;
}
