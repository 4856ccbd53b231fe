// A list of source or target items: owns them, writes them as the list's
// block in a project ("LS { ... } logSrc;" or "RT { ... } repTrg;") and as
// list files (".srcs", ".trgs": the items' blocks alone), and reads both.
#pragma once

#include <functional>

#include "QolnLib/core/FOBJLIST.h"
#include "QolnLib/core/vObject.h"
#include "app/transfer/vOneLogSource.h"
#include "platform/rtl/AnsiString.h"

class StructTXTReader;

// What a named list file that cannot be read or yields no object loads: the
// default text, as in the list editor, or nothing, where the defaults would
// take a run somewhere no one chose (a file named for an unattended run).
enum class vListFileNothing { LoadsDefaults, LoadsNothing };

class vCustomPropCollection : public vNamedObject {
public:
  // "LS" for the source list, "RT" for the target list.
  AnsiString typeTag;
  // Read when no file name is given or the file yields no object.
  AnsiString defaultText;
  FOBJLIST<vOneLogSource> items;

  vCustomPropCollection() = default;
  vCustomPropCollection(const vCustomPropCollection&) = delete;
  vCustomPropCollection& operator=(const vCustomPropCollection&) = delete;
  ~vCustomPropCollection() override = default;

  virtual AnsiString GetTargetFolder() { return AnsiString(); }
  // Replaces the items by those of the object's children, then reads the own
  // keys. A child of an unknown kind is skipped with a message line.
  virtual void LoadItems(StructTXTReader* object);
  virtual AnsiString GetItemsText();
  virtual AnsiString GetAsText();
  // The list's own keys, bound to its fields; the base has none.
  virtual vStoredFields OwnStoredFields() { return {}; }
  virtual AnsiString GetOwnSettingsText() { return StoredFieldStatements(OwnStoredFields()); }
  virtual void ReadOwnSettings(StructTXTReader* object);
  // The key of the first encoded value in the object's items that no writer
  // could have made (cut short, or holding a foreign character); empty when
  // every value is sound. Items of an unknown kind are not looked at.
  AnsiString DamagedValueKey(StructTXTReader* object);
  // An empty name reads the default text, and so does a file that cannot be
  // read or yields no object, unless nothing says such a file loads nothing
  // (the list stays as it was, the result is false). A file holding a damaged
  // value (DamagedValueKey) loads nothing: the list stays as it was,
  // damagedKey (when given) names the key and the result is false.
  virtual bool LoadFromFile(const AnsiString& fileName, AnsiString* damagedKey = nullptr,
                            vListFileNothing nothing = vListFileNothing::LoadsDefaults);
  // Written safely (the old file stays as ".bak" until the new one reads back
  // equal); private to the user when an item holds a password. A failure gets
  // a message line; the result says whether the file holds the list.
  virtual bool SaveToFile(const AnsiString& fileName);

  // Some item stores a password: files holding the list's text are then
  // written readable by the user alone.
  bool HoldsPasswords() const;

protected:
  // Runs step on every item. One item's failure, however it shows (false or
  // an exception, which becomes a message line), never keeps the others from
  // their turn; the result is true when every item succeeded.
  bool TryEveryItem(const std::function<bool(vOneLogSource&)>& step);
};
