/*
 * Keeps owned objects in an array of raw pointers, where a null pointer marks an empty slot. Add
 * picks a slot and StoreAt fills it, while DeleteAt, StoreAt and FreeAll tell releaseObserver, if
 * one is set, before they hand the outgoing object to ReleaseMathObject. Loops bounded by
 * lastIndex also test capacity, because lastIndex is 0 even in a table with no slots.
 */
#include "QolnLib/math/MathObjectContainer.h"

MathObjectContainer::MathObjectContainer(int32_t n) : slots(new SMathObject*[n > 0 ? n : 0]), capacity(n > 0 ? n : 0) {
  ClearSlots();
}

MathObjectContainer::~MathObjectContainer() { FreeAll(); }

void MathObjectContainer::ClearSlots() {
  // The constructor relies on this loop: new[] leaves the pointers uninitialised.
  for (int32_t i = 0; i < capacity; ++i) slots[i] = nullptr;
  lastIndex = 0;
}

int MathObjectContainer::FindIndexByName(const char* name) const {
  if (!name) name = "";
  const uint16_t hash = MathNameHash(name);
  for (int32_t i = 0; i <= lastIndex && i < capacity; ++i) {
    const SMathObject* o = slots[i];
    if (o && o->nameHash == hash && o->name == name) return i;
  }
  return -1;
}

int MathObjectContainer::IndexOf(const SMathObject* object) const {
  if (!object) return -1;
  for (int32_t i = 0; i <= lastIndex && i < capacity; ++i)
    if (slots[i] == object) return i;
  return -1;
}

int MathObjectContainer::DeleteByName(const char* name) {
  const int i = FindIndexByName(name);
  if (i >= 0) DeleteAt(i);
  return i;
}

void MathObjectContainer::DeleteAt(int index) {
  if (index < 0 || index >= capacity || !slots[index]) return;
  // With objects in slots 0 and 4, deleting slot 4 lowers lastIndex from 4 to 3, and searches then
  // pass over the empty slots 1 to 3.
  if (index == lastIndex && lastIndex > 0) --lastIndex;
  if (releaseObserver) releaseObserver->Releasing(slots[index]);
  // Emptied before the object goes, so a destructor that looks at the table
  // never finds it half destroyed.
  SMathObject* const gone = slots[index];
  slots[index] = nullptr;
  ReleaseMathObject(gone);
}

int MathObjectContainer::FindFreeSlot() const {
  for (int32_t i = 0; i < capacity; ++i)
    if (!slots[i]) return i;
  return -1;
}

void MathObjectContainer::StoreAt(SMathObject* object, int index) {
  if (index < 0 || index >= capacity) {
    ReleaseMathObject(object);
    return;
  }
  SMathObject* const replaced = slots[index];
  slots[index] = object;
  // Storing an object again in its own slot must not release it.
  if (replaced && replaced != object) {
    if (releaseObserver) releaseObserver->Releasing(replaced);
    ReleaseMathObject(replaced);
  }
  if (index > lastIndex) lastIndex = index;
}

void MathObjectContainer::FreeAll() {
  if (slots) {
    for (int32_t i = 0; i <= lastIndex && i < capacity; ++i) {
      if (slots[i] && releaseObserver) releaseObserver->Releasing(slots[i]);
      SMathObject* const gone = slots[i];
      slots[i] = nullptr;
      ReleaseMathObject(gone);
    }
  }
  lastIndex = 0;
}

int MathObjectContainer::Add(std::unique_ptr<SMathObject> object) {
  const int i = FindFreeSlot();
  // When no slot is free the unique_ptr keeps the object and destroys it on return.
  if (i >= 0) StoreAt(object.release(), i);
  return i;
}
