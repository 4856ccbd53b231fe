/*
 * Decides whether a mouse press may start a move, and copies a control's mouse handlers out and
 * back.
 */
#include "app/shell/MaxCoolMovingControl.h"

bool CanStartMove(TShiftState shift) {
  return shift.Contains(ssLeft) && !shift.Contains(ssShift) && !shift.Contains(ssCtrl) && !shift.Contains(ssRight);
}

void SavedMouseHandlers::Save(const TControl& control) {
  onMouseDown = control.OnMouseDown;
  onMouseMove = control.OnMouseMove;
  onMouseUp = control.OnMouseUp;
  onDblClick = control.OnDblClick;
}

void SavedMouseHandlers::Restore(TControl& control, bool withDblClick) const {
  control.OnMouseDown = onMouseDown;
  control.OnMouseMove = onMouseMove;
  control.OnMouseUp = onMouseUp;
  // Moving never replaces the double-click handler, so callers may leave the control's present one
  // alone.
  if (withDblClick) control.OnDblClick = onDblClick;
}

OneControlledItem::OneControlledItem(TControl* control) : control_(control) {}

OneControlledItem::~OneControlledItem() = default;
