#include "QolnLib/services/VariableDef.h"

#include <string>
#include <string_view>

namespace {

constexpr const char* kNotFound = "_NotFound";

// Every occurrence of from, left to right without overlaps, replaced by to.
// Replacing directly (not through a replacement table) lets names and values
// hold ";" and "=".
AnsiString ReplaceEveryOccurrence(const AnsiString& text, std::string_view from, std::string_view to) {
  const std::string_view v = text.view();
  std::string out;
  size_t last = 0;
  for (size_t at = v.find(from); at != std::string_view::npos; at = v.find(from, last)) {
    out.append(v, last, at - last);
    out.append(to);
    last = at + from.size();
  }
  if (last == 0) return text;
  out.append(v, last, std::string_view::npos);
  return AnsiString(std::move(out));
}

AnsiString Definition(const AnsiString& name, const AnsiString& separator, const AnsiString& value) {
  return "[" + name + separator + value + "]";
}

}  // namespace

AnsiString GetVariableDefValue(const AnsiString& text, const AnsiString& name, const AnsiString& separator) {
  if (separator.IsEmpty()) return kNotFound;
  const std::string_view v = text.view();
  const size_t at = v.find(("[" + name + separator).view());
  if (at == std::string_view::npos) return kNotFound;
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
  return ReplaceEveryOccurrence(text, Definition(name, separator, value).view(),
                                Definition(name, separator, newValue).view());
}

AnsiString RemoveVariableDef(const AnsiString& text, const AnsiString& name, const AnsiString& separator) {
  const AnsiString value = GetVariableDefValue(text, name, separator);
  if (value == kNotFound) return text;
  return ReplaceEveryOccurrence(text, Definition(name, separator, value).view(), std::string_view());
}
