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
  // A copy is a new object: it takes the name, never the holds on the original.
  SMathObject(const SMathObject& other) : name(other.name), nameHash(other.nameHash) {}
  SMathObject(SMathObject&& other) noexcept : name(std::move(other.name)), nameHash(other.nameHash) {}
  SMathObject& operator=(const SMathObject& other);
  SMathObject& operator=(SMathObject&& other) noexcept;
  // Virtual so that a slot table that owns objects of any kind frees them whole.
  virtual ~SMathObject() = default;

  void SetName(const AnsiString& newName);

private:
  friend class MathObjectHold;
  friend void ReleaseMathObject(SMathObject* object);
  int32_t holds_ = 0;     // evaluations using the object just now
  bool released_ = false;  // its owner let it go while it was held
};

// The hash under which a name is looked up (0 for an empty name).
uint16_t MathNameHash(const char* name);

// Keeps a named object alive while an evaluation uses it: a table that
// deletes the object meanwhile (a script redefining a function inside that
// function's own arguments or body) only lets go of it, and the last hold
// destroys it. Moves, never copies.
class MathObjectHold {
public:
  MathObjectHold() = default;
  explicit MathObjectHold(SMathObject* object);
  MathObjectHold(MathObjectHold&& other) noexcept;
  MathObjectHold& operator=(MathObjectHold&& other) noexcept;
  ~MathObjectHold();

  static bool IsHeld(const SMathObject* object) { return object && object->holds_ > 0; }

private:
  void Reset();
  SMathObject* object_ = nullptr;
};

// What an owner does to an object it lets go: destroys it now, or, while it
// is held, leaves that to the last hold.
void ReleaseMathObject(SMathObject* object);
