/*
 * Converts a parameter between its fields and its text form, and passes raw values to the typed
 * number helpers according to its type. Writing and reading go through one table of text keys, so
 * both cover the same fields.
 */
#include "QolnLib/data/DParameter.h"

#include <string>

#include "QolnLib/data/PackBodyLayout.h"
#include "QolnLib/services/OBJEQU_HOLDER.h"
#include "QolnLib/services/StructTXTReader.h"
#include "QolnLib/services/Vformat.h"

namespace {

// The descriptive texts in the order of the text form.
struct TextKey {
  const char* key;
  AnsiString DParameter::*field;
};

// GetBodyDef and ReadDefinition both loop over this table: a row added here is written and read at
// once, and reordering rows changes the order of the written text.
constexpr TextKey kTextKeys[] = {
    {"unit", &DParameter::unit},     {"visUnit", &DParameter::visUnit}, {"visMask", &DParameter::visMask},
    {"info", &DParameter::info},     {"visual", &DParameter::visual},   {"attrib", &DParameter::attrib},
    {"valid", &DParameter::valid},
};

}  // namespace

long double DParameter::GetAsFloat(const void* raw) const {
  return GetTypedNumber(type, static_cast<const uint8_t*>(raw));
}

void DParameter::SetAsFloat(void* raw, long double x) const { PutTypedNumber(type, static_cast<uint8_t*>(raw), x); }

AnsiString DParameter::GetBodyDef(const AnsiString& sep) const {
  std::string out = "type=" + ZVAR::GetNameOfType(type).str() + sep.str();
  out += "size=" + std::to_string(size) + sep.str();
  for (const TextKey& k : kTextKeys) {
    const AnsiString& text = this->*k.field;
    if (text.IsEmpty()) continue;
    out += k.key;
    out += "='" + EscapeStoredText(text.view()).str() + "'" + sep.str();
  }
  // Only the false case is written, since ReadDefinition takes a missing key as true.
  if (!canbeInterpolated) out += "canbeInterpolated=false" + sep.str();
  return AnsiString(std::move(out));
}

AnsiString DParameter::GetBodyAsTextStruct(const AnsiString& sep) const {
  return "PARAMETER{" + GetBodyDef(sep) + "}" + name;
}

void DParameter::ReadDefinition(StructTXTReader& object) {
  OBJEQU_HOLDER& h = object.holder;
  name = object.name;
  type = ZVAR::GetTypeNum(h.GetValue("type"));
  for (const TextKey& k : kTextKeys) this->*k.field = h.GetValue(k.key);
  // Taken from the text as it stands, not derived from the type, so the two can disagree.
  size = StrToLong(h.GetValue("size"));
  canbeInterpolated = h.GetAsBoolE("canbeInterpolated,true");
}
