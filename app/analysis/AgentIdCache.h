// The ids that the user-agent look-ups gave for each distinct agent text of a
// run. A log repeats a few hundred agent texts over millions of lines, and
// each look-up searches the text for every substring of every entry, so one
// look-up per distinct text saves most of that work. The owner clears it at
// the start of a run: the knowledge base may be reloaded between runs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class AgentIdCache {
public:
  // Beyond this many texts new ones are looked up every time, so a log of
  // endless distinct agents cannot grow the cache without bound.
  static constexpr size_t kMaxTexts = 65536;

  // `hash` is any hash of the text that the caller has at hand (the record's
  // field hash); equal texts must bring equal hashes.
  template <class LookUp>
  int Get(std::string_view text, uint32_t hash, LookUp&& lookUp) {
    const uint32_t mixed = Mix(hash, text.size());
    if (!slots_.empty()) {
      for (size_t i = mixed & mask_;; i = (i + 1) & mask_) {
        const Slot& slot = slots_[i];
        if (slot.entry < 0) break;
        const Entry& e = entries_[size_t(slot.entry)];
        if (slot.mixed == mixed && e.text == text) return e.id;
      }
    }
    const int id = lookUp();
    if (entries_.size() < kMaxTexts) Insert(text, mixed, id);
    return id;
  }
  void Clear() {
    entries_.clear();
    slots_.clear();
    mask_ = 0;
  }

private:
  struct Entry {
    std::string text;
    int id;
  };
  struct Slot {
    uint32_t mixed = 0;
    int32_t entry = -1;
  };
  static uint32_t Mix(uint32_t hash, size_t length) {
    uint32_t h = (hash & 0xFFFFu) ^ uint32_t(length) << 16;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
  }
  void Place(uint32_t mixed, int32_t entry) {
    size_t i = mixed & mask_;
    while (slots_[i].entry >= 0) i = (i + 1) & mask_;
    slots_[i] = Slot{mixed, entry};
  }
  void Insert(std::string_view text, uint32_t mixed, int id) {
    if ((entries_.size() + 1) * 2 > slots_.size()) {
      std::vector<Slot> old = std::move(slots_);
      slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
      mask_ = slots_.size() - 1;
      for (const Slot& s : old)
        if (s.entry >= 0) Place(s.mixed, s.entry);
    }
    entries_.push_back(Entry{std::string(text), id});
    Place(mixed, int32_t(entries_.size() - 1));
  }

  std::vector<Entry> entries_;
  std::vector<Slot> slots_;
  size_t mask_ = 0;
};
