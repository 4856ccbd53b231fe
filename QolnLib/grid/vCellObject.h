// vCellObject: the base of the objects a sheet lays over ranges of cells
// (buttons, sheet tabs, numerators, drawers, parameter arrays). The sheet
// owns them in its Objects list; the first object in the list whose range
// holds a cell owns that cell: the sheet asks it for the cell's text and
// lets it draw the cell.
//
// A stored object is re-created from its class name through the registry of
// kinds, vCellObjectTypesArray: one prototype per kind, copied by GetObjectA.
#pragma once

#include <cstdint>

#include "QolnLib/core/FOBJLIST.h"
#include "QolnLib/core/vObject.h"
#include "QolnLib/core/vRect.h"
#include "QolnLib/core/zvar.h"
#include "QolnLib/display/vInteractiveEngine.h"
#include "QolnLib/grid/vCellEngineTypes.h"

class FPACK;
class OBJEQU_HOLDER;
class vCellEngine;

class vCellObject : public vNamedObject {
public:
  // Bits of StateFlags.
  static constexpr uint8_t kPressed = 1;
  static constexpr uint8_t kHover = 2;

  vRect<int> rect;                // the cells covered, both ends included
  vCellEngine* Engine = nullptr;  // the sheet holding the object; not owned
  int8_t sortStyle = 0;           // the order a sort of objects uses (IsGreaterThan)
  bool likeButton = false;
  bool ownerDraw = false;  // the object draws its cells (OwnerDraw)
  bool ownerCalc = false;  // the object gives its cells' texts (CalcValue)
  bool preDraw = true;     // with ownerDraw: the sheet's frame and grid lines first
  bool postDraw = true;    // with ownerDraw: the sheet's marks afterwards
  bool mouseActive = false;  // redrawn as the mouse enters, leaves, presses and releases it
  bool allowDblClick = true;
  bool allowInplaceEdit = false;
  bool autoGrowSize = false;
  bool minimizeW = false;
  bool minimizeH = false;
  bool skipPopupMenu = true;
  int32_t MeasuredWidth = 0;  // what OwnerDraw measured
  int32_t MeasuredHeight = 0;
  uint8_t StateFlags = 0;  // kPressed, kHover
  int8_t formatStyle = 0;
  zvar TypeName = zvar("vCellObject");
  zvar oFrmt;
  zvar exprsn;
  zvar hntTxt;
  zvar vlsLst;
  zvar vldLst;
  int32_t ParentIndex = -1;  // the innermost enclosing object of the sheet's list; -1 none

  // The defaults of the eighteen configuration keys.
  vCellObject();
  ~vCellObject() override = default;

  // Writes the object under the stem prefix + "." + name: seven text
  // variables and the packed configuration text ".cfgSet". The flag is not used.
  virtual bool SaveTo(FPACK& pack, const AnsiString& prefix, bool flag);
  // Reads back what SaveTo wrote, the stem built from the present name; a
  // missing text reads empty, a missing configuration changes nothing.
  virtual bool LoadFrom(FPACK& pack, const AnsiString& prefix, bool flag);
  // A new object of the same class with this one's settings (the name, the
  // measured sizes and the type name stay those of a new object). The caller owns it.
  virtual vCellObject* GetObjectA();
  // Draws (or with measure, only measures into MeasuredWidth and
  // MeasuredHeight) one of the object's cells.
  virtual void OwnerDraw(int col, int row, const vRect<int>& cellRect, zvar& text, vCellStateSet& state,
                         bool measure);
  // A press on a mouse-active object; true when the object handled it.
  virtual bool MouseClick(int x, int y, int col, int row, vShiftState& shift);
  // Hooks for kinds; the sheet does not call them.
  virtual void MouseDown(int x, int y, int col, int row, vShiftState& shift);
  virtual void MouseUp(int x, int y, int col, int row, vShiftState& shift);
  virtual void MouseMove(int x, int y, int col, int row, vShiftState& shift);
  virtual void KeyDown(uint16_t& key, vShiftState& shift, vDirectionSet* move);
  virtual void KeyUp(uint16_t& key, vShiftState& shift, vDirectionSet* move);
  virtual void KeyPress(uint16_t& key, vShiftState& shift, vDirectionSet* move);
  virtual void OnParentCResize();
  // The rectangle an in-place editor takes over a cell of the object.
  virtual vRect<int> GetTextRect(vRect<int>& cellRect, vCellStateSet& state);
  // The text of one of the object's cells: through the sheet's formula
  // engine, or the stored text when only an output format is set.
  virtual zvar CalcValue(int col, int row);

  // Applies the configuration keys a holder has (useDefaults false) or sets
  // every default (useDefaults true); a recording holder collects them.
  void ConfigureFrom(OBJEQU_HOLDER& holder, bool useDefaults);
  // The configuration text ".cfgSet" holds: "key=value;" for the 18 keys.
  AnsiString GetConfigText();
  // The cells of the object inside its sheet, right and bottom exclusive;
  // {0, 0, 0, 0} when it begins outside the sheet or has none.
  vRect<int> GetVisRectC();
  // The order a sort of objects keeps: true when this object must follow b
  // (by this object's sortStyle: 0 b enclosed by it, 1 by top, 2 by left, 3 by name).
  bool IsGreaterThan(const vCellObject& b) const;

  // True when the range holds the cell (an inverted range holds none).
  bool Covers(int col, int row) const;
  // True when every corner of r lies in the range.
  bool Encloses(const vRect<int>& r) const;

protected:
  // The base fields of a copy; each kind's GetObjectA then adds its own.
  void CopyBaseTo(vCellObject& copy) const;
  // The stem of the object's package keys.
  AnsiString Stem(const AnsiString& prefix) const;
  // A whole number as a text variable, written as exact decimal text so
  // that negative values and colours come back unchanged.
  static void SaveNumberKey(FPACK& pack, const AnsiString& name, int64_t value);
  // The number a key holds, cut toward zero and held to the int32 range; 0
  // when the key is missing.
  static int32_t LoadNumberKey(FPACK& pack, const AnsiString& name);
  // The sheet's driver with its paper, ink and brush set as buttons and tabs
  // draw them: the cell's state, underline while hovered, the button face.
  vEngineDisplayDriver* PrepareFaceDrawing(vCellStateSet& state);
  // A rectangle of sheet pixels as the window pixels TextRect clips to.
  static RECT InWindow(const vEngineDisplayDriver& d, int left, int top, int right, int bottom) {
    return RECT{left + d.OriginX, top + d.OriginY, right + d.OriginX, bottom + d.OriginY};
  }
};

// One configuration key's request to a holder: the bare key, or with
// defaults the key, "," and its default (the sheet's settings read the same way).
AnsiString ConfigKeyRequest(const char* key, const char* def, bool useDefaults);

// The name FOBJLIST's searches compare.
inline const AnsiString& FObjListName(const vCellObject& o) { return o.name; }

// Sorts a list of objects by repeated passes over neighbours, exchanging two
// when the first is greater (IsGreaterThan), until a pass exchanges none: so
// equal objects keep their order, and the enclosure order, which is not
// transitive, comes out as those passes leave it.
void SortCellObjects(FOBJLIST<vCellObject>& list);

// The registry of kinds: one prototype of each standard class, in
// registration order, named after its TypeName; it owns them.
extern FOBJLIST<vCellObject> vCellObjectTypesArray;
// Fills the registry with a fresh prototype of each of the six standard
// kinds; a prototype of the same name already there is replaced.
void RegisterVCellStandardObjects();
// A new object of the registered class whose TypeName is type exactly; null
// when no prototype has it. The caller owns it.
vCellObject* CreateVCellObjectByType(const AnsiString& type);
FOBJLIST<vCellObject>* GetVCellObjectTypesArray();
// The registry's start and end: the first start empties it, the matching last
// end deletes its prototypes. The program's static objects make one pair.
void InitVCellObjectTypesArray();
void FreeVCellObjectTypesArray();
