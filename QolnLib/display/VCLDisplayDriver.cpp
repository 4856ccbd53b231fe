/*
 * Draws text, lines and rectangles through GDI on the device context held in the shared CanvasSet.
 * SetCanvas attaches a context and loads preset 0 from its pen, brush and font; the Apply methods
 * then select pens, brushes and fonts, either by preset number or from an object passed in.
 * ActivePen, ActiveBrush and ActiveFont hold the number of the selected preset, or -1 when the
 * context's state comes from elsewhere. Points are shifted by OriginX and OriginY on their way to
 * GDI.
 */
#include "QolnLib/display/VCLDisplayDriver.h"

#include <cstring>
#include <memory>

#include "platform/win32/Drawing.h"
#include "platform/win32/TextDraw.h"

namespace {

// A negative length means zero-terminated text, and null text counts as empty whatever the length:
// "abc" with -1 gives 3, "abc" with 2 gives 2, null with 5 gives 0.
int32_t TextLength(const char* text, int32_t length) {
  if (!text) return 0;
  return length < 0 ? int32_t(std::strlen(text)) : length;
}

}  // namespace

VCLDisplayDriver::~VCLDisplayDriver() { DeleteClipRegions(); }

// Works as a pair on one state: a call with restore false records the selected objects, a later
// one with restore true selects them back. Only handles are recorded, so the objects must still
// exist at the restore.
void VCLDisplayDriver::BeforePaint(OLDCANVASSTATE& state, bool restore) {
  HDC dc = GetHandle();
  if (!restore) {
    state.brush = GetCurrentObject(dc, OBJ_BRUSH);
    state.pen = GetCurrentObject(dc, OBJ_PEN);
    state.font = GetCurrentObject(dc, OBJ_FONT);
    state.bitmap = GetCurrentObject(dc, OBJ_BITMAP);
    return;
  }
  if (!dc) return;
  SelectObject(dc, state.brush);
  SelectObject(dc, state.pen);
  SelectObject(dc, state.font);
  SelectObject(dc, state.bitmap);
}

// The caller owns the returned driver; until the release, an exception from Assign frees it.
VCLDisplayDriver* VCLDisplayDriver::CreateCopy() {
  auto copy = std::make_unique<VCLDisplayDriver>();
  copy->Assign(this);
  return copy.release();
}

void VCLDisplayDriver::SetTextCharacterExtra(int32_t extra) { ::SetTextCharacterExtra(GetHandle(), extra); }

int32_t VCLDisplayDriver::GetTextCharacterExtra() { return ::GetTextCharacterExtra(GetHandle()); }

void VCLDisplayDriver::TextExtent(const zvar& text, int32_t& width, int32_t& height, int32_t length) {
  if (length == -1) length = text.Length();
  TextExtent(text.c_str(), width, height, length);
}

void VCLDisplayDriver::TextExtent(const char* text, int32_t& width, int32_t& height, int32_t length) {
  if (length == -1) length = TextLength(text, -1);
  // Starts at zero so that a failed measurement gives 0 by 0.
  SIZE size{0, 0};
  GetTextExtentPoint32A(GetHandle(), text ? text : "", length, &size);
  width = size.cx;
  height = size.cy;
}

int32_t VCLDisplayDriver::GetCharWidthA(char c) {
  // Where char is signed, byte 0xE4 is -28 and would widen to 4294967268; the cast keeps it at
  // 228.
  const UINT code = uint8_t(c);
  INT width = 0;
  GetCharWidth32A(GetHandle(), code, code, &width);
  return width;
}

void VCLDisplayDriver::TextOutA(int32_t x, int32_t y, const char* text, int32_t length) {
  if (!CanvasSet) return;
  ExtTextOutA(GetHandle(), x + OriginX, y + OriginY, CanvasSet->TextFlags, nullptr, text,
              UINT(TextLength(text, length)), nullptr);
}

void VCLDisplayDriver::TextOutRect(int32_t x, int32_t y, const char* text, const RECT* rect, int32_t length) {
  if (!CanvasSet) return;
  // Only x and y are shifted by the origin; rect reaches GDI unchanged, so it must already be in
  // the context's coordinates.
  ExtTextOutA(GetHandle(), x + OriginX, y + OriginY, CanvasSet->TextFlags | ETO_OPAQUE, rect, text,
              UINT(TextLength(text, length)), nullptr);
}

void VCLDisplayDriver::DrawTextA(RECT& rect, char* text) {
  DrawTextExA(GetHandle(), text, -1, &rect, DT_NOCLIP, nullptr);
}

zvar VCLDisplayDriver::GetFontName() {
  char face[LF_FACESIZE] = {};
  GetTextFaceA(GetHandle(), LF_FACESIZE, face);
  return zvar(face);
}

void VCLDisplayDriver::ChangeFontInk(uint32_t colour) {
  ::SetTextColor(GetHandle(), colour);
  // The context's ink may now differ from the preset's, so no preset counts as active.
  ActiveFont = -1;
}

void VCLDisplayDriver::ChangeFontPaper(uint32_t colour) { ::SetBkColor(GetHandle(), colour); }

bool VCLDisplayDriver::IsHandleAssigned() { return CheckHandle() != 0; }

void VCLDisplayDriver::GetPenFromCanvas(int32_t n) {
  vPen* pen = PenPreset(n);
  LOGPEN lp{};
  // Only the fields follow the context's pen; the preset keeps drawing with its own handle.
  if (pen && GetObjectA(GetCurrentObject(GetHandle(), OBJ_PEN), sizeof lp, &lp) == int(sizeof lp))
    VLOGPENToVPen(&lp, pen);
}

void VCLDisplayDriver::GetBrushFromCanvas(int32_t n) {
  if (vBrush* brush = BrushPreset(n)) CopyBrushTo(*brush);
}

void VCLDisplayDriver::CopyBrushTo(vBrush& brush) {
  LOGBRUSH lb{};
  // Anything but a full LOGBRUSH, as when no brush can be read, leaves the target untouched.
  if (GetObjectA(GetCurrentObject(GetHandle(), OBJ_BRUSH), sizeof lb, &lb) == int(sizeof lb))
    VLOGBRUSHToVBrush(&lb, &brush);
}

void VCLDisplayDriver::TextRect(RECT& rect, int32_t x, int32_t y, const zvar& text, bool transparent) {
  HDC dc = GetHandle();
  UINT options = ETO_OPAQUE | ETO_CLIPPED;
  // ETO_OPAQUE would fill the rectangle with the background colour. Transparent text drops it and
  // also needs the TRANSPARENT mode, or the character cells would still be filled; that mode stays
  // set on the context afterwards.
  if (transparent) {
    SetBkMode(dc, TRANSPARENT);
    options = ETO_CLIPPED;
  }
  ExtTextOutA(dc, x + OriginX, y + OriginY, options, &rect, text.c_str(), UINT(text.Length()), nullptr);
}

void VCLDisplayDriver::SetTextFlags(uint8_t flags) {
  SetBkMode(GetHandle(), flags);
  vDisplayDriver<TCanvas>::SetTextFlags(flags);
}

void VCLDisplayDriver::MoveTo(int32_t x, int32_t y) { MoveToEx(GetHandle(), x + OriginX, y + OriginY, &PrevPos); }

void VCLDisplayDriver::LineTo(int32_t x, int32_t y) { ::LineTo(GetHandle(), x + OriginX, y + OriginY); }

// Uses preset 0 as a work brush: it takes over the active preset, or the context's own brush when
// none is active, then gets the text background colour and becomes the active brush.
void VCLDisplayDriver::SetBrushColorAsFontPaper() {
  vBrush* brush0 = BrushPreset(0);
  if (!brush0) return;
  HDC dc = GetHandle();
  if (vBrush* active = BrushPreset(ActiveBrush))
    *brush0 = *active;
  else
    CopyBrushTo(*brush0);
  brush0->color = TColor(GetBkColor(dc));
  // The handle is built from logBrush, so the new colour has to be written there first.
  VBrushToVLOGBRUSH(brush0, &brush0->logBrush);
  brush0->CreateHandleFromLog();
  SelectObject(dc, brush0->handle);
  ActiveBrush = 0;
}

void VCLDisplayDriver::ApplyPen(int32_t n) {
  if (vPen* pen = PenPreset(n)) {
    SelectObject(GetHandle(), pen->handle);
    ActivePen = n;
  }
}

void VCLDisplayDriver::ApplyPen(const vPen& pen) {
  HDC dc = GetHandle();
  if (GetCurrentObject(dc, OBJ_PEN) != pen.handle) SelectObject(dc, pen.handle);
  ActivePen = -1;
}

void VCLDisplayDriver::ApplyBrush(int32_t n) {
  if (vBrush* brush = BrushPreset(n)) {
    SelectObject(GetHandle(), brush->handle);
    ActiveBrush = n;
  }
}

void VCLDisplayDriver::ApplyBrush(const vBrush& brush) {
  HDC dc = GetHandle();
  if (GetCurrentObject(dc, OBJ_BRUSH) != brush.handle) SelectObject(dc, brush.handle);
  ActiveBrush = -1;
}

void VCLDisplayDriver::ApplyFont(int32_t n) {
  if (vFont* font = FontPreset(n)) {
    ApplyFont(*font);
    // Must follow the call above, which resets ActiveFont to -1.
    ActiveFont = n;
  }
}

void VCLDisplayDriver::ApplyFont(const vFont& font) {
  HDC dc = GetHandle();
  if (GetCurrentObject(dc, OBJ_FONT) != font.handle) {
    SelectObject(dc, font.handle);
    // A negative lfHeight is a character height, so -13 is kept as 13.
    FontHeight = -font.logFont.lfHeight;
  }
  ::SetTextColor(dc, COLORREF(font.ink));
  // Colours are set even when the font was already selected, since ChangeFontInk or
  // ChangeFontPaper may have altered them; a font without paper keeps the current background.
  if (font.paper != vFontNoPaper) ::SetBkColor(dc, COLORREF(font.paper));
  ActiveFont = -1;
}

void VCLDisplayDriver::FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  HDC dc = GetHandle();
  const vBrush* active = BrushPreset(ActiveBrush);
  // GDI leaves out the right and bottom edges: 0 to 10 with an origin of 5 fills pixels 5 to 14.
  const RECT r{left + OriginX, top + OriginY, right + OriginX, bottom + OriginY};
  ::FillRect(dc, &r, active ? active->handle : HBRUSH(GetCurrentObject(dc, OBJ_BRUSH)));
}

void VCLDisplayDriver::InvertRect(const vRect<int>& r) { InvertRect(r.left, r.top, r.right, r.bottom); }

void VCLDisplayDriver::InvertRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  const RECT r{left + OriginX, top + OriginY, right + OriginX, bottom + OriginY};
  ::InvertRect(GetHandle(), &r);
}

void VCLDisplayDriver::SetCanvas(HDC dc) {
  if (!CanvasSet) return;
  // Has to run while the old context is still the current one.
  if (CanvasSet->DC) RemoveClippings(false);
  CanvasSet->DC = dc;
  // A null context only detaches; the presets keep their last values.
  if (!dc) return;
  GetPenFromCanvas(0);
  GetBrushFromCanvas(0);
  if (vFont* font0 = FontPreset(0)) CopyFontTo(*font0);
}
