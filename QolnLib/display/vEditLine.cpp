/*
 * Marks ranges of appearance changes in per-position lists and converts those lists to and from
 * flat 16-bit triples. Marks go into the unpacked lists, so they last only if PackAppear follows,
 * as it does after syntax colouring. Painting instead unpacks, adds the selection's marks and
 * drops the lists unpacked, which keeps the selection out of the stored form.
 */
#include "QolnLib/display/vEditLine.h"

#include <algorithm>

namespace {

VDOChange MakeChange(int8_t kind, uint16_t value) {
  VDOChange c;
  c.kind = kind;
  c.value = value;
  return c;
}

}  // namespace

vEditLine::vEditLine(const vEditLine& src) : zvar() { *this = src; }

vEditLine& vEditLine::operator=(const vEditLine& src) {
  if (this == &src) return *this;
  zvar::operator=(src);
  leftX = src.leftX;
  top = src.top;
  height = src.height;
  drawnWidth = src.drawnWidth;
  packedAppear = src.packedAppear;
  unpackedAppear.Assign(&src.unpackedAppear);
  return *this;
}

ObjArray<VDOChange>& vEditLine::ListAt(int32_t position) { return *unpackedAppear.At(position); }

ObjArray<VDOChange>* vEditLine::ChangesAt(int32_t position) {
  if (position < 0 || position >= unpackedAppear.count) return nullptr;
  return &unpackedAppear.data[position];
}

// Font value 2 on [3, 7) without keep puts 2 at position 3 and 0x8002 at 7, and empties 4 to 6.
void vEditLine::MarkAppearDiap(int32_t from, int32_t to, VEDITAPPEARANCECHANGE kind, uint16_t value, bool keep) {
  if (from == to || from < 0 || from > kMaxAppearPos) return;
  ObjArray<VDOChange>& start = ListAt(from);
  if (!keep) start.SetSize(0);
  start.Add(MakeChange(kind, value));
  const VDOChange end = MakeChange(kind, uint16_t(value | kAppearEndMark));
  // A highlight without an end runs to the end of the line; a mark beyond the
  // positions the packed form can hold is dropped rather than wrapped.
  const bool hasEnd = to >= 0 && to <= kMaxAppearPos;
  if (hasEnd) {
    // The start list is finished with before this call, because making a position can grow the
    // array that holds it.
    ObjArray<VDOChange>& last = ListAt(to);
    if (!keep) last.SetSize(0);
    if (kind == vacHighlight) {
      last.InsertSpace(0, 1);
      last.data[0] = end;
    } else {
      last.Add(end);
    }
  }
  if (!keep) {
    const int32_t stop = std::min(to, Length());
    for (int32_t p = from + 1; p < stop; ++p)
      if (ObjArray<VDOChange>* list = ChangesAt(p)) list->SetSize(0);
  }
}

// UnpackAppear leaves the triples in place, so packing its lists again without first emptying
// packedAppear would store those changes twice.
void vEditLine::PackAppear() {
  if (!HasUnpackedAppear()) return;
  for (int32_t p = 0; p < unpackedAppear.count && p <= kMaxAppearPos; ++p) {
    const ObjArray<VDOChange>& list = unpackedAppear.data[p];
    for (int32_t i = 0; i < list.count; ++i) {
      packedAppear.Add(uint16_t(p));
      packedAppear.Add(uint16_t(int16_t(list.data[i].kind)));
      packedAppear.Add(list.data[i].value);
    }
  }
  unpackedAppear.SetSize(0);
}

void vEditLine::UnpackAppear() {
  // A line without stored changes gets no lists, which lets DrawLine draw it with one text call.
  if (packedAppear.count == 0) return;
  if (unpackedAppear.count < count) ListAt(std::max(count, 1) - 1);
  for (int32_t i = 0; i + 2 < packedAppear.count; i += 3) {
    const uint16_t* t = packedAppear.data + i;
    ListAt(t[0]).Add(MakeChange(int8_t(t[1]), t[2]));
  }
}
