/*
 * Keeps a picture as a top-down 32-bit DIB section that can be reached both as plain memory
 * through bits_ and as a GDI object through handle_. Loading, assigning and resizing end in
 * Rebuild, which swaps in a new section and drops the old one. Drawing goes through a canvas made
 * on first use, whose memory context holds the bitmap selected. That context must be released
 * before the bitmap is deleted, and it is made again at the next drawing operation.
 */
#include <algorithm>
#include <cstring>

#include "platform/image/BmpFile.h"
#include "platform/vcl/Pictures.h"
#include "platform/win32/Bitmaps.h"
#include "platform/win32/DeviceContext.h"
#include "platform/win32/Drawing.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Premultiplied pixel over white, opaque.
uint32_t OverWhite(uint32_t p) {
  const uint32_t a = ArgbAlpha(p);
  // An opaque pixel has nothing to blend, so it is returned as it is.
  if (a == 0xFF) return p;
  // Premultiplied channels are at most the alpha, so adding the missing part of white cannot pass
  // 255. With alpha 128 and red 64, rest is 127 and red becomes 191.
  const uint32_t rest = 255 - a;
  return PackArgb(uint8_t(ArgbRed(p) + rest), uint8_t(ArgbGreen(p) + rest), uint8_t(ArgbBlue(p) + rest));
}

}  // namespace

// ---- TBitmapCanvas ----

VCL_DEFINE_CLASS_NO_PROPERTIES(TBitmapCanvas)

TBitmapCanvas::~TBitmapCanvas() { FreeContext(); }

// Runs when the canvas needs a context and has none. SetHandle comes last, so the canvas sees the
// context with the bitmap already selected. With no handle_ the context keeps the 1 by 1
// monochrome bitmap that GDI gives a new memory context.
void TBitmapCanvas::CreateHandle() {
  if (dc_) return;
  dc_ = CreateCompatibleDC(0);
  if (!dc_) return;
  if (bitmap_->handle_) oldBitmap_ = SelectObject(dc_, bitmap_->handle_);
  SetHandle(dc_);
}

void TBitmapCanvas::FreeContext() {
  if (!dc_) return;
  SetHandle(0);  // our pen, brush and font leave the context first
  // GDI does not delete a bitmap that is selected into a context, so the original one goes back in
  // before the owner may delete handle_.
  if (oldBitmap_) SelectObject(dc_, oldBitmap_);
  oldBitmap_ = 0;
  DeleteDC(dc_);
  dc_ = 0;
}

// ---- TBitmap ----

VCL_DEFINE_CLASS(TBitmap)

void TBitmap::RegisterProperties(TPropertyRegistrar<TBitmap>& r) {
  r.Integer("Height", &TBitmap::Height, &TBitmap::SetHeight);
  r.Enumeration("PixelFormat", &TBitmap::PixelFormat, &TBitmap::SetPixelFormat,
                {"pfDevice", "pf1bit", "pf4bit", "pf8bit", "pf15bit", "pf16bit", "pf24bit", "pf32bit", "pfCustom"})
      .SetDefault(pfDevice);
  r.Boolean("Transparent", &TBitmap::Transparent, &TBitmap::SetTransparent).SetDefault(false);
  r.Integer("TransparentColor", &TBitmap::TransparentColor, &TBitmap::SetTransparentColor);
  r.Enumeration("TransparentMode", &TBitmap::TransparentMode, &TBitmap::SetTransparentMode, {"tmAuto", "tmFixed"})
      .SetDefault(tmAuto);
  r.Integer("Width", &TBitmap::Width, &TBitmap::SetWidth);
}

TBitmap::TBitmap() = default;

TBitmap::~TBitmap() {
  canvas_.reset();  // the bitmap must leave the canvas's context before it can be deleted
  if (handle_) DeleteObject(handle_);
}

// Builds the new section completely before touching the members, so a false result leaves the old
// bitmap in place. A side of 0 counts as success with no handle and no bits.
bool TBitmap::Rebuild(int width, int height) {
  HBITMAP handle = 0;
  void* bits = nullptr;
  if (width > 0 && height > 0) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down, so ScanLine(0) is the top row
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    handle = CreateDIBSectionOf(&info, &bits, kWhite);
    if (!handle || !bits) {
      if (handle) DeleteObject(handle);
      return false;
    }
    auto* rows = static_cast<uint32_t*>(bits);
    // Copies the area both sizes share, row by row because the widths may differ. Going from 10 by
    // 10 to 6 by 20 copies 10 rows of 6 pixels. At 4 bytes a pixel the rows have no padding, so y
    // * width finds a row.
    for (int y = 0; bits_ && y < std::min(height, height_); ++y)
      std::memcpy(rows + size_t(y) * size_t(width), bits_ + size_t(y) * size_t(width_),
                  size_t(std::min(width, width_)) * 4);
  }
  // The canvas may hold the old bitmap selected, so its context goes first.
  if (canvas_) canvas_->FreeContext();
  if (handle_) DeleteObject(handle_);
  handle_ = handle;
  bits_ = static_cast<uint32_t*>(bits);
  // A size with one side 0 is kept (callers set the height, then the width)
  // though there are no pixels yet.
  width_ = width;
  height_ = height;
  return true;
}

void TBitmap::SetSize(int width, int height) {
  width = std::clamp(width, 0, int(kMaxImageSide));
  height = std::clamp(height, 0, int(kMaxImageSide));
  if (width == width_ && height == height_) return;
  // The product is taken in 64 bits so that it cannot overflow int. A size over the limit is
  // ignored and the old one stays.
  if (int64_t(width) * height > kMaxImagePixels) return;
  if (Rebuild(width, height)) Changed();
}

TCanvas* TBitmap::Canvas() {
  if (!canvas_) {
    canvas_ = std::make_unique<TBitmapCanvas>(this);
    canvas_->OnChange = [this](TObject*) { Changed(); };
  }
  return canvas_.get();
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
  if (pixelFormat_ == format) return;
  pixelFormat_ = format;
  Changed();
}

TColor TBitmap::TransparentColor() const {
  if (transparentMode_ == tmFixed) return transparentColor_;
  if (Empty()) return clDefault;
  // The automatic colour is that of the bottom left pixel: in a 16 by 16 bitmap, index 15 * 16 =
  // 240.
  const uint32_t p = bits_[size_t(height_ - 1) * size_t(width_)];
  return MakeColor(ArgbRed(p), ArgbGreen(p), ArgbBlue(p));
}

// Setting a real colour also switches to the fixed mode, and clDefault switches back to the
// automatic one.
void TBitmap::SetTransparentColor(TColor color) {
  transparentColor_ = color;
  transparentMode_ = color == clDefault ? tmAuto : tmFixed;
  Changed();
}

void TBitmap::SetTransparentMode(TTransparentMode mode) {
  if (transparentMode_ == mode) return;
  transparentMode_ = mode;
  // A fixed colour starts from the one the bitmap shows now.
  if (mode == tmFixed && transparentColor_ == clDefault) {
    // TransparentColor() returns the stored colour in fixed mode, so the mode is automatic for a
    // moment to make it read the corner pixel.
    transparentMode_ = tmAuto;
    transparentColor_ = TransparentColor();
    transparentMode_ = tmFixed;
  }
  Changed();
}

uint32_t* TBitmap::ScanLine(int y) {
  if (y < 0 || y >= height_ || !bits_) return nullptr;
  return bits_ + size_t(y) * size_t(width_);
}

PixelView TBitmap::View() const {
  if (Empty()) return PixelView{};
  return PixelView{reinterpret_cast<const uint8_t*>(bits_), width_, height_, width_ * 4};
}

void TBitmap::Assign(TPersistent* source) {
  auto* bitmap = dynamic_cast<TBitmap*>(source);
  if (!bitmap) return TGraphic::Assign(source);
  if (bitmap == this) return;
  PixelBuffer pixels;
  // The pixels are copied through a buffer, so the two bitmaps share no memory. SetPixels comes
  // last, when the other settings are already in place.
  bitmap->GetPixels(pixels);
  pixelFormat_ = bitmap->pixelFormat_;
  transparentMode_ = bitmap->transparentMode_;
  transparentColor_ = bitmap->transparentColor_;
  SetTransparent(bitmap->Transparent());
  SetPixels(pixels);
}

void TBitmap::Draw(TCanvas* canvas, const TRect& r) {
  if (Empty() || !canvas) return;
  HDC dest = canvas->RequiredState(TCanvas::kBrushValid);
  // Asking our own canvas for its handle selects this bitmap into a memory context, which the
  // blits need as their source.
  HDC src = Canvas()->Handle();
  if (!dest || !src) return;
  canvas->Changing();
  if (Transparent())
    TransparentBlt(dest, r.Left, r.Top, r.Width(), r.Height(), src, 0, 0, width_, height_,
                   ColorToColorRef(TransparentColor()));
  else
    StretchBlt(dest, r.Left, r.Top, r.Width(), r.Height(), src, 0, 0, width_, height_, canvas->CopyMode());
  canvas->Changed();
}

bool TBitmap::Encode(std::vector<uint8_t>& out, std::string* error) const {
  // The stored pixels are 32-bit whatever the pixel format says; here it just picks the depth of
  // the written file.
  return EncodeBmp(View(), pixelFormat_ == pf32bit ? 32 : 24, out, error);
}

bool TBitmap::Decode(const uint8_t* bytes, size_t size, std::string* error) {
  // Decoding fills a separate buffer, so bad data leaves the current picture untouched.
  PixelBuffer pixels;
  if (!DecodeBmp(bytes, size, pixels, error)) return false;
  SetPixels(pixels);
  return true;
}

void TBitmap::GetPixels(PixelBuffer& out) const {
  if (Empty()) {
    out.Clear();
    return;
  }
  out.Resize(width_, height_);
  for (int y = 0; y < height_; ++y) std::memcpy(out.Row(y), bits_ + size_t(y) * size_t(width_), size_t(width_) * 4);
}

// Each pixel is laid over white on its way in, so the stored bitmap is opaque and GDI calls that
// ignore alpha show it as expected.
void TBitmap::SetPixels(const PixelBuffer& pixels) {
  // The old content is of no use: start from an empty bitmap.
  if (!Rebuild(0, 0) || !Rebuild(pixels.Width(), pixels.Height())) return;
  for (int y = 0; y < height_; ++y) {
    const uint32_t* src = pixels.Row(y);
    uint32_t* dst = bits_ + size_t(y) * size_t(width_);
    for (int x = 0; x < width_; ++x) dst[x] = OverWhite(src[x]);
  }
  Changed();
}
