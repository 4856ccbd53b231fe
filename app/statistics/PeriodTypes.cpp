#include "app/statistics/PeriodTypes.h"

#include "QolnLib/services/vChanFilt.h"

namespace {

const char* const kPeriodTypeNames[kPeriodTypes] = {
    "By hours", "By day of week", "By day of month", "By month", "By date", "Populars",
};

}  // namespace

AnsiString GetPeriodTypeName(int8_t type, bool wrap) {
  if (type < 0 || type >= kPeriodTypes) return AnsiString();
  const char* name = kPeriodTypeNames[type];
  // Before the language tables exist (and in tools without them) the English
  // name is the text.
  AnsiString text = globalChanFilt ? globalChanFilt->Render(name, false) : AnsiString(name);
  if (wrap && !text.IsEmpty()) return "(" + text + ")";
  return text;
}
