// Growable contiguous arrays: vSimpleArray<T> (buffer, count, capacity, growth
// step, behaviour flags) and vArray<T> (adds a clearing value and sort-order
// fields). Owners read `data`, `count` and `capacity` directly; `At` is the
// checked access. Errors are thrown as plain texts, caught as const char*.
//
// Storage: element types that are trivially copyable live in malloc/realloc
// memory, so growing a large array (an index of pointers, say) lets the
// allocator extend the block in place instead of copying it. Other element
// types get new T[n] / delete[]: every slot of a buffer is constructed, and
// every slot is destroyed when the buffer goes.
//
// Outside the callers' contract (negative sizes, positions past the end) the
// arrays do nothing harmful instead of touching memory they do not own:
// negative sizes are ignored, a negative `At` index throws like one past the
// end, `InsertSpace` clamps its position into 0..count.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "QolnLib/core/Optimum.h"
#include "QolnLib/core/vObject.h"
#include "platform/rtl/PagesNow.h"

// Behaviour bits of vSimpleArray::flags.
enum vArrayFlag : uint8_t {
  ElementWiseCopy = 0x01,        // copy and move through T's assignment; no raw zero fill
  Growable = 0x02,               // At and InsertSpace may grow past the end
  InitNewSlots = 0x04,           // new slots get the clearing value (or zero bytes)
  AdaptiveStep = 0x08,           // each SetCapacity(n) sets growStep to n / 2
  ClearingValueAttached = 0x10,  // vArray: the clearing value belongs to someone else
};

template <class T>
class vArray;

namespace vArrayDetail {

template <class U>
std::true_type IsArrayTest(const vArray<U>*);
std::false_type IsArrayTest(...);

// Arrays stored as elements are copied through vArray::Assign (virtual, so a
// derived array can bring its own extra state along), everything else
// through its assignment.
template <class T>
inline constexpr bool kIsArray = decltype(IsArrayTest(static_cast<T*>(nullptr)))::value;

template <class T>
inline void CopyOne(T& dst, const T& src) {
  if constexpr (kIsArray<T>) {
    if (&dst != &src) dst.Assign(&src);
  } else {
    dst = src;
  }
}

// The Optimum routines count in 32 bits; very large blocks go in chunks.
inline constexpr size_t kRawChunk = size_t(1) << 30;

inline void RawCopy(const void* from, void* to, size_t bytes) {
  auto* f = static_cast<const unsigned char*>(from);
  auto* t = static_cast<unsigned char*>(to);
  while (bytes > 0) {
    size_t part = bytes < kRawChunk ? bytes : kRawChunk;
    VCopyMemFromTo(f, t, unsigned(part));
    f += part;
    t += part;
    bytes -= part;
  }
}

inline void RawZero(void* p, size_t bytes) {
  auto* t = static_cast<unsigned char*>(p);
  while (bytes > 0) {
    size_t part = bytes < kRawChunk ? bytes : kRawChunk;
    VZeroMem(t, unsigned(part));
    t += part;
    bytes -= part;
  }
}

}  // namespace vArrayDetail

template <class T>
class vSimpleArray : public vObject {
public:
  // Also reachable as members, for code that names them through the class.
  static constexpr uint8_t ElementWiseCopy = ::ElementWiseCopy;
  static constexpr uint8_t Growable = ::Growable;
  static constexpr uint8_t InitNewSlots = ::InitNewSlots;
  static constexpr uint8_t AdaptiveStep = ::AdaptiveStep;
  static constexpr uint8_t ClearingValueAttached = ::ClearingValueAttached;

  T* data = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;
  uint16_t growStep = 6;
  uint8_t flags = Growable | AdaptiveStep;

  vSimpleArray() = default;

  // A copy has the source's step, behaviour and elements, in a buffer of its own.
  vSimpleArray(const vSimpleArray& src) : growStep(src.growStep), flags(uint8_t(src.flags & ~ClearingValueAttached)) {
    CopyElementsFrom(src);
  }

  vSimpleArray(vSimpleArray&& src) noexcept
      : data(src.data), count(src.count), capacity(src.capacity), growStep(src.growStep), flags(src.flags) {
    src.data = nullptr;
    src.count = 0;
    src.capacity = 0;
  }

  // Virtual operations, in this slot order: derived arrays (the text class,
  // the index-table arrays) rely on it.
  ~vSimpleArray() override { ReleaseBuffer(); }

  virtual bool HasClearingValue() const { return false; }

  virtual void Changed() {}

  virtual void ReleaseClearingValue() {}

  virtual void SetClearingValue(T* /*value*/) { throw "SetClearingValue is abstract"; }

  virtual void SetClearingValue(const T& /*value*/) {}

  virtual void SetClearingValue(T& /*value*/) {}

  virtual T* GetClearingValue() const { return nullptr; }

  // Opens n slots at pos (INT_MAX: at the end).
  virtual void InsertSpace(int pos, int n) {
    if (n < 0) return;
    if (pos == INT_MAX || pos > count) pos = count;
    if (pos < 0) pos = 0;
    if (!(flags & Growable) && int64_t(pos) + n >= count) return;
    const int32_t old = count;
    if (n >= 1) {
      if (int64_t(old) + n > INT32_MAX) throw std::bad_alloc();
      if (old + n <= capacity)
        count = old + n;
      else
        SetSize(old + n);
    }
    if (pos >= old) {
      if (flags & InitNewSlots) FillRange(pos, n, nullptr);
      return;
    }
    if (n > 0) {
      if (RawAllowed(flags)) {
        std::memmove(static_cast<void*>(data + pos + n), static_cast<const void*>(data + pos), size_t(old - pos) * sizeof(T));
      } else {
        for (int32_t i = old - 1; i >= pos; --i) vArrayDetail::CopyOne(data[i + n], data[i]);
      }
      if (flags & InitNewSlots) FillRange(pos, n, nullptr);
    }
    Changed();
  }

  // Removes n elements at pos; a negative n removes to the end. The buffer
  // keeps its size.
  virtual void Delete(int pos, int n) {
    if (pos >= count) return;
    ClipRange(pos, n);
    if (n > 0) {
      const int32_t tail = count - pos - n;
      if (RawAllowed(flags)) {
        std::memmove(static_cast<void*>(data + pos), static_cast<const void*>(data + pos + n), size_t(tail) * sizeof(T));
      } else {
        for (int32_t i = pos; i < pos + tail; ++i) vArrayDetail::CopyOne(data[i], data[i + n]);
      }
      count -= n;
    }
    Changed();
  }

  // Gives an array without a buffer one of n slots; count stays. On an array
  // that has a buffer it reallocates, keeping what fits.
  virtual void Allocate(int n) {
    if (n < 0) return;
    if (n == 0) {
      ReleaseBuffer();
      return;
    }
    Reallocate(n);
  }

  // Reallocates to exactly n slots. The new buffer is made before anything
  // changes, so a failed allocation leaves the array as it was.
  virtual void SetCapacity(int n) {
    if (n < 0) return;
    if (n == 0) {
      ReleaseBuffer();
      return;
    }
    Reallocate(n);
    if (flags & AdaptiveStep) {
      growStep = uint16_t(uint32_t(n) >> 1);  // only the low 16 bits survive from 131072 on
      if (growStep == 0) growStep = 1;
    }
    Changed();
  }

  void Add(const T& value) {
    if (count >= capacity) [[unlikely]] {
      AddGrowing(value);
      return;
    }
    vArrayDetail::CopyOne(data[count], value);
    ++count;
  }

  // Appends one slot, not initialised, and returns its address.
  T* AddNew() {
    if (count >= capacity) [[unlikely]]
      Grow();
    return &data[count++];
  }

  // Address of element i; extends count (and, when Growable, the buffer).
  T* At(int i) {
    if (i < 0) throw "Index out of range";
    if (i < count) return &data[i];
    if (i < capacity) {
      count = i + 1;
      return &data[i];
    }
    if (!(flags & Growable)) throw "Index out of range";
    if (i == INT_MAX) throw std::bad_alloc();
    SetSize(i + 1);
    return &data[i];
  }

  // Makes count n with a buffer of exactly n slots.
  void SetSize(int n) {
    if (n < 0) return;
    if (n == 0) {
      ReleaseBuffer();
      return;
    }
    if (n == count) return;
    const int32_t oldCapacity = capacity;
    SetCapacity(n);
    count = n;
    if (flags & InitNewSlots) FillRange(oldCapacity, n - oldCapacity, nullptr);
    Changed();
  }

  // Discards the contents, then SetSize(n) and, given a value, fills with it.
  void Recreate(int n, const T* value = nullptr) {
    std::unique_ptr<T> keep;
    if (value && Holds(value)) {  // the value would go with the old buffer
      keep = MakeCopy(*value);
      value = keep.get();
    }
    ReleaseBuffer();
    SetSize(n);
    if (value)
      for (int32_t i = 0; i < count; ++i) vArrayDetail::CopyOne(data[i], *value);
  }

  // Sets a range to value, else to the clearing value, else (raw arrays) to
  // zero bytes. Never calls Changed.
  void FillRange(int pos, int n, const T* value = nullptr) {
    if (n <= 0 || pos >= count) return;
    ClipRange(pos, n);
    if (n <= 0) return;
    if (!value && HasClearingValue()) value = GetClearingValue();
    if (value) {
      if constexpr (std::is_trivially_copyable_v<T>) {
        const T v = *value;
        for (int32_t i = pos; i < pos + n; ++i) data[i] = v;
      } else {
        for (int32_t i = pos; i < pos + n; ++i) vArrayDetail::CopyOne(data[i], *value);
      }
    } else if (RawAllowed(flags)) {
      vArrayDetail::RawZero(data + pos, size_t(n) * sizeof(T));
    }
  }

  // Inserts n elements of src (all when n is -1), from srcPos, at pos. On an
  // array that is not Growable, a range reaching the end overwrites instead.
  void InsertArray(int pos, const vSimpleArray<T>& src, int n = -1, int srcPos = 0) {
    if (&src == this) {  // inserting would move the very elements being read
      vSimpleArray<T> copy;
      copy.flags = flags;
      copy.CopyElementsFrom(src);
      InsertArray(pos, copy, n, srcPos);
      return;
    }
    if (!(flags & Growable) && pos >= count) return;
    if (n == -1) n = src.count;
    if (pos == INT_MAX || pos > count) pos = count;
    if (pos < 0) {
      srcPos -= pos;
      n += pos;
      pos = 0;
    }
    if (n < 0) return;
    // Only src's elements are read, never slots past its count.
    if (srcPos < 0) return;
    if (int64_t(srcPos) + n > src.count) n = srcPos >= src.count ? 0 : src.count - srcPos;
    if (!(flags & Growable) && int64_t(pos) + n > count) n = count - pos;
    InsertSpace(pos, n);
    CopyElements(src.data + srcPos, data + pos, n, RawAllowed(uint8_t(flags | src.flags)));
    Changed();
  }

  // Makes dst a copy of the range (a negative n copies to the end); the
  // clearing value is not copied.
  void CopyRangeTo(vSimpleArray<T>& dst, int pos, int n) const {
    if (&dst == this) {  // dst's buffer is released first, so read from a copy
      vSimpleArray<T> copy;
      copy.flags = flags;
      copy.CopyElementsFrom(*this);
      copy.CopyRangeTo(dst, pos, n);
      return;
    }
    dst.ReleaseBuffer();
    if (pos >= count) return;
    ClipRange(pos, n);
    if (n <= 0) return;
    dst.Recreate(n);
    CopyElements(data + pos, dst.data, n, RawAllowed(uint8_t(flags | dst.flags)));
  }

  // Copies the elements and the clearing value (always as an owned copy); a
  // null src empties the array.
  void Assign(const vSimpleArray<T>* src) {
    if (src == this) return;
    if (!src) {
      SetSize(0);
      return;
    }
    if (src->HasClearingValue())
      SetClearingValue(static_cast<const T&>(*src->GetClearingValue()));
    else
      ReleaseClearingValue();
    Recreate(src->count);
    CopyElements(src->data, data, src->count, RawAllowed(uint8_t(flags | src->flags)));
    Changed();
  }

  // Copies the elements only, each through its assignment.
  vSimpleArray& operator=(const vSimpleArray& src) {
    if (&src == this) return *this;
    Recreate(src.count);
    CopyElements(src.data, data, src.count, false);
    Changed();
    return *this;
  }

  // Takes src's elements with their buffer, its own buffer given up first:
  // a table filled elsewhere becomes this one without a second copy of it
  // standing, and its growth step with them. src is left empty; the
  // behaviour flags stay each array's own.
  void TakeElements(vSimpleArray& src) {
    if (&src == this) return;
    ReleaseBuffer();
    growStep = src.growStep;
    data = std::exchange(src.data, nullptr);
    count = std::exchange(src.count, 0);
    capacity = std::exchange(src.capacity, 0);
    src.Changed();
    Changed();
  }

  int IndexOf(const T& value) const {
    for (int32_t i = 0; i < count; ++i)
      if (data[i] == value) return i;
    return -1;
  }

protected:
  static constexpr bool kRawStorage = std::is_trivially_copyable_v<T>;

  // Raw bytes only for element types where that is the same as assigning;
  // a type with copy semantics of its own is never byte-copied, flag or not.
  static bool RawAllowed(uint8_t f) { return kRawStorage && !(f & ElementWiseCopy); }

  bool Holds(const T* p) const {
    std::less<const T*> less;
    return data && !less(p, data) && less(p, data + capacity);
  }

  static std::unique_ptr<T> MakeCopy(const T& value) {
    std::unique_ptr<T> copy(new T);
    vArrayDetail::CopyOne(*copy, value);
    return copy;
  }

  static void CopyElements(const T* from, T* to, int32_t n, bool raw) {
    if (n <= 0) return;
    if constexpr (kRawStorage) {
      if (raw) {
        vArrayDetail::RawCopy(from, to, size_t(n) * sizeof(T));
        return;
      }
    }
    for (int32_t i = 0; i < n; ++i) vArrayDetail::CopyOne(to[i], from[i]);
  }

  // Delete's clipping: a negative position shortens the range, a negative
  // count reaches to the end. A range wholly before index 0 is empty.
  void ClipRange(int& pos, int& n) const {
    if (pos < 0) {
      if (n >= 0) n = n + pos < 0 ? 0 : n + pos;
      pos = 0;
    }
    if (n < 0 || int64_t(pos) + n > count) n = count - pos;
  }

  void ReleaseBuffer() {
    if (data) {
      if constexpr (kRawStorage)
        std::free(data);
      else
        delete[] data;
    }
    data = nullptr;
    count = 0;
    capacity = 0;
  }

  // Replaces the buffer by one of exactly n > 0 slots holding the first
  // min(count, n) elements; the array is untouched if allocation fails.
  void Reallocate(int32_t n) {
    const int32_t kept = count < n ? count : n;
    if constexpr (kRawStorage) {
      void* p = std::realloc(static_cast<void*>(data), size_t(n) * sizeof(T));
      if (!p) throw std::bad_alloc();
      data = static_cast<T*>(p);
      if constexpr (!std::is_trivially_default_constructible_v<T>) {
        // Slots of a new buffer are constructed, as new T[n] would do: all
        // of their pages are written now, so they are asked for at once.
        if (n > kept) PagesNow(data + kept, size_t(n - kept) * sizeof(T));
        for (int32_t i = kept; i < n; ++i) ::new (static_cast<void*>(data + i)) T;
      }
    } else {
      std::unique_ptr<T[]> fresh(new T[size_t(n)]);
      for (int32_t i = 0; i < kept; ++i) vArrayDetail::CopyOne(fresh[i], data[i]);
      delete[] data;
      data = fresh.release();
    }
    count = kept;
    capacity = n;
  }

  void Grow() {
    const int64_t want = int64_t(count) + (growStep ? growStep : 1);
    if (want > INT32_MAX) throw std::bad_alloc();
    SetCapacity(int32_t(want));
  }

  void AddGrowing(const T& value) {
    if (Holds(&value)) {  // the value lives in the buffer that growing replaces
      std::unique_ptr<T> keep = MakeCopy(value);
      Grow();
      vArrayDetail::CopyOne(data[count], *keep);
    } else {
      Grow();
      vArrayDetail::CopyOne(data[count], value);
    }
    ++count;
  }

  // Fills an empty array with src's elements, without calling Changed.
  void CopyElementsFrom(const vSimpleArray<T>& src) {
    if (src.count == 0) return;
    Reallocate(src.count);
    count = src.count;
    CopyElements(src.data, data, src.count, RawAllowed(uint8_t(flags | src.flags)));
  }
};

template <class T>
class vArray : public vSimpleArray<T> {
  using Base = vSimpleArray<T>;

public:
  uint8_t contentOrder = 0;  // VSORTORDER the elements were last sorted in place
  int32_t spareIndex = -1;
  T* clearingValue = nullptr;  // owned unless ClearingValueAttached
  int32_t sortOrder = 0;       // VSORTORDER an index table's contents follow

  vArray() = default;

  // A copy owns its elements and its clearing value.
  vArray(const vArray& src) : Base() {
    this->growStep = src.growStep;
    this->flags = uint8_t(src.flags & ~ClearingValueAttached);
    Assign(&src);
  }

  vArray(vArray&& src) noexcept
      : Base(std::move(src)),
        contentOrder(src.contentOrder),
        spareIndex(src.spareIndex),
        clearingValue(src.clearingValue),
        sortOrder(src.sortOrder) {
    src.clearingValue = nullptr;
  }

  ~vArray() override { ReleaseClearingValue(); }

  bool HasClearingValue() const override { return clearingValue != nullptr; }

  // An attached value stays: it is not ours to free.
  void ReleaseClearingValue() override {
    if (clearingValue && !(this->flags & ClearingValueAttached)) {
      DeleteValue(clearingValue);
      clearingValue = nullptr;
    }
  }

  // Attaches value without owning it; null leaves no clearing value but both flags set.
  void SetClearingValue(T* value) override {
    if (value && value == clearingValue) {  // releasing first would free the very value
      this->flags |= InitNewSlots;
      return;
    }
    ReleaseClearingValue();
    this->flags |= ClearingValueAttached | InitNewSlots;
    clearingValue = value;
  }

  // Stores an owned copy of value. The copy is made before the old value is
  // released, so value may be the current clearing value itself.
  void SetClearingValue(const T& value) override {
    std::unique_ptr<T> copy = Base::MakeCopy(value);
    ReleaseClearingValue();
    this->flags = uint8_t((this->flags & ~ClearingValueAttached) | InitNewSlots);
    clearingValue = copy.release();
  }

  void SetClearingValue(T& value) override { SetClearingValue(static_cast<const T&>(value)); }

  T* GetClearingValue() const override { return clearingValue; }

  // Base::Assign, then the sort-order fields. Null empties and copies nothing else.
  virtual void Assign(const vArray<T>* src) {
    if (src == this) return;
    Base::Assign(src);
    if (!src) return;
    contentOrder = src->contentOrder;
    spareIndex = src->spareIndex;
    sortOrder = src->sortOrder;
  }
  using Base::Assign;
  void Assign(std::nullptr_t) { Assign(static_cast<const vArray<T>*>(nullptr)); }

  // Elements only, as for the simple array: the clearing value and the
  // sort-order fields stay.
  vArray& operator=(const vArray& src) {
    Base::operator=(src);
    return *this;
  }
  using Base::operator=;

private:
  // Out of line: inlined into an owner that attached a local variable, the
  // compiler cannot see that the flag rules the delete out and warns.
  [[gnu::noinline]] static void DeleteValue(T* value) { delete value; }
};
