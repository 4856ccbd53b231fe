// The open, save and folder dialogs. They hold what the program asks and
// what the user chose; the showing goes through the UI service, so a run
// without a display cancels and a test answers from its script.
#pragma once

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/SysSet.h"

enum TOpenOption {
  ofReadOnly,
  ofOverwritePrompt,
  ofHideReadOnly,
  ofNoChangeDir,
  ofShowHelp,
  ofNoValidate,
  ofAllowMultiSelect,
  ofExtensionDifferent,
  ofPathMustExist,
  ofFileMustExist,
  ofCreatePrompt,
  ofShareAware,
  ofNoReadOnlyReturn,
  ofNoTestFileCreate,
  ofNoNetworkButton,
  ofNoLongNames,
  ofOldStyleDialog,
  ofNoDereferenceLinks,
  ofEnableIncludeNotify,
  ofEnableSizing,
  ofDontAddToRecent,
  ofForceShowHidden
};
using TOpenOptions = TSet<TOpenOption>;

class TCommonDialog : public TComponent {
  VCL_DECLARE_CLASS(TCommonDialog, TComponent)

public:
  explicit TCommonDialog(TComponent* owner) : TComponent(owner) {}
  // True when the user chose; false when cancelled.
  virtual bool Execute() = 0;
  TNotifyEvent OnShow;
  TNotifyEvent OnClose;
};

// With ofAllowMultiSelect the service may answer several names, one per
// line; Files holds them all and FileName the first. Names come back
// absolute: a bare name is taken in InitialDir. A name without an extension
// gets DefaultExt. The checks the options ask for (the file or its folder
// must exist, overwrite and create prompts) are made on the answer; a
// refused answer shows why and asks again.
class TOpenDialog : public TCommonDialog {
  VCL_DECLARE_CLASS(TOpenDialog, TCommonDialog)

public:
  explicit TOpenDialog(TComponent* owner) : TCommonDialog(owner) {}

  bool Execute() override;

  AnsiString FileName;
  AnsiString Filter;
  int FilterIndex = 1;
  AnsiString DefaultExt;  // without the dot
  AnsiString InitialDir;
  AnsiString Title;
  TOpenOptions Options = TOpenOptions{ofHideReadOnly, ofEnableSizing};
  const TStringList& Files() const { return files_; }

protected:
  bool Run(bool save);

private:
  // Whether the name passes the options' checks, telling or asking the user where they say so.
  bool Accept(const AnsiString& name, bool save);
  AnsiString Complete(AnsiString name) const;
  AnsiString DialogTitle(bool save) const;
  TStringList files_;
};

class TSaveDialog : public TOpenDialog {
  VCL_DECLARE_CLASS(TSaveDialog, TOpenDialog)

public:
  explicit TSaveDialog(TComponent* owner) : TOpenDialog(owner) {}
  bool Execute() override;
};

// Asks for a colour through the UI service. A system colour given as the
// start is resolved first; a run without a display cancels, and a cancelled
// dialog leaves Color as it was.
class TColorDialog : public TCommonDialog {
  VCL_DECLARE_CLASS(TColorDialog, TCommonDialog)

public:
  explicit TColorDialog(TComponent* owner) : TCommonDialog(owner) {}

  bool Execute() override;

  TColor Color = clBlack;
};

// Asks for a folder (through the UI service); directory carries the start
// in and the choice out. root, when given, bounds the choice: a folder
// outside it is refused. False when cancelled or refused.
bool SelectDirectory(const AnsiString& caption, const AnsiString& root, AnsiString& directory);
