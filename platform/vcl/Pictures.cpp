/*
 * Loads, saves, converts and draws pictures. Loading reads all the bytes into memory, then Decode
 * fills a fresh pixel buffer that replaces the old pixels only on success; saving encodes in
 * memory before anything is written. The file kinds share TPixelGraphic, where each pixel change
 * also recomputes the alpha flag that picks how DrawPixelsOn works. TPicture owns one graphic,
 * listens to its OnChange and passes the news on through its own.
 */
#include "platform/vcl/Pictures.h"

#include <algorithm>
#include <cstring>

#include "platform/image/GifFile.h"
#include "platform/image/IcoFile.h"
#include "platform/image/ImageFile.h"
#include "platform/image/JpegFile.h"
#include "platform/image/PngFile.h"
#include "platform/win32/Bitmaps.h"
#include "platform/win32/DeviceContext.h"
#include "platform/win32/Drawing.h"

namespace {

std::vector<uint8_t> ReadFileOrThrow(const AnsiString& fileName) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ReadImageFileBytes(fileName.c_str(), bytes, &error)) throw EFOpenError("Cannot open file " + AnsiString(error));
  return bytes;
}

std::vector<uint8_t> ReadStreamRest(TStream& stream) {
  // A position past the end counts as nothing left. Size 100 at position 40 gives 60 bytes; the
  // cap keeps the count within Read's 32-bit argument.
  const int64_t rest = std::max<int64_t>(stream.Size() - stream.Position(), 0);
  std::vector<uint8_t> bytes(size_t(std::min<int64_t>(rest, INT32_MAX)));
  // Read may deliver less than asked, so the buffer shrinks to what really arrived.
  bytes.resize(size_t(stream.Read(bytes.data(), int32_t(bytes.size()))));
  return bytes;
}

// Stops at the first pixel that is not opaque; an empty buffer gives false.
bool AnyAlpha(const PixelBuffer& pixels) {
  for (int y = 0; y < pixels.Height(); ++y) {
    const uint32_t* row = pixels.Row(y);
    for (int x = 0; x < pixels.Width(); ++x)
      if (ArgbAlpha(row[x]) != 0xFF) return true;
  }
  return false;
}

}  // namespace

// ---- drawing pixels ----

void DrawPixelsOn(TCanvas* canvas, const TRect& r, const PixelView& pixels, bool alpha) {
  if (!canvas || !pixels.Valid() || r.Width() <= 0 || r.Height() <= 0) return;
  HDC dest = canvas->RequiredState(TCanvas::kBrushValid);
  if (!dest) return;
  // The early returns all come before this call, so Changing is matched by Changed at the end.
  canvas->Changing();
  if (!alpha) {
    // Through a temporary GDI bitmap, so CopyMode and clipping apply as to any blit.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = pixels.width;
    // A negative height makes the DIB top-down, so row y here is row y of the source.
    info.bmiHeader.biHeight = -pixels.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, 0, 0);
    // With no bitmap there is no source context: nothing is drawn, but the cleanup and Changed
    // below still run.
    HDC src = bitmap && bits ? CreateCompatibleDC(0) : 0;
    if (src) {
      auto* rows = static_cast<uint32_t*>(bits);
      for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x) rows[size_t(y) * size_t(pixels.width) + size_t(x)] = pixels.Pixel(x, y) | 0xFF000000u;
      const HGDIOBJ old = SelectObject(src, bitmap);
      StretchBlt(dest, r.Left, r.Top, r.Width(), r.Height(), src, 0, 0, pixels.width, pixels.height,
                 canvas->CopyMode());
      // The bitmap must be out of the context before it is deleted, since GDI does not delete a
      // selected bitmap.
      SelectObject(src, old);
      DeleteDC(src);
    }
    if (bitmap) DeleteObject(bitmap);
  } else {
    // Blended pixel by pixel: pictures with alpha are icons and small images.
    for (int dy = 0; dy < r.Height(); ++dy) {
      // Nearest source row, rounded down: 2 rows drawn 4 high give 0, 0, 1, 1. The result stays
      // below pixels.height, and the 64-bit product cannot overflow.
      const int sy = int(int64_t(dy) * pixels.height / r.Height());
      for (int dx = 0; dx < r.Width(); ++dx) {
        const uint32_t p = pixels.Pixel(int(int64_t(dx) * pixels.width / r.Width()), sy);
        const uint32_t a = ArgbAlpha(p);
        if (a == 0) continue;
        const int x = r.Left + dx, y = r.Top + dy;
        if (a == 0xFF) {
          SetPixelV(dest, x, y, RGB(ArgbRed(p), ArgbGreen(p), ArgbBlue(p)));
          continue;
        }
        const COLORREF under = GetPixel(dest, x, y);
        // GetPixel gives CLR_INVALID outside the clipping region, where there is nothing to blend
        // with.
        if (under == CLR_INVALID) continue;
        // The source is premultiplied, so only the destination is scaled; 127 rounds to nearest.
        // With a = 128, src 64 over dst 200 gives 64 + (200 * 127 + 127) / 255 = 164. The cap
        // stops a colour larger than its alpha from wrapping in the BYTE.
        auto mix = [a](uint32_t src, uint32_t dst) { return BYTE(std::min<uint32_t>(255, src + (dst * (255 - a) + 127) / 255)); };
        SetPixelV(dest, x, y,
                  RGB(mix(ArgbRed(p), GetRValue(under)), mix(ArgbGreen(p), GetGValue(under)),
                      mix(ArgbBlue(p), GetBValue(under))));
      }
    }
  }
  canvas->Changed();
}

// ---- TGraphic ----

VCL_DEFINE_CLASS_NO_PROPERTIES(TGraphic)

void TGraphic::SetTransparent(bool transparent) {
  if (transparent_ == transparent) return;
  transparent_ = transparent;
  Changed();
}

void TGraphic::Changed() {
  // Set before the handler runs, so a handler that asks Modified() already sees true.
  modified_ = true;
  if (OnChange) OnChange(this);
}

void TGraphic::LoadFromFile(const AnsiString& fileName) {
  const std::vector<uint8_t> bytes = ReadFileOrThrow(fileName);
  std::string error;
  if (!Decode(bytes.data(), bytes.size(), &error)) throw EInvalidGraphic(fileName + ": " + AnsiString(error));
}

void TGraphic::LoadFromStream(TStream& stream) {
  const std::vector<uint8_t> bytes = ReadStreamRest(stream);
  std::string error;
  if (!Decode(bytes.data(), bytes.size(), &error)) throw EInvalidGraphic(AnsiString(error));
}

void TGraphic::SaveToFile(const AnsiString& fileName) const {
  std::vector<uint8_t> bytes;
  std::string error;
  if (Empty()) throw EInvalidGraphic(fileName + ": the picture is empty");
  // Encoding finishes before the file is touched, so a picture that cannot be encoded leaves an
  // existing file alone.
  if (!Encode(bytes, &error)) throw EInvalidGraphic(fileName + ": " + AnsiString(error));
  if (!WriteImageFileBytes(fileName.c_str(), bytes, &error)) throw EFCreateError("Cannot create file " + AnsiString(error));
}

void TGraphic::SaveToStream(TStream& stream) const {
  std::vector<uint8_t> bytes;
  std::string error;
  if (Empty()) throw EInvalidGraphic("The picture is empty");
  if (!Encode(bytes, &error)) throw EInvalidGraphic(AnsiString(error));
  // A short write throws, but the bytes already written stay in the stream.
  if (stream.Write(bytes.data(), int32_t(bytes.size())) != int32_t(bytes.size()))
    throw EFCreateError("Stream write error");
}

// Converts between kinds by way of plain pixels, so a PNG can be assigned to a JPEG. Only the
// pixels cross over: Transparent and settings such as the JPEG quality remain the receiver's own.
void TGraphic::Assign(TPersistent* source) {
  if (!source) {
    SetPixels(PixelBuffer());
    return;
  }
  auto* graphic = dynamic_cast<TGraphic*>(source);
  if (!graphic) return TPersistent::Assign(source);
  if (graphic == this) return;
  PixelBuffer pixels;
  graphic->GetPixels(pixels);
  SetPixels(pixels);
}

// ---- TPixelGraphic ----

VCL_DEFINE_CLASS_NO_PROPERTIES(TPixelGraphic)

void TPixelGraphic::SetWidth(int width) {
  if (width == Width()) return;
  // Filled with opaque white, then the old rows are copied over it. Going from 10 to 14 wide keeps
  // 10 pixels a row and leaves 4 white; going to 6 copies just 6, so neither row is overrun.
  PixelBuffer resized(width, Height(), 0xFFFFFFFFu);
  for (int y = 0; y < resized.Height(); ++y)
    std::copy_n(pixels_.Row(y), std::min(width, Width()), resized.Row(y));
  SetPixels(resized);
}

void TPixelGraphic::SetHeight(int height) {
  if (height == Height()) return;
  PixelBuffer resized(Width(), height, 0xFFFFFFFFu);
  for (int y = 0; y < std::min(height, Height()); ++y) std::copy_n(pixels_.Row(y), Width(), resized.Row(y));
  // Goes through SetPixels because cropping can remove the last translucent pixel, or new rows can
  // give a picture its first ones, and the alpha flag must follow.
  SetPixels(resized);
}

void TPixelGraphic::Draw(TCanvas* canvas, const TRect& r) { DrawPixelsOn(canvas, r, pixels_.View(), hasAlpha_); }

void TPixelGraphic::SetPixels(const PixelBuffer& pixels) {
  pixels_ = pixels;
  // Draw relies on this flag matching pixels_, so both are updated before Changed lets a handler
  // redraw.
  hasAlpha_ = AnyAlpha(pixels_);
  Changed();
}

// Returns true so that a Decode can end in "decoded && Take(...)"; after a failed decode it is not
// called and the old pixels stay.
bool TPixelGraphic::Take(PixelBuffer&& pixels) {
  pixels_ = std::move(pixels);
  hasAlpha_ = AnyAlpha(pixels_);
  Changed();
  return true;
}

// ---- the file kinds ----

VCL_DEFINE_CLASS(TJPEGImage)

void TJPEGImage::RegisterProperties(TPropertyRegistrar<TJPEGImage>& r) {
  // The default repeats the initial value of quality_ in the header; change the two together.
  r.Integer("CompressionQuality", &TJPEGImage::CompressionQuality, &TJPEGImage::SetCompressionQuality)
      .SetDefault(90);
}

// Affects the next Encode only; the pixels are the same, so OnChange does not fire.
void TJPEGImage::SetCompressionQuality(int quality) { quality_ = std::clamp(quality, 1, 100); }

bool TJPEGImage::Encode(std::vector<uint8_t>& out, std::string* error) const {
  return EncodeJpeg(Pixels().View(), quality_, out, error);
}

bool TJPEGImage::Decode(const uint8_t* bytes, size_t size, std::string* error) {
  PixelBuffer pixels;
  return DecodeJpeg(bytes, size, pixels, error) && Take(std::move(pixels));
}

VCL_DEFINE_CLASS(TGIFImage)

void TGIFImage::RegisterProperties(TPropertyRegistrar<TGIFImage>& r) {
  // The names stand in the order of the TColorReduction values, so a new value needs its name at
  // the same place.
  r.Enumeration("ColorReduction", &TGIFImage::ColorReduction, &TGIFImage::SetColorReduction,
                {"rmNone", "rmWindows20", "rmWindows256", "rmWindowsGray", "rmMonochrome", "rmGrayScale",
                 "rmNetscape", "rmQuantize", "rmQuantizeWindows", "rmPalette"})
      .SetDefault(rmNone);
  r.Enumeration("Compression", &TGIFImage::Compression, &TGIFImage::SetCompression, {"gcLZW", "gcRLE"})
      .SetDefault(gcLZW);
  r.Integer("ReductionBits", &TGIFImage::ReductionBits, &TGIFImage::SetReductionBits).SetDefault(8);
}

bool TGIFImage::Encode(std::vector<uint8_t>& out, std::string* error) const {
  return EncodeGif(Pixels().View(), out, error);
}

bool TGIFImage::Decode(const uint8_t* bytes, size_t size, std::string* error) {
  PixelBuffer pixels;
  return DecodeGif(bytes, size, pixels, error) && Take(std::move(pixels));
}

VCL_DEFINE_CLASS_NO_PROPERTIES(TPngImage)

bool TPngImage::Encode(std::vector<uint8_t>& out, std::string* error) const {
  // HasAlpha reflects the present pixels, not the file they came from: a picture whose alpha is
  // 255 throughout passes false.
  return EncodePng(Pixels().View(), HasAlpha(), out, error);
}

bool TPngImage::Decode(const uint8_t* bytes, size_t size, std::string* error) {
  PixelBuffer pixels;
  return DecodePng(bytes, size, pixels, error) && Take(std::move(pixels));
}

VCL_DEFINE_CLASS_NO_PROPERTIES(TIcon)

bool TIcon::Encode(std::vector<uint8_t>& out, std::string* error) const {
  return EncodeIco(Pixels().View(), out, error);
}

bool TIcon::Decode(const uint8_t* bytes, size_t size, std::string* error) {
  PixelBuffer pixels;
  return DecodeIco(bytes, size, pixels, error) && Take(std::move(pixels));
}

// ---- TPicture ----

VCL_DEFINE_CLASS_NO_PROPERTIES(TPicture)

TPicture::~TPicture() = default;

void TPicture::Changed() {
  if (OnChange) OnChange(this);
}

void TPicture::Take(std::unique_ptr<TGraphic> graphic) {
  graphic_ = std::move(graphic);
  // Edits made directly on the graphic reach the picture's own OnChange this way. The captured
  // this stays valid because the picture owns the graphic. The previous graphic is already
  // destroyed here, so pointers to it are dead.
  if (graphic_) graphic_->OnChange = [this](TObject*) { Changed(); };
  Changed();
}

void TPicture::SetGraphic(TGraphic* graphic) {
  // Also covers null on a picture that is already empty, so no OnChange fires then.
  if (graphic == graphic_.get()) return;
  if (!graphic) return Take(nullptr);
  std::unique_ptr<TGraphic> copy = graphic->NewEmpty();
  copy->Assign(graphic);
  copy->SetTransparent(graphic->Transparent());
  // NewEmpty returned the same kind, which makes the static_cast valid. The copy has no listener
  // yet, so these steps stay silent and Take notifies once.
  if (auto* jpeg = dynamic_cast<TJPEGImage*>(graphic)) static_cast<TJPEGImage*>(copy.get())->SetCompressionQuality(jpeg->CompressionQuality());
  Take(std::move(copy));
}

TBitmap* TPicture::Bitmap() {
  // The cast also fails on null, so an empty picture gets a new bitmap too. A graphic of another
  // kind is dropped, not converted, and OnChange fires.
  if (!dynamic_cast<TBitmap*>(graphic_.get())) Take(std::make_unique<TBitmap>());
  return static_cast<TBitmap*>(graphic_.get());
}

TIcon* TPicture::Icon() {
  if (!dynamic_cast<TIcon*>(graphic_.get())) Take(std::make_unique<TIcon>());
  return static_cast<TIcon*>(graphic_.get());
}

void TPicture::LoadFromFile(const AnsiString& fileName) {
  const std::vector<uint8_t> bytes = ReadFileOrThrow(fileName);
  std::unique_ptr<TGraphic> graphic;
  switch (DetectImageFormat(bytes.data(), bytes.size())) {
    case ImageFormat::Bmp: graphic = std::make_unique<TBitmap>(); break;
    case ImageFormat::Jpeg: graphic = std::make_unique<TJPEGImage>(); break;
    case ImageFormat::Gif: graphic = std::make_unique<TGIFImage>(); break;
    case ImageFormat::Png: graphic = std::make_unique<TPngImage>(); break;
    case ImageFormat::Ico: graphic = std::make_unique<TIcon>(); break;
    case ImageFormat::Unknown: throw EInvalidGraphic(fileName + ": unknown picture format");
  }
  std::string error;
  // Decoded before Take, so a failure destroys only the new object and the current graphic stays.
  if (!graphic->Decode(bytes.data(), bytes.size(), &error)) throw EInvalidGraphic(fileName + ": " + AnsiString(error));
  Take(std::move(graphic));
}

void TPicture::SaveToFile(const AnsiString& fileName) const {
  // Catches a picture with no graphic; a graphic without pixels is refused by
  // TGraphic::SaveToFile.
  if (!graphic_) throw EInvalidGraphic(fileName + ": the picture is empty");
  graphic_->SaveToFile(fileName);
}

void TPicture::Assign(TPersistent* source) {
  if (!source) return SetGraphic(nullptr);
  // An empty source picture has a null Graphic, which empties this one.
  if (auto* picture = dynamic_cast<TPicture*>(source)) return SetGraphic(picture->Graphic());
  if (auto* graphic = dynamic_cast<TGraphic*>(source)) return SetGraphic(graphic);
  TPersistent::Assign(source);
}
