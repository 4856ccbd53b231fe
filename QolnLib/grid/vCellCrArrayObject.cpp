/*
 * Ties a rectangle of cells to one typed element and converts between the cells' texts and a raw
 * array. Both directions first cut the rectangle to the sheet, check the element size, and then
 * use the same row-after-row offsets, so they agree only while the clipped width stays the same.
 * Saving writes the description, colour, path and a freshly built array; loading restores all but
 * the array. Drawing paints the cells on the object's colour, darkened for selected or focused
 * ones.
 */
#include "QolnLib/grid/vCellCrArrayObject.h"

#include <algorithm>

#include "QolnLib/data/Fpacket.h"
#include "QolnLib/grid/vCellEngine.h"
#include "QolnLib/services/Dfile.h"
#include "QolnLib/services/StructTXTReader.h"
#include "QolnLib/services/Vformat.h"

namespace {
// Used for the description only; the raw body is stored with an empty packing name.
constexpr const char* kPacked = "zlib_best";
}

vCellCrArrayObject::vCellCrArrayObject() {
  ownerDraw = true;
  preDraw = true;
  mouseActive = false;
  allowDblClick = true;
  allowInplaceEdit = true;
  TypeName = "vCellCrArrayObject";
  aParams.type = ZVAR::UINT16;
  aParams.size = 2;
  aParams.unit = "АЦП";
}

vCellObject* vCellCrArrayObject::GetObjectA() {
  auto* copy = new vCellCrArrayObject;
  CopyBaseTo(*copy);
  // The whole parameter; colour and path stay those of a new array.
  copy->aParams = aParams;
  return copy;
}

void vCellCrArrayObject::ReadDescription(const AnsiString& text) {
  StructTXTReader reader;
  reader.ParseText(text, true, false, true);
  // The reader takes the object's own name, so name must be set before this method runs.
  reader.name = name;
  aParams.ReadDefinition(reader);
}

// Right and bottom are inclusive. With 10 columns, a range from 8 to 12 ends at 9 and is two
// columns wide. A missing engine or a reversed rectangle also gives false.
bool vCellCrArrayObject::ClippedRange(int& lastCol, int& lastRow) const {
  if (!Engine || rect.left < 0 || rect.top < 0 || rect.left >= Engine->ColCount || rect.top >= Engine->RowCount)
    return false;
  lastCol = std::min(rect.right, Engine->ColCount - 1);
  lastRow = std::min(rect.bottom, Engine->RowCount - 1);
  return lastCol >= rect.left && lastRow >= rect.top;
}

bool vCellCrArrayObject::IsElementValid() const {
  const int width = ZVAR::FixSizeOf(aParams.type);
  if (aParams.size <= 0 || aParams.size < width) return false;
  int c1 = 0, r1 = 0;
  // With no range on the sheet there is no body to limit, so only the element size counts. Callers
  // that need cells must test ClippedRange themselves.
  if (!ClippedRange(c1, r1)) return true;
  // The cast makes the product 64-bit, so a huge range cannot overflow before it is compared with
  // the limit.
  const int64_t elements = int64_t(c1 - rect.left + 1) * (r1 - rect.top + 1);
  return elements * aParams.size <= kMaxBodyBytes;
}

bool vCellCrArrayObject::CreateArrayTo(TMEM& buffer) {
  int c1 = 0, r1 = 0;
  if (!ClippedRange(c1, r1) || !IsElementValid()) return false;
  const int64_t w = c1 - rect.left + 1;
  const int64_t h = r1 - rect.top + 1;
  if (!buffer.Set(w * h * aParams.size, 0)) return false;
  for (int c = rect.left; c <= c1; ++c) {
    for (int r = rect.top; r <= r1; ++r) {
      // The loops go column by column, but the layout is by rows: with width 3 and size 2, the
      // cell one column and two rows in lies at (1 + 2 * 3) * 2 = 14.
      const int64_t offset = ((c - rect.left) + (r - rect.top) * w) * aParams.size;
      const zvar value = Engine->GetValue(c, r);
      aParams.SetAsFloat(buffer.data + offset, atoN(value.c_str()));
    }
  }
  return true;
}

bool vCellCrArrayObject::ReloadArrayFrom(TMEM& buffer) {
  int c1 = 0, r1 = 0;
  if (!ClippedRange(c1, r1) || !IsElementValid()) return false;
  // This is the width clipped to the present sheet. A buffer built at another width would put its
  // elements into the wrong cells.
  const int64_t w = c1 - rect.left + 1;
  const int64_t have = buffer.data ? buffer.size : 0;
  for (int c = rect.left; c <= c1; ++c) {
    for (int r = rect.top; r <= r1; ++r) {
      const int64_t offset = ((c - rect.left) + (r - rect.top) * w) * aParams.size;
      zvar* cell = Engine->CellAt(c, r);
      if (!cell) continue;
      // Only whole elements are read; one cut by the buffer's end counts as missing.
      if (offset + aParams.size <= have) {
        // A text beginning with an equals sign is a formula and must not be replaced by its saved
        // result.
        if (!(cell->Length() > 0 && (*cell)[0] == '=')) {
          const long double x = aParams.GetAsFloat(buffer.data + offset);
          *cell = zvar(DoubleToStrAsIs(double(x)));
        }
      } else {
        *cell = zvar();
      }
    }
  }
  return true;
}

bool vCellCrArrayObject::SaveTo(FPACK& pack, const AnsiString& prefix, bool flag) {
  vCellObject::SaveTo(pack, prefix, flag);
  const AnsiString stem = Stem(prefix);
  const AnsiString description = aParams.GetBodyDef(";");
  // The extra byte stores the text's terminating zero.
  pack.UpdateObject(stem + ".aParams", description.c_str(), int64_t(description.Length()) + 1, ZVAR::STRING, kPacked);
  SaveNumberKey(pack, stem + ".color", int32_t(color));
  pack.UpdateVarByTextValue(stem + ".path", path.c_str());
  // The body goes under the stem: a bare name could meet the book's own
  // "sheetsList" or a same-named array of another sheet.
  TMEM body;
  // The result is not checked: if the range is refused, body stays empty and an object of size 0
  // is written.
  CreateArrayTo(body);
  pack.UpdateObject(stem, body.data ? body.data : "", body.data ? body.size : 0, -1, "");
  return true;
}

bool vCellCrArrayObject::LoadFrom(FPACK& pack, const AnsiString& prefix, bool flag) {
  vCellObject::LoadFrom(pack, prefix, flag);
  const AnsiString stem = Stem(prefix);
  // Replaces the constructor's 2-byte default. A description without a size leaves it 0, and then
  // both array conversions return false.
  ReadDescription(pack.GetStringValue(stem + ".aParams").AsAnsiString());
  path = pack.GetStringValue(stem + ".path");
  color = TColor(LoadNumberKey(pack, stem + ".color"));
  return true;
}

void vCellCrArrayObject::OwnerDraw(int, int, const vRect<int>& r, zvar& text, vCellStateSet& state, bool measure) {
  vEngineDisplayDriver* d = Engine ? Engine->DisplayDriver : nullptr;
  if (!d) return;
  // Called before the paper and ink are set, so that the colours chosen below are the last ones
  // applied.
  Engine->TuneCellTextByState(state);
  uint32_t paper = uint32_t(color);
  if (state.Contains(csSelected) || state.Contains(csFocused)) {
    uint32_t darker = 0;
    // Each byte is scaled separately so that no channel spills into its neighbour: 0xFF becomes
    // 0xAA, and the default 0xFFFF becomes 0xAAAA.
    for (int shift = 0; shift < 24; shift += 8) darker |= (((paper >> shift) & 0xFFu) * 2 / 3) << shift;
    paper = darker;
  }
  d->ChangeFontPaper(paper);
  d->ChangeFontInk(0);
  if (measure) {
    d->TextExtent(text, MeasuredWidth, MeasuredHeight, -1);
    MeasuredWidth += 10;
    return;
  }
  RECT cell = InWindow(*d, r.left, r.top, r.right, r.bottom);
  d->TextRect(cell, r.left + 1, r.top + 1, text, false);
}
