// TFlexPanel: a panel inside a scrolling container (a scroll box or a
// scrolling form). A left-button drag scrolls the container so the contents
// follow the mouse, the wheel scrolls it vertically, and the panel tiles its
// wallpaper over what the container shows, outlines its selection
// rectangles and its focus rectangle, and draws its caption in a fixed box.
#pragma once

#include <cstdint>
#include <memory>

#include "QolnLib/core/ObjArray.h"
#include "QolnLib/core/vRect.h"
#include "platform/vcl/ExtCtrls.h"

class TScrollingWinControl;

class TFlexPanel : public TCustomPanel {
  VCL_DECLARE_CLASS(TFlexPanel, TCustomPanel)

public:
  // A focus rectangle whose left is this is no focus rectangle.
  static constexpr int32_t kNoFocusRect = -32768;

  explicit TFlexPanel(TComponent* owner);
  ~TFlexPanel() override;

  TMouseMoveEvent OnMouseLeave;

  // Not owned; the panel forgets it when it is freed.
  TImage* WallPaper() const { return wallPaper_; }
  void SetWallPaper(TImage* image);
  // The setters copy the given pen's settings.
  TPen* SelectionPen() const { return selectionPen_.get(); }
  void SetSelectionPen(TPen* pen) { selectionPen_->Assign(pen); }
  TPen* FocusedPen() const { return focusedPen_.get(); }
  void SetFocusedPen(TPen* pen) { focusedPen_->Assign(pen); }

  // Outlined with SelectionPen, in the array's current order.
  ObjArray<vRect<int>> selections;
  // Invalidates (background erased) every selection rectangle's area.
  void InvalidateSelections();
  // A left of kNoFocusRect removes the focus rectangle.
  void SetNewFocusRect(const vRect<int>& rect);
  const vRect<int>& FocusRect() const { return focusRect_; }

  // Where the last press was, in client coordinates (for derived panels).
  int32_t LastMouseDownY() const { return mouseDownY_; }
  int32_t LastMouseDownX() const { return mouseDownX_; }

  void Dispatch(TMessage& message) override;

protected:
  void Paint() override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void Notification(TComponent* component, TOperation operation) override;

private:
  TScrollingWinControl* ScrollingParent() const;
  void InvalidateArea(const vRect<int>& rect, bool erase);
  void Outline(const vRect<int>& rect);
  void PaintWallPaper();
  void WMMouseWheel(TMessage& message);

  TImage* wallPaper_ = nullptr;
  std::unique_ptr<TPen> selectionPen_;
  std::unique_ptr<TPen> focusedPen_;
  int32_t dragStartX_ = -1;  // screen; -1: no drag
  int32_t dragStartY_ = 0;
  int32_t dragStartHorz_ = 0;
  int32_t dragStartVert_ = 0;
  int32_t mouseDownY_ = 0;
  int32_t mouseDownX_ = 0;
  vRect<int> focusRect_{kNoFocusRect, 0, 0, 0};
};

namespace Flexpanel {
// Puts TFlexPanel on the palette page "Qoln".
void Register();
}  // namespace Flexpanel
