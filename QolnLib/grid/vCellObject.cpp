/*
 * Gives cell objects their common behaviour: a rectangle of sheet cells with settings that can be
 * stored, copied, sorted and asked for a cell's value. One list of settings in ConfigureFrom
 * serves the constructor's defaults, the text written to a package and the reading of that text.
 * Package keys all start with the stem built from the sheet's prefix and the object's name, so the
 * name must be set before saving or loading. Drawing and input handlers do nothing here and are
 * there for derived types to override.
 */
#include "QolnLib/grid/vCellObject.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "QolnLib/data/Fpacket.h"
#include "QolnLib/grid/vCellEngine.h"
#include "QolnLib/services/OBJEQU_HOLDER.h"

namespace {

constexpr const char* kPacked = "zlib_best";

// Both ends are inclusive, so a rectangle 0, 0, 0, 0 holds exactly one cell.
bool Inside(const vRect<int>& outer, int x, int y) {
  return outer.left <= x && x <= outer.right && outer.top <= y && y <= outer.bottom;
}

}  // namespace

// With defaults, "preDraw" and "true" become the request "preDraw,true"; without them the request
// is the bare key.
AnsiString ConfigKeyRequest(const char* key, const char* def, bool useDefaults) {
  AnsiString r(key);
  if (useDefaults) {
    r += ",";
    r += def;
  }
  return r;
}

vCellObject::vCellObject() {
  // The holder is empty, so the values come from the defaults in the requests. Derived
  // constructors run afterwards and set their own flags over these.
  OBJEQU_HOLDER none;
  ConfigureFrom(none, true);
}

// Each field's present value goes along with its key, which lets a holder in record mode collect
// the settings through the same calls that read them. The key spellings are therefore the stored
// format: changing one cuts the field off from packages already written. A new setting belongs
// here and in CopyBaseTo.
void vCellObject::ConfigureFrom(OBJEQU_HOLDER& holder, bool useDefaults) {
  auto readInt = [&](const char* key, const char* def, int current) {
    return holder.LoadAsInt(ConfigKeyRequest(key, def, useDefaults), current);
  };
  auto readBool = [&](const char* key, const char* def, bool current) {
    return holder.LoadAsBool(ConfigKeyRequest(key, def, useDefaults), current);
  };
  // An int8 field keeps the low eight bits of what is read.
  sortStyle = int8_t(uint8_t(readInt("sortStyle", "0", sortStyle)));
  rect.left = readInt("rect.left", "0", rect.left);
  rect.top = readInt("rect.top", "0", rect.top);
  rect.right = readInt("rect.right", "0", rect.right);
  rect.bottom = readInt("rect.bottom", "0", rect.bottom);
  likeButton = readBool("likeButton", "false", likeButton);
  ownerDraw = readBool("ownerDraw", "false", ownerDraw);
  ownerCalc = readBool("ownerCalc", "false", ownerCalc);
  preDraw = readBool("preDraw", "true", preDraw);
  postDraw = readBool("postDraw", "true", postDraw);
  mouseActive = readBool("mouseActive", "false", mouseActive);
  allowDblClick = readBool("allowDblClick", "true", allowDblClick);
  allowInplaceEdit = readBool("allowInplaceEdit", "false", allowInplaceEdit);
  autoGrowSize = readBool("autoGrowSize", "false", autoGrowSize);
  skipPopupMenu = readBool("skipPopupMenu", "true", skipPopupMenu);
  minimizeW = readBool("minimizeW", "false", minimizeW);
  minimizeH = readBool("minimizeH", "false", minimizeH);
  formatStyle = int8_t(uint8_t(readInt("formatStyle", "0", formatStyle)));
}

AnsiString vCellObject::GetConfigText() {
  OBJEQU_HOLDER holder;
  holder.recordMode = true;
  ConfigureFrom(holder, false);
  return holder.GetAllAsText("=", ";");
}

// Prefix "Sheet1" and name "Num" give "Sheet1.Num", so the type is stored as "Sheet1.Num.type".
AnsiString vCellObject::Stem(const AnsiString& prefix) const { return prefix + "." + name; }

void vCellObject::SaveNumberKey(FPACK& pack, const AnsiString& name, int64_t value) {
  pack.UpdateVarByTextValue(name, std::to_string(value).c_str());
}

int32_t vCellObject::LoadNumberKey(FPACK& pack, const AnsiString& name) {
  const long double v = pack.GetFloatValue(name);
  // Only a NaN differs from itself; it would pass through the clamp, and converting it to an
  // integer is undefined.
  if (!(v == v)) return 0;
  // Clamping comes before the cast because an out-of-range conversion is undefined too: 3000000000
  // becomes 2147483647, and 2.7 becomes 2.
  return int32_t(std::clamp<long double>(v, INT32_MIN, INT32_MAX));
}

// Returns null without a sheet or driver, and the caller must then not draw. Paper, ink and brush
// are set after the state tuning, so the face colours have the last word.
vEngineDisplayDriver* vCellObject::PrepareFaceDrawing(vCellStateSet& state) {
  vEngineDisplayDriver* d = Engine ? Engine->DisplayDriver : nullptr;
  if (!d) return nullptr;
  Engine->TuneCellTextByState(state);
  d->ChangeFontUnderline((StateFlags & kHover) != 0);
  const vBrush* face = d->BrushPreset(8);
  d->ChangeFontPaper(face ? uint32_t(face->color) : 0xC0C0C0u);
  d->ChangeFontInk(0);
  d->ActivateBrush(8);
  return d;
}

bool vCellObject::SaveTo(FPACK& pack, const AnsiString& prefix, bool) {
  const AnsiString stem = Stem(prefix);
  pack.UpdateVarByTextValue(stem + ".name", name.c_str());
  // The sheet's LoadObjectsFrom reads this key first to create an object of the right class, which
  // is why LoadFrom does not read it.
  pack.UpdateVarByTextValue(stem + ".type", TypeName.c_str());
  pack.UpdateVarByTextValue(stem + ".oFrmt", oFrmt.c_str());
  pack.UpdateVarByTextValue(stem + ".exprsn", exprsn.c_str());
  pack.UpdateVarByTextValue(stem + ".hntTxt", hntTxt.c_str());
  pack.UpdateVarByTextValue(stem + ".vlsLst", vlsLst.c_str());
  pack.UpdateVarByTextValue(stem + ".vldLst", vldLst.c_str());
  const AnsiString config = GetConfigText();
  // The extra byte stores the text's closing zero.
  pack.UpdateObject(stem + ".cfgSet", config.c_str(), int64_t(config.Length()) + 1, ZVAR::STRING, kPacked);
  return true;
}

bool vCellObject::LoadFrom(FPACK& pack, const AnsiString& prefix, bool) {
  // The stem is taken before the stored name replaces the present one; building it later could
  // point the remaining keys elsewhere.
  const AnsiString stem = Stem(prefix);
  name = pack.GetStringValue(stem + ".name").AsAnsiString();
  oFrmt = pack.GetStringValue(stem + ".oFrmt");
  exprsn = pack.GetStringValue(stem + ".exprsn");
  hntTxt = pack.GetStringValue(stem + ".hntTxt");
  vlsLst = pack.GetStringValue(stem + ".vlsLst");
  vldLst = pack.GetStringValue(stem + ".vldLst");
  OBJEQU_HOLDER holder;
  holder.AddBreaked(pack.GetStringValue(stem + ".cfgSet").AsAnsiString());
  ConfigureFrom(holder, false);
  return true;
}

// Carries over the sheet pointer and state flags as well as the settings, but not the name, which
// the copy's user has to give it. TypeName is left to the copy's own constructor.
void vCellObject::CopyBaseTo(vCellObject& copy) const {
  copy.rect = rect;
  copy.Engine = Engine;
  copy.sortStyle = sortStyle;
  copy.likeButton = likeButton;
  copy.ownerDraw = ownerDraw;
  copy.ownerCalc = ownerCalc;
  copy.preDraw = preDraw;
  copy.postDraw = postDraw;
  copy.mouseActive = mouseActive;
  copy.formatStyle = formatStyle;
  copy.oFrmt = oFrmt;
  copy.exprsn = exprsn;
  copy.hntTxt = hntTxt;
  copy.vlsLst = vlsLst;
  copy.vldLst = vldLst;
  copy.ParentIndex = ParentIndex;
  copy.StateFlags = StateFlags;
  copy.allowDblClick = allowDblClick;
  copy.allowInplaceEdit = allowInplaceEdit;
  copy.autoGrowSize = autoGrowSize;
  copy.skipPopupMenu = skipPopupMenu;
  copy.minimizeW = minimizeW;
  copy.minimizeH = minimizeH;
}

// The caller gets a new object to own. A derived type overrides this to create its own class and
// add its own fields after CopyBaseTo.
vCellObject* vCellObject::GetObjectA() {
  auto* copy = new vCellObject;
  CopyBaseTo(*copy);
  return copy;
}

void vCellObject::OwnerDraw(int, int, const vRect<int>&, zvar&, vCellStateSet&, bool) {}

bool vCellObject::MouseClick(int, int, int, int, vShiftState&) { return false; }
void vCellObject::MouseDown(int, int, int, int, vShiftState&) {}
void vCellObject::MouseUp(int, int, int, int, vShiftState&) {}
void vCellObject::MouseMove(int, int, int, int, vShiftState&) {}
void vCellObject::KeyDown(uint16_t&, vShiftState&, vDirectionSet*) {}
void vCellObject::KeyUp(uint16_t&, vShiftState&, vDirectionSet*) {}
void vCellObject::KeyPress(uint16_t&, vShiftState&, vDirectionSet*) {}
void vCellObject::OnParentCResize() {}

vRect<int> vCellObject::GetTextRect(vRect<int>& cellRect, vCellStateSet&) { return cellRect; }

zvar vCellObject::CalcValue(int col, int row) {
  if (!Engine) return zvar();
  // An object with a format but no expression yields the cell's stored value, unformatted here, or
  // an empty one if there is no cell. Other cases, both texts empty included, go to the parser.
  if (exprsn.IsEmpty() && !oFrmt.IsEmpty()) {
    const zvar* cell = Engine->CellAt(col, row);
    return cell ? *cell : zvar();
  }
  return Engine->GetValueThruParser(col, row);
}

vRect<int> vCellObject::GetVisRectC() {
  if (!Engine || rect.left >= Engine->ColCount || rect.top >= Engine->RowCount) return vRect<int>(0, 0, 0, 0);
  // The result's right and bottom lie one past the last cell, unlike rect, whose ends are
  // inclusive. In a sheet of 5 columns and 3 rows, rect 1, 0, 9, 0 gives 1, 0, 5, 1. Taking the
  // minimum first keeps the added 1 from overflowing.
  return vRect<int>(rect.left, rect.top, std::min(rect.right, Engine->ColCount - 1) + 1,
                    std::min(rect.bottom, Engine->RowCount - 1) + 1);
}

bool vCellObject::IsGreaterThan(const vCellObject& b) const {
  switch (sortStyle) {
    case 0:
      // An enclosing object sorts after the one it encloses. Equal rectangles enclose each other,
      // so without the first test two of them would be exchanged forever.
      return !(rect == b.rect) && Encloses(b.rect);
    case 1:
      return b.rect.top < rect.top;
    case 2:
      return b.rect.left < rect.left;
    case 3: {
      const std::string_view x = name.view(), y = b.name.view();
      // Bytes are compared unsigned, so those above 127 sort after ASCII whether or not char is
      // signed.
      return std::lexicographical_compare(y.begin(), y.end(), x.begin(), x.end(), [](char p, char q) {
        return static_cast<unsigned char>(p) < static_cast<unsigned char>(q);
      });
    }
    default:
      return false;
  }
}

bool vCellObject::Covers(int col, int row) const { return Inside(rect, col, row); }

bool vCellObject::Encloses(const vRect<int>& r) const {
  return Inside(rect, r.left, r.top) && Inside(rect, r.right, r.top) && Inside(rect, r.left, r.bottom) &&
         Inside(rect, r.right, r.bottom);
}

// Neighbours are exchanged until a pass changes nothing: tops 3, 1, 2 under sortStyle 1 become 1,
// 2, 3 in the first pass, and the second ends the loop. Only the items move, the list nodes stay.
// A node without an item is not exchanged, so objects do not move past it.
void SortCellObjects(FOBJLIST<vCellObject>& list) {
  for (bool exchanged = true; exchanged;) {
    exchanged = false;
    for (FLISTOBJECT<vCellObject>* n = list.first; n && n->next; n = n->next) {
      if (n->item && n->next->item && n->item->IsGreaterThan(*n->next->item)) {
        std::swap(n->item, n->next->item);
        exchanged = true;
      }
    }
  }
}
