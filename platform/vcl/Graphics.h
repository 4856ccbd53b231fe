// Colours, the drawing tools (pen, brush, font) and the canvas. A TCanvas
// draws through a device context of the GDI emulation: it keeps its pen, brush
// and font as objects of its own and selects their GDI handles into the
// context when an operation needs them. Bitmaps and pictures are in
// Pictures.h, image lists in ImgList.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Classes.h"
#include "platform/win32/Win32Types.h"

using TNotifyEvent = std::function<void(TObject* sender)>;

// A system colour (clBtnFace...) becomes its RGB value from the system colour
// table; any other colour comes back unchanged.
TColor ColorToRGB(TColor color);
// The COLORREF a GDI call takes for a colour (system colours resolved).
COLORREF ColorToColorRef(TColor color);

// The screen resolution fonts are sized for.
constexpr int kScreenPixelsPerInch = 96;

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TPenMode {
  pmBlack,
  pmWhite,
  pmNop,
  pmNot,
  pmCopy,
  pmNotCopy,
  pmMergePenNot,
  pmMaskPenNot,
  pmMergeNotPen,
  pmMaskNotPen,
  pmMerge,
  pmNotMerge,
  pmMask,
  pmNotMask,
  pmXor,
  pmNotXor
};
enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;
enum TFontPitch { fpDefault, fpVariable, fpFixed };
using TFontCharset = uint8_t;

// What a pen, brush or font shares: OnChange after every change of value, and
// the GDI handle made from its values when first asked for.
class TGraphicsObject : public TPersistent {
  VCL_DECLARE_CLASS(TGraphicsObject, TPersistent)

public:
  TGraphicsObject() = default;
  ~TGraphicsObject() override;

  TNotifyEvent OnChange;

  // 0 when the values cannot make a GDI object.
  HGDIOBJ Handle();
  bool HandleAllocated() const { return handle_ != 0; }

protected:
  // Drops the handle (it is remade on demand) and fires OnChange.
  void Changed();
  virtual HGDIOBJ CreateHandle() const = 0;

private:
  HGDIOBJ handle_ = 0;
};

class TPen : public TGraphicsObject {
  VCL_DECLARE_CLASS(TPen, TGraphicsObject)

public:
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  int Width() const { return width_; }
  // Widths below 1 count as 1.
  void SetWidth(int width);
  TPenStyle Style() const { return style_; }
  void SetStyle(TPenStyle style);
  TPenMode Mode() const { return mode_; }
  void SetMode(TPenMode mode);
  // The raster operation (R2_...) of the mode.
  int Rop2() const;

  void Assign(TPersistent* source) override;

protected:
  HGDIOBJ CreateHandle() const override;

private:
  TColor color_ = clBlack;
  int width_ = 1;
  TPenStyle style_ = psSolid;
  TPenMode mode_ = pmCopy;
};

class TBrush : public TGraphicsObject {
  VCL_DECLARE_CLASS(TBrush, TGraphicsObject)

public:
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TBrushStyle Style() const { return style_; }
  void SetStyle(TBrushStyle style);

  void Assign(TPersistent* source) override;

protected:
  HGDIOBJ CreateHandle() const override;

private:
  TColor color_ = clWhite;
  TBrushStyle style_ = bsSolid;
};

// Size is in points, Height in pixels (negative: the character height without
// the internal leading); setting one sets the other at the screen resolution.
class TFont : public TGraphicsObject {
  VCL_DECLARE_CLASS(TFont, TGraphicsObject)

public:
  const AnsiString& Name() const { return name_; }
  void SetName(const AnsiString& name);
  int Size() const;
  void SetSize(int points);
  int Height() const { return height_; }
  void SetHeight(int pixels);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles style);
  TFontPitch Pitch() const { return pitch_; }
  void SetPitch(TFontPitch pitch);
  TFontCharset Charset() const { return charset_; }
  void SetCharset(TFontCharset charset);
  int PixelsPerInch() const { return kScreenPixelsPerInch; }

  void Assign(TPersistent* source) override;

protected:
  HGDIOBJ CreateHandle() const override;

private:
  AnsiString name_ = "MS Sans Serif";
  int height_ = -11;  // 8 points
  TColor color_ = clWindowText;
  TFontStyles style_;
  TFontPitch pitch_ = fpDefault;
  TFontCharset charset_ = 1;  // DEFAULT_CHARSET
};

// Ternary raster operations for CopyRect, Draw and StretchDraw.
using TCopyMode = uint32_t;
constexpr TCopyMode cmBlackness = 0x00000042;
constexpr TCopyMode cmDstInvert = 0x00550009;
constexpr TCopyMode cmMergeCopy = 0x00C000CA;
constexpr TCopyMode cmMergePaint = 0x00BB0226;
constexpr TCopyMode cmNotSrcCopy = 0x00330008;
constexpr TCopyMode cmNotSrcErase = 0x001100A6;
constexpr TCopyMode cmPatCopy = 0x00F00021;
constexpr TCopyMode cmPatInvert = 0x005A0049;
constexpr TCopyMode cmPatPaint = 0x00FB0A09;
constexpr TCopyMode cmSrcAnd = 0x008800C6;
constexpr TCopyMode cmSrcCopy = 0x00CC0020;
constexpr TCopyMode cmSrcErase = 0x00440328;
constexpr TCopyMode cmSrcInvert = 0x00660046;
constexpr TCopyMode cmSrcPaint = 0x00EE0086;
constexpr TCopyMode cmWhiteness = 0x00FF0062;

class TGraphic;

// Drawing without a device context does nothing: a canvas gets its context
// from SetHandle or, in derived canvases, from CreateHandle when first used.
class TCanvas : public TPersistent {
  VCL_DECLARE_CLASS(TCanvas, TPersistent)

public:
  TCanvas();
  ~TCanvas() override;

  // Fired around every drawing operation (a bitmap marks itself changed).
  TNotifyEvent OnChanging;
  TNotifyEvent OnChange;

  HDC Handle();
  // Takes a context owned by someone else; the canvas's objects leave the old one.
  void SetHandle(HDC dc);
  bool HandleAllocated() const { return handle_ != 0; }
  // Deselects the canvas's objects, so they are selected afresh next time.
  void Refresh();

  TPen* Pen() const { return pen_.get(); }
  TBrush* Brush() const { return brush_.get(); }
  TFont* Font() const { return font_.get(); }
  // These copy the values, as assigning the VCL properties does.
  void SetPen(TPen* pen) { pen_->Assign(pen); }
  void SetBrush(TBrush* brush) { brush_->Assign(brush); }
  void SetFont(TFont* font) { font_->Assign(font); }
  TCopyMode CopyMode() const { return copyMode_; }
  void SetCopyMode(TCopyMode mode) { copyMode_ = mode; }

  TPoint PenPos();
  void SetPenPos(TPoint p) { MoveTo(p.x, p.y); }
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void Polyline(const std::vector<TPoint>& points);
  void Polygon(const std::vector<TPoint>& points);
  void Rectangle(int x1, int y1, int x2, int y2);
  void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
  void RoundRect(int x1, int y1, int x2, int y2, int x3, int y3);
  void Ellipse(int x1, int y1, int x2, int y2);
  void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
  void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  void Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  void Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);

  // These fill with the brush and ignore the pen.
  void FillRect(const TRect& r);
  void FrameRect(const TRect& r);
  void DrawFocusRect(const TRect& r);

  // Outside the drawing area Pixels gives -1 (GDI's CLR_INVALID).
  TColor Pixels(int x, int y);
  void SetPixels(int x, int y, TColor color);

  // Text is UTF-8. TextOut leaves the pen just after the text. The brush
  // decides the background: bsClear draws text alone, other styles fill behind it.
  void TextOut(int x, int y, const AnsiString& text);
  void TextRect(const TRect& r, int x, int y, const AnsiString& text);
  TSize TextExtent(const AnsiString& text);
  int TextWidth(const AnsiString& text) { return TextExtent(text).cx; }
  int TextHeight(const AnsiString& text) { return TextExtent(text).cy; }

  void Draw(int x, int y, TGraphic* graphic);
  void StretchDraw(const TRect& r, TGraphic* graphic);
  // Copies source's rectangle (stretched to dest) with CopyMode.
  void CopyRect(const TRect& dest, TCanvas* source, const TRect& sourceRect);

  // The part of the canvas drawing can reach, in logical coordinates.
  TRect ClipRect();

  // Called before and after a change of the canvas's pixels.
  void Changing();
  void Changed();

  enum StateFlag : unsigned { kPenValid = 1, kBrushValid = 2, kFontValid = 4 };
  // The context, with the pen, brush and font selected as the flags ask; 0
  // when there is no context to draw on. For graphics drawing themselves.
  HDC RequiredState(unsigned flags);

protected:
  // A derived canvas makes its context here when drawing finds none.
  virtual void CreateHandle() {}
  // Leaves the context without selecting anything of ours in it.
  void DeselectHandles();

private:
  std::unique_ptr<TFont> font_;
  std::unique_ptr<TPen> pen_;
  std::unique_ptr<TBrush> brush_;
  HDC handle_ = 0;
  unsigned valid_ = 0;
  TCopyMode copyMode_ = cmSrcCopy;
  // What the context held before the canvas selected its own objects.
  HGDIOBJ oldPen_ = 0, oldBrush_ = 0, oldFont_ = 0;
};
