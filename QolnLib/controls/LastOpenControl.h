// Recent-file lists: the names a user opened, with how often each was used,
// kept in a package file as one text value, most used first.
//
// Stored form: "*", then each name followed by "*", with "\" written "\\",
// "*" "\s", a double quote "\d" and an apostrophe "\a", so any file name
// comes back as it was. A text without the leading "*" is of the older form
// (names followed by "*", quotes dropped) and still reads.
#pragma once

#include <cstdint>
#include <vector>

#include "QolnLib/core/FOBJLIST.h"
#include "QolnLib/core/vObject.h"
#include "platform/rtl/AnsiString.h"

class FPACK;
class SimpleSaveConfig;

class LastOpenControl {
public:
  // The most names a stored text holds; SaveTo writes no more.
  static constexpr int kMaxStoredNames = 512;

  class OneLink : public vObject {
  public:
    explicit OneLink(const AnsiString& linkName) : name(linkName) {}
    AnsiString name;
    int32_t useCount = 1;
  };

  virtual ~LastOpenControl() = default;
  // Empties the list.
  virtual void Clear() { list.DeleteAll(); }

  // Counts one more use of name (compared case-blind), or with remove takes
  // it out; an unlisted name goes to the front with one use (nothing with
  // remove). True when the name was listed. An empty name changes nothing.
  bool Add(const AnsiString& name, bool remove = false);
  // Sorts by use count (stable) and stores the first maxCount names under
  // key, marking the stored object with attribute.
  bool SaveTo(FPACK& package, const AnsiString& key, int attribute);
  // Replaces the list by the stored one, each name with one use. A stored
  // text of more than kMaxStoredNames names is refused: false, and the list
  // stays as it was. A missing key gives an empty list.
  bool LoadFrom(FPACK& package, const AnsiString& key);

  int32_t maxCount = 10;
  FOBJLIST<OneLink> list;
};

// Splits a stored text into its names in order (either form); false when it
// holds more than limit names.
bool ParseLastOpensText(const AnsiString& text, int limit, std::vector<AnsiString>& names);
// The stored form of the names.
AnsiString MakeLastOpensText(const std::vector<AnsiString>& names);

// A recent list kept under its own name + ".lastOpens" in the package file of
// a SimpleSaveConfig.
class NAMEDOBJECTSCONTAINER {
public:
  // Both do nothing and answer false without a name (shown in a stop box)
  // or a package path; loading from a missing file makes no file and gives
  // an empty list.
  bool SaveCfgTo(SimpleSaveConfig& config);
  bool LoadCfgFrom(SimpleSaveConfig& config);

  AnsiString name;
  LastOpenControl lastOpens;
};

// A recent list kept under a key in a package file of its own.
class VCLMRU {
public:
  // Saving makes the file and its folders when missing; loading from a
  // missing file makes nothing and gives an empty list. Nothing without a key.
  bool SaveLastOpens(const AnsiString& fileName);
  bool LoadLastOpens(const AnsiString& fileName);

  AnsiString key;
  int32_t attribute = 0;
  LastOpenControl lastOpens;
};
