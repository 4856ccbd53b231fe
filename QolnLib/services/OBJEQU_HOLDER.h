// The key-value holder of the structured configuration text: an owning list of
// entries in text order, with plain and typed lookups and a text writer.
//
// Values are kept as written, quotes and "\x" escapes included; GetValue is
// what removes the quotes and decodes the escapes.
#pragma once

#include <string_view>

#include "QolnLib/core/FOBJLIST.h"
#include "QolnLib/core/vObject.h"
#include "platform/rtl/AnsiString.h"

// One entry: the key is the FOBJECT name.
class OBJEQ : public FOBJECT {
public:
  AnsiString value;

  ~OBJEQ() override = default;
};

// An entry with one more text; made only by a holder with extendedEntries.
class OBJEQ_EXT : public OBJEQ {
public:
  AnsiString extra;

  ~OBJEQ_EXT() override = default;
};

class OBJEQU_HOLDER : public FOBJLIST<OBJEQ> {
public:
  // The typed loads record the caller's value of a missing key (the grid
  // engine collects its settings for saving this way).
  bool recordMode = false;
  // New entries are OBJEQ_EXT.
  bool extendedEntries = false;
  // The entry found by the last GetValue or GetNameByValue (null when none
  // was), or the one added last.
  OBJEQ* lastEntry = nullptr;

  ~OBJEQU_HOLDER() override = default;

  // The value of the first entry with exactly this key, read as a stored value
  // (ReadStoredValue); empty when there is none.
  AnsiString GetValue(const AnsiString& key);
  AnsiString GetValue(const char* key);
  // The key of the first entry whose value, cut at its first and last quote
  // characters, equals value; empty when none.
  AnsiString GetNameByValue(const AnsiString& value);

  // Typed reads by "key,default" ("maxPopularItems,5"): the stored value, or
  // the default when the key has no value.
  int GetAsIntE(const AnsiString& spec);
  bool GetAsBoolE(const AnsiString& spec);
  // A VCL colour (red in the low byte): a number with "0x", else a colour name;
  // 255 when neither the key nor the default after the comma gives a text.
  int GetAsColorE(const AnsiString& spec);

  // Typed loads: the stored value, else the request's default, else the
  // caller's current value, which record mode then stores under the key.
  int LoadAsInt(const AnsiString& spec, int current);
  double LoadAsFloat(const AnsiString& spec, double current);
  bool LoadAsBool(const AnsiString& spec, bool current);

  // Adds the entries of a run of statements "key=value;key=value". A ";" or
  // "=" inside quotes belongs to the value. A piece without exactly one "="
  // outside quotes gives an entry with an empty key. A key already present
  // loses its old entry: the new one goes to the end. Any number of
  // statements is read.
  void AddBreaked(const AnsiString& statements);

  // key + eq + value + sep for every entry whose key and value are not empty,
  // in list order.
  AnsiString GetAllAsText(const AnsiString& eq, const AnsiString& sep) const;

private:
  // Replaces the first entry with this key by a new one at the end.
  void AddEntry(const AnsiString& key, const AnsiString& value);
  // A new entry at the end, which becomes lastEntry.
  void Append(const AnsiString& key, const AnsiString& value);
};

// A stored value as GetValue reads it: a value that starts with a quote is cut
// to the text after its first and before its last quote character (either
// kind); then every "\x" with two hexadecimal digits becomes that byte. An
// escape that is cut short, not hexadecimal or "\x00" stays as written.
AnsiString ReadStoredValue(const AnsiString& value);
// The counterpart for writing a text between quotes: apostrophes, double
// quotes, backslashes and control bytes become "\xHH" escapes, so the text
// can neither end its value early nor turn into an escape on reading, and
// ReadStoredValue gives it back unchanged. A zero byte cannot be stored and is
// left out.
AnsiString EscapeStoredText(std::string_view text);
