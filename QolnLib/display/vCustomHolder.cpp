/*
 * Keeps the one counter and turns keys into text; keys made while the counter stands still share a
 * creation count.
 */
#include "QolnLib/display/vCustomHolder.h"

#include <string>

#include "QolnLib/services/Vformat.h"

int32_t vCustomHolder::compoCreatCounter = 0;

IDSTR::IDSTR(double v) : value(v), creationCount(vCustomHolder::compoCreatCounter) {}

AnsiString vCustomHolder::GetIDAsString(const AnsiString& separator) const {
  return DoubleToStrAsIs(ID.value, 15) + separator + AnsiString(std::to_string(ID.creationCount)) + separator +
         AnsiString(std::to_string(ID.extra));
}
