// The root of the math engine's named objects: values and function objects.
// Objects are found by name through a 16-bit hash of it, compared before the
// text; whoever names an object therefore names it through SetName, which keeps
// the two together.
#pragma once

#include <cstdint>

#include "platform/rtl/AnsiString.h"

class SMathObject {
public:
  AnsiString name;  // empty for anonymous intermediate values
  uint16_t nameHash = 0;

  SMathObject() = default;
  SMathObject(const SMathObject&) = default;
  SMathObject& operator=(const SMathObject&) = default;
  // Virtual so that a slot table that owns objects of any kind frees them whole.
  virtual ~SMathObject() = default;

  void SetName(const AnsiString& newName);
};

// The hash under which a name is looked up (0 for an empty name).
uint16_t MathNameHash(const char* name);
