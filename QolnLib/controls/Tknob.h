// TKnob: a value shown as one frame of a strip of pictures: a rotary knob, a
// multi-state check box, or a slider whose thumb (a frame of the knob value)
// moves along a track picture. All drawing is prepared in a back buffer; a
// value change redraws only the part that changed. The knob owns two
// parameters: KnobVal picks the frame, TrackVal places the slider's thumb.
// Mouse, wheel and keys tune them through the parameters' change rule.
#pragma once

#include <cstdint>
#include <memory>

#include "QolnLib/controls/KnobParamValueHolder.h"
#include "QolnLib/controls/TknobStrip.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Pictures.h"

class THintWindow;

enum KINDTYPE { knbtpeKnob, knbtpeCheckBox, knbtpeSlider };

class TKnob : public TCustomPanel {
  VCL_DECLARE_CLASS(TKnob, TCustomPanel)

public:
  explicit TKnob(TComponent* owner);
  ~TKnob() override;

  // ---- properties ----
  KINDTYPE Kind() const { return kind_; }
  void SetKind(KINDTYPE v);
  bool NeedFocusRect() const { return needFocusRect_; }
  void SetNeedFocusRect(bool v);
  TColor BkColor() const { return bkColor_; }
  void SetBkColor(TColor v);
  bool NeedHindWindow() const { return needHindWindow_; }
  void SetNeedHindWindow(bool v) { needHindWindow_ = v; }
  double TrackCenterPos() const { return trackCenterPos_; }
  void SetTrackCenterPos(double v);
  double TrackBegOffPos() const { return trackBegOffPos_; }
  void SetTrackBegOffPos(double v);
  double TrackEndOffPos() const { return trackEndOffPos_; }
  void SetTrackEndOffPos(double v);
  ORIENTATION KnobImagesOrientation() const { return knobImagesOrientation_; }
  void SetKnobImagesOrientation(ORIENTATION v);
  ORIENTATION TrackOrientation() const { return trackOrientation_; }
  void SetTrackOrientation(ORIENTATION v);
  bool DualTrackImage() const { return dualTrackImage_; }
  void SetDualTrackImage(bool v);
  TKnobParamID DefaultParamForMouseWheel() const { return defaultParamForMouseWheel_; }
  void SetDefaultParamForMouseWheel(TKnobParamID v) { defaultParamForMouseWheel_ = v; }
  int16_t ForcedKnobCount() const { return forcedKnobCount_; }
  void SetForcedKnobCount(int16_t v);
  bool AutoHint() const { return autoHint_; }
  void SetAutoHint(bool v) { autoHint_ = v; }

  TImage* KnobImages() const { return knobImages_; }
  void SetKnobImages(TImage* v);
  TImage* KnobImagesPressed() const { return knobImagesPressed_; }
  void SetKnobImagesPressed(TImage* v);
  TImage* KnobImagesHotTracked() const { return knobImagesHotTracked_; }
  void SetKnobImagesHotTracked(TImage* v);
  TImage* TrackImage() const { return trackImage_; }
  void SetTrackImage(TImage* v);
  TImage* MuteUpdrawImage() const { return muteUpdrawImage_; }
  void SetMuteUpdrawImage(TImage* v);
  TImage* DisableUpdrawImage() const { return disableUpdrawImage_; }
  void SetDisableUpdrawImage(TImage* v);
  // A picture drawn under everything.
  TImage* BackgroundImage() const { return backgroundImage_; }
  void SetBackgroundImage(TImage* v);

  TPen* Pen() const { return pen_.get(); }
  void SetPen(TPen* v);
  TBrush* Brush() const { return brush_.get(); }
  void SetBrush(TBrush* v);
  TKnobParamValueHolder* KnobVal() const { return knobVal_.get(); }
  TKnobParamValueHolder* TrackVal() const { return trackVal_.get(); }

  void SetPopupMenu(TPopupMenu* menu) override;

  // ---- what the parameters call ----
  void StyleChanged(TObject* sender);
  void ValueChange(TKnobParamID id);
  void RedrawParam(TKnobParamID id);
  void UpdateParamHotTrackVisualization(TKnobParamID id);
  // The back buffer (or the whole look) is to be made again; repaints.
  void BackBufferStale();
  void ImagesStale();
  // A parameter's menu changed from old to now.
  void ParamMenuChanged(TComponent* old, TComponent* now);

  TKnobParamValueHolder* FindParamByCoord(int x, int y) const;
  TKnobParamValueHolder* Id2Param(TKnobParamID id) const;

  // ---- images and geometry ----
  bool CalcKnobMisc();
  void CalcKnobIndex(double value);
  void CalcKnobPosInTrack(double value);
  void CalcKnobRect();
  TRect GetKnobRectInKnobs(bool recalculate);
  void ApplyNewImages();
  void SetSize(int width, int height);
  void DrawAll();
  void DrawKnobAtNewPos(bool copyToScreen);
  void ShowDrawnPixels();
  // Draws the overlays on canvas; with none only answers whether there are any.
  bool UpdrawMisc(TCanvas* canvas);
  void UpdrawFromBackBuffer(const TRect& first, const TRect& second);

  // ---- input ----
  AnsiString CalcCurrentHint(int x, int y, bool apply);
  void RollBackMousePointer(int& dx, int& dy);
  void Dispatch(TMessage& message) override;
  void SetParent(TWinControl* parent) override;

  // ---- state, for owners and tests ----
  const vFrameStrip& Strip() const { return strip_; }
  int FrameIndex() const { return frameIndex_; }
  // The thumb's centre; x is kThumbNotPlaced until a slider places it.
  TPoint ThumbPos() const { return TPoint(thumbX_, thumbY_); }
  static constexpr int16_t kThumbNotPlaced = 32767;
  TImage* CurrentKnobImages() const { return currentImages_; }
  TBitmap* BackBuffer() const { return backBuffer_.get(); }
  TBitmap* SliderBackground(int which) const { return which == 0 ? sliderBk_.get() : sliderBk2_.get(); }
  TKnobParamValueHolder* ActiveParam() const { return activeParam_; }
  TKnobParamValueHolder* PressedParam() const { return pressedParam_; }
  THintWindow* HintWindow() const { return hintWindow_.get(); }

protected:
  void Notification(TComponent* component, TOperation operation) override;
  void Loaded() override;
  void Paint() override;
  void AdjustSize() override;

private:
  // Paint helpers.
  void RebuildBackBuffer();
  void DrawCurrentFrame(TCanvas* target, const TRect& area);
  void PaintSliderBackground(TBitmap* target, const TRect& trackSource);
  void CopyBackgroundBand(const TRect& band, bool vertical, int split);
  bool TrackVertical() const { return trackOrientation_ != orHorizontal; }
  void LinkImage(TImage*& slot, TImage* value);
  bool References(const TComponent* component) const;

  // Input helpers (7.113).
  void WMMouseMove(TMessage& m);
  void WMMouseDown(TMessage& m);
  void WMMouseUp(TMessage& m, bool raiseMouseUp);
  void WMMouseWheel(TMessage& m);
  void WMKeyDown(TMessage& m);
  void WMKeyUp(TMessage& m);
  void StartTuning(TMessage& m);
  void TuneTo(int x, int y);
  void UpdateHintWindow();
  void StepCheckBox();
  TKnobParamValueHolder* Substitute(TKnobParamValueHolder* p) const;

  KINDTYPE kind_ = knbtpeKnob;
  bool needFocusRect_ = true;
  TColor bkColor_ = clBlack;
  bool needHindWindow_ = true;
  double trackCenterPos_ = 0.5;
  double trackBegOffPos_ = 0;
  double trackEndOffPos_ = 0;
  int16_t savedCursor_ = kNoSavedCursor;
  static constexpr int16_t kNoSavedCursor = 32767;
  TKnobParamValueHolder* activeParam_ = nullptr;
  ORIENTATION knobImagesOrientation_ = orAuto;
  ORIENTATION trackOrientation_ = orAuto;
  bool dualTrackImage_ = false;
  TKnobParamID defaultParamForMouseWheel_ = kpiNone;
  int16_t forcedKnobCount_ = 0;
  bool autoHint_ = true;
  int16_t grabX_ = 0, grabY_ = 0;
  TImage* currentImages_ = nullptr;
  TImage* knobImages_ = nullptr;
  TImage* knobImagesPressed_ = nullptr;
  TImage* knobImagesHotTracked_ = nullptr;
  TImage* backgroundImage_ = nullptr;
  TImage* trackImage_ = nullptr;
  std::unique_ptr<TBitmap> sliderBk_;
  std::unique_ptr<TBitmap> sliderBk2_;
  std::unique_ptr<TBitmap> backBuffer_;
  TImage* muteUpdrawImage_ = nullptr;
  TImage* disableUpdrawImage_ = nullptr;
  std::unique_ptr<TPen> pen_;
  std::unique_ptr<TBrush> brush_;
  bool backBufferValid_ = false;
  bool imagesApplied_ = false;
  bool frameGeometryKnown_ = false;
  int16_t thumbX_ = kThumbNotPlaced, thumbY_ = 0;
  int16_t lastPressX_ = -1, lastPressY_ = -1;
  int16_t UpDownCursorIndex = 0;
  int16_t LeftRightCursorIndex = 0;
  TPoint savedPointer_{kTKnobNoPointer, 0};
  static constexpr int kTKnobNoPointer = 2147483647;
  TKnobParamValueHolder* pressedParam_ = nullptr;
  std::unique_ptr<THintWindow> hintWindow_;
  std::unique_ptr<TKnobParamValueHolder> knobVal_;
  std::unique_ptr<TKnobParamValueHolder> trackVal_;
  vFrameStrip strip_;
  int frameIndex_ = 0;
  int tuneRefX_ = 0, tuneRefY_ = 0;
};

namespace Tknob {
// Puts TKnob and TVButton on the "Qoln" palette page.
void Register();
}  // namespace Tknob
