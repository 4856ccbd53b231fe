// VDOChange: one appearance change of a text-editor line, a plain 4-byte record
// that arrays copy as raw bytes.
#pragma once

#include <cstdint>
#include <type_traits>

struct VDOChange {
  int8_t kind;     // the change kind; index tables order records by it, signed
  uint8_t unused;  // no meaning; zeroed so copies stay deterministic
  uint16_t value;  // bit 15 marks the end of a range, bits 0-14 the number

  VDOChange() : kind(12), unused(0), value(0) {}

  bool operator>(const VDOChange& o) const { return kind > o.kind; }
  bool operator<(const VDOChange& o) const { return kind < o.kind; }
};

static_assert(sizeof(VDOChange) == 4);
static_assert(std::is_trivially_copyable_v<VDOChange>);
