/*
 * Creates device contexts, keeps their drawing state, and tells drawing code which surface to use
 * and where it may draw. A surface DC draws on the surface its creator gave; a memory DC draws
 * into the bitmap selected into it, which is marked with the DC's handle so that no second DC
 * takes it. Tools carry selection counts in the shared handle table. Counts and marks must change
 * together with the state, so a pen, brush, font or bitmap is not simply assigned but goes through
 * SwapTool, TakeBitmap or RestoreDC.
 */
#include "platform/win32/DeviceContext.h"

#include <memory>

#include "platform/win32/Bitmaps.h"
#include "platform/win32/GdiCallLog.h"
#include "platform/win32/Raster.h"
#include "platform/win32/SystemMetrics.h"

namespace {

GdiHandleTable& Table() { return GdiHandleTable::Instance(); }

// A memory DC starts on the stock bitmap, so it has a target before the program selects one. A
// surface DC has bitmap 0, since its pixels come from its surface.
DCState DefaultState(bool memory) {
  DCState s;
  s.pen = GetStockObject(BLACK_PEN);
  s.brush = GetStockObject(WHITE_BRUSH);
  s.font = GetStockObject(SYSTEM_FONT);
  s.bitmap = memory ? StockBitmap() : 0;
  return s;
}

// Gives the record behind a selected tool, falling back on the stock tool when the handle is gone
// or of another type. The type must be tested before the cast, which does not check it.
template <class T>
const T& LogOf(HGDIOBJ handle, DWORD type, int stockIndex) {
  if (auto* object = Table().FindSelected(handle); object && object->Type() == type)
    return *static_cast<const T*>(object->Record());
  return *static_cast<const T*>(Table().Find(GetStockObject(stockIndex))->Record());
}

// Makes bitmap the one a memory DC draws into; false when another DC holds it.
bool TakeBitmap(DeviceContext& dc, HBITMAP bitmap) {
  GdiBitmap* incoming = BitmapFromHandle(bitmap);
  if (!incoming) return false;
  // The stock bitmap is shared by the memory DCs, so it is neither refused nor marked.
  bool stock = Table().IsStock(bitmap);
  if (!stock && incoming->selectedInto != 0 && incoming->selectedInto != dc.handle) return false;
  // The old mark is cleared before the new one is set: when the same bitmap is selected again, the
  // other order would leave it unmarked and open to another DC.
  if (GdiBitmap* old = BitmapFromHandle(dc.state.bitmap); old && old->selectedInto == dc.handle) old->selectedInto = 0;
  if (!stock) incoming->selectedInto = dc.handle;
  dc.state.bitmap = bitmap;
  dc.InvalidateClip();
  return true;
}

}  // namespace

// Stock tools are never destroyed, so the default state needs no selection count.
DeviceContext::DeviceContext() : GdiObject(OBJ_MEMDC), state(DefaultState(true)) {}

// The surface is not owned and must outlive the DC. The visible region is in surface pixels,
// unlike the clip region, which is relative to deviceOrigin.
DeviceContext::DeviceContext(Surface* surface, POINT deviceOrigin, std::optional<Region> visible)
    : GdiObject(OBJ_DC), state(DefaultState(false)), surface_(surface), deviceOrigin_(deviceOrigin),
      visible_(visible) {}

// Lets go of the current tools and bitmap. Saved states are not visited, because saving takes no
// selection counts. The mark is cleared only if it names this DC.
DeviceContext::~DeviceContext() {
  for (HGDIOBJ tool : {state.pen, state.brush, state.font}) Table().NoteDeselected(tool);
  if (GdiBitmap* bitmap = BitmapFromHandle(state.bitmap); bitmap && bitmap->selectedInto == handle)
    bitmap->selectedInto = 0;
}

// Looked up anew on each call rather than stored, so a memory DC follows its bitmap; null when the
// bitmap is gone.
Surface* DeviceContext::Target() const {
  if (!IsMemoryDC()) return surface_;
  GdiBitmap* bitmap = BitmapFromHandle(state.bitmap);
  return bitmap ? &bitmap->surface : nullptr;
}

// Goes before drawing, and FinishDraw after it: a memory DC's bitmap has its PullBits run first
// and its PushBits last. A surface DC needs neither.
void DeviceContext::PrepareDraw() const {
  if (!IsMemoryDC()) return;
  if (GdiBitmap* bitmap = BitmapFromHandle(state.bitmap)) bitmap->PullBits();
}

void DeviceContext::FinishDraw() const {
  if (!IsMemoryDC()) return;
  if (GdiBitmap* bitmap = BitmapFromHandle(state.bitmap)) bitmap->PushBits();
}

// Rebuilds the rectangles, in surface pixels, when the target or its size differs from the last
// call. A change of state.clip is not noticed here, so whoever makes one must call InvalidateClip.
// The returned reference shows new contents after a rebuild.
const std::vector<RECT>& DeviceContext::ClipRects() const {
  const Surface* s = Target();
  // Without a target the area is 0 by 0, so nothing can be drawn.
  int w = s ? s->Width() : 0;
  int h = s ? s->Height() : 0;
  if (clipValid_ && clipSurface_ == s && clipW_ == w && clipH_ == h) return clipRects_;
  clipRects_.clear();
  Region area(RECT{0, 0, w, h});
  if (visible_) area = Region::Combine(area, *visible_, RGN_AND);
  if (state.clip) {
    Region clip = *state.clip;
    // The clip is kept relative to the device origin, and a copy is shifted: with an origin of 30,
    // a clip starting at 10 starts at surface pixel 40.
    clip.Offset(deviceOrigin_.x, deviceOrigin_.y);
    area = Region::Combine(area, clip, RGN_AND);
  }
  clipRects_ = area.Rects();
  clipValid_ = true;
  clipSurface_ = s;
  clipW_ = w;
  clipH_ = h;
  return clipRects_;
}

const LOGPEN& DeviceContext::Pen() const { return LogOf<LOGPEN>(state.pen, OBJ_PEN, BLACK_PEN); }
const LOGBRUSH& DeviceContext::Brush() const { return LogOf<LOGBRUSH>(state.brush, OBJ_BRUSH, WHITE_BRUSH); }
const LOGFONTA& DeviceContext::Font() const { return LogOf<LOGFONTA>(state.font, OBJ_FONT, SYSTEM_FONT); }

// The table holds other GDI objects too, so a pen's handle must give null here instead of being
// cast to a DC.
DeviceContext* DCFromHandle(HDC dc) {
  GdiObject* object = Table().Find(dc);
  if (!object || (object->Type() != OBJ_DC && object->Type() != OBJ_MEMDC)) return nullptr;
  return static_cast<DeviceContext*>(object);
}

namespace {

HDC AddSurfaceDC(Surface* surface, POINT deviceOrigin, std::optional<Region> visible) {
  if (!surface) return 0;
  auto dc = std::make_unique<DeviceContext>(surface, deviceOrigin, std::move(visible));
  DeviceContext* raw = dc.get();
  // The handle exists only once the table has taken the object over, and must be written back:
  // bitmap marks are compared with it.
  raw->handle = Table().Add(std::move(dc));
  return raw->handle;
}

}  // namespace

// A null rectangle means no limit beyond the surface itself, which is not the same as an empty
// one, where nothing shows.
HDC CreateSurfaceDC(Surface* surface, POINT deviceOrigin, const RECT* visible) {
  std::optional<Region> limit;
  if (visible) limit = Region(*visible);
  return AddSurfaceDC(surface, deviceOrigin, std::move(limit));
}

HDC CreateSurfaceDC(Surface* surface, POINT deviceOrigin, const Region& visible) {
  return AddSurfaceDC(surface, deviceOrigin, visible);
}

Surface* GetDCSurface(HDC dc) {
  DeviceContext* d = DCFromHandle(dc);
  return d ? d->Target() : nullptr;
}

// The DC to be compatible with is ignored: the new one starts on the stock bitmap whatever is
// passed.
HDC CreateCompatibleDC(HDC) {
  auto dc = std::make_unique<DeviceContext>();
  DeviceContext* raw = dc.get();
  raw->handle = Table().Add(std::move(dc));
  return raw->handle;
}

BOOL DeleteDC(HDC dc) {
  // Keeps the call from removing a pen or bitmap whose handle was passed by mistake.
  if (!DCFromHandle(dc)) return FALSE;
  return Table().Remove(dc) ? TRUE : FALSE;
}

// Returns the new depth, so the first save gives 1. The copy holds tool handles without counting
// them as selected; a tool deleted meanwhile may be gone at the restore, and the stock one is then
// used for drawing.
int SaveDC(HDC dc) {
  DeviceContext* d = DCFromHandle(dc);
  if (!d) return 0;
  d->saved.push_back(d->state);
  return int(d->saved.size());
}

BOOL RestoreDC(HDC dc, int level) {
  DeviceContext* d = DCFromHandle(dc);
  if (!d || level == 0) return FALSE;
  int count = int(d->saved.size());
  // A positive level counts from the oldest save, a negative one from the newest: with 3 saved, 2
  // gives index 1 and -1 gives index 2.
  int index = level > 0 ? level - 1 : count + level;
  if (index < 0 || index >= count) return FALSE;
  DCState restored = d->saved[size_t(index)];
  // Drops the restored level and the later ones: restoring level 2 of 3 leaves one saved.
  d->saved.resize(size_t(index));
  HBITMAP bitmap = restored.bitmap;
  HBITMAP current = d->state.bitmap;
  // The restored tools are counted in before the current ones are counted out, so a tool in both
  // states does not reach zero in between and get destroyed.
  for (HGDIOBJ tool : {restored.pen, restored.brush, restored.font}) Table().NoteSelected(tool);
  for (HGDIOBJ tool : {d->state.pen, d->state.brush, d->state.font}) Table().NoteDeselected(tool);
  d->state = std::move(restored);
  // TakeBitmap finds the bitmap to release through the state, so the current one is put back
  // first; otherwise it would stay marked as held by this DC.
  d->state.bitmap = current;
  // The saved bitmap may have gone or moved to another DC meanwhile.
  if (d->IsMemoryDC() && bitmap != current && !TakeBitmap(*d, bitmap)) TakeBitmap(*d, StockBitmap());
  // The restored clip may differ even where the bitmap did not change.
  d->InvalidateClip();
  return TRUE;
}

namespace {

// Swaps a pen, brush or font into its slot, keeping the selection counts
// that let a tool deleted while selected live until it is let go.
HGDIOBJ SwapTool(HGDIOBJ& slot, HGDIOBJ object) {
  HGDIOBJ old = slot;
  // Counted in before the old one is counted out, so selecting the tool already in the slot does
  // not drop its count to zero.
  Table().NoteSelected(object);
  slot = object;
  Table().NoteDeselected(old);
  return old;
}

}  // namespace

// Returns the tool or bitmap replaced, but for a region the kind of the resulting clip, since no
// earlier region is handed back. Zero means that nothing was selected.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  GdiLogCall("SelectObject", {dc, object});
  DeviceContext* d = DCFromHandle(dc);
  GdiObject* found = Table().Find(object);
  if (!d || !found) return 0;
  HGDIOBJ old = 0;
  switch (found->Type()) {
    case OBJ_PEN: return SwapTool(d->state.pen, object);
    case OBJ_BRUSH: return SwapTool(d->state.brush, object);
    case OBJ_FONT: return SwapTool(d->state.font, object);
    case OBJ_BITMAP:
      if (!d->IsMemoryDC()) return 0;
      old = d->state.bitmap;
      // A bitmap held by another DC is refused and the present one stays. The old handle is read
      // beforehand because TakeBitmap overwrites it.
      return TakeBitmap(*d, object) ? old : 0;
    case OBJ_REGION: {
      int kind = SelectClipRgn(dc, object);
      return kind == ERROR ? HGDI_ERROR : HGDIOBJ(kind);
    }
    default:
      return 0;
  }
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
  DeviceContext* d = DCFromHandle(dc);
  if (!d) return 0;
  switch (type) {
    case OBJ_PEN: return d->state.pen;
    case OBJ_BRUSH: return d->state.brush;
    case OBJ_FONT: return d->state.font;
    case OBJ_BITMAP: return d->state.bitmap;
    default: return 0;
  }
}

namespace {

// Shared by the setters below: field picks the slot in the state, and the value it held is
// returned. With an unknown DC or an invalid value the slot stays as it was and onError comes
// back.
template <class T, class F>
T SetField(HDC dc, T onError, F field, T value, bool valid = true) {
  DeviceContext* d = DCFromHandle(dc);
  if (!d || !valid) return onError;
  T& slot = field(d->state);
  T old = slot;
  slot = value;
  return old;
}

template <class T, class F>
T GetField(HDC dc, T onError, F field) {
  DeviceContext* d = DCFromHandle(dc);
  return d ? field(d->state) : onError;
}

}  // namespace

int SetROP2(HDC dc, int mode) {
  return SetField(dc, 0, [](DCState& s) -> int& { return s.rop2; }, mode, mode >= R2_BLACK && mode <= R2_WHITE);
}
int GetROP2(HDC dc) { return GetField(dc, 0, [](DCState& s) { return s.rop2; }); }
int SetBkMode(HDC dc, int mode) {
  GdiLogCall("SetBkMode", {dc, mode});
  return SetField(dc, 0, [](DCState& s) -> int& { return s.bkMode; }, mode, mode == TRANSPARENT || mode == OPAQUE);
}
int GetBkMode(HDC dc) { return GetField(dc, 0, [](DCState& s) { return s.bkMode; }); }
COLORREF SetBkColor(HDC dc, COLORREF color) {
  GdiLogCall("SetBkColor", {dc, color});
  // The top byte is dropped, so 0x02FF0000 is stored as 0x00FF0000. No colour set here can then
  // equal CLR_INVALID, and an old colour is not mistaken for the error.
  return SetField(dc, CLR_INVALID, [](DCState& s) -> COLORREF& { return s.bkColor; }, color & 0xFFFFFFu);
}
COLORREF GetBkColor(HDC dc) { return GetField(dc, CLR_INVALID, [](DCState& s) { return s.bkColor; }); }
COLORREF SetTextColor(HDC dc, COLORREF color) {
  GdiLogCall("SetTextColor", {dc, color});
  return SetField(dc, CLR_INVALID, [](DCState& s) -> COLORREF& { return s.textColor; }, color & 0xFFFFFFu);
}
COLORREF GetTextColor(HDC dc) { return GetField(dc, CLR_INVALID, [](DCState& s) { return s.textColor; }); }
UINT SetTextAlign(HDC dc, UINT align) {
  constexpr UINT kError = 0xFFFFFFFF;
  return SetField(dc, kError, [](DCState& s) -> UINT& { return s.textAlign; }, align);
}
UINT GetTextAlign(HDC dc) { return GetField(dc, UINT(0xFFFFFFFF), [](DCState& s) { return s.textAlign; }); }
int SetTextCharacterExtra(HDC dc, int extra) {
  GdiLogCall("SetTextCharacterExtra", {dc, extra});
  // The error value is 0x80000000 because 0 is an ordinary spacing.
  return SetField(dc, int(0x80000000), [](DCState& s) -> int& { return s.charExtra; }, extra);
}
int GetTextCharacterExtra(HDC dc) { return GetField(dc, int(0x80000000), [](DCState& s) { return s.charExtra; }); }
int SetStretchBltMode(HDC dc, int mode) {
  return SetField(dc, 0, [](DCState& s) -> int& { return s.stretchMode; }, mode,
                  mode >= BLACKONWHITE && mode <= HALFTONE);
}
int GetStretchBltMode(HDC dc) { return GetField(dc, 0, [](DCState& s) { return s.stretchMode; }); }
int SetPolyFillMode(HDC dc, int mode) {
  return SetField(dc, 0, [](DCState& s) -> int& { return s.polyFillMode; }, mode,
                  mode == ALTERNATE || mode == WINDING);
}
int GetPolyFillMode(HDC dc) { return GetField(dc, 0, [](DCState& s) { return s.polyFillMode; }); }

namespace {

// The member pointer chooses which point of the state to change. The old value is written out
// first, and old may be null. In relative mode 10, 5 moved by 3, -5 becomes 13, 0.
BOOL SetOrigin(HDC dc, POINT DCState::*field, int x, int y, bool relative, POINT* old) {
  DeviceContext* d = DCFromHandle(dc);
  if (!d) return FALSE;
  POINT& p = d->state.*field;
  if (old) *old = p;
  p = relative ? POINT{p.x + x, p.y + y} : POINT{x, y};
  return TRUE;
}

BOOL GetOrigin(HDC dc, POINT DCState::*field, POINT* out) {
  DeviceContext* d = DCFromHandle(dc);
  if (!d || !out) return FALSE;
  *out = d->state.*field;
  return TRUE;
}

}  // namespace

BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old) { return SetOrigin(dc, &DCState::viewportOrg, x, y, false, old); }
BOOL GetViewportOrgEx(HDC dc, POINT* org) { return GetOrigin(dc, &DCState::viewportOrg, org); }
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* old) {
  return SetOrigin(dc, &DCState::viewportOrg, dx, dy, true, old);
}
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* old) { return SetOrigin(dc, &DCState::windowOrg, x, y, false, old); }
BOOL GetWindowOrgEx(HDC dc, POINT* org) { return GetOrigin(dc, &DCState::windowOrg, org); }
BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, POINT* old) {
  return SetOrigin(dc, &DCState::windowOrg, dx, dy, true, old);
}
BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* old) { return SetOrigin(dc, &DCState::brushOrg, x, y, false, old); }
BOOL GetCurrentPositionEx(HDC dc, POINT* pos) { return GetOrigin(dc, &DCState::position, pos); }

BOOL LPtoDP(HDC dc, POINT* points, int count) {
  DeviceContext* d = DCFromHandle(dc);
  if (!d || !points || count < 0) return FALSE;
  // Mapping is a shift without scaling: with viewport origin 10 and window origin 4 the shift is
  // 6, so logical 20 becomes device 26. DPtoLP subtracts the same shift and must stay its inverse.
  POINT shift{d->state.viewportOrg.x - d->state.windowOrg.x, d->state.viewportOrg.y - d->state.windowOrg.y};
  for (int i = 0; i < count; ++i) points[i] = POINT{points[i].x + shift.x, points[i].y + shift.y};
  return TRUE;
}

BOOL DPtoLP(HDC dc, POINT* points, int count) {
  DeviceContext* d = DCFromHandle(dc);
  if (!d || !points || count < 0) return FALSE;
  POINT shift{d->state.viewportOrg.x - d->state.windowOrg.x, d->state.viewportOrg.y - d->state.windowOrg.y};
  for (int i = 0; i < count; ++i) points[i] = POINT{points[i].x - shift.x, points[i].y - shift.y};
  return TRUE;
}

int GetDeviceCaps(HDC dc, int index) {
  if (!DCFromHandle(dc)) return 0;
  constexpr int kDpi = 96;
  int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return DT_RASDISPLAY;
    // 25.4 mm per inch over 96 dots, in whole numbers: 1920 pixels give 1920 * 254 / 960 = 508 mm.
    // Multiplying first keeps the precision that dividing first would lose.
    case HORZSIZE: return width * 254 / (kDpi * 10);  // millimetres
    case VERTSIZE: return height * 254 / (kDpi * 10);
    case HORZRES: return width;
    case VERTRES: return height;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    // Win32 reports -1 for devices with more than 8 bits per pixel.
    case NUMCOLORS: return -1;
    case RASTERCAPS: return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case LOGPIXELSX:
    case LOGPIXELSY: return kDpi;
    default: return 0;
  }
}
