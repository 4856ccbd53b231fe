// TImageList: a row of same-sized small pictures (tool and state images)
// with their transparency, drawn by index onto any canvas.
#pragma once

#include <vector>

#include "platform/image/PixelBuffer.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Pictures.h"

class TImageList : public TComponent {
  VCL_DECLARE_CLASS(TImageList, TComponent)

public:
  explicit TImageList(TComponent* owner) : TComponent(owner) {}
  TImageList(TComponent* owner, int width, int height);

  TNotifyEvent OnChange;

  int Width() const { return width_; }
  int Height() const { return height_; }
  // A new size (1..256) empties the list, as the images no longer fit.
  void SetWidth(int width) { SetSize(width, height_); }
  void SetHeight(int height) { SetSize(width_, height); }
  void SetSize(int width, int height);
  int Count() const { return int(images_.size()); }

  // A bitmap wider than the list holds several images side by side (as many
  // whole ones as fit, at least one). In the mask, white pixels are
  // transparent; without one the images are opaque. Returns the index of the
  // first image added, -1 for an empty bitmap.
  int Add(TBitmap* image, TBitmap* mask);
  // Pixels of maskColor become transparent.
  int AddMasked(TBitmap* image, TColor maskColor);
  // The icon is stretched to the list's size. -1 for an empty icon.
  int AddIcon(TIcon* icon);
  // Out-of-range indexes are ignored.
  void Delete(int index);
  void Clear();

  // A disabled image is drawn greyed. Out-of-range indexes draw nothing.
  void Draw(TCanvas* canvas, int x, int y, int index, bool enabled = true) const;
  // The image on white; false (and image untouched) for a bad index.
  bool GetBitmap(int index, TBitmap* image) const;
  // The image with its transparency; empty for a bad index.
  PixelBuffer Image(int index) const;

private:
  void Changed();
  int AddStrip(const PixelBuffer& strip);

  int width_ = 16;
  int height_ = 16;
  std::vector<PixelBuffer> images_;
};
