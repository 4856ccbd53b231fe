/*
 * Keeps one table for the process that maps drop handles to file names and a drop point. MakeDrop
 * enters a drop and returns its handle, the query functions look that handle up on each call, and
 * DragFinish removes the entry, so an unfinished drop stays in the table. Each access to the table
 * holds its mutex.
 */
#include "platform/win32/DropFiles.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/rtl/Utf8.h"
#include "platform/win32/Window.h"
#include "platform/win32/WindowTable.h"

namespace {

struct Drop {
  std::vector<std::string> files;
  POINT pt{};
  bool inClient = false;
};

struct Drops {
  std::mutex mutex;
  std::map<HDROP, Drop> live;
  HDROP next = 0x7E000000;
};

Drops& D() {
  static Drops drops;
  return drops;
}

// size includes the terminator: "abcdef" with size 4 gives "abc" and returns 3. Size 0 has to
// leave early, because size - 1 would wrap to a huge count.
template <class Unit>
UINT CopyOut(const std::basic_string<Unit>& name, Unit* buffer, UINT size) {
  if (!buffer) return UINT(name.size());
  if (size == 0) return 0;
  UINT n = std::min<UINT>(size - 1, UINT(name.size()));
  std::copy_n(name.data(), n, buffer);
  buffer[n] = 0;
  return n;
}

}  // namespace

namespace windowsys {

HDROP MakeDrop(std::vector<std::string> files, POINT pt, bool inClient) {
  std::lock_guard lock(D().mutex);
  // The search passes over 0 and handles still live, so two live drops never share one.
  HDROP h = D().next;
  while (h == 0 || D().live.count(h)) ++h;
  D().next = h + 1;
  D().live.emplace(h, Drop{std::move(files), pt, inClient});
  return h;
}

}  // namespace windowsys

void DragAcceptFiles(HWND hwnd, BOOL accept) {
  LONG_PTR ex = GetWindowLongPtr(hwnd, GWL_EXSTYLE);
  SetWindowLongPtr(hwnd, GWL_EXSTYLE, accept ? (ex | WS_EX_ACCEPTFILES) : (ex & ~LONG_PTR(WS_EX_ACCEPTFILES)));
}

UINT DragQueryFileA(HDROP drop, UINT index, char* buffer, UINT size) {
  std::lock_guard lock(D().mutex);
  auto it = D().live.find(drop);
  if (it == D().live.end()) return 0;
  const auto& files = it->second.files;
  if (index == 0xFFFFFFFF) return UINT(files.size());
  if (index >= files.size()) return 0;
  return CopyOut(files[index], buffer, size);
}

UINT DragQueryFileW(HDROP drop, UINT index, char16_t* buffer, UINT size) {
  std::lock_guard lock(D().mutex);
  auto it = D().live.find(drop);
  if (it == D().live.end()) return 0;
  const auto& files = it->second.files;
  if (index == 0xFFFFFFFF) return UINT(files.size());
  if (index >= files.size()) return 0;
  // Lengths count UTF-16 units here: "é" is 1, while the narrow form counts its 2 UTF-8 bytes.
  return CopyOut(Utf8ToUtf16(files[index]), buffer, size);
}

BOOL DragQueryPoint(HDROP drop, POINT* point) {
  std::lock_guard lock(D().mutex);
  auto it = D().live.find(drop);
  if (it == D().live.end() || !point) return FALSE;
  *point = it->second.pt;
  // The point has been stored even when this returns FALSE.
  return it->second.inClient ? TRUE : FALSE;
}

void DragFinish(HDROP drop) {
  std::lock_guard lock(D().mutex);
  D().live.erase(drop);
}

std::vector<std::string> DroppedFiles(HDROP drop) {
  std::lock_guard lock(D().mutex);
  auto it = D().live.find(drop);
  return it == D().live.end() ? std::vector<std::string>{} : it->second.files;
}

size_t LiveDropCount() {
  std::lock_guard lock(D().mutex);
  return D().live.size();
}
