// TSet<E>: a set over the values of an enumeration, shaped like the VCL's
// sets (Contains, << to include, >> to exclude). Values from 0 to 63 can be
// members; anything else is never a member, and including it does nothing.
#pragma once

#include <cstdint>
#include <initializer_list>

template <class E>
class TSet {
public:
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> values) {
    for (E v : values) Include(v);
  }

  constexpr bool Contains(E value) const { return (bits_ & Bit(value)) != 0; }
  constexpr TSet& Include(E value) { bits_ |= Bit(value); return *this; }
  constexpr TSet& Exclude(E value) { bits_ &= ~Bit(value); return *this; }
  constexpr TSet& operator<<(E value) { return Include(value); }
  constexpr TSet& operator>>(E value) { return Exclude(value); }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr void Clear() { bits_ = 0; }

  constexpr TSet operator+(TSet o) const { return FromInt(bits_ | o.bits_); }
  constexpr TSet operator-(TSet o) const { return FromInt(bits_ & ~o.bits_); }
  constexpr TSet operator*(TSet o) const { return FromInt(bits_ & o.bits_); }
  constexpr bool operator==(const TSet&) const = default;

  // Bit e stands for value e: the ordinal form that published set properties carry.
  constexpr uint64_t ToInt() const { return bits_; }
  static constexpr TSet FromInt(uint64_t bits) {
    TSet s;
    s.bits_ = bits;
    return s;
  }

private:
  static constexpr uint64_t Bit(E value) {
    const auto v = static_cast<long long>(value);
    return v >= 0 && v < 64 ? uint64_t(1) << v : 0;
  }
  uint64_t bits_ = 0;
};
