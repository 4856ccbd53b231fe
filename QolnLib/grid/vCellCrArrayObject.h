// vCellCrArrayObject: a parameter array, a range of cells tied to one typed
// element description, painted on a colour of its own. Saving writes the
// range's values as one raw array of elements of that type.
#pragma once

#include "QolnLib/data/DParameter.h"
#include "QolnLib/grid/vCellObject.h"
#include "platform/rtl/Types.h"

class TMEM;

class vCellCrArrayObject : public vCellObject {
public:
  // The largest raw body an array writes or reads.
  static constexpr int64_t kMaxBodyBytes = int64_t(64) << 20;

  DParameter aParams;  // one element of the array
  zvar path;           // kept with the object; nothing interprets it
  TColor color = TColor(0xFFFF);  // clYellow: the range's background

  vCellCrArrayObject();
  ~vCellCrArrayObject() override = default;

  vCellObject* GetObjectA() override;
  // The base keys, ".aParams", ".color", ".path", and the raw body under the
  // stem itself (prefix + "." + name).
  bool SaveTo(FPACK& pack, const AnsiString& prefix, bool flag) override;
  // The base keys and the description; the body is not read.
  bool LoadFrom(FPACK& pack, const AnsiString& prefix, bool flag) override;
  void OwnerDraw(int col, int row, const vRect<int>& cellRect, zvar& text, vCellStateSet& state,
                 bool measure) override;

  // The range's values (formulas evaluated) as elements, row after row;
  // false, the buffer untouched, when the range begins outside the sheet or
  // the description cannot hold its type.
  bool CreateArrayTo(TMEM& buffer);
  // The elements back into the cells' texts; formula cells inside the
  // buffer stay, cells beyond its end (a partial element included) are emptied.
  bool ReloadArrayFrom(TMEM& buffer);
  // Sets aParams from a description text "type=...;size=...;..."; absent
  // keys leave texts empty and the size 0.
  void ReadDescription(const AnsiString& text);
  // Whether each element has room for its type: size at least the type's
  // width, and the whole body within kMaxBodyBytes.
  bool IsElementValid() const;

private:
  // The range cut to the sheet: the last column and row; false when it
  // begins outside the sheet.
  bool ClippedRange(int& lastCol, int& lastRow) const;
};
