#include "QolnLib/grid/vCellNumeratorObject.h"

#include <optional>
#include <string>

#include "QolnLib/data/Fpacket.h"
#include "QolnLib/grid/vCellEngine.h"
#include "QolnLib/services/CheckedFormat.h"

vCellNumeratorObject::vCellNumeratorObject() {
  ownerCalc = true;
  TypeName = "vCellNumeratorObject";
}

vCellObject* vCellNumeratorObject::GetObjectA() {
  auto* copy = new vCellNumeratorObject;
  CopyBaseTo(*copy);
  copy->fromGridBegin = fromGridBegin;
  copy->isVertical = isVertical;
  copy->numberShift = numberShift;
  copy->step = step;
  return copy;
}

bool vCellNumeratorObject::SaveTo(FPACK& pack, const AnsiString& prefix, bool flag) {
  const AnsiString stem = Stem(prefix);
  vCellObject::SaveTo(pack, prefix, flag);
  SaveNumberKey(pack, stem + ".frmGBgn", fromGridBegin ? 1 : 0);
  SaveNumberKey(pack, stem + ".isVrtcl", isVertical ? 1 : 0);
  SaveNumberKey(pack, stem + ".nmbShft", numberShift);
  SaveNumberKey(pack, stem + ".stp", step);
  return true;
}

bool vCellNumeratorObject::LoadFrom(FPACK& pack, const AnsiString& prefix, bool flag) {
  // The stem is the name the object had before the base read its own.
  const AnsiString stem = Stem(prefix);
  vCellObject::LoadFrom(pack, prefix, flag);
  fromGridBegin = LoadNumberKey(pack, stem + ".frmGBgn") != 0;
  isVertical = LoadNumberKey(pack, stem + ".isVrtcl") != 0;
  numberShift = LoadNumberKey(pack, stem + ".nmbShft");
  step = LoadNumberKey(pack, stem + ".stp");
  return true;
}

zvar vCellNumeratorObject::CalcValue(int col, int row) {
  if (Engine) {
    // The range ends at the last row (column), so the range queries never
    // see one that does not exist.
    if (isVertical)
      rect = vRect<int>(0, Engine->FixedRows, 0, Engine->RowCount - 1);
    else
      rect = vRect<int>(Engine->FixedCols, 0, Engine->ColCount - 1, 0);
  }
  int64_t n = isVertical ? row : col;
  if (fromGridBegin) n -= isVertical ? rect.top : rect.left;
  n += numberShift;
  if (!oFrmt.IsEmpty()) {
    // The format comes from package files: only one integer conversion is
    // taken, so it can never read another argument or write anywhere.
    if (std::optional<std::string> text = FormatChecked(oFrmt.View(), fcInteger, {n})) return zvar(*text);
  }
  return zvar(std::to_string(n));
}
