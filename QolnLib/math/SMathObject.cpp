/*
 * Keeps each object's name and hash in step and decides when an object dies. Holds count
 * themselves on the object; releasing a held object only marks it, and the last hold to go then
 * deletes it.
 */
#include "QolnLib/math/SMathObject.h"

#include <utility>

#include "QolnLib/core/Optimum.h"

uint16_t MathNameHash(const char* name) {
  // The cut to 16 bits lets different names share a hash, so a match still needs the text
  // compared.
  return static_cast<uint16_t>(name && *name ? GetStrHashCode(name) : 0);
}

// The hold count and release mark stay untouched, since they belong to this object and not to its
// value.
SMathObject& SMathObject::operator=(const SMathObject& other) {
  name = other.name;
  nameHash = other.nameHash;
  return *this;
}

SMathObject& SMathObject::operator=(SMathObject&& other) noexcept {
  name = std::move(other.name);
  nameHash = other.nameHash;
  return *this;
}

void SMathObject::SetName(const AnsiString& newName) {
  name = newName;
  nameHash = MathNameHash(name.c_str());
}

MathObjectHold::MathObjectHold(SMathObject* object) : object_(object) {
  if (object_) ++object_->holds_;
}

MathObjectHold::MathObjectHold(MathObjectHold&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}

MathObjectHold& MathObjectHold::operator=(MathObjectHold&& other) noexcept {
  if (this != &other) {
    Reset();
    object_ = std::exchange(other.object_, nullptr);
  }
  return *this;
}

MathObjectHold::~MathObjectHold() { Reset(); }

void MathObjectHold::Reset() {
  // The pointer is cleared first, so a second Reset cannot count the same hold down twice.
  SMathObject* const object = std::exchange(object_, nullptr);
  if (object && --object->holds_ == 0 && object->released_) delete object;
}

void ReleaseMathObject(SMathObject* object) {
  if (!object) return;
  if (object->holds_ > 0) object->released_ = true;
  else delete object;
}
