// VCLDisplayDriver: the display driver the engines actually paint with. It
// talks GDI straight to the canvas set's device context, with the presets as
// its GDI objects, and adds clipping to a rectangle and SetCanvas for
// pointing the driver at a device context from outside a painting scope.
//
// Clipping nests: SetClipRect keeps whatever clip the context had (a caller's
// cell, an outer SetClipRect) and clips inside it; RemoveClippings(false)
// brings that clip back, one level per call; RemoveClippings(true) switches
// clipping off altogether.
#pragma once

#include <vector>

#include "QolnLib/display/vDisplayDriver.h"

class VCLDisplayDriver : public vDisplayDriver<TCanvas> {
public:
  HRGN ClipRegion = 0;  // the clip of the innermost level; owned
  bool ClipActive = false;

  VCLDisplayDriver() = default;
  // Deletes the driver's own clip regions; the context keeps its clip.
  ~VCLDisplayDriver() override;

  void BeforePaint(OLDCANVASSTATE& state, bool restore) override;
  // A new driver with this one's presets, origin and canvas set; the caller owns it.
  VCLDisplayDriver* CreateCopy() override;
  void SetClipRect(const vRect<int>& r) override;
  void RemoveClippings(bool force) override;
  void SetTextCharacterExtra(int32_t extra) override;
  int32_t GetTextCharacterExtra() override;
  void TextExtent(const zvar& text, int32_t& width, int32_t& height, int32_t length = -1) override;
  void TextExtent(const char* text, int32_t& width, int32_t& height, int32_t length = -1) override;
  // The width of character code 0-255 (the byte as an unsigned number).
  int32_t GetCharWidthA(char c) override;
  void TextOutA(int32_t x, int32_t y, const char* text, int32_t length = -1) override;
  void TextOutRect(int32_t x, int32_t y, const char* text, const RECT* rect, int32_t length = -1) override;
  void DrawTextA(RECT& rect, char* text) override;
  void ChangeFont(const zvar& faceName) override;
  zvar GetFontName() override;
  void ChangeFontInk(uint32_t colour) override;
  void ChangeFontPaper(uint32_t colour) override;
  void ChangeFontBold(bool on) override;
  void ChangeFontItalic(bool on) override;
  void ChangeFontUnderline(bool on) override;
  void ChangeFontSize(int32_t size) override;
  // The current font's LOGFONTA height (negative for a character height), not points.
  int32_t GetFontSize() override;
  bool IsHandleAssigned() override;
  void GetPenFromCanvas(int32_t n) override;
  void GetBrushFromCanvas(int32_t n) override;
  void CopyFontTo(vFont& font) override;
  void CopyBrushTo(vBrush& brush) override;
  void TextRect(RECT& rect, int32_t x, int32_t y, const zvar& text, bool transparent) override;
  void SetTextFlags(uint8_t flags) override;
  void MoveTo(int32_t x, int32_t y) override;
  void LineTo(int32_t x, int32_t y) override;
  void SetBrushColorAsFontPaper() override;
  void ApplyPen(int32_t n) override;
  void ApplyPen(const vPen& pen) override;
  void ApplyBrush(int32_t n) override;
  void ApplyBrush(const vBrush& brush) override;
  void ApplyFont(int32_t n) override;
  void ApplyFont(const vFont& font) override;
  void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
  void InvertRect(const vRect<int>& r) override;
  void InvertRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override;

  // Points the driver at a device context (or none) and makes pen 0, brush 0
  // and font 0 describe what that context holds.
  void SetCanvas(HDC dc);

private:
  // The current font's record when the context has one.
  bool CurrentFont(HDC dc, LOGFONTA& lf);
  // Selects font 0's freshly made handle after a ChangeFont* edit.
  void SelectWorkingFont(HDC dc, vFont& f0, int32_t activeFont);
  // Italic or underline on or off; italic also resets the character extra.
  void ChangeFontFlag(uint8_t bit, bool on);
  // Forgets clip levels made on another context than dc (one since released).
  void DropStaleClips(HDC dc);
  void DeleteClipRegions();

  // The clip each open SetClipRect level found and brings back (0: none).
  std::vector<HRGN> savedClips_;
  HDC clipDC_ = 0;
};
