// What a run worked out of each distinct text it met: the user agents (their
// robot id and one shared copy for the visits) and the URI endings (their URL
// kinds). A log repeats a few hundred such texts over millions of lines, so
// one look-up per distinct text saves most of the work.
//
// The parsing threads read and fill the table at once: a look-up takes no
// lock; a text not met before is added under the table's lock, where its
// value is made once. An entry stays where it is until Clear, which no other
// thread may overlap; the owner clears it at the start of a run, since the
// knowledge base may be reloaded between runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace shared_text_table_detail {
// Numbers the tables' fillings process-wide, so no two are ever the same.
inline std::atomic<uint64_t> fillings{0};
inline uint64_t NextFilling() { return fillings.fetch_add(1, std::memory_order_relaxed) + 1; }
}  // namespace shared_text_table_detail

template <class Value>
class SharedTextTable {
public:
  // Beyond this many texts Get answers null, so a log of endless distinct
  // texts cannot grow the table without bound.
  static constexpr size_t kMaxTexts = 65536;

  struct Entry {
    uint32_t mixed = 0;
    std::string text;
    Value value;
  };

  SharedTextTable() = default;
  SharedTextTable(const SharedTextTable&) = delete;
  SharedTextTable& operator=(const SharedTextTable&) = delete;

  // The entry of text, its value made by make() when the text is new; null
  // when the table is full. `hash` is any hash of the text the caller has at
  // hand (a record's field hash); equal texts must bring equal hashes.
  template <class Make>
  const Entry* Get(std::string_view text, uint32_t hash, Make&& make) {
    const uint32_t mixed = Mix(hash, text.size());
    if (const Entry* found = Find(table_.load(std::memory_order_acquire), text, mixed)) return found;
    std::lock_guard lock(mutex_);
    Table* table = table_.load(std::memory_order_relaxed);
    // Another thread may have added it since the look-up above.
    if (const Entry* found = Find(table, text, mixed)) return found;
    if (entries_.size() >= kMaxTexts) return nullptr;
    if (!table || (entries_.size() + 1) * 2 > table->size) table = Grow(table);
    // Made in place: a value may hold atomics, which do not move.
    std::unique_ptr<Entry> entry(new Entry{mixed, std::string(text), make()});
    Place(*table, entry.get());
    entries_.push_back(std::move(entry));
    return entries_.back().get();
  }

  void Clear() {
    std::lock_guard lock(mutex_);
    table_.store(nullptr, std::memory_order_relaxed);
    tables_.clear();
    entries_.clear();
    filling_.store(shared_text_table_detail::NextFilling(), std::memory_order_relaxed);
  }

  // A number of this filling of the table, new at every Clear and unlike any
  // other table's: what a thread worked out beside the table during one
  // filling (a run) is known stale by it.
  uint64_t Filling() const { return filling_.load(std::memory_order_relaxed); }

  size_t Size() {
    std::lock_guard lock(mutex_);
    return entries_.size();
  }

private:
  using Slot = std::atomic<const Entry*>;
  // A table of slots; a fuller one replaces it, and the ones before stay
  // until Clear, since a reader may still be looking into them (it finds
  // nothing new there and asks again under the lock).
  struct Table {
    size_t size;
    std::unique_ptr<Slot[]> slots;
  };
  static constexpr size_t kFirstSlots = 1024;

  static uint32_t Mix(uint32_t hash, size_t length) {
    uint32_t h = (hash & 0xFFFFu) ^ uint32_t(length) << 16;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
  }
  static const Entry* Find(const Table* table, std::string_view text, uint32_t mixed) {
    if (!table) return nullptr;
    const size_t mask = table->size - 1;
    for (size_t i = mixed & mask;; i = (i + 1) & mask) {
      const Entry* e = table->slots[i].load(std::memory_order_acquire);
      if (!e) return nullptr;
      if (e->mixed == mixed && e->text == text) return e;
    }
  }
  static void Place(Table& table, const Entry* entry) {
    const size_t mask = table.size - 1;
    size_t i = entry->mixed & mask;
    while (table.slots[i].load(std::memory_order_relaxed)) i = (i + 1) & mask;
    table.slots[i].store(entry, std::memory_order_release);
  }
  // With the lock held: a table four times the size holding every entry,
  // published once it is filled.
  Table* Grow(const Table* old) {
    auto table = std::make_unique<Table>();
    table->size = old ? old->size * 4 : kFirstSlots;
    table->slots = std::make_unique<Slot[]>(table->size);
    for (const std::unique_ptr<Entry>& e : entries_) Place(*table, e.get());
    tables_.push_back(std::move(table));
    table_.store(tables_.back().get(), std::memory_order_release);
    return tables_.back().get();
  }

  std::atomic<Table*> table_{nullptr};
  std::atomic<uint64_t> filling_{shared_text_table_detail::NextFilling()};
  std::mutex mutex_;
  std::vector<std::unique_ptr<Table>> tables_;
  std::vector<std::unique_ptr<Entry>> entries_;
};
