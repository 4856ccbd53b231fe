/*
 * Draws a picture inside a control's client area and keeps the control in step with it. Changes
 * reported by the picture's OnChange reach PictureChanged, which hands on the transparency, sets
 * or clears csOpaque, resizes under AutoSize and asks for a repaint. Paint then draws into the
 * rectangle that DestRect works out from stretch_, proportional_ and center_.
 */
#include <algorithm>

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdPublish.h"

VCL_DEFINE_CLASS(TImage)

void TImage::RegisterProperties(TPropertyRegistrar<TImage>& r) {
  PublishControlProperties(r, false);
  r.Boolean("Center", &TImage::Center, &TImage::SetCenter).SetDefault(false);
  r.Object("Picture", &TImage::Picture, &TImage::SetPicture);
  r.Boolean("Proportional", &TImage::Proportional, &TImage::SetProportional).SetDefault(false);
  r.Boolean("Stretch", &TImage::Stretch, &TImage::SetStretch).SetDefault(false);
  r.Boolean("Transparent", &TImage::Transparent, &TImage::SetTransparent).SetDefault(false);
}

TImage::TImage(TComponent* owner) : TGraphicControl(owner), picture_(std::make_unique<TPicture>()) {
  picture_->OnChange = [this](TObject*) { PictureChanged(); };
  SetBounds(0, 0, 105, 105);
}

// The handler set in the constructor holds a bare this, so it is cleared before picture_ goes and
// can call back no more.
TImage::~TImage() { picture_->OnChange = nullptr; }

TCanvas* TImage::Canvas() {
  TGraphic* graphic = picture_->Graphic();
  if (!graphic) {
    TBitmap* bitmap = picture_->Bitmap();
    bitmap->SetSize(Width(), Height());
    return bitmap->Canvas();
  }
  auto* bitmap = dynamic_cast<TBitmap*>(graphic);
  if (!bitmap) throw EInvalidOperation("Can only modify an image if it contains a bitmap");
  return bitmap->Canvas();
}

void TImage::SetStretch(bool v) {
  if (stretch_ == v) return;
  stretch_ = v;
  Invalidate();
}

void TImage::SetCenter(bool v) {
  if (center_ == v) return;
  center_ = v;
  Invalidate();
}

void TImage::SetProportional(bool v) {
  if (proportional_ == v) return;
  proportional_ = v;
  Invalidate();
}

void TImage::SetTransparent(bool v) {
  if (transparent_ == v) return;
  transparent_ = v;
  if (v) controlStyle_ >> csOpaque;
  PictureChanged();
}

void TImage::SetAutoSize(bool v) {
  inherited::SetAutoSize(v);
  if (v) AdjustSize();
}

void TImage::AdjustSize() {
  if (!AutoSize() || picture_->Width() <= 0 || picture_->Height() <= 0) return;
  SetBounds(Left(), Top(), picture_->Width(), picture_->Height());
}

void TImage::PictureChanged() {
  if (TGraphic* g = picture_->Graphic()) {
    // The picture follows the image's setting (icons are always transparent).
    if (g->Transparent() != transparent_ && !dynamic_cast<TIcon*>(g)) {
      // With the handler moved out, a change reported by SetTransparent cannot call PictureChanged
      // again from inside itself.
      auto handler = std::move(picture_->OnChange);
      g->SetTransparent(transparent_);
      picture_->OnChange = std::move(handler);
    }
    const bool opaque = !g->Transparent() && DestRect() == ClientRect();
    if (opaque) controlStyle_ << csOpaque;
    else controlStyle_ >> csOpaque;
  }
  AdjustSize();
  Invalidate();
}

TRect TImage::DestRect() const {
  const int w = picture_->Width(), h = picture_->Height();
  const TRect client = ClientRect();
  const int cw = client.Width(), ch = client.Height();
  int dw = w, dh = h;
  if (w > 0 && h > 0) {
    // Without stretch_, proportional_ shrinks a picture that is too large but does not enlarge a
    // small one.
    if (stretch_ || (proportional_ && (w > cw || h > ch))) {
      // The products are 64-bit so that large sizes do not overflow. A 200x100 picture in a
      // 100x100 client gives 10000 > 20000, false, so dw is 100 and dh is 100 * 100 / 200 = 50.
      if (proportional_) {
        // Keep the picture's shape: fit the wider side.
        if (int64_t(cw) * h > int64_t(ch) * w) {
          dh = ch;
          dw = int(int64_t(w) * ch / h);
        } else {
          dw = cw;
          dh = int(int64_t(h) * cw / w);
        }
      } else {
        dw = cw;
        dh = ch;
      }
    }
  }
  TRect r(0, 0, dw, dh);
  if (center_) {
    // A larger picture gets a negative offset: 200 wide in 100 gives dx = -50, so its middle
    // shows.
    const int dx = (cw - dw) / 2, dy = (ch - dh) / 2;
    r = TRect(dx, dy, dx + dw, dy + dh);
  }
  return r;
}

void TImage::Paint() {
  TGraphic* graphic = picture_->Graphic();
  if (!graphic || graphic->Empty()) return;
  TCanvas* canvas = TGraphicControl::Canvas();
  canvas->StretchDraw(DestRect(), graphic);
}
