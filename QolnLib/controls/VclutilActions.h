// TActionControl: named actions that switch groups of controls. An action
// holds named entries; an entry links controls and says, by its settings
// "Enabled" and "Visible" ("true"/"True" or anything else), what they become
// when the entry is applied with the switch on; the switch off inverts it.
#pragma once

#include <functional>

#include "QolnLib/controls/Vclutil.h"
#include "QolnLib/core/FOBJLIST.h"
#include "QolnLib/core/vObject.h"
#include "QolnLib/services/OBJEQU_HOLDER.h"
#include "platform/rtl/AnsiString.h"

class TControl;

class TActionControl {
public:
  class ENTRY : public FOBJECT {
  public:
    OBJEQU_HOLDER settings;
    FOBJLIST<vControlLink> controls;  // the controls are not owned

    // Reads statements such as "Enabled=True;Visible=False".
    void AddSettings(const AnsiString& statements) { settings.AddBreaked(statements); }
    void Link(TControl* control) { controls.Add(new vControlLink(control)); }
    void Apply(bool on);
  };

  class ACTION : public FOBJECT {
  public:
    FOBJLIST<ENTRY> entries;

    ENTRY* AddEntry(const AnsiString& name);
  };

  // Called with the action's name before a whole action is applied.
  std::function<void(const AnsiString& action)> OnAction;
  AnsiString currentAction;
  AnsiString currentEntry;
  FOBJLIST<ACTION> actions;

  ACTION* AddAction(const AnsiString& name);

  // "action" applies every entry of the action, "action.entry" that one
  // entry; a whole action that does not exist is reported in a message box.
  // Throws "SStrings capacity error" for a text of more than two parts.
  void Do(const AnsiString& action, bool on);
};
