// TKnob: cutting the strips, where the frame and the thumb go, the back
// buffer and the partial redraws.
#include <algorithm>
#include <cmath>

#include "QolnLib/controls/Tknob.h"
#include "QolnLib/controls/Vclutil.h"

namespace {

// An area without a place is marked in Left alone, so the other three sides mean nothing until
// this test passes.
bool Placed(const TRect& r) { return r.Left != TKnobParamValueHolder::kNotPlaced; }

// Holds the value inside the 16-bit range before the cast, so a far-off position stops at the
// limit instead of wrapping to the other side.
int16_t ToInt16(double v) { return int16_t(TruncClamp(v, INT16_MIN, INT16_MAX)); }

}  // namespace

bool TKnob::CalcKnobMisc() {
  // The cut is kept until frameGeometryKnown_ is cleared. False means there is no picture; a
  // picture that yields no frames still gives true, so callers check the count too.
  return CutFrameStripOnce(knobImages_, knobImagesOrientation_, forcedKnobCount_, strip_, frameGeometryKnown_);
}

void TKnob::CalcKnobIndex(double value) {
  const int n = strip_.count;
  if (n == 0) return;
  const double min = knobVal_->GetMin(), max = knobVal_->GetMax();
  // The range is split into one equal part per frame. With 4 frames over 0..1, 0.6 gives 2.4 and
  // frame 2, or 4 - 2.4 = 1.6 and frame 1 when inverted. Max itself gives 4, which the clamp
  // brings back to 3. With no frames or an empty range the old index stays.
  const double perFrame = (max - min) / n;
  if (perFrame == 0) return;
  double c = (value - min) / perFrame;
  if (knobVal_->Inverted()) c = n - c;
  frameIndex_ = TruncClamp(c, 0, n - 1);
}

TRect TKnob::GetKnobRectInKnobs(bool recalculate) {
  if (recalculate) CalcKnobIndex(knobVal_->GetValue());
  return FrameRectInStrip(strip_, frameIndex_);
}

void TKnob::CalcKnobRect() {
  if (kind_ != knbtpeSlider) {
    knobVal_->SetArea(ClientRect());
    return;
  }
  if (thumbX_ == kThumbNotPlaced) {
    knobVal_->Unplace();
    return;
  }
  // The thumb position is the centre of the frame: at x 50 with a frame 20 wide, the area runs
  // from 40 to 60.
  const int left = thumbX_ - strip_.width / 2, top = thumbY_ - strip_.height / 2;
  knobVal_->SetArea(TRect(left, top, left + strip_.width, top + strip_.height));
}

void TKnob::CalcKnobPosInTrack(double value) {
  const TRect a = trackVal_->Area();
  if (!Placed(a)) return;
  const double min = trackVal_->GetMin(), max = trackVal_->GetMax();
  const bool vertical = TrackVertical();
  const double length = vertical ? a.Height() : a.Width();
  // The offsets are fractions of the control's length. A width of 200 with 0.1 at each end leaves
  // a track of 160.
  const double track = length - length * trackBegOffPos_ - length * trackEndOffPos_;
  // No track to run along: the thumb stays where it was.
  if (track == 0 || max == min) return;
  // The distance along the track in pixels. On that 160 track over 0..1, the value 0.25 gives 40,
  // so the thumb goes to 20 + 40 = 60, or to 200 - (20 + 40) = 140 when inverted.
  const double p = (value - min) / ((max - min) / track);
  const bool inverted = trackVal_->Inverted();
  if (vertical) {
    thumbX_ = ToInt16(a.Left + trackCenterPos_ * a.Width());
    thumbY_ = ToInt16(inverted ? a.Bottom - (trackEndOffPos_ * length + p) : a.Top + trackBegOffPos_ * length + p);
  } else {
    thumbY_ = ToInt16(a.Top + trackCenterPos_ * a.Height());
    thumbX_ = ToInt16(inverted ? a.Right - (trackEndOffPos_ * length + p) : a.Left + trackBegOffPos_ * length + p);
  }
  CalcKnobRect();
}

void TKnob::SetSize(int width, int height) {
  // The back buffer is needed for every kind, while the two backgrounds exist as ApplyNewImages
  // made them.
  SetBitmapSize(backBuffer_.get(), width, height);
  if (sliderBk_) SetBitmapSize(sliderBk_.get(), width, height);
  if (sliderBk2_) SetBitmapSize(sliderBk2_.get(), width, height);
}

void TKnob::PaintSliderBackground(TBitmap* target, const TRect& trackSource) {
  TCanvas* canvas = target->Canvas();
  const int w = target->Width(), h = target->Height();
  if (backgroundImage_) {
    DrawImageAt(canvas, 0, 0, backgroundImage_);
  } else {
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(bkColor_);
    canvas->FillRect(TRect(0, 0, w, h));
  }
  // Without a track picture the source is empty and the plain background is the whole result.
  if (trackSource.IsEmpty()) return;
  const int tw = trackSource.Width(), th = trackSource.Height();
  // Centres the track at its own size when it fits. Both divisions round the same way: for a
  // target of 101 and a track of 50 the edges are 25 and 75, still 50 apart.
  DrawImagePart(canvas, TRect((w - tw) / 2, (h - th) / 2, (tw + w) / 2, (th + h) / 2), trackImage_, trackSource);
}

void TKnob::ApplyNewImages() {
  if (!currentImages_) currentImages_ = knobImages_;
  if (kind_ != knbtpeSlider) {
    sliderBk_.reset();
    sliderBk2_.reset();
  } else {
    if (!sliderBk_) sliderBk_ = std::make_unique<TBitmap>();
    if (dualTrackImage_ && !sliderBk2_) sliderBk2_ = std::make_unique<TBitmap>();
  }
  // The order matters from here on. The frame index needs the count from the cut, the thumb needs
  // the track's area, and the backgrounds take their size from the bitmaps that SetSize has
  // adjusted.
  CalcKnobMisc();
  CalcKnobIndex(knobVal_->GetValue());
  trackVal_->SetArea(ClientRect());
  SetSize(Width(), Height());
  if (kind_ == knbtpeSlider) {
    TRect first, second;
    if (trackImage_) {
      const int tw = trackImage_->Picture()->Width(), th = trackImage_->Picture()->Height();
      // A dual picture holds two looks of the track, one above the other for a horizontal slider
      // and side by side for a vertical one. The first half becomes the background before the
      // thumb, the second the one after it.
      if (!TrackVertical()) {
        first = TRect(0, 0, tw, dualTrackImage_ ? th / 2 : th);
        second = TRect(0, th / 2, tw, th);
      } else {
        first = TRect(0, 0, dualTrackImage_ ? tw / 2 : tw, th);
        second = TRect(tw / 2, 0, tw, th);
      }
    }
    PaintSliderBackground(sliderBk_.get(), first);
    if (sliderBk2_) PaintSliderBackground(sliderBk2_.get(), dualTrackImage_ ? second : first);
    CalcKnobPosInTrack(trackVal_->GetValue());
  } else {
    CalcKnobRect();
  }
  // The areas and bitmaps now fit the pictures, but the back buffer still holds the old drawing,
  // so it is marked for a rebuild.
  imagesApplied_ = true;
  backBufferValid_ = false;
}

void TKnob::DrawCurrentFrame(TCanvas* target, const TRect& area) {
  if (strip_.count == 0 || !currentImages_ || !Placed(area)) return;
  DrawImagePart(target, area, currentImages_, GetKnobRectInKnobs(false));
}

// Copies a band of the slider's background: the part before split from the
// first background, the rest from the second.
void TKnob::CopyBackgroundBand(const TRect& band, bool vertical, int split) {
  TCanvas* target = backBuffer_->Canvas();
  if (!dualTrackImage_ || !sliderBk2_) {
    if (sliderBk_) target->CopyRect(band, sliderBk_->Canvas(), band);
    return;
  }
  TRect before = band, after = band;
  if (vertical) {
    // The clamp keeps both parts inside the band. For a band from 40 to 80, a split at 60 gives
    // 40..60 and 60..80; a split at 30 leaves the first part empty and takes everything from the
    // second background.
    before.Bottom = std::clamp(split, band.Top, band.Bottom);
    after.Top = before.Bottom;
  } else {
    before.Right = std::clamp(split, band.Left, band.Right);
    after.Left = before.Right;
  }
  if (!before.IsEmpty()) target->CopyRect(before, sliderBk_->Canvas(), before);
  if (!after.IsEmpty()) target->CopyRect(after, sliderBk2_->Canvas(), after);
}

void TKnob::RebuildBackBuffer() {
  // Must come before the validity test, because applying the images marks the buffer as out of
  // date.
  if (!imagesApplied_) ApplyNewImages();
  if (backBufferValid_) return;
  TCanvas* canvas = backBuffer_->Canvas();
  const TRect client(0, 0, backBuffer_->Width(), backBuffer_->Height());
  if (kind_ == knbtpeSlider) {
    const bool vertical = TrackVertical();
    CopyBackgroundBand(client, vertical, vertical ? thumbY_ : thumbX_);
    if (thumbX_ != kThumbNotPlaced) DrawCurrentFrame(canvas, knobVal_->Area());
  } else {
    // Without a background picture, frames with transparent parts show the
    // control's colour rather than whatever the buffer held before.
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(client);
    if (backgroundImage_) DrawImageAt(canvas, 0, 0, backgroundImage_);
    DrawCurrentFrame(canvas, knobVal_->Area());
  }
  // Overlays go on last so that they lie above the frame.
  UpdrawMisc(canvas);
  backBufferValid_ = true;
}

void TKnob::DrawAll() {
  RebuildBackBuffer();
  if (!HandleAllocated()) return;
  Canvas()->CopyRect(ClientRect(), backBuffer_->Canvas(), ClientRect());
  ShowDrawnPixels();
}

// Drawn outside a paint, the canvas holds a context of its own: giving it
// back is what puts the new pixels on the screen (a paint's own context is
// left alone).
void TKnob::ShowDrawnPixels() { static_cast<TControlCanvas*>(Canvas())->FreeHandle(); }

void TKnob::Paint() { DrawAll(); }

void TKnob::DrawKnobAtNewPos(bool copyToScreen) {
  if (!backBufferValid_) {
    DrawAll();
    // The whole picture is fresh: the frame of a knob or check box fills the
    // control, so there is nothing smaller to redraw.
    if (kind_ != knbtpeSlider) return;
  }
  if (kind_ != knbtpeSlider) {
    // For a knob or check box even a valid buffer is rebuilt in full, as its frame covers the
    // whole client area.
    backBufferValid_ = false;
    RebuildBackBuffer();
    if (copyToScreen) UpdrawFromBackBuffer(ClientRect(), TRect(TKnobParamValueHolder::kNotPlaced, 0, 0, 0));
    return;
  }
  // The old area has to be read before CalcKnobPosInTrack replaces it; it tells which part of the
  // background to restore.
  const TRect old = knobVal_->Area();
  CalcKnobPosInTrack(trackVal_->GetValue());
  const TRect now = knobVal_->Area();
  TRect band(TKnobParamValueHolder::kNotPlaced, 0, 0, 0);
  if (Placed(old)) {
    const bool vertical = TrackVertical();
    // With two backgrounds the boundary between them moves with the thumb. The band therefore
    // spans the old and new thumb positions along the track and the full thickness of the track
    // across it, so the stretch in between changes its look too.
    if (dualTrackImage_ && sliderBk2_ && trackImage_) {
      const int w = Width(), h = Height();
      if (vertical) {
        const int tw = trackImage_->Picture()->Width() / 2;
        band = old.Width() > 0 ? TRect(std::min((w - tw) / 2, int(now.Left)), std::min(old.Top, now.Top),
                                       std::max((tw + w) / 2, int(now.Right)), std::max(old.Bottom, now.Bottom))
                               : TRect((w - tw) / 2, std::min(old.Top, now.Top), (tw + w) / 2,
                                       std::max(old.Bottom, now.Bottom));
      } else {
        const int th = trackImage_->Picture()->Height() / 2;
        band = old.Height() > 0 ? TRect(std::min(old.Left, now.Left), std::min((h - th) / 2, int(now.Top)),
                                        std::max(old.Right, now.Right), std::max((th + h) / 2, int(now.Bottom)))
                                : TRect(std::min(old.Left, now.Left), (h - th) / 2, std::max(old.Right, now.Right),
                                        (th + h) / 2);
      }
      // The split is the thumb's new position, which CalcKnobPosInTrack has just stored.
      CopyBackgroundBand(band, vertical, vertical ? thumbY_ : thumbX_);
    } else if (sliderBk_) {
      // With a single background nothing changes between the two positions, so wiping the old
      // thumb is enough.
      backBuffer_->Canvas()->CopyRect(old, sliderBk_->Canvas(), old);
    }
  }
  DrawCurrentFrame(backBuffer_->Canvas(), now);
  if (!copyToScreen) return;
  // The call with null draws nothing and just tells whether an overlay applies; if one does, it is
  // drawn again over the parts restored above.
  if (UpdrawMisc(nullptr)) UpdrawMisc(backBuffer_->Canvas());
  if (Placed(band))
    UpdrawFromBackBuffer(band, TRect(TKnobParamValueHolder::kNotPlaced, 0, 0, 0));
  else
    UpdrawFromBackBuffer(old, now);
}

void TKnob::UpdrawFromBackBuffer(const TRect& first, const TRect& second) {
  // The back buffer is already up to date at this point, so a control without a window or not
  // showing loses nothing by skipping the copy.
  if (!HandleAllocated() || !Showing()) return;
  for (const TRect& r : {first, second})
    if (Placed(r) && !r.IsEmpty()) Canvas()->CopyRect(r, backBuffer_->Canvas(), r);
  ShowDrawnPixels();
}

// Returns whether there is an overlay to draw. A null canvas turns the call into a pure question,
// so each drawing step below is guarded while the result is still set.
bool TKnob::UpdrawMisc(TCanvas* canvas) {
  bool drawn = false;
  if (needFocusRect_ && Focused()) {
    drawn = true;
    if (canvas) {
      // A solid frame rather than an inverting one: partial redraws draw the
      // overlays again over parts that already hold them.
      canvas->Brush()->SetStyle(bsSolid);
      canvas->Brush()->SetColor(clGray);
      canvas->FrameRect(ClientRect());
    }
  }
  auto overlay = [&](KNOBSTATETYPE state, TImage* picture) {
    if (!picture) return;
    if (knobVal_->StateType() == state) {
      const TRect a = knobVal_->Area();
      if (Placed(a) && !a.IsEmpty()) {
        drawn = true;
        if (canvas)
          DrawImageAt(canvas, a.Left + (a.Width() - picture->Width()) / 2, a.Top + (a.Height() - picture->Height()) / 2,
                      picture);
      }
    }
    if (trackVal_->StateType() == state && trackVal_->IsPlaced()) {
      drawn = true;
      if (canvas) DrawImageAt(canvas, trackVal_->Area().Left, trackVal_->Area().Top, picture);
    }
  };
  overlay(knobMuted, muteUpdrawImage_);
  overlay(knobDisabled, disableUpdrawImage_);
  if (knobVal_->GetAutomated() || trackVal_->GetAutomated()) {
    drawn = true;
    if (canvas) {
      canvas->Pen()->SetStyle(psSolid);
      canvas->Pen()->SetWidth(1);
      canvas->Pen()->SetMode(pmCopy);
      canvas->Pen()->SetColor(clLime);
      // A clear brush leaves the inside of the rectangle as it is, so just the outline is added.
      canvas->Brush()->SetStyle(bsClear);
      canvas->Rectangle(1, 1, ClientWidth() - 1, ClientHeight() - 1);
    }
  }
  return drawn;
}

void TKnob::UpdateParamHotTrackVisualization(TKnobParamID id) {
  if (id != kpiKnobVal) return;
  TImage* chosen = nullptr;
  switch (knobVal_->State()) {
    case kpsNormal: chosen = knobImages_; break;
    case kpsHotTracked: chosen = knobVal_->AllowHilightHotTrack() ? knobImagesHotTracked_ : nullptr; break;
    case kpsPressed: chosen = knobImagesPressed_; break;
  }
  // A state without a picture of its own keeps the current look and costs no redraw.
  if (!chosen) return;
  currentImages_ = chosen;
  DrawKnobAtNewPos(true);
}

void TKnob::ValueChange(TKnobParamID id) {
  if (id == kpiKnobVal) {
    // A knob value picks another frame, so the index is renewed before drawing. A track value
    // moves the thumb, which DrawKnobAtNewPos works out itself.
    CalcKnobIndex(knobVal_->GetValue());
    DrawKnobAtNewPos(true);
  } else if (id == kpiTrackVal) {
    DrawKnobAtNewPos(true);
  }
}

void TKnob::RedrawParam(TKnobParamID id) {
  if (id == kpiKnobVal || id == kpiTrackVal) DrawKnobAtNewPos(true);
}

void TKnob::AdjustSize() {
  if (!AutoSize()) return;
  if (kind_ == knbtpeSlider) {
    if (!trackImage_) return;
    int w = trackImage_->Width(), h = trackImage_->Height();
    // The picture holds two tracks, so the control takes half of it across the track.
    if (dualTrackImage_) {
      if (trackOrientation_ == orHorizontal)
        h /= 2;
      else
        w /= 2;
    }
    SetBounds(Left(), Top(), w, h);
    return;
  }
  // A knob or check box takes the size of one frame, not of the whole strip.
  if (CalcKnobMisc() && strip_.count > 0) SetBounds(Left(), Top(), strip_.width, strip_.height);
}
