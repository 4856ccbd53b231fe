// SimpleSaveConfig: the state of a form's controls, and named text values,
// kept in one package file. Each control is listed with a mode that says how
// much of it is kept:
//   "Full"        all its published properties (a combo box also its item index)
//   "SizePos"     Left, Top, Width and Height
//   "SizeOnly"    Width and Height
//   "ActiveItem"  the selected item of a combo or list box, or a grid's book
// under keys made of the control's Name and a suffix (".ii", ".Left", ".Top",
// ".Width", ".Height", ".ActiveItem"). Loading leaves a control as it is where
// its key is missing.
#pragma once

#include <cstdint>

#include "QolnLib/core/FOBJLIST.h"
#include "QolnLib/core/vObject.h"
#include "platform/rtl/AnsiString.h"

class FPACK;
class TComponent;
class TCustomListBox;
class TStream;

// A control that keeps a book of sheets in a package: the grid control
// implements it, so its book is kept, packed, as one object under its Name.
class vBookHolder {
public:
  virtual ~vBookHolder() = default;
  virtual bool SaveBookTo(FPACK& package) = 0;
  virtual bool LoadBookFrom(FPACK& package) = 0;
};

class SimpleSaveConfig {
public:
  enum OPERATION { save = 0, load = 1 };

  // One listed control; name holds a label (not used), "|" and the mode. An
  // empty mode, or no bar, means "Full".
  class CONTROLENTRY : public FOBJECT {
  public:
    CONTROLENTRY() = default;
    CONTROLENTRY(TComponent* control, const AnsiString& text) : control(control) { name = text; }
    TComponent* control = nullptr;  // not owned
  };

  // One named text value, stored in its pocket (empty: the pocket selected
  // by the entries before) and packed with its packer (empty: unpacked).
  class VALUEENTRY : public FOBJECT {
  public:
    VALUEENTRY() = default;
    VALUEENTRY(const AnsiString& key, const AnsiString& pocketName, const AnsiString& packerName,
               const AnsiString& text)
        : pocket(pocketName), packer(packerName), value(text) {
      name = key;
    }
    AnsiString pocket;
    AnsiString packer;
    AnsiString value;
  };

  AnsiString path;
  FOBJLIST<CONTROLENTRY> controls;
  FOBJLIST<VALUEENTRY> values;

  // Saves or loads everything listed. False when loading from a file that
  // does not exist (nothing happens then, and no file is made), when the
  // package cannot be opened, or when a stored control could not be read
  // back (the other entries are still loaded). An entry whose text holds more
  // than one bar throws "SStrings capacity error".
  bool Do(OPERATION operation);
};

// The stream from its position to its end, stored as the object name (text
// type, unpacked), replacing one of that name.
bool SaveAllStreamTo(FPACK& package, TStream& stream, const AnsiString& name);
// The object name's body becomes the stream's whole content; false, leaving
// the stream alone, when the package holds no such object.
bool LoadStreamFrom(FPACK& package, TStream& stream, const AnsiString& name);

// The selected item's text; empty when none is selected.
AnsiString GetListBoxText(TCustomListBox* box);
// As SelectComboBoxItem, for a list box.
bool SelectListBoxItem(const AnsiString& text, TCustomListBox* box);
