/*
 * Creates transfer items from a type name and turns them into blocks of the structured text and
 * back. GetSettingsText and ReadSettings both work from the table that StoredFields returns, so a
 * key in that table is written and read by the same entry. A stored password is scrambled and then
 * encoded, and reading undoes the two steps in the opposite order.
 */
#include "app/transfer/vOneLogSource.h"

#include "QolnLib/services/CRPString.h"
#include "QolnLib/services/SixBit.h"
#include "QolnLib/services/vChanFilt.h"
#include "app/transfer/vDiskProp.h"
#include "app/transfer/vFtpProp.h"
#include "app/transfer/vHttpProp.h"
#include "app/transfer/vMailProp.h"
#include "platform/rtl/PlainText.h"

void vOneLogSource::ListFiles(vDualList<zvar>& list) {
  for (auto* n = fileList.first; n; n = n->next)
    if (n->item) list.Add(new zvar(*n->item));
}

AnsiString vOneLogSource::GetSettingsText() {
  const vStoredFields fields = StoredFields();
  return fields.empty() ? AnsiString() : MakeBlock(StoredFieldLines(fields));
}

void vOneLogSource::ReadSettings(StructTXTReader* object) {
  if (object) ReadStoredFields(StoredFields(), *object);
}

AnsiString vOneLogSource::MakeBlock(const AnsiString& keyLines) {
  return GetTypeName() + " {\n" + keyLines + ";} " + name + ";\n";
}

AnsiString vOneLogSource::Tr(const char* text) {
  return globalChanFilt ? globalChanFilt->Render(text) : AnsiString(text);
}

vOneLogSource* CreateSourceProperties(const AnsiString& typeName, vCustomPropCollection* owner) {
  vOneLogSource* item = nullptr;
  if (typeName == "FTP") item = new vFtpProp;
  else if (typeName == "Disk") item = new vDiskProp;
  else if (typeName == "HTTP") item = new vHttpProp;
  else if (typeName == "Mail") item = new vMailProp;
  else return nullptr;
  // The owner is set before SetDefaults, so an override can already tell which list it belongs to.
  // The lower-case type name, "ftp" for "FTP", is used only when the defaults left the name empty.
  item->owner = owner;
  item->SetDefaults();
  if (item->name.IsEmpty()) item->name = typeName.LowerCase();
  return item;
}

AnsiString ScramblePassword(const AnsiString& text, bool forward) {
  return forward ? CRPStringEncode(text) : CRPStringDecode(text);
}

AnsiString StoredRawValue(const AnsiString& text) {
  const std::string_view v = text.view();
  std::string out;
  out.reserve(v.size());
  for (size_t i = 0; i < v.size(); ++i) {
    // Unsigned, because bytes from 0x80 up would be negative in a signed char, pass the test for
    // control bytes and be escaped.
    const auto c = static_cast<unsigned char>(v[i]);
    // A backslash is escaped only where an "x" follows: "C:\logs" stays as it is, while the
    // backslash of "a\x41" is escaped so that the text does not read back as "aA".
    const bool startsEscape = c == '\\' && i + 1 < v.size() && v[i + 1] == 'x';
    if (c < 0x20 || c == 0x7f || c == '\'' || c == '"' || startsEscape) {
      out += "\\x";
      AppendHexByte(out, c, true);
    } else {
      out += char(c);
    }
  }
  return AnsiString(std::move(out));
}

AnsiString StoredEncodedValue(const AnsiString& text) { return EncodeMIMEStr(text); }

AnsiString StoredPasswordValue(const AnsiString& password) {
  return EncodeMIMEStr(ScramblePassword(password, true));
}

AnsiString ReadEncodedValue(const AnsiString& value) { return DecodeMIMEStr(value); }

AnsiString ReadPasswordValue(const AnsiString& value) { return ScramblePassword(DecodeMIMEStr(value), false); }
