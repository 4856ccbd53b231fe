/*
 * Keeps equally sized pixel buffers and draws them by index. Bitmaps are first turned into a strip
 * whose transparent pixels are 0, and AddStrip cuts that strip into images; icons are scaled and
 * stored directly. Every stored image has the list's current size, which is why a new size empties
 * the list. Changes to the contents or size end in Changed, which calls OnChange after the new
 * state is in place.
 */
#include "platform/vcl/ImgList.h"

#include <algorithm>

VCL_DEFINE_CLASS(TImageList)

void TImageList::RegisterProperties(TPropertyRegistrar<TImageList>& r) {
  // The defaults must agree with the initial values of width_ and height_.
  r.Integer("Height", &TImageList::Height, &TImageList::SetHeight).SetDefault(16);
  r.Integer("Width", &TImageList::Width, &TImageList::SetWidth).SetDefault(16);
  r.Event("OnChange");
}

TImageList::TImageList(TComponent* owner, int width, int height) : TComponent(owner) { SetSize(width, height); }

void TImageList::Changed() {
  if (OnChange) OnChange(this);
}

void TImageList::SetSize(int width, int height) {
  // The lower bound also keeps width_ from being zero where AddStrip divides by it.
  width = std::clamp(width, 1, 256);
  height = std::clamp(height, 1, 256);
  // Setting the same size again keeps the images and raises no event.
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  images_.clear();
  Changed();
}

int TImageList::AddStrip(const PixelBuffer& strip) {
  if (strip.Empty()) return -1;
  const int first = Count();
  // A strip 40 wide in a list 16 wide gives 2 images and drops the last 8 columns; a strip
  // narrower than one image still counts as 1.
  const int count = std::max(1, strip.Width() / width_);
  for (int i = 0; i < count; ++i) {
    PixelBuffer image(width_, height_, 0);
    // Rows below the list's height are cut off; rows a lower strip lacks stay 0, which is
    // transparent.
    for (int y = 0; y < std::min(height_, strip.Height()); ++y)
      for (int x = 0; x < width_; ++x) image.SetPixel(x, y, strip.Pixel(i * width_ + x, y));
    images_.push_back(std::move(image));
  }
  Changed();
  return first;
}

int TImageList::Add(TBitmap* image, TBitmap* mask) {
  if (!image || image->Empty()) return -1;
  PixelBuffer strip;
  image->GetPixels(strip);
  // A mask pixel of any colour but black clears the image pixel; its alpha is masked out of the
  // test. Where the mask is smaller than the image, the pixels beyond it stay as they are.
  if (mask && !mask->Empty()) {
    PixelBuffer bits;
    mask->GetPixels(bits);
    for (int y = 0; y < strip.Height(); ++y)
      for (int x = 0; x < strip.Width(); ++x)
        if (x < bits.Width() && y < bits.Height() && (bits.Pixel(x, y) & 0xFFFFFF) != 0) strip.SetPixel(x, y, 0);
  }
  return AddStrip(strip);
}

int TImageList::AddMasked(TBitmap* image, TColor maskColor) {
  if (!image || image->Empty()) return -1;
  PixelBuffer strip;
  image->GetPixels(strip);
  // Converted first, so that a system colour is compared by its actual value. The match is exact:
  // a shade slightly off the key colour stays visible.
  const COLORREF key = ColorToColorRef(maskColor);
  const uint32_t keyPixel = PackArgb(GetRValue(key), GetGValue(key), GetBValue(key));
  for (int y = 0; y < strip.Height(); ++y)
    for (int x = 0; x < strip.Width(); ++x)
      if (strip.Pixel(x, y) == keyPixel) strip.SetPixel(x, y, 0);
  return AddStrip(strip);
}

int TImageList::AddIcon(TIcon* icon) {
  if (!icon || icon->Empty()) return -1;
  PixelBuffer source;
  icon->GetPixels(source);
  PixelBuffer image(width_, height_, 0);
  // Takes the nearest source pixel without blending: from an icon 32 wide to a list 16 wide,
  // column 5 reads column 10. The integer division rounds down, so the source index stays below
  // the source size.
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      image.SetPixel(x, y, source.Pixel(x * source.Width() / width_, y * source.Height() / height_));
  images_.push_back(std::move(image));
  Changed();
  return Count() - 1;
}

void TImageList::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  // Later images move down by one, so indexes held by callers shift.
  images_.erase(images_.begin() + index);
  Changed();
}

void TImageList::Clear() {
  if (images_.empty()) return;
  images_.clear();
  Changed();
}

PixelBuffer TImageList::Image(int index) const {
  if (index < 0 || index >= Count()) return PixelBuffer();
  return images_[size_t(index)];
}

void TImageList::Draw(TCanvas* canvas, int x, int y, int index, bool enabled) const {
  if (!canvas || index < 0 || index >= Count()) return;
  const PixelBuffer& image = images_[size_t(index)];
  if (enabled) {
    DrawPixelsOn(canvas, Rect(x, y, x + width_, y + height_), image.View(), true);
    return;
  }
  // Greyed: each visible pixel as a light grey of its brightness.
  PixelBuffer grey = image;
  // Works on a copy, so the stored image keeps its colours.
  for (int py = 0; py < grey.Height(); ++py)
    for (int px = 0; px < grey.Width(); ++px) {
      const uint32_t p = grey.Pixel(px, py);
      const uint32_t a = ArgbAlpha(p);
      if (a == 0) continue;
      // The weights add up to 100, so luma stays within the range of the channels.
      const uint32_t luma = (ArgbRed(p) * 30 + ArgbGreen(p) * 59 + ArgbBlue(p) * 11) / 100;
      // Opaque red has luma 76 and becomes (76 + 510) / 3 = 195; opaque black becomes 170 and
      // white stays 255. As premultiplied channels do not exceed a, v does not either.
      const uint8_t v = uint8_t((luma + a * 2) / 3);  // premultiplied: lighten toward a
      grey.SetPixel(px, py, PackArgb(v, v, v, uint8_t(a)));
    }
  DrawPixelsOn(canvas, Rect(x, y, x + width_, y + height_), grey.View(), true);
}

bool TImageList::GetBitmap(int index, TBitmap* image) const {
  if (!image || index < 0 || index >= Count()) return false;
  image->SetPixels(images_[size_t(index)]);
  return true;
}
