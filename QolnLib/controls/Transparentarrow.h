// TTransparentArrow: an arrow between two end points on its parent, in a
// window cut to the arrow's shape so the parent shows through everywhere
// else. Either end point can be dragged; an owner's throw-point target
// decides where a dragged point may land. An optional centre image sits
// halfway along with a small activity meter, and the end points can flash
// in a fading colour after a drop; the owner drives the fade with DoTick.
//
// The end points are kept in the control's own window coordinates; x1..y2
// give them in the parent's. Everything is drawn 3 pixels right and down of
// the point it belongs to.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/vcl/ExtCtrls.h"
#include "platform/win32/Window.h"

class TPopupMenu;
class TTransparentArrow;

// Where a dragged end point may land; the owner implements it.
class vThrowPointTarget {
public:
  virtual ~vThrowPointTarget() = default;
  // x, y: the point in the parent's client coordinates; placedX, placedY:
  // where it would land. probe is true while dragging, false at the drop.
  // True when the point may be dropped there.
  virtual bool CheckThrowPoint(TTransparentArrow* sender, int x, int y, int& placedX, int& placedY, bool probe) = 0;
};

using TArrowFocusEvent = std::function<void(TObject* Sender, bool is)>;

class TTransparentArrow : public TCustomPanel {
  VCL_DECLARE_CLASS(TTransparentArrow, TCustomPanel)

public:
  struct EndPoint {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t HalfSize = 4;
  };
  using Ramp = std::array<TColor, 16>;
  static constexpr int kShift = 3;
  static constexpr int kOutlinePoints = 17;

  explicit TTransparentArrow(TComponent* owner);
  ~TTransparentArrow() override;

  // ---- pens and brushes (setters copy the given object's settings) ----
  TPen* Pen() const { return pen_.get(); }
  void SetPen(TPen* v) { AssignStyle(pen_.get(), v); }
  TBrush* Brush() const { return brush_.get(); }
  void SetBrush(TBrush* v) { AssignStyle(brush_.get(), v); }
  TPen* Pen1() const { return pen1_.get(); }
  void SetPen1(TPen* v) { AssignStyle(pen1_.get(), v); }
  TPen* PenFocus() const { return penFocus_.get(); }
  void SetPenFocus(TPen* v) { AssignStyle(penFocus_.get(), v); }
  TPen* PenActivity() const { return penActivity_.get(); }
  void SetPenActivity(TPen* v) { AssignStyle(penActivity_.get(), v); }
  TPen* PenPassivity() const { return penPassivity_.get(); }
  void SetPenPassivity(TPen* v) { AssignStyle(penPassivity_.get(), v); }
  TBrush* Brush1() const { return brush1_.get(); }
  void SetBrush1(TBrush* v) { AssignStyle(brush1_.get(), v); }
  TPen* Pen2() const { return pen2_.get(); }
  void SetPen2(TPen* v) { AssignStyle(pen2_.get(), v); }
  TBrush* Brush2() const { return brush2_.get(); }
  void SetBrush2(TBrush* v) { AssignStyle(brush2_.get(), v); }

  // ---- properties ----
  int32_t InternalLineWidth() const { return internalLineWidth_; }
  void SetInternalLineWidth(int32_t v);
  int32_t InternalLineFocusedWidth() const { return internalLineFocusedWidth_; }
  void SetInternalLineFocusedWidth(int32_t v);
  int32_t arrowWidth() const { return arrowWidth_; }
  void SetarrowWidth(int32_t v);
  int32_t arrowLineWidth() const { return arrowLineWidth_; }
  void SetarrowLineWidth(int32_t v);
  int x1() const { return points_[0].X + Left(); }
  void Setx1(int v);
  int y1() const { return points_[0].Y + Top(); }
  void Sety1(int v);
  int x2() const { return points_[1].X + Left(); }
  void Setx2(int v);
  int y2() const { return points_[1].Y + Top(); }
  void Sety2(int v);
  int32_t FocusedPoint() const { return focusedPoint_; }
  void SetFocusedPoint(int32_t v);
  TImage* PointImages() const { return pointImages_; }
  void SetPointImages(TImage* v);
  TImage* CenterImage() const { return centerImage_; }
  void SetCenterImage(TImage* v);
  TImage* CenterImageMuted() const { return centerImageMuted_; }
  void SetCenterImageMuted(TImage* v);
  bool Muted() const { return muted_; }
  void SetMuted(bool v);
  bool NeedCenter() const { return needCenter_; }
  void SetNeedCenter(bool v);
  float ActivityLevel() const { return activityLevel_; }
  void SetActivityLevel(float v);
  TPopupMenu* PopupMenu1() const { return popupMenu1_; }
  void SetPopupMenu1(TPopupMenu* v);
  TPopupMenu* PopupMenu2() const { return popupMenu2_; }
  void SetPopupMenu2(TPopupMenu* v);
  bool Animated() const { return animated_; }
  void SetAnimated(bool v) { animated_ = v; }
  void SetPopupMenu(TPopupMenu* menu) override;

  TArrowFocusEvent OnSetFocus;

  // ---- owner's settings ----
  // When set, window moves join this deferred-positioning batch.
  HDWP DeferHandle = 0;
  // Set on every press: 0 start point, 1 centre image, 2 end point, 3 elsewhere.
  uint8_t PressedPart = 3;
  bool StartPointHilighted = false;
  bool EndPointHilighted = false;
  vThrowPointTarget* ThrowPointTarget = nullptr;

  // ---- operations ----
  // Places both end points, given in the parent's coordinates, held inside the parent.
  void SetPos(int x1, int y1, int x2, int y2);
  void PlaceArrow(int x1, int y1, int x2, int y2);
  void RefreshAndRedraw();
  // One step of the end-point fade and of the activity meter's fall.
  void DoTick();
  void PrepareTargetColors(bool start, bool end, bool animate);
  void DoColorTargeting();
  void UpdateActivity();
  void PaintCenterPoint();
  void PaintStartPoint();
  void PaintEndPoint();
  void PaintEnds();
  void UpdateTransparency(bool redraw);
  void DeleteRgnObject();
  void StyleChanged(TObject* sender);
  void SetHotFocused(bool value);
  void DoCheckThrowPoint(int x, int y);
  void DoPlaceEnd(int x, int y, int index);
  static void BuildColorRamp(Ramp& ramp, TColor colour, int step);

  // ---- state, for owners and tests ----
  const EndPoint& Point(int index) const { return points_[size_t(index)]; }
  const std::array<TPoint, kOutlinePoints>& BodyPolygon() const { return body_; }
  const std::array<TPoint, kOutlinePoints>& OutlineTemplate() const { return template_; }
  bool Hot() const { return hot_; }
  bool Dragging() const { return dragging_; }
  bool RegionCurrent() const { return regionCurrent_; }
  bool PeakSeen() const { return peak_; }
  const Ramp& StartRamp() const { return startRamp_; }
  const Ramp& EndRamp() const { return endRamp_; }
  int StartCounter() const { return startCounter_; }
  int EndCounter() const { return endCounter_; }
  const TRect& CenterRect() const { return centerRect_; }
  TImage* CurrentCenterImage() const { return currentCenter_; }

  void Dispatch(TMessage& message) override;
  void SetParent(TWinControl* parent) override;

protected:
  void Notification(TComponent* component, TOperation operation) override;
  void Loaded() override;
  void Paint() override;

private:
  void CreateArrow(int length);
  void ApplyBoundRect(bool polygon, bool points);
  void ChooseCenterImage();
  bool CenterShown() const { return needCenter_ && currentCenter_; }
  TRect PointSquare(int index) const;
  void PaintPoint(int index);
  void AssignStyle(TPersistent* own, TPersistent* given);
  void SetRampBrush(TBrush* brush, TColor colour);
  bool InsideParent(int parentX, int parentY) const;
  void LinkRef(TComponent* old, TComponent* now);
  bool References(const TComponent* component) const;
  void SetPoint(int index, int parentCoord, bool isX);

  void WMMouseMove(TMessage& m);
  void WMMouseDown(TMessage& m);
  void WMMouseUp(TMessage& m);
  void WMMouseLeave();
  void WMSize();

  std::unique_ptr<TPen> pen_;
  std::unique_ptr<TBrush> brush_;
  std::unique_ptr<TPen> pen1_;
  std::unique_ptr<TPen> penFocus_;
  std::unique_ptr<TPen> penActivity_;
  std::unique_ptr<TPen> penPassivity_;
  std::unique_ptr<TBrush> brush1_;
  std::unique_ptr<TPen> pen2_;
  std::unique_ptr<TBrush> brush2_;
  TImage* pointImages_ = nullptr;
  TImage* currentCenter_ = nullptr;
  TImage* centerImage_ = nullptr;
  TImage* centerImageMuted_ = nullptr;
  bool needCenter_ = true;
  bool muted_ = false;
  bool peak_ = false;
  bool regionCurrent_ = false;
  int32_t internalLineWidth_ = 2;
  int32_t internalLineFocusedWidth_ = 4;
  float activityLevel_ = 0;
  TPopupMenu* popupMenu1_ = nullptr;
  TPopupMenu* popupMenu2_ = nullptr;
  bool animated_ = false;
  bool hot_ = false;
  int32_t arrowWidth_ = 8;
  int32_t arrowLineWidth_ = 2;
  bool resizing_ = false;
  TPoint origin_;
  HWND savedCapture_ = 0;
  std::array<TPoint, kOutlinePoints> template_{};
  std::array<TPoint, kOutlinePoints> body_{};
  std::array<TPoint, kOutlinePoints> widened_{};
  std::array<EndPoint, 2> points_{};
  int32_t draggedPoint_ = 0;
  int32_t focusedPoint_ = -1;
  bool dragging_ = false;
  bool rampGuard_ = false;
  HRGN endsRgn_ = 0;
  HRGN bodyClipRgn_ = 0;
  TRect centerRect_;
  Ramp startRamp_{};
  Ramp endRamp_{};
  int32_t startCounter_ = 0;
  int32_t endCounter_ = 0;
};

namespace Transparentarrow {
// Puts TTransparentArrow on the "Qoln" palette page.
void Register();
}  // namespace Transparentarrow
