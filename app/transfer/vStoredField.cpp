/*
 * Writes the keys of an item or a list from a table of fields and reads them back by the same
 * table, so both directions agree on the form of each value. Statement makes one "key=value" text,
 * and the two writers differ in how they join these. ReadStoredFields stores through the table's
 * pointers, so the object they point into must still exist.
 */
#include "app/transfer/vStoredField.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "QolnLib/services/SixBit.h"
#include "QolnLib/services/StructTXTReader.h"
#include "app/transfer/vOneLogSource.h"

namespace {

// An empty text does not count as digits, so an empty port is written as a quoted empty value.
bool AllDigits(std::string_view v) {
  return !v.empty() && std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; });
}

AnsiString Statement(const vStoredField& f) {
  const AnsiString key(f.key);
  switch (f.form) {
    case vStoredForm::Raw: return key + "='" + StoredRawValue(*f.text) + "'";
    case vStoredForm::Encoded:
    case vStoredForm::Path: return key + "='" + StoredEncodedValue(*f.text) + "'";
    case vStoredForm::Password: return key + "='" + StoredPasswordValue(*f.text) + "'";
    case vStoredForm::Flag: return key + "=" + (*f.flag ? "true" : "false");
    // A port of digits stands bare as it always has; anything else is quoted
    // so that it cannot end the statement.
    case vStoredForm::Port:
      return AllDigits(f.text->view()) ? key + "=" + *f.text : key + "='" + StoredRawValue(*f.text) + "'";
  }
  return key;
}

// The comment repeats the text for a reader of the file; a line break in it
// would end the comment early.
AnsiString Comment(const AnsiString& text) {
  std::string line = text.str();
  std::replace(line.begin(), line.end(), '\r', ' ');
  std::replace(line.begin(), line.end(), '\n', ' ');
  return "//" + AnsiString(std::move(line));
}

}  // namespace

AnsiString StoredFieldLines(const vStoredFields& fields) {
  AnsiString lines;
  for (const vStoredField& f : fields) {
    lines += Statement(f) + ";";
    // The comment comes after the ";" and runs to the line feed added next, so the following key
    // starts on a line of its own.
    if (f.form == vStoredForm::Path) lines += Comment(*f.text);
    lines += "\n";
  }
  return lines;
}

AnsiString StoredFieldStatements(const vStoredFields& fields) {
  AnsiString text;
  for (const vStoredField& f : fields) {
    // The separator goes in front of each statement but the first, giving "a='x';b='y'" for two
    // raw fields.
    if (!text.IsEmpty()) text += ";";
    text += Statement(f);
  }
  return text;
}

void ReadStoredFields(const vStoredFields& fields, StructTXTReader& object) {
  OBJEQU_HOLDER& h = object.holder;
  for (const vStoredField& f : fields) {
    switch (f.form) {
      case vStoredForm::Raw:
      // Raw text needs no decoding here, because the reader has already turned "\xHH" back into
      // bytes.
      case vStoredForm::Port: *f.text = h.GetValue(f.key); break;
      case vStoredForm::Encoded:
      case vStoredForm::Path: *f.text = ReadEncodedValue(h.GetValue(f.key)); break;
      case vStoredForm::Password: *f.text = ReadPasswordValue(h.GetValue(f.key)); break;
      // The default is passed along behind the key: diskIncludeSubDirs with a false default is
      // asked for as "diskIncludeSubDirs,false".
      case vStoredForm::Flag:
        *f.flag = h.GetAsBoolE(AnsiString(f.key) + (f.flagDefault ? ",true" : ",false"));
        break;
    }
  }
}

const char* DamagedStoredField(const vStoredFields& fields, StructTXTReader& object) {
  for (const vStoredField& f : fields) {
    // Raw, Port and Flag values are not encoded, so they are passed over and cannot be reported as
    // damaged.
    const bool encoded =
        f.form == vStoredForm::Encoded || f.form == vStoredForm::Path || f.form == vStoredForm::Password;
    if (encoded && !IsSoundSixBitText(object.holder.GetValue(f.key))) return f.key;
  }
  return nullptr;
}
