#include "QolnLib/math/SMathObject.h"

#include "QolnLib/core/Optimum.h"

uint16_t MathNameHash(const char* name) {
  return static_cast<uint16_t>(name && *name ? GetStrHashCode(name) : 0);
}

void SMathObject::SetName(const AnsiString& newName) {
  name = newName;
  nameHash = MathNameHash(name.c_str());
}
