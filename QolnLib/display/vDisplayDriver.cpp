/*
 * Holds the drawing state that a concrete driver builds on: numbered presets, the active preset
 * numbers and a pointer to a canvas set that several drivers may share. Painting scopes nest
 * through BeginPaint, which keeps the device context, window and depth in that shared set under
 * its write lock. The Activate methods skip a preset that is already active and otherwise pass
 * control to the virtual Apply methods. Output operations have empty bodies here, and queries
 * return zero, false, null or an empty value, so drawing takes effect only through overrides.
 */
#include "QolnLib/display/vDisplayDriver.h"

#include <stdexcept>

#include "platform/vcl/Graphics.h"
#include "platform/win32/Paint.h"

template <class TCanvasType>
vDisplayDriver<TCanvasType>::vDisplayDriver() {
  // Appends to the preset lists, so a further call would leave the first set's numbers as they are
  // and add more after it.
  LoadPresets();
}

template <class TCanvasType>
vDisplayDriver<TCanvasType>::~vDisplayDriver() = default;

template <class TCanvasType>
void vDisplayDriver<TCanvasType>::BeginPaint(bool begin, HWND window) {
  // Begin and end both do nothing without a set, so the same set has to stay attached from a begin
  // to its end.
  if (!CanvasSet) return;
  CANVASCOMMONSET& set = *CanvasSet;
  if (begin) {
    // The lock comes first because the window, context and depth below belong to every driver
    // sharing the set.
    set.PaintLock.BeginWrite();
    set.WindowHandle = window;
    // Nested scopes reuse the outer context. Two begins and two ends take the depth 0, 1, 2, 1, 0,
    // with GetDC at the first begin and ReleaseDC at the last end. A nested begin fetches a
    // context only if the field is empty.
    if (set.PaintDepth == 0 || set.DC == 0) set.DC = ::GetDC(window);
    ++set.PaintDepth;
    return;
  }
  // Tested before any change, so a stray end throws with the context, depth and lock as they were.
  if (!set.PaintLock.IsWriter() || set.PaintDepth <= 0)
    throw std::logic_error("vDisplayDriver::BeginPaint: an end without its begin");
  // Depth 1 means this end closes the outermost scope; inner ends leave the context for the scope
  // around them.
  if (set.PaintDepth == 1) {
    ::ReleaseDC(set.WindowHandle, set.DC);
    // A released context is no longer ours to draw on or to read.
    set.DC = 0;
  }
  --set.PaintDepth;
  // Released last, since the depth above may change only while the lock is held.
  set.PaintLock.EndWrite();
}

template <class TCanvasType>
HWND vDisplayDriver<TCanvasType>::CheckWinHandle() {
  return CanvasSet ? CanvasSet->WindowHandle : 0;
}

template <class TCanvasType>
HWND vDisplayDriver<TCanvasType>::GetWinHandle() {
  return CanvasSet ? CanvasSet->WindowHandle : 0;
}

template <class TCanvasType>
HDC vDisplayDriver<TCanvasType>::CheckHandle() {
  return CanvasSet ? CanvasSet->DC : 0;
}

template <class TCanvasType>
HDC vDisplayDriver<TCanvasType>::GetHandle() {
  return CanvasSet ? CanvasSet->DC : 0;
}

template <class TCanvasType>
void vDisplayDriver<TCanvasType>::SetHandle(HDC dc) {
  // Stores the context without releasing the one it replaces. At depth 0 the next begin overwrites
  // it with a context of its own.
  if (CanvasSet) CanvasSet->DC = dc;
}

template <class TCanvasType>
void vDisplayDriver<TCanvasType>::BeforePaint(OLDCANVASSTATE&, bool) {}

template <class TCanvasType>
vDisplayDriver<TCanvasType>* vDisplayDriver<TCanvasType>::CreateCopy() {
  // The base has no copy to offer, so a caller has to allow for null.
  return nullptr;
}

template <class TCanvasType>
void vDisplayDriver<TCanvasType>::Assign(const vDisplayDriver* source) {
  // A null source leaves this driver unchanged, and assigning to itself keeps the active numbers.
  if (!source || source == this) return;
  // Without this reset, activating preset 3 after a copy could be skipped because the old preset 3
  // was active, leaving the new one unselected.
  ActivePen = ActiveBrush = ActiveFont = -1;
  Pens.Assign(source->Pens);
  Brushes.Assign(source->Brushes);
  Fonts.Assign(source->Fonts);
  OriginX = source->OriginX;
  OriginY = source->OriginY;
  // Both drivers now share one context, depth and lock; the set itself is not copied.
  CanvasSet = source->CanvasSet;
}

template <class TCanvasType>
void vDisplayDriver<TCanvasType>::SetClipRect(const vRect<int>&) {}

template <class TCanvasType>
void vDisplayDriver<TCanvasType>::RemoveClippings(bool) {}

template <class TCanvasType>
void vDisplayDriver<TCanvasType>::SetTextCharacterExtra(int32_t) {}

template <class TCanvasType>
int32_t vDisplayDriver<TCanvasType>::GetTextCharacterExtra() {
  return 0;
}

// Leaves width and height untouched, so callers need to set them beforehand if no override does.
template <class TCanvasType>
void vDisplayDriver<TCanvasType>::TextExtent(const zvar&, int32_t&, int32_t&, int32_t) {}

template <class TCanvasType>
void vDisplayDriver<TCanvasType>::TextExtent(const char*, int32_t&, int32_t&, int32_t) {}

template <class TCanvasType>
int32_t vDisplayDriver<TCanvasType>::GetCharWidthA(char) {
  return 0;
}

template <class TCanvasType>
void vDisplayDriver<TCanvasType>::TextOutA(int32_t, int32_t, const char*, int32_t) {}

template <class TCanvasType>
void vDisplayDriver<TCanvasType>::TextOutRect(int32_t, int32_t, const char*, const RECT*, int32_t) {}

template <class TCanvasType>
void vDisplayDriver<TCanvasType>::DrawTextA(RECT&, char*) {}

template <class TCanvasType>
void vDisplayDriver<TCanvasType>::ChangeFont(const zvar&) {}

template <class TCanvasType>
zvar vDisplayDriver<TCanvasType>::GetFontName() {
  return zvar();
}

template <class TCanvasType>
void vDisplayDriver<TCanvasType>::ChangeFontInk(uint32_t) {}

template <class TCanvasType>
void vDisplayDriver<TCanvasType>::ChangeFontPaper(uint32_t) {}

template <class TCanvasType>
void vDisplayDriver<TCanvasType>::ChangeFontBold(bool) {}

template <class TCanvasType>
void vDisplayDriver<TCanvasType>::ChangeFontItalic(bool) {}

template <class TCanvasType>
void vDisplayDriver<TCanvasType>::ChangeFontUnderline(bool) {}

template <class TCanvasType>
void vDisplayDriver<TCanvasType>::ChangeFontSize(int32_t) {}

template <class TCanvasType>
int32_t vDisplayDriver<TCanvasType>::GetFontSize() {
  return 0;
}

template <class TCanvasType>
bool vDisplayDriver<TCanvasType>::IsHandleAssigned() {
  return false;
}

template <class TCanvasType>
void vDisplayDriver<TCanvasType>::GetPenFromCanvas(int32_t) {}

template <class TCanvasType>
void vDisplayDriver<TCanvasType>::GetBrushFromCanvas(int32_t) {}

template <class TCanvasType>
void vDisplayDriver<TCanvasType>::CopyFontTo(vFont&) {}

template <class TCanvasType>
void vDisplayDriver<TCanvasType>::CopyBrushTo(vBrush&) {}

template <class TCanvasType>
void vDisplayDriver<TCanvasType>::TextRect(RECT&, int32_t, int32_t, const zvar&, bool) {}

template <class TCanvasType>
void vDisplayDriver<TCanvasType>::SetTextFlags(uint8_t flags) {
  // Kept in the shared set, so the flags apply to every driver attached to it.
  if (CanvasSet) CanvasSet->TextFlags = flags;
}

template <class TCanvasType>
void vDisplayDriver<TCanvasType>::MoveTo(int32_t, int32_t) {}

template <class TCanvasType>
void vDisplayDriver<TCanvasType>::LineTo(int32_t, int32_t) {}

template <class TCanvasType>
void vDisplayDriver<TCanvasType>::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // Both calls are virtual, so an override of MoveTo and LineTo is enough to make this draw.
  MoveTo(x1, y1);
  LineTo(x2, y2);
}

template <class TCanvasType>
void vDisplayDriver<TCanvasType>::SetBrushColorAsFontPaper() {}

template <class TCanvasType>
void vDisplayDriver<TCanvasType>::ActivatePen(int32_t n) {
  // ApplyPen here does not record n; the skip works only when an override updates ActivePen.
  if (n != ActivePen) ApplyPen(n);
}

template <class TCanvasType>
void vDisplayDriver<TCanvasType>::ActivateBrush(int32_t n) {
  if (n != ActiveBrush) ApplyBrush(n);
}

template <class TCanvasType>
void vDisplayDriver<TCanvasType>::ActivateFont(int32_t n) {
  if (n != ActiveFont) ApplyFont(n);
}

template <class TCanvasType>
void vDisplayDriver<TCanvasType>::ApplyPen(int32_t) {}

template <class TCanvasType>
void vDisplayDriver<TCanvasType>::ApplyPen(const vPen&) {}

template <class TCanvasType>
void vDisplayDriver<TCanvasType>::ApplyBrush(int32_t) {}

template <class TCanvasType>
void vDisplayDriver<TCanvasType>::ApplyBrush(const vBrush&) {}

template <class TCanvasType>
void vDisplayDriver<TCanvasType>::ApplyFont(int32_t) {}

template <class TCanvasType>
void vDisplayDriver<TCanvasType>::ApplyFont(const vFont&) {}

template <class TCanvasType>
void vDisplayDriver<TCanvasType>::FillRect(int32_t, int32_t, int32_t, int32_t) {}

template <class TCanvasType>
void vDisplayDriver<TCanvasType>::InvertRect(const vRect<int>&) {}

template <class TCanvasType>
void vDisplayDriver<TCanvasType>::InvertRect(int32_t, int32_t, int32_t, int32_t) {}

template <class TCanvasType>
vPen* vDisplayDriver<TCanvasType>::PenPreset(int32_t n) {
  // With a list of 10 pens, 0 to 9 give a pen, while -1 and 10 give null. The list keeps ownership
  // of the result.
  return n >= 0 && n < Pens.itemPtrs.count ? Pens.itemPtrs.data[n] : nullptr;
}

template <class TCanvasType>
vBrush* vDisplayDriver<TCanvasType>::BrushPreset(int32_t n) {
  return n >= 0 && n < Brushes.itemPtrs.count ? Brushes.itemPtrs.data[n] : nullptr;
}

template <class TCanvasType>
vFont* vDisplayDriver<TCanvasType>::FontPreset(int32_t n) {
  return n >= 0 && n < Fonts.itemPtrs.count ? Fonts.itemPtrs.data[n] : nullptr;
}

// Emits the members defined above for TCanvas, matching the header's extern declaration. Members
// whose bodies are elsewhere need their own instantiation there, and another canvas type would
// need its own line here.
template class vDisplayDriver<TCanvas>;
