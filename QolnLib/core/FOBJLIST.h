// FOBJLIST<T>: the library's owning doubly linked list of heap objects, each
// held by an FLISTOBJECT<T> node. Besides the links it keeps a cursor (the
// current node, on which iteration and the find operations work) and a
// one-entry position cache (an index and its node), so that visiting indexes
// in order, in reverse or repeatedly costs one step per call.
//
// The list owns its items: removing a node, emptying the list or destroying it
// deletes the items with their own destructors. Owners read `count` directly.
//
// Emptying is the non-virtual DeleteAll. FOBJECT::Clear, inherited, only
// resets the list's own number and name and leaves the nodes in place.
//
// Per element type hooks, found by argument-dependent lookup:
//  - FObjListName(const T&) -> the name that FindByName, FindNodeByName and
//    Join use, for element types whose name is not a `name` member;
//  - FObjListOutOfOrder(const T& a, const T& b) -> true when a must follow b;
//    the order that Sort() keeps. Sort(pred) takes it as an argument instead;
//  - FObjListNodeRoom(T& item) -> room for the item's node inside the item's
//    own allocation, for element types made in large numbers: the node is
//    built there instead of allocated, and goes with the item. Such an item
//    is in one list at a time, and a node never takes another item.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "QolnLib/core/Optimum.h"
#include "QolnLib/core/vObject.h"
#include "platform/rtl/AnsiString.h"

class zvar;

template <class T>
class FLISTOBJECT {
public:
  bool owns = true;
  T* item = nullptr;
  FLISTOBJECT* next = nullptr;
  FLISTOBJECT* prev = nullptr;

  FLISTOBJECT() = default;
  FLISTOBJECT(const FLISTOBJECT&) = delete;
  FLISTOBJECT& operator=(const FLISTOBJECT&) = delete;

  // Never touches the neighbours: unlinking is the list's work.
  ~FLISTOBJECT() {
    if (owns && item) {
      delete item;
      item = nullptr;
    }
  }

  // Places an item in the node; an owned item already there is deleted.
  void SetItem(T* newItem)
    requires(!requires(T & t) { FObjListNodeRoom(t); })
  {
    if (owns && item && item != newItem) delete item;
    item = newItem;
  }
};

namespace FObjListDetail {

template <class T>
decltype(auto) NameOf(const T& item) {
  if constexpr (requires { FObjListName(item); })
    return FObjListName(item);
  else
    return (item.name);
}

// The text Join takes from an item: a text item's own characters, else its name.
template <class T>
AnsiString TextOf(const T& item) {
  if constexpr (requires { item.AsAnsiString(); })
    return item.AsAnsiString();
  else if constexpr (std::is_convertible_v<const T&, AnsiString>)
    return AnsiString(item);
  else
    return AnsiString(NameOf(item));
}

}  // namespace FObjListDetail

template <class T>
class FOBJLIST : public FOBJECT {
public:
  using Node = FLISTOBJECT<T>;
  static constexpr int32_t kNoCache = -2147483647;

  Node* cursor = nullptr;
  int32_t count = 0;
  int32_t cachedIndex = kNoCache;  // every negative value means no cache
  Node* cachedNode = nullptr;
  Node* first = nullptr;
  Node* last = nullptr;

  FOBJLIST() = default;
  FOBJLIST(const FOBJLIST&) = delete;
  FOBJLIST& operator=(const FOBJLIST&) = delete;

  ~FOBJLIST() override { FOBJLIST::DeleteAll(); }

  // Deletes every node with its item, from first to last. Number and name stay.
  void DeleteAll() {
    Node* n = first;
    first = last = nullptr;
    count = 0;
    ResetCache();
    StoreCursor(nullptr);
    while (n) {
      Node* next = n->next;
      DestroyNode(n);
      n = next;
    }
  }

  // Takes the first item out of the list and deletes its node; the caller
  // owns the item. No cursor remains. Null for an empty list.
  T* TakeFirst() {
    Node* n = first;
    if (!n) return nullptr;
    first = n->next;
    (first ? first->prev : last) = nullptr;
    --count;
    ResetCache();
    StoreCursor(nullptr);
    T* item = n->item;
    n->item = nullptr;
    DestroyNode(n);
    return item;
  }

  // ---- adding: ownership of the item passes to the list ----

  // Appends the item; the new node becomes the cursor. Should the node not be
  // made, the item is deleted and the list is as before. A null item is not
  // added: every node holds an item.
  void Add(T* item) {
    if (!item) return;
    Node* n = MakeNode(item);
    n->prev = last;
    if (last)
      last->next = n;
    else
      first = n;
    last = n;
    ++count;
    ResetCache();
    StoreCursor(n);
  }

  // Inserts the item before the first; the cursor moves only in an empty list.
  void AddFirst(T* item) {
    if (!item) return;
    Node* n = MakeNode(item);
    n->next = first;
    if (first)
      first->prev = n;
    else {
      last = n;
      StoreCursor(n);
    }
    first = n;
    ++count;
    ResetCache();
  }

  // Appends a copy of value made by T's assignment.
  void AddCopy(const T& value) {
    auto copy = std::make_unique<T>();
    *copy = value;
    Add(copy.release());
  }

  // ---- cursor ----

  T* First() {
    StoreCursor(first);
    return first ? first->item : nullptr;
  }

  T* Next() {
    if (!cursor) return nullptr;
    Node* n = cursor->next;
    StoreCursor(n);
    return n ? n->item : nullptr;
  }

  T* Prev() {
    if (!cursor) return nullptr;
    Node* n = cursor->prev;
    StoreCursor(n);
    return n ? n->item : nullptr;
  }

  // ---- access by index ----

  // The item at index i, or null at or beyond count (cursor and cache then
  // stay). The node found becomes the cursor and the cache, except when i is
  // the cached index: then the cursor stays where it is.
  T* GetItem(int32_t i) {
    if (i < 0) return nullptr;
    if (count > 0 && i == 0) return SetCursorAndCache(first, 0);
    if (count > 0 && i == count - 1) return SetCursorAndCache(last, i);
    if (i >= count) return nullptr;
    if (i == cachedIndex) return cachedNode->item;
    // The walk starts from whichever of first, the cached node and last is
    // nearest; every start reaches the same node.
    Node* n = first;
    int32_t steps = i;
    bool back = false;
    if (cachedIndex >= 0) {
      const int32_t fromCache = i > cachedIndex ? i - cachedIndex : cachedIndex - i;
      if (fromCache < steps) {
        n = cachedNode;
        steps = fromCache;
        back = i < cachedIndex;
      }
    }
    if (count - 1 - i < steps) {
      n = last;
      steps = count - 1 - i;
      back = true;
    }
    if (back)
      while (steps-- > 0 && n) n = n->prev;
    else
      while (steps-- > 0 && n) n = n->next;
    return SetCursorAndCache(n, i);
  }

  // ---- removing: the items of removed nodes are deleted ----

  // Removes the cursor's node; the cursor moves to the node before it.
  void DeleteCurrent() {
    Node* n = cursor;
    if (!n) return;
    Unlink(n);
    ResetCache();
  }

  // Removes the node at index i. The cursor moves to the node before it; the
  // cache keeps index i with the node that now stands there.
  void Delete(int32_t i) {
    if (i < 0 || i >= count) return;
    GetItem(i);
    // The cache, not the cursor: a cache hit leaves the cursor elsewhere.
    Node* n = cachedNode;
    Node* next = n->next;
    Unlink(n);
    if (next) {
      cachedNode = next;
      cachedIndex = i;
    } else {
      ResetCache();
    }
  }

  // Moves the node at index from. to = from + 1 or from - 1 exchanges it with
  // that neighbour; otherwise it goes before the node that stood at index to,
  // or to the end when to is past the last. Nothing for a from outside the
  // list, a negative to or to = from. The position cache is reset.
  void MoveItem(int32_t from, int32_t to) {
    if (from < 0 || from >= count || to < 0 || to == from) return;
    if (to == from + 1 && to >= count) return;
    Node* moving = NodeAt(from);
    Node* before = to == from + 1 ? moving->next->next : (to >= count ? nullptr : NodeAt(to));
    if (to == from - 1) before = moving->prev;
    // Unlink without deleting, then link in front of before (or at the end).
    (moving->prev ? moving->prev->next : first) = moving->next;
    (moving->next ? moving->next->prev : last) = moving->prev;
    moving->prev = before ? before->prev : last;
    moving->next = before;
    (moving->prev ? moving->prev->next : first) = moving;
    (before ? before->prev : last) = moving;
    ResetCache();
  }

  // Removes the nodes from index from to index to, both included. A range
  // reaching past either end is cut to the list. No cursor remains.
  void DeleteRange(int32_t from, int32_t to) {
    if (to < from || from >= count || to < 0) return;
    if (from < 0) from = 0;
    if (to >= count) to = count - 1;
    GetItem(from);
    Node* n = cachedNode;
    Node* before = n->prev;
    int32_t removed = 0;
    for (int32_t k = from; k <= to && n; ++k) {
      Node* next = n->next;
      DestroyNode(n);
      ++removed;
      n = next;
    }
    if (before)
      before->next = n;
    else
      first = n;
    if (n)
      n->prev = before;
    else
      last = before;
    count -= removed;
    ResetCache();
    StoreCursor(nullptr);
  }

  // ---- finding ----

  // The first item whose name equals name exactly; found, the cursor is left
  // on it, else it stays where it was. The cache is not touched. A node
  // without an item ends the search.
  T* FindByName(const AnsiString& name) {
    for (Node* n = first; n && n->item; n = n->next) {
      if (FObjListDetail::NameOf(*n->item) == name) {
        StoreCursor(n);
        return n->item;
      }
    }
    return nullptr;
  }

  // The same with the name given as a text object.
  template <class Z>
    requires std::is_same_v<std::remove_cvref_t<Z>, zvar>
  T* FindByName(Z&& name) {
    return FindByName(name.AsAnsiString());
  }

  // From start (first when null), start included, towards last, or towards
  // first when backward: the first item whose name equals name, or, when name
  // is empty, whose number equals number. Found: it becomes the cursor.
  T* FindObject(const AnsiString& name, int32_t number, bool backward = false, Node* start = nullptr) {
    if (!start) start = first;
    if (!start) return nullptr;
    Node* n;
    if (name.IsEmpty())
      n = backward ? FindNodeByNumberBack(number, start) : FindNodeByNumber(number, start);
    else
      n = backward ? FindNodeByNameBack(name, start) : FindNodeByName(name, start);
    if (!n) return nullptr;
    StoreCursor(n);
    return n->item;
  }

  // Node searches from start, start included; they touch neither cursor nor
  // cache. A null start finds nothing.
  Node* FindNodeByName(const AnsiString& name, Node* start) const {
    for (Node* n = start; n; n = n->next)
      if (n->item && FObjListDetail::NameOf(*n->item) == name) return n;
    return nullptr;
  }

  Node* FindNodeByNameBack(const AnsiString& name, Node* start) const {
    for (Node* n = start; n; n = n->prev)
      if (n->item && FObjListDetail::NameOf(*n->item) == name) return n;
    return nullptr;
  }

  Node* FindNodeByNumber(int32_t number, Node* start) const {
    for (Node* n = start; n; n = n->next)
      if (n->item && n->item->number == number) return n;
    return nullptr;
  }

  Node* FindNodeByNumberBack(int32_t number, Node* start) const {
    for (Node* n = start; n; n = n->prev)
      if (n->item && n->item->number == number) return n;
    return nullptr;
  }

  // Text lists: true when an item holds the same bytes as value (case
  // counts). Visits the items by index, so cursor and cache end on the last
  // item looked at.
  bool Contains(const T& value)
    requires std::is_same_v<T, zvar>
  {
    const int32_t len = value.Length();
    for (int32_t i = 0; i < count; ++i) {
      const T* item = GetItem(i);
      if (!item || item->Length() != len) continue;
      if (len == 0 || VCompareMem(item->data, value.data, unsigned(len))) return true;
    }
    return false;
  }

  // ---- whole list ----

  // One text per item (a text item's characters, else the item's name) with
  // separator between neighbours. The cursor stays; the cache is not touched.
  AnsiString Join(const AnsiString& separator) const {
    AnsiString out;
    for (const Node* n = first; n && n->item; n = n->next) {
      out += FObjListDetail::TextOf(*n->item);
      if (n->next) out += separator;
    }
    return out;
  }

  // Stable sort by the element type's order. Lists of two or more nodes end
  // with the cursor on last and no cache; shorter ones are not touched.
  void Sort() {
    Sort([](const T& a, const T& b) { return FObjListOutOfOrder(a, b); });
  }

  // Stable sort: outOfOrder(a, b) is true when a must come after b; items for
  // which it is false both ways keep their order. The nodes are relinked, the
  // items stay in their nodes.
  template <class OutOfOrder>
  void Sort(OutOfOrder outOfOrder) {
    if (!first || !first->next) return;
    first = MergeSort(first, count, outOfOrder);
    first->prev = nullptr;
    Node* n = first;
    while (n->next) {
      n->next->prev = n;
      n = n->next;
    }
    last = n;
    ResetCache();
    StoreCursor(last);
  }

  // The cursor is always stored atomically, so a reader on another thread
  // never sees a torn pointer; nothing in the library relies on more than
  // that, and a relaxed store costs no more than a plain one.
  void StoreCursor(Node* n) { __atomic_store_n(&cursor, n, __ATOMIC_RELAXED); }

protected:

  void ResetCache() {
    cachedIndex = kNoCache;
    cachedNode = nullptr;
  }

  T* SetCursorAndCache(Node* n, int32_t i) {
    StoreCursor(n);
    cachedNode = n;
    cachedIndex = n ? i : kNoCache;
    return n ? n->item : nullptr;
  }

  // The node at index i (0 <= i < count), found by walking from first.
  Node* NodeAt(int32_t i) const {
    Node* n = first;
    while (i-- > 0 && n) n = n->next;
    return n;
  }

  static constexpr bool kNodeInItem = requires(T & t) { FObjListNodeRoom(t); };

  static Node* MakeNode(T* item) {
    if constexpr (kNodeInItem) {
      Node* n = new (FObjListNodeRoom(*item)) Node;
      n->item = item;
      return n;
    } else {
      std::unique_ptr<T> owned(item);
      Node* n = new Node;
      n->item = owned.release();
      return n;
    }
  }

  // Deletes the node with its item; a node in its item's memory ends first.
  static void DestroyNode(Node* n) {
    if constexpr (kNodeInItem) {
      T* item = n->owns ? n->item : nullptr;
      n->item = nullptr;
      n->~Node();
      delete item;
    } else {
      delete n;
    }
  }

  // Unlinks n, deletes it with its item and puts the cursor on its prev.
  void Unlink(Node* n) {
    Node* prev = n->prev;
    Node* next = n->next;
    if (prev)
      prev->next = next;
    else
      first = next;
    if (next)
      next->prev = prev;
    else
      last = prev;
    DestroyNode(n);
    StoreCursor(prev);
    --count;
  }

  // Sorts the n nodes from head, following next links; returns the new head
  // with the next links of the run set (prev links are fixed by the caller).
  template <class OutOfOrder>
  static Node* MergeSort(Node* head, int32_t n, OutOfOrder& outOfOrder) {
    if (n <= 1) {
      if (head) head->next = nullptr;
      return head;
    }
    Node* mid = head;
    for (int32_t k = 1; k < n / 2; ++k) mid = mid->next;
    Node* right = mid->next;
    mid->next = nullptr;
    Node* a = MergeSort(head, n / 2, outOfOrder);
    Node* b = MergeSort(right, n - n / 2, outOfOrder);
    Node dummy;
    dummy.owns = false;
    Node* tail = &dummy;
    while (a && b) {
      // Take from the right run only when strictly out of order: stable.
      if (outOfOrder(*a->item, *b->item)) {
        tail->next = b;
        b = b->next;
      } else {
        tail->next = a;
        a = a->next;
      }
      tail = tail->next;
    }
    tail->next = a ? a : b;
    return dummy.next;
  }
};
