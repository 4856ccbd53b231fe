// Pictures: TGraphic and its kinds (TBitmap on a GDI bitmap with a canvas;
// JPEG, GIF, PNG and icon images held as pixels), and TPicture, which holds
// any one of them and loads whatever the image files layer can read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/image/PixelBuffer.h"
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MemoryStream.h"
#include "platform/vcl/Graphics.h"

// A file that holds no picture of the kind asked for, or a picture that cannot be saved.
class EInvalidGraphic : public Exception {
public:
  using Exception::Exception;
};
// A picture file that cannot be opened or read.
class EFOpenError : public Exception {
public:
  using Exception::Exception;
};
// A picture file that cannot be created or written whole.
class EFCreateError : public Exception {
public:
  using Exception::Exception;
};

class TGraphic : public TPersistent {
  VCL_DECLARE_CLASS(TGraphic, TPersistent)

public:
  TNotifyEvent OnChange;

  virtual bool Empty() const = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual void SetWidth(int width) = 0;
  virtual void SetHeight(int height) = 0;
  bool Transparent() const { return transparent_; }
  virtual void SetTransparent(bool transparent);
  bool Modified() const { return modified_; }
  void SetModified(bool modified) { modified_ = modified; }

  // Throw EFOpenError when the file cannot be read, EInvalidGraphic when it
  // holds no picture of this kind; a failed load leaves the picture as it was.
  void LoadFromFile(const AnsiString& fileName);
  void LoadFromStream(TStream& stream);
  // Throw EInvalidGraphic for an empty picture, EFCreateError when the file
  // cannot be written; a failed save leaves no partial file.
  void SaveToFile(const AnsiString& fileName) const;
  void SaveToStream(TStream& stream) const;

  // Another picture of any kind; a null source empties this one.
  void Assign(TPersistent* source) override;

  // Draws the picture stretched into r (the canvas does this for Draw and StretchDraw).
  virtual void Draw(TCanvas* canvas, const TRect& r) = 0;

  // The picture in and out of its own file format; false with *error set.
  virtual bool Encode(std::vector<uint8_t>& out, std::string* error) const = 0;
  virtual bool Decode(const uint8_t* bytes, size_t size, std::string* error) = 0;
  // The pixels (premultiplied alpha), and a picture made from such pixels.
  virtual void GetPixels(PixelBuffer& out) const = 0;
  virtual void SetPixels(const PixelBuffer& pixels) = 0;
  // An empty picture of the same kind.
  virtual std::unique_ptr<TGraphic> NewEmpty() const = 0;

protected:
  // Marks the picture modified and fires OnChange.
  void Changed();

private:
  bool transparent_ = false;
  bool modified_ = false;
};

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
enum TTransparentMode { tmAuto, tmFixed };

class TBitmap;

// The canvas of a bitmap: a memory context with the bitmap selected, made
// when first drawn on and remade when the bitmap gets new pixels.
class TBitmapCanvas : public TCanvas {
  VCL_DECLARE_CLASS(TBitmapCanvas, TCanvas)

public:
  explicit TBitmapCanvas(TBitmap* bitmap) : bitmap_(bitmap) {}
  ~TBitmapCanvas() override;
  // Lets go of the context (and the bitmap selected in it).
  void FreeContext();

protected:
  void CreateHandle() override;

private:
  TBitmap* bitmap_;
  HDC dc_ = 0;
  HGDIOBJ oldBitmap_ = 0;
};

// Every bitmap holds 32-bit pixels whatever its PixelFormat says; the format
// decides how it is saved (32 bits for pf32bit, 24 otherwise). New pixels are
// white. Resizing keeps the top-left part.
class TBitmap : public TGraphic {
  VCL_DECLARE_CLASS(TBitmap, TGraphic)

public:
  TBitmap();
  ~TBitmap() override;

  bool Empty() const override { return width_ == 0 || height_ == 0; }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  // Sizes are clamped to 0..32767.
  void SetWidth(int width) override { SetSize(width, height_); }
  void SetHeight(int height) override { SetSize(width_, height); }
  void SetSize(int width, int height);

  TCanvas* Canvas();
  // The GDI bitmap; 0 while the bitmap is empty.
  HBITMAP Handle() const { return handle_; }

  TPixelFormat PixelFormat() const { return pixelFormat_; }
  void SetPixelFormat(TPixelFormat format);

  // tmAuto: the bottom-left pixel's colour; tmFixed: the colour set.
  TColor TransparentColor() const;
  void SetTransparentColor(TColor color);
  TTransparentMode TransparentMode() const { return transparentMode_; }
  void SetTransparentMode(TTransparentMode mode);

  // Row y of the pixels (0xAARRGGBB, top row first); null outside.
  uint32_t* ScanLine(int y);
  PixelView View() const;

  void Assign(TPersistent* source) override;
  void Draw(TCanvas* canvas, const TRect& r) override;
  bool Encode(std::vector<uint8_t>& out, std::string* error) const override;
  bool Decode(const uint8_t* bytes, size_t size, std::string* error) override;
  void GetPixels(PixelBuffer& out) const override;
  void SetPixels(const PixelBuffer& pixels) override;
  std::unique_ptr<TGraphic> NewEmpty() const override { return std::make_unique<TBitmap>(); }

private:
  friend class TBitmapCanvas;

  // New pixels of the given size: the overlapping part of the old ones is
  // kept, the rest white. False (and the bitmap unchanged) when GDI refuses.
  bool Rebuild(int width, int height);

  int width_ = 0;
  int height_ = 0;
  HBITMAP handle_ = 0;
  uint32_t* bits_ = nullptr;  // the DIB section's rows, top-down
  TPixelFormat pixelFormat_ = pfDevice;
  TTransparentMode transparentMode_ = tmAuto;
  TColor transparentColor_ = clDefault;
  std::unique_ptr<TBitmapCanvas> canvas_;
};

// A picture held as pixels; what the file-format images share.
class TPixelGraphic : public TGraphic {
  VCL_DECLARE_CLASS(TPixelGraphic, TGraphic)

public:
  bool Empty() const override { return pixels_.Empty(); }
  int Width() const override { return pixels_.Width(); }
  int Height() const override { return pixels_.Height(); }
  void SetWidth(int width) override;
  void SetHeight(int height) override;
  void Draw(TCanvas* canvas, const TRect& r) override;
  void GetPixels(PixelBuffer& out) const override { out = pixels_; }
  void SetPixels(const PixelBuffer& pixels) override;
  // Whether some pixel is not fully opaque (it is then drawn blended).
  bool HasAlpha() const { return hasAlpha_; }

protected:
  // Takes the pixels of a decoded file.
  bool Take(PixelBuffer&& pixels);
  const PixelBuffer& Pixels() const { return pixels_; }

private:
  PixelBuffer pixels_;
  bool hasAlpha_ = false;
};

class TJPEGImage : public TPixelGraphic {
  VCL_DECLARE_CLASS(TJPEGImage, TPixelGraphic)

public:
  // 1..100; values outside are clamped.
  int CompressionQuality() const { return quality_; }
  void SetCompressionQuality(int quality);

  bool Encode(std::vector<uint8_t>& out, std::string* error) const override;
  bool Decode(const uint8_t* bytes, size_t size, std::string* error) override;
  std::unique_ptr<TGraphic> NewEmpty() const override { return std::make_unique<TJPEGImage>(); }

private:
  int quality_ = 90;
};

// The colour reduction settings are kept for the callers that set them; the
// file always gets an exact palette up to 256 colours and median cut beyond.
enum TColorReduction {
  rmNone,
  rmWindows20,
  rmWindows256,
  rmWindowsGray,
  rmMonochrome,
  rmGrayScale,
  rmNetscape,
  rmQuantize,
  rmQuantizeWindows,
  rmPalette
};
enum TGIFCompression { gcLZW, gcRLE };

class TGIFImage : public TPixelGraphic {
  VCL_DECLARE_CLASS(TGIFImage, TPixelGraphic)

public:
  TColorReduction ColorReduction() const { return colorReduction_; }
  void SetColorReduction(TColorReduction r) { colorReduction_ = r; }
  int ReductionBits() const { return reductionBits_; }
  void SetReductionBits(int bits) { reductionBits_ = bits; }
  TGIFCompression Compression() const { return compression_; }
  void SetCompression(TGIFCompression c) { compression_ = c; }

  bool Encode(std::vector<uint8_t>& out, std::string* error) const override;
  bool Decode(const uint8_t* bytes, size_t size, std::string* error) override;
  std::unique_ptr<TGraphic> NewEmpty() const override { return std::make_unique<TGIFImage>(); }

private:
  TColorReduction colorReduction_ = rmNone;
  int reductionBits_ = 8;
  TGIFCompression compression_ = gcLZW;
};

class TPngImage : public TPixelGraphic {
  VCL_DECLARE_CLASS(TPngImage, TPixelGraphic)

public:
  bool Encode(std::vector<uint8_t>& out, std::string* error) const override;
  bool Decode(const uint8_t* bytes, size_t size, std::string* error) override;
  std::unique_ptr<TGraphic> NewEmpty() const override { return std::make_unique<TPngImage>(); }
};

// Icons are always drawn with their transparency.
class TIcon : public TPixelGraphic {
  VCL_DECLARE_CLASS(TIcon, TPixelGraphic)

public:
  TIcon() { SetTransparent(true); }
  bool Encode(std::vector<uint8_t>& out, std::string* error) const override;
  bool Decode(const uint8_t* bytes, size_t size, std::string* error) override;
  std::unique_ptr<TGraphic> NewEmpty() const override { return std::make_unique<TIcon>(); }
};

// Draws pixels stretched (nearest pixel) into r on the canvas; with alpha,
// blended over what is there, else copied with the canvas's CopyMode.
void DrawPixelsOn(TCanvas* canvas, const TRect& r, const PixelView& pixels, bool alpha);

class TPicture : public TPersistent {
  VCL_DECLARE_CLASS(TPicture, TPersistent)

public:
  TPicture() = default;
  ~TPicture() override;

  TNotifyEvent OnChange;

  // Null while the picture is empty.
  TGraphic* Graphic() const { return graphic_.get(); }
  // Holds a copy of graphic (of the same kind); null empties the picture.
  void SetGraphic(TGraphic* graphic);
  // These turn the picture into that kind first (an empty one when it held another).
  TBitmap* Bitmap();
  void SetBitmap(TBitmap* bitmap) { SetGraphic(bitmap); }
  TIcon* Icon();
  void SetIcon(TIcon* icon) { SetGraphic(icon); }

  int Width() const { return graphic_ ? graphic_->Width() : 0; }
  int Height() const { return graphic_ ? graphic_->Height() : 0; }

  // The kind comes from the file's content (BMP, JPEG, GIF, PNG, ICO).
  // Throws EFOpenError or EInvalidGraphic; the picture stays as it was then.
  void LoadFromFile(const AnsiString& fileName);
  // Throws EInvalidGraphic for an empty picture, else as TGraphic::SaveToFile.
  void SaveToFile(const AnsiString& fileName) const;

  // A TPicture, any TGraphic, or null (empties).
  void Assign(TPersistent* source) override;

private:
  void Take(std::unique_ptr<TGraphic> graphic);
  void Changed();

  std::unique_ptr<TGraphic> graphic_;
};
