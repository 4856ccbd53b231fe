// The display driver: everything the text edit engine and the grid draw goes
// through one. vCustomDisplayDriver is the root that painting scopes work
// with; vDisplayDriver<TCanvas> holds the driver's state (numbered presets of
// pens, brushes and fonts, the drawing origin, the shared CANVASCOMMONSET),
// the painting scope, preset selection and copying, and gives every output
// operation an empty body; VCLDisplayDriver fills those in with GDI calls.
//
// Coordinates given to the operations are relative to the origin, except
// the RECTs of text output, which are device coordinates. A preset number
// outside its list, and any operation of a driver without a canvas set, does
// nothing.
#pragma once

#include <cstdint>
#include <utility>

#include "QolnLib/core/vDualList.h"
#include "QolnLib/core/vRect.h"
#include "QolnLib/core/zvar.h"
#include "QolnLib/display/CANVASCOMMONSET.h"
#include "QolnLib/display/vBrush.h"
#include "QolnLib/display/vFont.h"
#include "QolnLib/display/vPen.h"
#include "platform/win32/Win32Types.h"

class TCanvas;
class vInteractiveEngine;
template <class TCanvasType>
class vCustomNamedImageSource;

// The objects a borrowed device context held, to be selected back.
struct OLDCANVASSTATE {
  HBRUSH brush = 0;
  HPEN pen = 0;
  HFONT font = 0;
  HBITMAP bitmap = 0;
};

// DrawRect's frame styles 0 to 14 (the table in vDisplayDriverFrames.cpp);
// callers name them by number. Any other value draws nothing.
enum vFrameStyle : uint8_t {};

class vCustomDisplayDriver {
public:
  virtual void BeginPaint(bool /*begin*/, HWND /*window*/) {}
  virtual ~vCustomDisplayDriver() = default;
};

template <class TCanvasType>
class vDisplayDriver : public vCustomDisplayDriver {
public:
  // Pixel height of the font ApplyFont(vFont) or ChangeFontSize last set.
  int32_t FontHeight = 0;
  int32_t OriginX = 0;
  int32_t OriginY = 0;
  // Presets by number (position in the list, read through itemPtrs); owned.
  vDualList<vPen> Pens;
  vDualList<vBrush> Brushes;
  vDualList<vFont> Fonts;  // font 0 is the working font the ChangeFont* family rewrites
  POINT PrevPos{0, 0};     // the device context's position before the last MoveTo
  CANVASCOMMONSET* CanvasSet = nullptr;      // not owned
  vInteractiveEngine* OwnerEngine = nullptr;  // not owned; no driver operation reads it
  vCustomNamedImageSource<TCanvasType>* ImageSource = nullptr;  // not owned
  // The presets known to be selected into the device context; -1 when none is known.
  int32_t ActivePen = -1;
  int32_t ActiveBrush = -1;
  int32_t ActiveFont = -1;

  vDisplayDriver();
  vDisplayDriver(const vDisplayDriver&) = delete;
  vDisplayDriver& operator=(const vDisplayDriver&) = delete;

  // The virtual operations, in their table order.
  // Begin: takes the canvas set's write lock, notes the window and gets a
  // device context for the outermost scope. End: gives the context back at
  // the outermost scope (the field is then none), then lets one level of the
  // lock go. An end without its begin throws std::logic_error.
  void BeginPaint(bool begin, HWND window) override;
  virtual HWND CheckWinHandle();
  virtual HWND GetWinHandle();
  virtual HDC CheckHandle();
  virtual HDC GetHandle();
  virtual void SetHandle(HDC dc);
  virtual void BeforePaint(OLDCANVASSTATE& state, bool restore);
  // Deletes the fonts, brushes and pens with their GDI objects.
  ~vDisplayDriver() override;
  virtual vDisplayDriver* CreateCopy();
  // Copies the presets (with GDI objects of their own), the origin and the
  // canvas set pointer. The active numbers become -1: the copies' handles
  // are selected nowhere yet.
  virtual void Assign(const vDisplayDriver* source);
  virtual void SetClipRect(const vRect<int>& r);
  virtual void RemoveClippings(bool force);
  virtual void SetTextCharacterExtra(int32_t extra);
  virtual int32_t GetTextCharacterExtra();
  virtual void TextExtent(const zvar& text, int32_t& width, int32_t& height, int32_t length = -1);
  virtual void TextExtent(const char* text, int32_t& width, int32_t& height, int32_t length = -1);
  virtual int32_t GetCharWidthA(char c);
  virtual void TextOutA(int32_t x, int32_t y, const char* text, int32_t length = -1);
  virtual void TextOutRect(int32_t x, int32_t y, const char* text, const RECT* rect, int32_t length = -1);
  virtual void DrawTextA(RECT& rect, char* text);
  virtual void ChangeFont(const zvar& faceName);
  virtual zvar GetFontName();
  virtual void ChangeFontInk(uint32_t colour);
  virtual void ChangeFontPaper(uint32_t colour);
  virtual void ChangeFontBold(bool on);
  virtual void ChangeFontItalic(bool on);
  virtual void ChangeFontUnderline(bool on);
  virtual void ChangeFontSize(int32_t size);
  virtual int32_t GetFontSize();
  virtual bool IsHandleAssigned();
  virtual void GetPenFromCanvas(int32_t n);
  virtual void GetBrushFromCanvas(int32_t n);
  virtual void CopyFontTo(vFont& font);
  virtual void CopyBrushTo(vBrush& brush);
  virtual void TextRect(RECT& rect, int32_t x, int32_t y, const zvar& text, bool transparent);
  virtual void SetTextFlags(uint8_t flags);
  virtual void MoveTo(int32_t x, int32_t y);
  virtual void LineTo(int32_t x, int32_t y);
  virtual void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  virtual void SetBrushColorAsFontPaper();
  // Select preset n unless it is the active one already.
  virtual void ActivatePen(int32_t n);
  virtual void ActivateBrush(int32_t n);
  virtual void ActivateFont(int32_t n);
  virtual void ApplyPen(int32_t n);
  virtual void ApplyPen(const vPen& pen);
  virtual void ApplyBrush(int32_t n);
  virtual void ApplyBrush(const vBrush& brush);
  virtual void ApplyFont(int32_t n);
  virtual void ApplyFont(const vFont& font);
  virtual void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
  virtual void InvertRect(const vRect<int>& r);
  virtual void InvertRect(int32_t left, int32_t top, int32_t right, int32_t bottom);

  // Fills the preset lists: 10 pens, 15 brushes, 8 fonts (appended after any
  // already there; the values go to the first set).
  void LoadPresets();
  // The preset with number n, or null when the list has no such item.
  vPen* PenPreset(int32_t n);
  vBrush* BrushPreset(int32_t n);
  vFont* FontPreset(int32_t n);
  // Rewrite a preset's colour and give it a new GDI object at once; the
  // active numbers stay, so the change shows when the preset is next selected.
  void SetPresetPenColor(int32_t n, TColor colour);
  void SetPresetBrushColor(int32_t n, TColor colour);

  // A rectangle in one of the 15 frame styles, optionally filled with the
  // current brush; leaves the last pen it chose selected.
  template <class T>
  void DrawRect(const vRect<T>& r, vFrameStyle style, bool fill);
  // A sunken bar filled with blocks up to percent (0 to 100); flag has no effect.
  void DrawProgressBar100(int32_t x, int32_t y, int32_t width, int32_t height, bool flag, int32_t percent);

  // One line of rich cell text drawn into r (filled first with the current
  // brush when fill is set), or with measureOnly only measured: width and
  // height get the size it takes. The mark-up is told in
  // vDisplayDriverExtended.cpp. Font changes made by the text stay in force.
  void DrawExtended(const vRect<int>& r, const zvar& text, int32_t& width, int32_t& height, bool fill,
                    bool measureOnly);
  // A short formula with raised and lowered parts and Symbol characters, its
  // top at y; the result is its width and height. The font is left as it was.
  std::pair<int32_t, int32_t> DrawSimpleFormula(int32_t x, int32_t y, const zvar& formula, bool measureOnly);

protected:
  // Brings back a font saved with CopyFontTo: font 0 becomes a copy of it
  // and is selected.
  void RestoreFont(const vFont& saved);
};

extern template class vDisplayDriver<TCanvas>;
extern template void vDisplayDriver<TCanvas>::DrawRect<int>(const vRect<int>&, vFrameStyle, bool);

// A painting scope: BeginPaint(true, window) at construction, BeginPaint(false, 0) at the end.
template <class Driver>
class vPainter {
public:
  vPainter(Driver* driver, HWND window) : driver_(driver) {
    if (driver_) driver_->BeginPaint(true, window);
  }
  ~vPainter() {
    if (driver_) driver_->BeginPaint(false, 0);
  }
  vPainter(const vPainter&) = delete;
  vPainter& operator=(const vPainter&) = delete;

private:
  Driver* driver_;
};
