#include "platform/win32/GdiHandleTable.h"

#include <utility>

GdiHandleTable& GdiHandleTable::Instance() {
  // Never destroyed: wrappers held in static objects may delete their
  // handles during exit, after a function-local table would be gone.
  static GdiHandleTable* table = new GdiHandleTable;
  return *table;
}

HGDIOBJ GdiHandleTable::Add(std::unique_ptr<GdiObject> object, bool stock) {
  std::lock_guard lock(mutex_);
  // Ids are not reused until the counter wraps, so a stale handle
  // cannot reach a newer object by accident.
  do {
    ++lastId_;
  } while (lastId_ == 0 || slots_.count(lastId_) != 0);
  slots_.emplace(lastId_, Slot{std::move(object), stock});
  return lastId_;
}

GdiObject* GdiHandleTable::Find(HGDIOBJ handle) const {
  std::lock_guard lock(mutex_);
  auto it = slots_.find(handle);
  return it == slots_.end() || it->second.deleted ? nullptr : it->second.object.get();
}

GdiObject* GdiHandleTable::FindSelected(HGDIOBJ handle) const {
  std::lock_guard lock(mutex_);
  auto it = slots_.find(handle);
  return it == slots_.end() ? nullptr : it->second.object.get();
}

bool GdiHandleTable::IsStock(HGDIOBJ handle) const {
  std::lock_guard lock(mutex_);
  auto it = slots_.find(handle);
  return it != slots_.end() && it->second.stock;
}

void GdiHandleTable::NoteSelected(HGDIOBJ handle) {
  std::lock_guard lock(mutex_);
  if (auto it = slots_.find(handle); it != slots_.end() && !it->second.stock) ++it->second.selections;
}

void GdiHandleTable::NoteDeselected(HGDIOBJ handle) {
  std::unique_ptr<GdiObject> doomed;
  {
    std::lock_guard lock(mutex_);
    auto it = slots_.find(handle);
    if (it == slots_.end() || it->second.stock || it->second.selections == 0) return;
    if (--it->second.selections > 0 || !it->second.deleted) return;
    doomed = std::move(it->second.object);
    slots_.erase(it);
  }
}

bool GdiHandleTable::Remove(HGDIOBJ handle) {
  std::unique_ptr<GdiObject> doomed;
  {
    std::lock_guard lock(mutex_);
    auto it = slots_.find(handle);
    if (it == slots_.end() || it->second.stock || it->second.deleted) return false;
    if (it->second.selections > 0) {
      it->second.deleted = true;
      return true;
    }
    doomed = std::move(it->second.object);
    slots_.erase(it);
  }
  // Destroyed outside the lock: a later object kind (a device context)
  // may release handles of its own when it goes.
  return true;
}

size_t GdiHandleTable::LiveCount(DWORD type) const {
  std::lock_guard lock(mutex_);
  size_t n = 0;
  for (const auto& [id, slot] : slots_)
    if (!slot.stock && (type == 0 || slot.object->Type() == type)) ++n;
  return n;
}

size_t GdiLiveObjectCount(DWORD type) { return GdiHandleTable::Instance().LiveCount(type); }
