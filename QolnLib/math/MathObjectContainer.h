// A fixed-capacity slot table of named math objects, which it owns. Objects
// are found by name (hash first, then the exact text); names need not be
// unique, and a search takes the lowest slot. Deleting an object takes it out
// of its slot at once; one that an evaluation holds (MathObjectHold) is
// destroyed when the hold goes.
//
// lastIndex is the highest slot ever raised to and not yet given back: storing
// above it raises it, deleting the object at it lowers it by one only (the slot
// below may be empty too), emptying the table sets it to 0. Searches visit
// slots 0 to lastIndex, so every used slot must lie at or below it.
#pragma once

#include <cstdint>
#include <memory>

#include "QolnLib/math/SMathObject.h"

// Hears of every object a table is about to let go, whoever asked for it.
class MathObjectReleaseObserver {
public:
  virtual void Releasing(SMathObject* object) = 0;

protected:
  ~MathObjectReleaseObserver() = default;
};

class MathObjectContainer {
public:
  std::unique_ptr<SMathObject*[]> slots;
  int32_t capacity = 0;
  int32_t lastIndex = 0;
  MathObjectReleaseObserver* releaseObserver = nullptr;  // not owned

  // A table of capacity empty slots (variables take 500, functions 200).
  explicit MathObjectContainer(int32_t capacity);
  MathObjectContainer(const MathObjectContainer&) = delete;
  MathObjectContainer& operator=(const MathObjectContainer&) = delete;
  ~MathObjectContainer();

  // Empties every slot without freeing what was there.
  void ClearSlots();
  // The first slot from 0 to lastIndex holding name (null reads as empty), or -1.
  int FindIndexByName(const char* name) const;
  // The slot that holds this very object, or -1.
  int IndexOf(const SMathObject* object) const;
  // Destroys the first object of that name and returns its slot, or -1.
  int DeleteByName(const char* name);
  // Destroys the object in slot index, if any, as DeleteByName does.
  void DeleteAt(int index);
  // The lowest empty slot, or -1 when the table is full.
  int FindFreeSlot() const;
  // Takes ownership of object in slot index.
  void StoreAt(SMathObject* object, int index);
  // Destroys every object in slots 0 to lastIndex; lastIndex becomes 0.
  void FreeAll();

  // Stores object in the lowest empty slot and returns it; a full table
  // destroys the object and returns -1.
  int Add(std::unique_ptr<SMathObject> object);

  SMathObject* At(int index) const { return index >= 0 && index < capacity ? slots[index] : nullptr; }
};
