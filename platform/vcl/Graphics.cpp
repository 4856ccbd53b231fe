/*
 * Turns the values of pens, brushes and fonts into GDI handles that are made on first use and
 * dropped when a value changes. A setter that finds a different value stores it and calls
 * TGraphicsObject::Changed, which notifies the listener and then deletes the handle; the next
 * Handle call has the class's CreateHandle build one from the current fields. Assign copies the
 * fields directly, so a listener hears of one change instead of one per field. System colours are
 * resolved while a pen or brush handle is built, not when the colour is set.
 */
#include "platform/vcl/Graphics.h"

#include <algorithm>
#include <cstring>

#include "platform/win32/DeviceContext.h"
#include "platform/win32/GdiObjects.h"
#include "platform/win32/SysColors.h"

namespace {

// Win32's MulDiv: a * b / c rounded half away from zero.
int MulDiv(int a, int b, int c) {
  // The 64-bit product cannot overflow. c must be above zero, as it is for both callers, because
  // half is added or taken away by the sign of the product alone. For 11 points, 11 * 96 / 72
  // gives 15, where plain division would give 14.
  const int64_t p = int64_t(a) * b;
  const int64_t half = c / 2;
  return int((p >= 0 ? p + half : p - half) / c);
}

}  // namespace

TColor ColorToRGB(TColor color) {
  if (IsSystemColor(color)) return TColor(GetSysColor(SystemColorIndex(color)));
  return color;
}

// The mask clears the top byte, leaving the three colour bytes.
COLORREF ColorToColorRef(TColor color) { return COLORREF(ColorToRGB(color)) & 0x00FFFFFFu; }

// ---- TGraphicsObject ----

VCL_DEFINE_CLASS_NO_PROPERTIES(TGraphicsObject)

TGraphicsObject::~TGraphicsObject() {
  // Deletes without firing OnChange, so a device context that still has the handle selected must
  // let go of it before the object dies.
  if (handle_) DeleteObject(handle_);
}

HGDIOBJ TGraphicsObject::Handle() {
  // A failed creation leaves 0 behind, so the next call tries again.
  if (!handle_) handle_ = CreateHandle();
  return handle_;
}

void TGraphicsObject::Changed() {
  // A canvas that has the old handle selected lets go of it in OnChange, so
  // the handle is deleted only afterwards.
  if (OnChange) OnChange(this);
  // Tested after OnChange, so a handle the listener asked for during the event is deleted too; it
  // must not be kept.
  if (handle_) {
    DeleteObject(handle_);
    handle_ = 0;
  }
}

// ---- TPen ----

VCL_DEFINE_CLASS(TPen)

void TPen::RegisterProperties(TPropertyRegistrar<TPen>& r) {
  r.Integer("Color", &TPen::Color, &TPen::SetColor).SetDefault(clBlack);
  // The names stand in the order of TPenMode; keep the two in step.
  r.Enumeration("Mode", &TPen::Mode, &TPen::SetMode,
                {"pmBlack", "pmWhite", "pmNop", "pmNot", "pmCopy", "pmNotCopy", "pmMergePenNot", "pmMaskPenNot",
                 "pmMergeNotPen", "pmMaskNotPen", "pmMerge", "pmNotMerge", "pmMask", "pmNotMask", "pmXor",
                 "pmNotXor"})
      .SetDefault(pmCopy);
  r.Enumeration("Style", &TPen::Style, &TPen::SetStyle,
                {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame"})
      .SetDefault(psSolid);
  r.Integer("Width", &TPen::Width, &TPen::SetWidth).SetDefault(1);
}

void TPen::SetColor(TColor color) {
  if (color_ == color) return;
  color_ = color;
  Changed();
}

void TPen::SetWidth(int width) {
  // Raised before the comparison, so SetWidth(0) on a pen of width 1 counts as no change.
  width = std::max(width, 1);
  if (width_ == width) return;
  width_ = width;
  Changed();
}

void TPen::SetStyle(TPenStyle style) {
  if (style_ == style) return;
  style_ = style;
  Changed();
}

void TPen::SetMode(TPenMode mode) {
  if (mode_ == mode) return;
  // The mode is not part of the GDI pen and reaches drawing through Rop2; Changed is still needed
  // to tell the listener.
  mode_ = mode;
  Changed();
}

int TPen::Rop2() const {
  // Indexed by TPenMode, so the entries must keep the enum's order: pmCopy is 4 and finds
  // R2_COPYPEN.
  static constexpr int kRop2[] = {R2_BLACK,      R2_WHITE,       R2_NOP,         R2_NOT,
                                  R2_COPYPEN,    R2_NOTCOPYPEN,  R2_MERGEPENNOT, R2_MASKPENNOT,
                                  R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN,    R2_NOTMERGEPEN,
                                  R2_MASKPEN,    R2_NOTMASKPEN,  R2_XORPEN,      R2_NOTXORPEN};
  return kRop2[mode_];
}

void TPen::Assign(TPersistent* source) {
  auto* pen = dynamic_cast<TPen*>(source);
  // A null source or one of another class ends up here and is left to the base class.
  if (!pen) return TPersistent::Assign(source);
  if (pen == this) return;
  color_ = pen->color_;
  width_ = pen->width_;
  style_ = pen->style_;
  mode_ = pen->mode_;
  Changed();
}

// The style is passed on as a number, which works because TPenStyle has the order of GDI's PS_
// constants, from PS_SOLID at 0 to PS_INSIDEFRAME at 6.
HGDIOBJ TPen::CreateHandle() const { return CreatePen(int(style_), width_, ColorToColorRef(color_)); }

// ---- TBrush ----

VCL_DEFINE_CLASS(TBrush)

void TBrush::RegisterProperties(TPropertyRegistrar<TBrush>& r) {
  r.Integer("Color", &TBrush::Color, &TBrush::SetColor).SetDefault(clWhite);
  r.Enumeration("Style", &TBrush::Style, &TBrush::SetStyle,
                {"bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal", "bsBDiagonal", "bsCross",
                 "bsDiagCross"})
      .SetDefault(bsSolid);
}

void TBrush::SetColor(TColor color) {
  if (color_ == color) return;
  color_ = color;
  Changed();
}

void TBrush::SetStyle(TBrushStyle style) {
  if (style_ == style) return;
  style_ = style;
  Changed();
}

void TBrush::Assign(TPersistent* source) {
  auto* brush = dynamic_cast<TBrush*>(source);
  if (!brush) return TPersistent::Assign(source);
  if (brush == this) return;
  color_ = brush->color_;
  style_ = brush->style_;
  Changed();
}

HGDIOBJ TBrush::CreateHandle() const {
  LOGBRUSH lb{BS_SOLID, ColorToColorRef(color_), 0};
  if (style_ == bsClear) {
    lb.lbStyle = BS_NULL;
  } else if (style_ != bsSolid) {
    lb.lbStyle = BS_HATCHED;
    // Maps the hatched styles by their distance from bsHorizontal, since both lists share one
    // order: bsCross is 6, and 6 - 2 gives 4, HS_CROSS.
    lb.lbHatch = ULONG_PTR(int(style_) - int(bsHorizontal) + HS_HORIZONTAL);
  }
  return CreateBrushIndirect(&lb);
}

// ---- TFont ----

VCL_DEFINE_CLASS(TFont)

void TFont::RegisterProperties(TPropertyRegistrar<TFont>& r) {
  r.Integer("Charset", &TFont::Charset, &TFont::SetCharset).SetDefault(1);
  r.Integer("Color", &TFont::Color, &TFont::SetColor).SetDefault(clWindowText);
  r.Integer("Height", &TFont::Height, &TFont::SetHeight);
  r.String("Name", &TFont::Name, &TFont::SetName);
  r.Enumeration("Pitch", &TFont::Pitch, &TFont::SetPitch, {"fpDefault", "fpVariable", "fpFixed"})
      .SetDefault(fpDefault);
  r.Integer("Size", &TFont::Size, &TFont::SetSize);
  r.Set("Style", &TFont::Style, &TFont::SetStyle).SetDefault(0);
}

void TFont::SetName(const AnsiString& name) {
  // An empty name is ignored and the former face stays.
  if (name.IsEmpty() || name_ == name) return;
  name_ = name;
  Changed();
}

// Derived from height_ and not stored. Height -11 gives 8, while a positive height gives a
// negative size. Rounding loses detail: height -14 reads as 11 points, and setting 11 gives -15.
int TFont::Size() const { return -MulDiv(height_, 72, kScreenPixelsPerInch); }

void TFont::SetSize(int points) { SetHeight(-MulDiv(points, kScreenPixelsPerInch, 72)); }

void TFont::SetHeight(int pixels) {
  if (height_ == pixels) return;
  height_ = pixels;
  Changed();
}

void TFont::SetColor(TColor color) {
  if (color_ == color) return;
  color_ = color;
  Changed();
}

void TFont::SetStyle(TFontStyles style) {
  // Only the four styles exist; stray bits from a stream are dropped.
  style = style * TFontStyles{fsBold, fsItalic, fsUnderline, fsStrikeOut};
  // Compared after the masking, so a value that differs only in stray bits fires no change.
  if (style_ == style) return;
  style_ = style;
  Changed();
}

void TFont::SetPitch(TFontPitch pitch) {
  if (pitch_ == pitch) return;
  pitch_ = pitch;
  Changed();
}

void TFont::SetCharset(TFontCharset charset) {
  if (charset_ == charset) return;
  charset_ = charset;
  Changed();
}

void TFont::Assign(TPersistent* source) {
  auto* font = dynamic_cast<TFont*>(source);
  if (!font) return TPersistent::Assign(source);
  if (font == this) return;
  name_ = font->name_;
  height_ = font->height_;
  color_ = font->color_;
  style_ = font->style_;
  pitch_ = font->pitch_;
  charset_ = font->charset_;
  Changed();
}

HGDIOBJ TFont::CreateHandle() const {
  // Zeroed first, so fields not set below keep GDI's defaults and the face name stays terminated.
  LOGFONTA lf{};
  lf.lfHeight = height_;
  lf.lfWeight = style_.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = style_.Contains(fsItalic);
  lf.lfUnderline = style_.Contains(fsUnderline);
  lf.lfStrikeOut = style_.Contains(fsStrikeOut);
  lf.lfCharSet = charset_;
  lf.lfPitchAndFamily = pitch_ == fpFixed ? FIXED_PITCH : pitch_ == fpVariable ? VARIABLE_PITCH : DEFAULT_PITCH;
  // At most LF_FACESIZE - 1 bytes are copied, which leaves the last zero in place; a longer name
  // is cut.
  std::memcpy(lf.lfFaceName, name_.c_str(), std::min<size_t>(size_t(name_.Length()), LF_FACESIZE - 1));
  return CreateFontIndirectA(&lf);
}
