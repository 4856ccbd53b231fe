// vDualList<T>: an owning list (FOBJLIST<T>) that also keeps its item
// pointers in list order in `itemPtrs`, so item i is itemPtrs.data[i] in
// constant time while insertion, deletion and ownership stay the list's.
// Two optional callbacks watch items arriving (`onAdd`, after) and leaving
// (`onRemove`, before); unset, they cost one test.
//
// The index is consistent after every operation of this class. Changes made
// through FOBJLIST's own operations (reached as list.FOBJLIST<T>::Add(...)
// and so on) leave it stale until UpdateIndex(itemPtrs) runs.
#pragma once

#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <vector>

#include "QolnLib/core/FOBJLIST.h"
#include "QolnLib/core/Optimum.h"
#include "QolnLib/core/vArray.h"

template <class T>
class vDualList : public FOBJLIST<T> {
  using Base = FOBJLIST<T>;
  using Node = typename Base::Node;

public:
  vArray<T*> itemPtrs;
  std::function<void(T*)> onRemove;
  std::function<void(T*)> onAdd;

  vDualList() = default;

  // itemPtrs goes first, then the base deletes the nodes with their items;
  // onRemove is not called.
  ~vDualList() override = default;

  // Appends the item (ownership passes to the list), records it in the index
  // and reports it to onAdd.
  void Add(T* item) {
    if (!item) return;
    Base::Add(item);
    const int32_t n = this->count;
    EnsureCount(itemPtrs, n);
    itemPtrs.data[n - 1] = item;
    if (onAdd) onAdd(item);
  }

  // Reports every item to onRemove, deletes them all and frees the index.
  void DeleteAll() {
    if (onRemove) {
      UpdateIndex(itemPtrs);
      for (int32_t i = 0; i < itemPtrs.count; ++i) onRemove(itemPtrs.data[i]);
    }
    Base::DeleteAll();
    itemPtrs.SetSize(0);
  }

  // Deletes the items at positions from to to, both included, reporting each
  // to onRemove first. A range reaching past either end is cut to the list.
  void DeleteRange(int32_t from, int32_t to) {
    if (to < from || from >= this->count || to < 0) return;
    if (from < 0) from = 0;
    if (to >= this->count) to = this->count - 1;
    if (onRemove) {
      UpdateIndex(itemPtrs);
      for (int32_t i = from; i <= to; ++i) onRemove(itemPtrs.data[i]);
    }
    Base::DeleteRange(from, to);
    UpdateIndex(itemPtrs);
  }

  // Deletes the items at the given positions, taken as they stand before the
  // call and in any order. onRemove hears of each, in the order of the array,
  // before anything is deleted. Positions outside the list are ignored and a
  // position given twice is deleted once. The array serves as scratch: every
  // position acted on is set to INT_MAX.
  void DeletePositions(vSimpleArray<int>& positions) {
    const int32_t n = this->count;
    if (positions.count == 0) {
      UpdateIndex(itemPtrs);
      return;
    }
    if (onRemove) UpdateIndex(itemPtrs);
    std::vector<uint8_t> doomed(size_t(n), 0);
    int32_t toDelete = 0;
    int32_t highest = -1;
    for (int32_t k = 0; k < positions.count; ++k) {
      const int p = positions.data[k];
      if (p < 0 || p >= n) continue;
      positions.data[k] = INT_MAX;
      if (doomed[size_t(p)]) continue;
      doomed[size_t(p)] = 1;
      ++toDelete;
      if (p > highest) highest = p;
      if (onRemove) onRemove(itemPtrs.data[p]);
    }
    if (toDelete == 0) {
      UpdateIndex(itemPtrs);
      return;
    }
    // One walk deletes the marked nodes and refills the index with the rest.
    const int32_t kept = n - toDelete;
    EnsureCount(itemPtrs, kept);
    Node* after = nullptr;  // the node that followed the last deleted one
    Node* node = this->first;
    int32_t j = 0;
    for (int32_t i = 0; i < n && node; ++i) {
      Node* next = node->next;
      if (doomed[size_t(i)]) {
        this->Unlink(node);
        if (i == highest) after = next;
      } else if (j < kept) {
        itemPtrs.data[j++] = node->item;
      }
      node = next;
    }
    EndDeleting(after, highest, toDelete);
  }

  // DeletePositions for positions in ascending order, each once and within
  // the list, with the index in list order (as this class leaves it) and no
  // onRemove: an item whose node lies in its own memory leads to the node,
  // so only the deleted nodes and their neighbours are touched rather than
  // every node of the list. The list, its index, cache and cursor end as
  // DeletePositions leaves them; any other call is DeletePositions'.
  void DeleteAscending(vSimpleArray<int>& positions) {
    if constexpr (!Base::kNodeInItem) {
      DeletePositions(positions);
    } else {
      const int32_t n = this->count;
      const int32_t k = positions.count;
      bool fits = k > 0 && itemPtrs.count == n && !onRemove;
      for (int32_t i = 0; i < k && fits; ++i) {
        const int p = positions.data[i];
        fits = p >= 0 && p < n && (i == 0 || p > positions.data[i - 1]) && NodeOf(itemPtrs.data[p])->item == itemPtrs.data[p];
      }
      if (!fits) return DeletePositions(positions);
      const int32_t highest = positions.data[k - 1];
      Node* after = NodeOf(itemPtrs.data[highest])->next;
      // The index closes up over each deleted entry as its node goes.
      int32_t j = positions.data[0];
      for (int32_t i = 0; i < k; ++i) {
        const int32_t p = positions.data[i];
        const int32_t end = i + 1 < k ? positions.data[i + 1] : n;
        T* item = itemPtrs.data[p];
        if (end - p - 1 > 0) std::memmove(itemPtrs.data + j, itemPtrs.data + p + 1, size_t(end - p - 1) * sizeof(T*));
        j += end - p - 1;
        this->Unlink(NodeOf(item));
        positions.data[i] = INT_MAX;
      }
      EndDeleting(after, highest, k);
    }
  }

  // Lets go of an item the list holds without taking it out: the node stays
  // where it is until it is deleted, and then the item is not deleted with
  // it, since the caller owns it from now. For items that hold their node.
  void Disown(T* item)
    requires Base::kNodeInItem
  {
    NodeOf(item)->owns = false;
  }

  // Fills target with the item pointers in list order; its count becomes the
  // list's count and the list is left without a cursor. A target that is too
  // small grows to the count plus 127; a larger one keeps its buffer.
  void UpdateIndex(vArray<T*>& target) { UpdateIndex(*this, target); }

  // The same for any owning list paired with an array of its item pointers.
  static void UpdateIndex(FOBJLIST<T>& list, vArray<T*>& target) {
    const int32_t n = list.count;
    EnsureCount(target, n);
    int32_t i = 0;
    for (Node* node = list.first; node && i < n; node = node->next) target.data[i++] = node->item;
    list.StoreCursor(nullptr);
    target.count = i;
  }

  // Replaces the contents with owned copies of the source's items, each made
  // by T's default constructor and assignment. Assigning a list to itself
  // changes nothing.
  void Assign(const vDualList<T>& source) {
    if (&source == this) return;
    DeleteAll();
    for (const Node* node = source.first; node; node = node->next) {
      auto copy = std::make_unique<T>();
      *copy = *node->item;
      Add(copy.release());
    }
    UpdateIndex(itemPtrs);
  }

  // Text lists: deletes every later occurrence of a repeated text, keeping
  // the first. Texts are equal when their bytes are (letter case counts; all
  // empty texts are equal). Each text's searchPos is left holding its 16-bit
  // hash (with the terminator), sign-extended; onRemove hears of the removed
  // texts grouped by first occurrence, in list order within each group.
  void RemoveDuplicates()
    requires std::is_same_v<T, zvar>
  {
    UpdateIndex(itemPtrs);
    const int32_t n = this->count;
    T** items = itemPtrs.data;
    for (int32_t i = 0; i < n; ++i) {
      T* t = items[i];
      t->searchPos = t->data && t->count > 0 ? int32_t(int16_t(uint16_t(GetHashCode(t->data, unsigned(t->count))))) : 0;
    }

    // Each text is looked up among the first occurrences seen so far by a
    // wide hash of its bytes, so the work stays linear whatever the 16-bit
    // tags collide on.
    struct Slot {
      uint32_t wide;
      int32_t first;
    };
    const size_t slots = std::bit_ceil(size_t(n) * 2 + 16);
    std::vector<Slot> table(slots, Slot{0, -1});
    std::vector<int32_t> nextLater(size_t(n), -1);  // chain of later copies, in list order
    std::vector<int32_t> lastLater(size_t(n), -1);  // for first occurrences: end of their chain
    bool anyRepeat = false;
    for (int32_t i = 0; i < n; ++i) {
      const T* t = items[i];
      const uint32_t wide = uint32_t(std::hash<std::string_view>{}(TextBytes(*t)));
      size_t s = wide & (slots - 1);
      for (;; s = (s + 1) & (slots - 1)) {
        Slot& slot = table[s];
        if (slot.first < 0) {
          slot = Slot{wide, i};
          lastLater[size_t(i)] = i;
          break;
        }
        if (slot.wide == wide && SameText(*items[slot.first], *t)) {
          const int32_t f = slot.first;
          nextLater[size_t(lastLater[size_t(f)])] = i;
          lastLater[size_t(f)] = i;
          anyRepeat = true;
          break;
        }
      }
    }

    vArray<int> later;
    if (anyRepeat) {
      for (int32_t i = 0; i < n; ++i) {
        if (lastLater[size_t(i)] < 0) continue;  // itself a later copy
        for (int32_t q = nextLater[size_t(i)]; q >= 0; q = nextLater[size_t(q)]) {
          later.Add(q);
          items[q]->searchPos = INT_MAX;
        }
      }
    }
    DeletePositions(later);
  }

private:
  // After deleting `deleted` positions, the highest of them `highest`, with
  // `after` the node that followed it: the cache ends where deleting one
  // position at a time leaves it, at the last deleted position, on the node
  // that moved into it.
  void EndDeleting(Node* after, int32_t highest, int32_t deleted) {
    itemPtrs.count = this->count;
    if (after) {
      this->cachedNode = after;
      this->cachedIndex = highest - (deleted - 1);
    } else {
      this->ResetCache();
    }
    this->StoreCursor(nullptr);
  }

  // The node of an item that holds its node in its own memory.
  static Node* NodeOf(T* item) { return std::launder(reinterpret_cast<Node*>(FObjListNodeRoom(*item))); }

  // Makes the array's count n when it is below: within the buffer when it
  // fits, else in a buffer of n + 127 slots, or half as large again as the
  // old one when that is more. Growing by a fixed 128 slots made appending
  // quadratic whenever the allocator could not extend the block in place
  // (a million appends then copied gigabytes); the first sizes, 128, 256 and
  // 384, are the same either way.
  static void EnsureCount(vArray<T*>& a, int32_t n) {
    if (a.count >= n) return;
    if (a.capacity < n) {
      // The index keeps 127 spare slots; realloc in the array keeps this cheap.
      const int64_t size = int64_t(n) + 127;
      if (size > INT32_MAX) throw std::bad_alloc();
      a.SetSize(int32_t(size));
    }
    a.count = n;
  }

  template <class Z>
  static std::string_view TextBytes(const Z& t) {
    return t.data && t.count > 1 ? std::string_view(t.data, size_t(t.count - 1)) : std::string_view();
  }

  // Equal tags first, then equal lengths, then the bytes.
  template <class Z>
  static bool SameText(const Z& a, const Z& b) {
    if (a.searchPos != b.searchPos) return false;
    const std::string_view x = TextBytes(a), y = TextBytes(b);
    if (x.size() != y.size()) return false;
    return x.empty() || VCompareMem(x.data(), y.data(), unsigned(x.size()));
  }
};
