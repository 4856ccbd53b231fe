/*
 * Draws a cell's text through the display driver's rich-text call and hands that call the object's
 * measured size to fill in. The constructor switches on own drawing and growing over the base
 * defaults; without a sheet or driver nothing is drawn.
 */
#include "QolnLib/grid/vCellImgDrawerObject.h"

#include "QolnLib/grid/vCellEngine.h"

vCellImgDrawerObject::vCellImgDrawerObject() {
  ownerCalc = false;
  ownerDraw = true;
  preDraw = true;
  mouseActive = false;
  allowDblClick = true;
  allowInplaceEdit = true;
  autoGrowSize = true;
  TypeName = "vCellImgDrawerObject";
}

vCellObject* vCellImgDrawerObject::GetObjectA() {
  auto* copy = new vCellImgDrawerObject;
  CopyBaseTo(*copy);
  return copy;
}

void vCellImgDrawerObject::OwnerDraw(int, int, const vRect<int>& r, zvar& text, vCellStateSet& state, bool measure) {
  vEngineDisplayDriver* d = Engine ? Engine->DisplayDriver : nullptr;
  if (!d) return;
  // The rich text changes fonts and brushes behind the presets' back.
  d->ActivePen = d->ActiveBrush = d->ActiveFont = -1;
  Engine->TuneCellTextByState(state);
  d->ChangeFontUnderline((StateFlags & kHover) != 0);
  d->SetClipRect(r);
  d->DrawExtended(r, text, MeasuredWidth, MeasuredHeight, true, measure);
  // The clip is meant for this cell alone; left in place it would cut off later drawing.
  d->RemoveClippings(false);
}
