// The keys of a transfer item's block (and of a list's own keys): each names
// the field it stores and the form its value takes, so that one table serves
// both writing the block and reading it back.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/AnsiString.h"

class StructTXTReader;

enum class vStoredForm : uint8_t {
  Raw,       // 'value', bytes that would break it as "\xHH" (StoredRawValue)
  Encoded,   // 'value' encoded (StoredEncodedValue)
  Password,  // 'value' scrambled, then encoded (StoredPasswordValue)
  Flag,      // true or false, bare
  Port,      // bare when it is all digits, else as Raw
  Path,      // as Encoded, then a comment that repeats the text for a reader of the file
};

struct vStoredField {
  const char* key;
  vStoredForm form;
  AnsiString* text;        // every form but Flag
  bool* flag;              // Flag
  bool flagDefault;        // what a Flag whose key is absent or empty reads as

  static vStoredField Text(const char* key, vStoredForm form, AnsiString& value) {
    return {key, form, &value, nullptr, false};
  }
  static vStoredField Flag(const char* key, bool& value, bool whenAbsent) {
    return {key, vStoredForm::Flag, nullptr, &value, whenAbsent};
  }
};

using vStoredFields = std::vector<vStoredField>;

// An item's key lines: "key=value;" and a line feed for each field, in table
// order.
AnsiString StoredFieldLines(const vStoredFields& fields);
// A list's own keys: "key=value" statements joined by ";", no ";" after the last.
AnsiString StoredFieldStatements(const vStoredFields& fields);
// Sets every field from the object's keys; an absent key reads as an empty
// text (a Flag: its default).
void ReadStoredFields(const vStoredFields& fields, StructTXTReader& object);
// The key of the first encoded field (Encoded, Path, Password) whose value in
// the object no writer could have made (IsSoundSixBitText); null when every
// one is sound.
const char* DamagedStoredField(const vStoredFields& fields, StructTXTReader& object);
