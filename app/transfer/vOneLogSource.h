// One place that logs come from or that a finished report goes to: the base
// of the disk, FTP, HTTP and mail items that the source and target lists
// own, create by type name and store as blocks of the structured text:
//
//   Disk {
//   diskFilePathOrMask='<encoded>';//<the same path, for human readers>
//   diskIncludeSubDirs=false;
//   ;} disk1;
#pragma once

#include "QolnLib/core/vDualList.h"
#include "QolnLib/core/vObject.h"
#include "QolnLib/core/zvar.h"
#include "app/transfer/vStoredField.h"
#include "platform/rtl/AnsiString.h"

class vCustomPropCollection;
class StructTXTReader;
class TCanvas;
class TfrmLogLoc;

class vOneLogSource : public vNamedObject {
public:
  // The list that created the item; not owned.
  vCustomPropCollection* owner = nullptr;
  // Scratch of the disk listing; ListFiles hands out copies of it.
  vDualList<zvar> fileList;

  vOneLogSource() = default;
  vOneLogSource(const vOneLogSource&) = delete;
  vOneLogSource& operator=(const vOneLogSource&) = delete;
  ~vOneLogSource() override = default;

  virtual void SetDefaults() {}
  // The item's keys, in the order they are written, bound to its fields; the
  // base stores nothing.
  virtual vStoredFields StoredFields() { return {}; }
  // The item's whole block; none without stored fields.
  virtual AnsiString GetSettingsText();
  // Sets every stored field from the item's parsed block.
  virtual void ReadSettings(StructTXTReader* object);
  // One line for the list grid: with detail the item's main value, else a
  // caption. The canvas and the width are the grid's and not used.
  virtual AnsiString GetDescription(bool /*detail*/, TCanvas* /*canvas*/, int /*maxWidth*/) { return AnsiString(); }
  // The name CreateSourceProperties accepts.
  virtual AnsiString GetTypeName() { return AnsiString(); }
  // Moves the fields to the list editor's property page (toPage) or back.
  // The kinds hand themselves to the shell's page exchange
  // (vLogLocPageExchange.h), which knows the form.
  virtual void ExchangeWithPage(TfrmLogLoc* /*form*/, bool /*toPage*/) {}
  // Nothing to fetch or deliver counts as success.
  virtual bool FetchLogs() { return true; }
  virtual bool DeliverReport() { return true; }
  // Appends copies of fileList to list (through its Add, so its index and
  // add callback stay current).
  virtual void ListFiles(vDualList<zvar>& list);

  // A text of the transfers (a caption, a message line), translated.
  static AnsiString Tr(const char* text);

protected:
  // "<type> {" LF, the key lines, ";} <name>;" LF.
  AnsiString MakeBlock(const AnsiString& keyLines);
};

// A new item of the kind named exactly "FTP", "Disk", "HTTP" or "Mail" with
// its defaults, owned by the caller until a list takes it; null for any other
// name. Its name is the type name in lower case.
vOneLogSource* CreateSourceProperties(const AnsiString& typeName, vCustomPropCollection* owner);

// The reversible, length-keeping scramble applied to a stored password before
// its encoding (forward) and after its decoding (backward). Not encryption.
AnsiString ScramblePassword(const AnsiString& text, bool forward);

// Values as they stand between single quotes in a block. Raw values stay
// readable; the bytes that would end or break the quoted value (quotes, line
// breaks and other control bytes, a backslash that starts "\x") are written
// as "\xHH", which the reader decodes.
AnsiString StoredRawValue(const AnsiString& text);
AnsiString StoredEncodedValue(const AnsiString& text);
AnsiString StoredPasswordValue(const AnsiString& password);
// The reverse of the last two, for a value GetValue gave.
AnsiString ReadEncodedValue(const AnsiString& value);
AnsiString ReadPasswordValue(const AnsiString& value);
