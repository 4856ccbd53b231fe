// A small set over the values First..Last of an enumeration, one bit per
// value in whole bytes: value e is bit e % 8 of byte e / 8 - First / 8. The
// engines pass keyboard and mouse state, cell drawing state and movement
// directions in it; it is copied and passed by its bytes.
#pragma once

#include <cstdint>

template <class E, int First, int Last>
class vSet {
  static_assert(0 <= First && First <= Last, "a set covers First..Last, from 0 up");

public:
  static constexpr int kBytes = Last / 8 - First / 8 + 1;

  uint8_t bytes[kBytes] = {};

  // Values outside First..Last are never members: including one does nothing.
  void Include(E value) {
    const int v = int(value);
    if (InRange(v)) bytes[ByteOf(v)] |= BitOf(v);
  }

  void Exclude(E value) {
    const int v = int(value);
    if (InRange(v)) bytes[ByteOf(v)] &= uint8_t(~BitOf(v));
  }

  bool Contains(E value) const {
    const int v = int(value);
    return InRange(v) && (bytes[ByteOf(v)] & BitOf(v)) != 0;
  }

  void Clear() {
    for (auto& b : bytes) b = 0;
  }

  bool IsEmpty() const {
    for (auto b : bytes)
      if (b != 0) return false;
    return true;
  }

  vSet& operator<<(E value) {
    Include(value);
    return *this;
  }

  vSet& operator>>(E value) {
    Exclude(value);
    return *this;
  }

  friend bool operator==(const vSet& a, const vSet& b) {
    for (int i = 0; i < kBytes; ++i)
      if (a.bytes[i] != b.bytes[i]) return false;
    return true;
  }

private:
  static bool InRange(int v) { return First <= v && v <= Last; }
  static int ByteOf(int v) { return v / 8 - First / 8; }
  static uint8_t BitOf(int v) { return uint8_t(1u << (v % 8)); }
};
