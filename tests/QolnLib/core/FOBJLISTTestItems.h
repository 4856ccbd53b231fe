// Items for the list tests: named objects that count how many of them are
// alive, so a test can see that a list deletes exactly what it owns.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "QolnLib/core/FOBJLIST.h"

namespace listtest {

inline int liveItems = 0;

struct Item : FOBJECT {
  int key = 0;  // sort key
  Item() { ++liveItems; }
  explicit Item(const char* n, int num = 0, int k = 0) : key(k) {
    ++liveItems;
    name = n;
    number = num;
  }
  Item(const Item& o) : FOBJECT(o), key(o.key) { ++liveItems; }
  Item& operator=(const Item& o) {
    number = o.number;
    name = o.name;
    key = o.key;
    return *this;
  }
  ~Item() override { --liveItems; }
};

// Sort() orders items by ascending key.
inline bool FObjListOutOfOrder(const Item& a, const Item& b) { return a.key > b.key; }

// A list of items named n0, n1, ... with numbers 0, 1, ...
inline void Fill(FOBJLIST<Item>& list, int n) {
  for (int i = 0; i < n; ++i) list.Add(new Item(("n" + std::to_string(i)).c_str(), i));
}

// The names in list order, read through the links only.
inline std::vector<std::string> Names(const FOBJLIST<Item>& list) {
  std::vector<std::string> out;
  for (auto* n = list.first; n; n = n->next) out.push_back(n->item->name.c_str());
  return out;
}

// Links, count, ends and the cache agree.
inline ::testing::AssertionResult Consistent(const FOBJLIST<Item>& list) {
  int n = 0;
  const FLISTOBJECT<Item>* prev = nullptr;
  for (auto* p = list.first; p; p = p->next, ++n) {
    if (p->prev != prev) return ::testing::AssertionFailure() << "bad prev at " << n;
    if (list.cachedIndex == n && list.cachedNode != p) return ::testing::AssertionFailure() << "cache names another node";
    prev = p;
  }
  if (list.last != prev) return ::testing::AssertionFailure() << "last is not the last node";
  if (n != list.count) return ::testing::AssertionFailure() << "count " << list.count << " but " << n << " nodes";
  if (list.cachedIndex >= list.count) return ::testing::AssertionFailure() << "cache beyond the list";
  if (list.cachedIndex < 0 && list.cachedNode) return ::testing::AssertionFailure() << "stale cache node";
  return ::testing::AssertionSuccess();
}

// An item made in large numbers, as a visit is: its node lives in room in
// front of it, in the same allocation.
struct RoomyItem {
  static constexpr size_t kRoom = 32;
  static inline int live = 0;
  int key;
  explicit RoomyItem(int k) : key(k) { ++live; }
  ~RoomyItem() { --live; }
  static void* operator new(size_t size) { return static_cast<char*>(::operator new(kRoom + size)) + kRoom; }
  static void operator delete(void* p) noexcept {
    if (p) ::operator delete(static_cast<char*>(p) - kRoom);
  }
};
static_assert(sizeof(FLISTOBJECT<RoomyItem>) <= RoomyItem::kRoom);

inline void* FObjListNodeRoom(RoomyItem& item) { return reinterpret_cast<char*>(&item) - RoomyItem::kRoom; }
inline bool FObjListOutOfOrder(const RoomyItem& a, const RoomyItem& b) { return a.key > b.key; }

}  // namespace listtest
