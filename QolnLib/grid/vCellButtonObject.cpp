/*
 * Draws a push button in a cell and turns a click on it into work for the owning sheet. The kind
 * chosen for the button decides between a simulated arrow key and a row sort, and the sort order
 * remembered from the last click decides the next one. Kind, order and image name travel with
 * copies and with the saved package keys, so a restored button continues its alternation.
 */
#include "QolnLib/grid/vCellButtonObject.h"

#include "QolnLib/data/Fpacket.h"
#include "QolnLib/display/vNamedImageSource.h"
#include "QolnLib/grid/vCellEngine.h"

vCellButtonObject::vCellButtonObject() {
  ownerDraw = true;
  ownerCalc = false;
  preDraw = false;
  mouseActive = true;
  allowDblClick = false;
  TypeName = "vCellButtonObject";
}

vCellObject* vCellButtonObject::GetObjectA() {
  auto* copy = new vCellButtonObject;
  CopyBaseTo(*copy);
  copy->srtOrdr = srtOrdr;
  copy->kind = kind;
  copy->imgName = imgName;
  return copy;
}

bool vCellButtonObject::SaveTo(FPACK& pack, const AnsiString& prefix, bool flag) {
  vCellObject::SaveTo(pack, prefix, flag);
  const AnsiString stem = Stem(prefix);
  SaveNumberKey(pack, stem + ".srtOrdr", srtOrdr);
  SaveNumberKey(pack, stem + ".kind", kind);
  pack.UpdateVarByTextValue(stem + ".imgName", imgName.c_str());
  return true;
}

bool vCellButtonObject::LoadFrom(FPACK& pack, const AnsiString& prefix, bool flag) {
  vCellObject::LoadFrom(pack, prefix, flag);
  const AnsiString stem = Stem(prefix);
  srtOrdr = uint8_t(LoadNumberKey(pack, stem + ".srtOrdr"));
  // A number outside CELLBUTTONKIND is kept as it is; MouseClick then reaches its default case and
  // only reports the click as handled.
  kind = uint8_t(LoadNumberKey(pack, stem + ".kind"));
  // The image source itself refuses anything but a plain name.
  imgName = pack.GetStringValue(stem + ".imgName").AsAnsiString();
  return true;
}

void vCellButtonObject::OwnerDraw(int, int, const vRect<int>& r, zvar& text, vCellStateSet& state, bool measure) {
  vEngineDisplayDriver* d = PrepareFaceDrawing(state);
  if (!d) return;
  const bool pressed = (StateFlags & kPressed) != 0;
  if (!measure) d->DrawRect(r, vFrameStyle(pressed ? 14 : 9), true);
  int w = 0;
  if (!imgName.IsEmpty() && d->ImageSource) {
    // Image and text both use this offset, so pressing moves the contents one pixel right and down
    // inside the frame.
    const int shift = pressed ? 2 : 1;
    // The image source draws on the device context itself, in window pixels.
    d->ImageSource->DrawHDC(d->GetHandle(), r.left + shift + d->OriginX, r.top + shift + d->OriginY, imgName, measure);
    // Read only after DrawHDC. It places the text beside the image and, when measuring, widens the
    // cell's wanted size.
    w = d->ImageSource->LastWidth;
  }
  RECT textRect = InWindow(*d, r.left + w + 1, r.top + 1, r.right - 1, r.bottom - 1);
  if (measure) {
    d->TextExtent(text, MeasuredWidth, MeasuredHeight, -1);
    MeasuredWidth += w;
    return;
  }
  const vBrush* face = d->BrushPreset(8);
  d->ChangeFontPaper(face ? uint32_t(face->color) : 0xC0C0C0u);
  const int shift = pressed ? 2 : 1;
  d->TextRect(textRect, r.left + w + shift, r.top + shift, text, false);
}

bool vCellButtonObject::MouseClick(int, int, int col, int row, vShiftState& shift) {
  if (!Engine) return true;
  vCellEngine& sheet = *Engine;
  // Stays set for the whole action and is cleared at the end; a return added in between would
  // leave it on.
  sheet.KeepMatrix = true;
  uint16_t key = 0;
  switch (kind) {
    case cbkLeft: key = 37; break;
    case cbkRight: key = 39; break;
    case cbkUp: key = 38; break;
    case cbkDown: key = 40; break;
    case cbkVSort:
      // The first click turns 0 into 1, the next gives 2, then 1 again.
      srtOrdr = srtOrdr == 1 ? 2 : 1;
      sheet.VSort(rect.left, srtOrdr);
      // The marked cell is recorded only when the array already has a slot for it.
      if (miSortColumn < sheet.MarkedCells.count) sheet.MarkedCells.data[miSortColumn] = vPoint<int>(col, row);
      sheet.CheckInvalidating(true, false);
      break;
    default: break;
  }
  // Zero means that the kind sends no key. Otherwise down and up go out as a pair, like a complete
  // key press.
  if (key) {
    vDirectionSet none;
    sheet.KeyDown(key, shift, &none);
    sheet.KeyUp(key, shift, &none);
  }
  sheet.KeepMatrix = false;
  return true;
}
