/*
 * Reads, rewrites and removes definitions such as "[Color#clRed]" inside a longer text. Both
 * changing functions first ask GetVariableDefValue for the current value, rebuild the whole
 * definition from it and replace that exact string, so a definition of the same name with another
 * value stays as it is. Without a definition the text comes back unchanged.
 */
#include "QolnLib/services/VariableDef.h"

#include <string>
#include <string_view>

#include "platform/rtl/PlainText.h"

namespace {

constexpr const char* kNotFound = "_NotFound";

AnsiString Definition(const AnsiString& name, const AnsiString& separator, const AnsiString& value) {
  return "[" + name + separator + value + "]";
}

}  // namespace

AnsiString GetVariableDefValue(const AnsiString& text, const AnsiString& name, const AnsiString& separator) {
  // The lookup of separator[1] below needs at least one character, so an empty separator counts as
  // not found.
  if (separator.IsEmpty()) return kNotFound;
  const std::string_view v = text.view();
  const size_t at = v.find(("[" + name + separator).view());
  if (at == std::string_view::npos) return kNotFound;
  // Past the bracket and cut at "]", "[Color#clRed]" becomes "Color#clRed"; the "#" is at index 5,
  // which leaves "clRed" as the value.
  std::string_view body = v.substr(at + 1);
  body = body.substr(0, body.find(']'));
  const char sep = separator[1];
  const size_t first = body.find(sep);
  // A separator that ends the definition starts no value.
  if (first == std::string_view::npos || first + 1 == body.size()) return kNotFound;
  const std::string_view rest = body.substr(first + 1);
  return AnsiString(rest.substr(0, rest.find(sep)));
}

AnsiString SetVariableDefValue(const AnsiString& text, const AnsiString& name, const AnsiString& newValue,
                               const AnsiString& separator) {
  const AnsiString value = GetVariableDefValue(text, name, separator);
  if (value == kNotFound) return text;
  // Replaced directly (not through a replacement table), so that names and
  // values may hold ";" and "=".
  return AnsiString(ReplaceAll(text.view(), Definition(name, separator, value).view(),
                               Definition(name, separator, newValue).view()));
}

AnsiString RemoveVariableDef(const AnsiString& text, const AnsiString& name, const AnsiString& separator) {
  const AnsiString value = GetVariableDefValue(text, name, separator);
  if (value == kNotFound) return text;
  return AnsiString(ReplaceAll(text.view(), Definition(name, separator, value).view(), std::string_view()));
}
