// Rich cell text, drawn only through the driver's own operations.
//
// The text is cut into segments at every ":|" outside quotes (empty ones
// count), each segment into fields at ":%"; only the first field is read.
// A segment of exactly two fields carries an advance: the second field's
// number plus the x where the segment starts is where the next one starts.
// The first field is one of:
//   [Int#n] [Width#n]   percent and width of the bars that follow
//   [Color#c] [Size#n] [Font#name] [Bold#n]   a font change that stays in force
//   {#hbar}             a progress bar, at most 10 pixels high, centred
//   {%formula}          a simple formula (DrawSimpleFormula)
//   {name}              a named image from the driver's image source
//   ~...                a placeholder that draws nothing
//   anything else       text
// Of several attributes in one field only the first of the order above
// applies; "[Color#clNone]" is no colour and so is drawn as text.
#include "QolnLib/display/vDisplayDriver.h"

#include <algorithm>
#include <cmath>

#include "QolnLib/core/FOBJLIST.h"
#include "QolnLib/display/vNamedImageSource.h"
#include "QolnLib/services/VariableDef.h"
#include "QolnLib/services/Vformat.h"
#include "platform/vcl/Graphics.h"

namespace {

constexpr const char* kNotFound = "_NotFound";

// A number of the mark-up as a whole 32-bit value, truncated toward zero and
// held at the 32-bit limits.
int32_t TruncatedNumber(long double v) {
  if (std::isnan(v)) return 0;
  v = std::trunc(v);
  if (v <= INT32_MIN) return INT32_MIN;
  if (v >= INT32_MAX) return INT32_MAX;
  return int32_t(v);
}

int32_t Held32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Bars take percents of 0 to 100 and are no wider than a picture can be: a
// cell text asking for more must not keep the painter drawing blocks for minutes.
constexpr int32_t kMaxBarWidth = 32767;
// GDI addresses device coordinates up to 2^27 either way; advances from the
// text may carry a segment beyond that, where it is measured but not drawn.
constexpr int64_t kMaxDeviceCoordinate = int64_t(1) << 27;

int32_t OnDevice(int64_t v) { return int32_t(std::clamp(v, -kMaxDeviceCoordinate, kMaxDeviceCoordinate)); }

// The characters of s from `from` up to `end` (exclusive), empty when that is no range.
zvar Inner(const zvar& s, int from, int end) { return end > from ? s.SubStr(from, end - from) : zvar(""); }

}  // namespace

template <class TCanvasType>
void vDisplayDriver<TCanvasType>::RestoreFont(const vFont& saved) {
  vFont* f0 = FontPreset(0);
  if (!f0) return;
  f0->FastAssign(saved);
  VLOGFONTToVFont(&f0->logFont, f0, true);
  ApplyFont(0);
}

template <class TCanvasType>
void vDisplayDriver<TCanvasType>::DrawExtended(const vRect<int>& r, const zvar& text, int32_t& width,
                                               int32_t& height, bool fill, bool measureOnly) {
  const int32_t L = r.left, T = r.top, R = r.right, B = r.bottom;
  if (fill && !measureOnly) FillRect(L, T, R, B);
  width = height = 0;
  if (text.IsEmpty()) return;

  FOBJLIST<zvar> segments;
  text.SplitByText(segments, ":|", true, true);
  int64_t x = L;  // wide, so that advances from the text cannot overflow it
  int32_t barWidth = 30;
  int32_t percent = 0;
  bool lastIsText = false;

  for (auto* node = segments.first; node; node = node->next) {
    FOBJLIST<zvar> fields;
    node->item->SplitByText(fields, ":%", true, true);
    const zvar field = fields.count > 0 ? *fields.first->item : zvar("");
    int32_t stop = 0;
    if (fields.count == 2) stop = TruncatedNumber(atoN(fields.last->item->c_str()) + static_cast<long double>(x));

    const AnsiString f = field.AsAnsiString();
    const AnsiString intValue = GetVariableDefValue(f, "Int", "#");
    const AnsiString widthValue = GetVariableDefValue(f, "Width", "#");
    const AnsiString colorValue = GetVariableDefValue(f, "Color", "#");
    const AnsiString sizeValue = GetVariableDefValue(f, "Size", "#");
    const AnsiString fontValue = GetVariableDefValue(f, "Font", "#");
    const AnsiString boldValue = GetVariableDefValue(f, "Bold", "#");
    const int len = field.Length();
    const bool onDevice = x >= -kMaxDeviceCoordinate && x <= kMaxDeviceCoordinate;
    const bool drawing = !measureOnly && onDevice;

    if (intValue != kNotFound) {
      percent = std::clamp(TruncatedNumber(atoN(intValue)), 0, 100);
      continue;
    }
    if (widthValue != kNotFound) {
      barWidth = std::min(TruncatedNumber(atoN(widthValue)), kMaxBarWidth);
      continue;
    }
    if (colorValue != kNotFound && colorValue != "clNone") {
      ChangeFontInk(uint32_t(GetNamedColor(colorValue)));
    } else if (sizeValue != kNotFound) {
      ChangeFontSize(TruncatedNumber(atoN(sizeValue)));
    } else if (fontValue != kNotFound) {
      ChangeFont(zvar(fontValue));
    } else if (boldValue != kNotFound) {
      ChangeFontBold(atoN(boldValue) != 0);
    } else if (field[0] == '{') {
      if (field[1] == '#') {
        if (Inner(field, 1, len - 1) == "#hbar") {
          const int32_t h = std::min(B - T, 10);
          const int32_t y = T + (B - T - h) / 2;
          if (drawing && h > 0) DrawProgressBar100(int32_t(x), y, barWidth, h, false, percent);
          x += barWidth;
          height = std::max(height, h);
          lastIsText = false;
        }
      } else if (field[1] == '%') {
        const auto [w, h] = DrawSimpleFormula(OnDevice(x), T, Inner(field, 2, len - 1), !drawing);
        x += w;
        height = std::max(height, h);
        lastIsText = false;
      } else if (ImageSource) {
        vFont* f0 = FontPreset(0);
        if (f0) CopyFontTo(*f0);
        ImageSource->DrawHDC(GetHandle(), OnDevice(x), T, Inner(field, 1, len - 1).AsAnsiString(), !drawing);
        ApplyFont(0);
        x += ImageSource->LastWidth;
        height = std::max(height, ImageSource->LastHeight);
        lastIsText = false;
      }
    } else if (field[0] == '~') {
      // A placeholder: only its advance counts.
    } else {
      lastIsText = true;
      const int32_t right = stop ? stop : R;
      if (!measureOnly) {
        if (onDevice) {
          RECT clip{int32_t(x), T + 1, OnDevice(int64_t(right) - 4), B};
          TextRect(clip, int32_t(x), T + 1, field, true);
        }
        if (!stop) {
          // The height of this field alone, as drawn.
          TextExtent(field, width, height, -1);
          x += width;
        }
      } else {
        int32_t h = 0;
        TextExtent(field, width, h, -1);
        height = std::max(height, h);
        if (!stop) x += width;
      }
    }
    if (stop) x = stop;
  }

  width = Held32(x - L + (lastIsText ? 10 : 0));
  if (lastIsText) height = Held32(int64_t(height) + 2);
}

template void vDisplayDriver<TCanvas>::RestoreFont(const vFont&);
template void vDisplayDriver<TCanvas>::DrawExtended(const vRect<int>&, const zvar&, int32_t&, int32_t&, bool, bool);
