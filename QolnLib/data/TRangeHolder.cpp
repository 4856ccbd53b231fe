#include "QolnLib/data/TRangeHolder.h"

#include <algorithm>
#include <cstring>

#include "QolnLib/data/FpacketTexts.h"
#include "QolnLib/services/MessageBoxes.h"

namespace {

// The last address of the 32-bit space; also the start that marks a range
// removed by a merge.
constexpr uint64_t kTop = 0xFFFFFFFF;
// Window ends above every range's end, kept small enough for signed sums.
constexpr int64_t kAboveAll = int64_t(1) << 33;

// One past the range's last address.
uint64_t EndOf(const ONETRHDIAP& r) { return uint64_t(r.start) + r.length; }

void SetRangeName(ONETRHDIAP& r, const char* name) {
  std::memset(r.name, 0, sizeof r.name);
  if (name) std::memcpy(r.name, name, std::min(std::strlen(name), sizeof r.name - 1));
}

void Stop(const char* text) { StopMessage(AnsiString(text), AnsiString("Stop")); }

}  // namespace

int TRH_sort_function(const void* a, const void* b) {
  const ONETRHDIAP& x = *static_cast<const ONETRHDIAP*>(a);
  const ONETRHDIAP& y = *static_cast<const ONETRHDIAP*>(b);
  if (x.start != y.start) return x.start < y.start ? -1 : 1;
  // A removed range has no length, so it goes behind a real one of its start.
  if (x.length != y.length) return x.length > y.length ? -1 : 1;
  return 0;
}

TRangeHolder::TRangeHolder() : entries(std::make_unique<ONETRHDIAP[]>(kCapacity)) {}

void TRangeHolder::ClearAll() {
  for (int32_t i = 0; i < capacity; ++i) {
    ONETRHDIAP& r = entries[size_t(i)];
    r.start = r.length = 0;
    SetRangeName(r, nullptr);
    r.memory.Set(0);
  }
  count = 0;
}

void TRangeHolder::Assign(const TRangeHolder& other) {
  if (&other == this) return;
  ClearAll();
  count = std::min(other.count, capacity);
  for (int32_t i = 0; i < count; ++i) {
    ONETRHDIAP& r = entries[size_t(i)];
    const ONETRHDIAP& o = other.entries[size_t(i)];
    r.start = o.start;
    r.length = o.length;
    std::memcpy(r.name, o.name, sizeof r.name);
    r.memory = o.memory;
  }
}

bool TRangeHolder::AddDiap(uint64_t start, uint64_t length, const char* name, bool withMemory, uint8_t fill) {
  if (count >= capacity) {
    // Full: all ranges but the last are merged, their bytes carried over,
    // and the last is put back behind them as it was. When the bytes cannot
    // be carried over, the set stays as it was.
    TRangeHolder merged;
    const int32_t all = count;
    count = all - 1;
    const bool carried = OptimizeWithDataTo(merged);
    count = all;
    if (carried && merged.count < merged.capacity) {
      ONETRHDIAP& last = entries[size_t(all - 1)];
      ONETRHDIAP& copy = merged.entries[size_t(merged.count++)];
      copy.start = last.start;
      copy.length = last.length;
      std::memcpy(copy.name, last.name, sizeof copy.name);
      copy.memory = last.memory;
      Assign(merged);
    }
  }
  if (count >= capacity) {
    Stop(FpackText::kRangesFull);
    return false;
  }
  ONETRHDIAP& r = entries[size_t(count)];
  r.start = uint32_t(start);
  r.length = uint32_t(length);
  if (!(withMemory ? r.memory.Set(r.length, fill) : r.memory.Set(0))) return false;
  SetRangeName(r, name);
  ++count;
  return true;
}

bool TRangeHolder::DoOptimization() {
  const auto sort = [this] {
    std::sort(entries.get(), entries.get() + count,
              [](const ONETRHDIAP& a, const ONETRHDIAP& b) { return TRH_sort_function(&a, &b) < 0; });
  };
  sort();
  int newCount = count;
  while (RemoveIntersections(newCount)) {
    sort();
    count = newCount;
  }
  return false;
}

bool TRangeHolder::RemoveIntersections(int& newCount) {
  newCount = count;
  bool touched = false;
  for (int32_t i = 0; i < count - 1; ++i) {
    ONETRHDIAP& a = entries[size_t(i)];
    ONETRHDIAP& b = entries[size_t(i + 1)];
    if (EndOf(a) < b.start) continue;
    touched = true;
    if (EndOf(b) > EndOf(a)) a.length = uint32_t(std::min<uint64_t>(EndOf(b) - a.start, kTop));
    // The removed range keeps its memory until the set is cleared or the
    // entry is used again; a pass merges at most every second pair.
    b.start = uint32_t(kTop);
    b.length = 0;
    SetRangeName(b, nullptr);
    --newCount;
    ++i;
  }
  return touched;
}

bool TRangeHolder::AllocateMemory() {
  bool ok = true;
  for (int32_t i = 0; i < count; ++i) {
    ONETRHDIAP& r = entries[size_t(i)];
    if (!r.memory.Set(r.length, 0)) ok = false;
  }
  return ok;
}

char* TRangeHolder::GetMemoryOf(uint32_t address, uint32_t length) {
  for (int32_t i = 0; i < count; ++i) {
    ONETRHDIAP& r = entries[size_t(i)];
    if (r.start > address || EndOf(r) < uint64_t(address) + length) continue;
    // A merge may have made the range longer than the memory it holds.
    const uint64_t offset = address - r.start;
    if (!r.memory.data || offset + length > uint64_t(r.memory.size)) return nullptr;
    return r.memory.data + offset;
  }
  return nullptr;
}

bool TRangeHolder::OptimizeWithDataTo(TRangeHolder& destination) {
  if (&destination == this) return false;
  destination.ClearAll();
  bool anyMemory = false;
  for (int32_t i = 0; i < count; ++i) {
    const ONETRHDIAP& r = entries[size_t(i)];
    destination.AddDiap(r.start, r.length, r.name, false);
    anyMemory = anyMemory || r.memory.size > 0;
  }
  destination.DoOptimization();
  // Ranges without bytes stay without: a set of large ranges is not given
  // memory it never asked for.
  if (!anyMemory) return true;
  if (!destination.AllocateMemory()) {
    Stop(FpackText::kRangesCarry);
    return false;
  }
  for (int32_t i = 0; i < count; ++i) {
    const ONETRHDIAP& r = entries[size_t(i)];
    if (r.memory.size == 0) continue;
    const uint32_t n = std::min<uint32_t>(uint32_t(r.memory.size), r.length);
    char* at = destination.GetMemoryOf(r.start, n);
    if (!at) {
      Stop(FpackText::kRangesCarry);
      return false;
    }
    std::memcpy(at, r.memory.data, n);
  }
  return true;
}

bool TRangeHolder::FindDiapsIn(uint64_t from, uint64_t to, TRangeHolder& destination, bool clearFirst) const {
  if (&destination == this) return false;
  if (clearFirst) destination.ClearAll();
  const int64_t low = int64_t(std::min<uint64_t>(from, kAboveAll));
  const int64_t high = int64_t(std::min<uint64_t>(to, kAboveAll));
  bool ok = true;
  for (int32_t i = 0; i < count; ++i) {
    const ONETRHDIAP& r = entries[size_t(i)];
    const int64_t start = r.start;
    const int64_t end = start + int64_t(r.length) - 1;
    int64_t first;
    int64_t last;
    if (start <= low && low <= end) {
      first = low;
      last = std::min(end, high);
    } else if (start > low && end < high) {
      first = start;
      last = end;  // the whole range, also an empty one
    } else if (start > low && start <= high && high <= end) {
      first = start;
      last = high;
    } else {
      continue;
    }
    if (last < first && !(first == start && last == end)) continue;
    if (!destination.AddDiap(uint64_t(first), uint64_t(last - first + 1), r.name, false)) ok = false;
  }
  return ok;
}

bool TRangeHolder::CreateAntiRanges(TRangeHolder& destination, bool withEdges) const {
  if (&destination == this) return false;
  if (count == 0) return destination.AddDiap(0, kTop);
  bool ok = true;
  const ONETRHDIAP& first = entries[0];
  if (withEdges && first.start != 0) ok = destination.AddDiap(0, first.start) && ok;
  for (int32_t i = 0; i + 1 < count; ++i) {
    const uint64_t gap = EndOf(entries[size_t(i)]);
    const uint64_t next = entries[size_t(i + 1)].start;
    // An empty gap between touching ranges is a range too.
    if (next >= gap) ok = destination.AddDiap(gap, next - gap) && ok;
  }
  const uint64_t end = EndOf(entries[size_t(count - 1)]);
  if (withEdges && end <= kTop) ok = destination.AddDiap(end, kTop - end) && ok;
  return ok;
}

bool TRangeHolder::Substract(const TRangeHolder& other, TRangeHolder& result) const {
  if (&result == this || &result == &other) return false;
  TRangeHolder gaps;
  bool ok = other.CreateAntiRanges(gaps, true);
  for (int32_t i = 0; i < gaps.count; ++i) {
    const ONETRHDIAP& gap = gaps.entries[size_t(i)];
    if (gap.length == 0) continue;  // holds nothing
    if (!FindDiapsIn(gap.start, EndOf(gap) - 1, result, false)) ok = false;
  }
  return ok;
}
