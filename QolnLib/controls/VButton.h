// TVButton: a small image button that shows one frame of a picture strip
// centred in its client area, with strips of their own for the hot-tracked
// and the pressed look. It takes the focus and the mouse capture on a press
// and opens its popup menu on a right click. Drawn through a back buffer.
#pragma once

#include <cstdint>
#include <memory>

#include "QolnLib/controls/KnobParamValueHolder.h"
#include "QolnLib/controls/TknobStrip.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Pictures.h"

enum VBUTTONKIND { vbkButton, vbkMultiSwitch };

class TVButton : public TCustomPanel {
  VCL_DECLARE_CLASS(TVButton, TCustomPanel)

public:
  explicit TVButton(TComponent* owner);
  ~TVButton() override;

  VBUTTONKIND Kind() const { return kind_; }
  void SetKind(VBUTTONKIND v);
  bool NeedFocusRect() const { return needFocusRect_; }
  void SetNeedFocusRect(bool v);
  TColor BkColor() const { return bkColor_; }
  void SetBkColor(TColor v);
  bool AllowHilightHotTrack() const { return allowHilightHotTrack_; }
  void SetAllowHilightHotTrack(bool v) { allowHilightHotTrack_ = v; }
  ORIENTATION KnobImagesOrientation() const { return knobImagesOrientation_; }
  void SetKnobImagesOrientation(ORIENTATION v);
  int16_t ForcedKnobCount() const { return forcedKnobCount_; }
  void SetForcedKnobCount(int16_t v);
  TImage* KnobImages() const { return knobImages_; }
  void SetKnobImages(TImage* v);
  TImage* KnobImagesPressed() const { return knobImagesPressed_; }
  void SetKnobImagesPressed(TImage* v);
  TImage* KnobImagesHotTracked() const { return knobImagesHotTracked_; }
  void SetKnobImagesHotTracked(TImage* v);
  // A picture drawn under the frame.
  TImage* BackgroundImage() const { return backgroundImage_; }
  void SetBackgroundImage(TImage* v);
  TPen* Pen() const { return pen_.get(); }
  void SetPen(TPen* v);
  TBrush* Brush() const { return brush_.get(); }
  void SetBrush(TBrush* v);

  KNOBPARAMSTATE State() const { return state_; }
  // Chooses the strip of the state (when there is one); does not repaint.
  void SetState(KNOBPARAMSTATE state);
  void StyleChanged(TObject* sender);

  bool CalcKnobMisc();
  void CalcKnobRect();
  TRect GetKnobRectInKnobs() const { return FrameRectInStrip(strip_, frameIndex_); }
  void ApplyNewImages();
  void SetSize(int width, int height);
  void DrawAll();

  // ---- state, for owners and tests ----
  const vFrameStrip& Strip() const { return strip_; }
  const TRect& FrameArea() const { return frameArea_; }
  TImage* CurrentImages() const { return currentImages_; }
  TBitmap* BackBuffer() const { return backBuffer_.get(); }

  void Dispatch(TMessage& message) override;

protected:
  void Notification(TComponent* component, TOperation operation) override;
  void Paint() override;
  void AdjustSize() override;

private:
  void WMMouseDown(TMessage& m);
  void WMMouseUp();
  void ImagesStale();
  void LinkImage(TImage*& slot, TImage* value);
  bool References(const TComponent* component) const;

  TRect frameArea_;
  VBUTTONKIND kind_ = vbkButton;
  bool needFocusRect_ = true;
  TColor bkColor_ = clBlack;
  KNOBPARAMSTATE state_ = kpsNormal;
  bool allowHilightHotTrack_ = true;
  ORIENTATION knobImagesOrientation_ = orAuto;
  int16_t forcedKnobCount_ = 0;
  TImage* currentImages_ = nullptr;
  TImage* knobImages_ = nullptr;
  TImage* knobImagesPressed_ = nullptr;
  TImage* knobImagesHotTracked_ = nullptr;
  TImage* backgroundImage_ = nullptr;
  std::unique_ptr<TBitmap> backBuffer_;
  std::unique_ptr<TPen> pen_;
  std::unique_ptr<TBrush> brush_;
  bool backBufferValid_ = false;
  bool imagesApplied_ = false;
  bool frameGeometryKnown_ = false;
  int16_t lastPressX_ = -1;
  vFrameStrip strip_;
  int frameIndex_ = 0;
};
