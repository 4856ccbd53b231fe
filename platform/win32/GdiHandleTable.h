// The process-wide table of GDI objects. Every kind of drawing object (pens,
// brushes and fonts now; bitmaps, regions and device contexts as they come)
// derives from GdiObject and is reached through a 32-bit handle id.
// The table's own bookkeeping is thread-safe; an object itself belongs to the
// thread that draws with it, as in Win32.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/win32/Win32Types.h"

constexpr DWORD OBJ_PEN = 1;
constexpr DWORD OBJ_BRUSH = 2;
constexpr DWORD OBJ_DC = 3;
constexpr DWORD OBJ_METADC = 4;
constexpr DWORD OBJ_PAL = 5;
constexpr DWORD OBJ_FONT = 6;
constexpr DWORD OBJ_BITMAP = 7;
constexpr DWORD OBJ_REGION = 8;
constexpr DWORD OBJ_METAFILE = 9;
constexpr DWORD OBJ_MEMDC = 10;
constexpr DWORD OBJ_EXTPEN = 11;

class GdiObject {
public:
  explicit GdiObject(DWORD type) : type_(type) {}
  virtual ~GdiObject() = default;
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;

  DWORD Type() const { return type_; }
  // Size of the description record GetObject hands out; 0 for kinds that have none.
  virtual int RecordSize() const { return 0; }
  virtual const void* Record() const { return nullptr; }
  // False while DeleteObject must refuse (a bitmap selected into a DC, a DC itself).
  virtual bool Deletable() const { return true; }

private:
  DWORD type_;
};

class GdiHandleTable {
public:
  static GdiHandleTable& Instance();

  // Takes ownership; returns the new handle (never 0).
  HGDIOBJ Add(std::unique_ptr<GdiObject> object, bool stock = false);
  // Null for 0, unknown and deleted handles.
  GdiObject* Find(HGDIOBJ handle) const;
  // As Find, and also an object deleted while selected into a device context,
  // which the contexts holding it still draw with.
  GdiObject* FindSelected(HGDIOBJ handle) const;
  // Null unless the handle is live and of the given kind.
  template <class T>
  T* FindAs(HGDIOBJ handle, DWORD type) const {
    GdiObject* object = Find(handle);
    return object && object->Type() == type ? static_cast<T*>(object) : nullptr;
  }
  bool IsStock(HGDIOBJ handle) const;
  // Destroys a live non-stock object. False for 0, unknown, deleted and stock handles.
  // An object still selected into a device context goes only once it is
  // deselected everywhere; its handle is invalid from now on all the same.
  bool Remove(HGDIOBJ handle);
  // Device contexts report each pen, brush or font they take and let go, so
  // a deleted one is destroyed when the last of them lets go. Unknown handles
  // are ignored.
  void NoteSelected(HGDIOBJ handle);
  void NoteDeselected(HGDIOBJ handle);
  // Live objects other than stock ones, of one kind or (type 0) of every kind.
  size_t LiveCount(DWORD type = 0) const;

private:
  GdiHandleTable() = default;

  struct Slot {
    std::unique_ptr<GdiObject> object;
    bool stock = false;
    bool deleted = false;  // waiting for its last device context to let go
    int selections = 0;
  };
  mutable std::mutex mutex_;
  std::unordered_map<HGDIOBJ, Slot> slots_;
  HGDIOBJ lastId_ = 0;
};

// Number of live non-stock GDI objects (of one kind, or all for type 0): the leak check of tests.
size_t GdiLiveObjectCount(DWORD type = 0);
