/*
 * Gives the neutral base answers of a host and turns the texts of variables into numbers. Both
 * typed getters fetch their text through the virtual GetVarValue, so a derived host that overrides
 * only that one changes their results as well.
 */
#include "QolnLib/services/vVariableValueSourcer.h"

#include <cmath>
#include <limits>

#include "QolnLib/services/Vformat.h"

AnsiString vVariableValueSourcer::GetVarValue(const AnsiString& /*name*/, bool* /*exists*/, bool /*raw*/) {
  return AnsiString();
}

bool vVariableValueSourcer::SendCommand(const AnsiString&, const AnsiString&, const AnsiString&, TMEM*) {
  return true;
}

bool vVariableValueSourcer::SendCommandArg(int, void*) { return true; }

bool vVariableValueSourcer::GetAnswer(AnsiString&) { return true; }

FPACK* vVariableValueSourcer::GetPacket(const AnsiString&) { return nullptr; }

long double vVariableValueSourcer::GetVarAsFloat(const AnsiString& name, bool* exists) {
  const AnsiString text = GetVarValue(name, exists, false);
  // GetVarValue may leave *exists untouched, as the base does, so the caller sets it to true
  // before the call.
  if (exists && !*exists) return 0;
  return StrToLDouble(text);
}

int vVariableValueSourcer::GetVarAsInt(const AnsiString& name, bool* exists) {
  const AnsiString text = GetVarValue(name, exists, false);
  if (exists && !*exists) return 0;
  const long double value = std::trunc(atoN(text));
  // A host's text may hold any number; converting one outside int is undefined.
  if (std::isnan(value)) return 0;
  // Held at the limit before the cast: the text 3000000000 gives 2147483647.
  if (value >= static_cast<long double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (value <= static_cast<long double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}
