/*
 * Looks keys up in a case table that is parsed anew on each call. GetCaseValue does the lookup and
 * the fallback; the other two functions read its answer as a number or as a template.
 */
#include "QolnLib/services/CaseValue.h"

#include <string>
#include <string_view>

#include "QolnLib/services/OBJEQU_HOLDER.h"
#include "QolnLib/services/Vformat.h"

AnsiString GetCaseValue(const AnsiString& key, const AnsiString& cases, bool byValue) {
  OBJEQU_HOLDER holder;
  holder.AddBreaked(cases);
  AnsiString value = byValue ? holder.GetNameByValue(key) : holder.GetValue(key);
  // An entry that exists but has an empty value also falls back to the default.
  if (value.IsEmpty()) value = holder.GetValue("default");
  return value;
}

long double GetCaseFloat(const AnsiString& key, const AnsiString& cases, bool byValue) {
  return StrToLDouble(GetCaseValue(key, cases, byValue));
}

AnsiString ConvertAssociation(const AnsiString& key, const AnsiString& cases) {
  const AnsiString command = GetCaseValue(key, cases, false);
  // Replaced directly, so that a key holding ";" or "=" is put in as it is.
  const std::string_view v = command.view();
  std::string out;
  size_t last = 0;
  // The search resumes after the placeholder in the template, so a "%v" inside key is not expanded
  // again.
  for (size_t at = v.find("%v"); at != std::string_view::npos; at = v.find("%v", last)) {
    out.append(v, last, at - last);
    out.append(key.view());
    last = at + 2;
  }
  out.append(v, last, std::string_view::npos);
  return AnsiString(std::move(out));
}
