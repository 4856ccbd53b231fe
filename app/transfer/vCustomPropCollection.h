// A list of source or target items: owns them, writes them as the list's
// block in a project ("LS { ... } logSrc;" or "RT { ... } repTrg;") and as
// list files (".srcs", ".trgs": the items' blocks alone), and reads both.
#pragma once

#include <functional>
#include <string_view>

#include "QolnLib/core/FOBJLIST.h"
#include "QolnLib/core/vObject.h"
#include "QolnLib/services/StructTXTFile.h"
#include "app/transfer/vOneLogSource.h"
#include "platform/rtl/AnsiString.h"

class StructTXTReader;

class vCustomPropCollection : public vNamedObject {
public:
  // "LS" for the source list, "RT" for the target list.
  AnsiString typeTag;
  // Read when no file name is given.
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
  // An empty name reads the default text. A named file loads only when its
  // whole text parses, none of its values is damaged (DamagedValueKey) and at
  // least one item of the list's kind comes of it; blocks of another kind
  // beside such items are skipped with their line, as in a project.
  // Otherwise the list stays as it was, refusal (when given) says why and
  // the result is false: the defaults, or the part before a cut, would take
  // the run where no one sent it.
  virtual bool LoadFromFile(const AnsiString& fileName, vLoadRefusal* refusal = nullptr);
  // Written safely (the old file stays as ".bak" until the new one reads back
  // equal); private to the user when an item holds a password. A failure gets
  // a message line; the result says whether the file holds the list.
  virtual bool SaveToFile(const AnsiString& fileName);

  // Some item stores a password: files holding the list's text are then
  // written readable by the user alone.
  bool HoldsPasswords() const;

  // Whether items of the kind named by typeName do this list's work (a mail
  // item fetches no log, an HTTP item delivers no report); base: the four
  // kinds the factory makes.
  virtual bool IsItsKind(std::string_view typeName) const;
  // Some item of the list does its work.
  bool HoldsItemOfItsKind() const;

protected:
  // Why a parsed list file loads nothing (a damaged value, no item of the
  // list's kind); no fault when it loads.
  vLoadRefusal ItemsRefusal(StructTXTReader& reader);
  // Runs step on every item. One item's failure, however it shows (false or
  // an exception, which becomes a message line), never keeps the others from
  // their turn; the result is true when every item succeeded.
  bool TryEveryItem(const std::function<bool(vOneLogSource&)>& step);
};
