// The handle table, window classes, creation and destruction, and the tree.
#include <algorithm>
#include <cctype>
#include <mutex>
#include <unordered_map>

#include "platform/win32/Cursor.h"
#include "platform/win32/GdiObjects.h"
#include "platform/win32/Input.h"
#include "platform/win32/WindowDriver.h"
#include "platform/win32/WindowSurface.h"
#include "platform/win32/WindowTable.h"

namespace {

constexpr HWND kFirstHandle = 0x00010000;

// The map owns the windows through unique_ptr, so a WindowObject keeps its address when the map
// grows and lives until EraseHandle. A class's position in classes is part of its atom, which is
// why an unregistered class leaves an empty slot behind.
struct Registry {
  std::mutex mutex;  // guards the map, so other threads may ask IsWindow
  std::unordered_map<HWND, std::unique_ptr<WindowObject>> windows;
  HWND next = kFirstHandle;
  HWND desktop = 0;
  std::vector<std::shared_ptr<WindowClass>> classes;
};

// The window system starts with its first class, window or desktop: its
// windows reach their pixels through the drawing library from then on.
Registry& StartWindowSystem() {
  static Registry registry;
  InstallWindowSurfaceHooks();
  return registry;
}

Registry& Reg() {
  // The static runs StartWindowSystem once, on the first call. The hook installation happens
  // inside that initialisation, so it must not call Reg() itself.
  static Registry& registry = StartWindowSystem();
  return registry;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Class names may be given as an atom, as in Win32.
bool ClassMatches(size_t index, const WindowClass& cls, const char* name) {
  // An atom is 0xC000 plus the class's slot, so slot 3 answers to 0xC003. In that case the pointer
  // is compared as a number and not read as text.
  if (IS_INTRESOURCE(name)) return ATOM(0xC000 + index) == ATOM(uintptr_t(name));
  return EqualNoCase(cls.name, name);
}

std::shared_ptr<WindowClass> FindClass(const char* name, size_t* index = nullptr) {
  if (!name) return nullptr;
  auto& classes = Reg().classes;
  for (size_t i = 0; i < classes.size(); ++i)
    if (classes[i] && ClassMatches(i, *classes[i], name)) {
      if (index) *index = i;
      return classes[i];
    }
  return nullptr;
}

HWND NewHandle(std::unique_ptr<WindowObject> w) {
  Registry& reg = Reg();
  std::lock_guard lock(reg.mutex);
  HWND h = reg.next;
  // Handles count upward and start again at kFirstHandle near the top of the range, so a freed
  // value is not handed out again until the counter has gone round. After that, values still in
  // the table are skipped.
  while (reg.windows.count(h) || h == HWND_BROADCAST || h < kFirstHandle) {
    h = h >= 0xFFFFFF00u ? kFirstHandle : h + 1;
  }
  reg.next = h + 1;
  w->handle = h;
  reg.windows.emplace(h, std::move(w));
  return h;
}

void EraseHandle(HWND h) {
  // Declared outside the locked block so that the window object is destroyed after the mutex is
  // released. The mutex is not recursive, and a destructor that reached Find under it would lock
  // it twice.
  std::unique_ptr<WindowObject> dead;
  {
    std::lock_guard lock(Reg().mutex);
    auto it = Reg().windows.find(h);
    if (it == Reg().windows.end()) return;
    dead = std::move(it->second);
    Reg().windows.erase(it);
  }
}

void Unlink(WindowObject& w) {
  if (WindowObject* p = windowsys::Find(w.parent)) std::erase(p->children, w.handle);
}

// What the frame of a window of these styles takes from each side.
RECT FrameInsets(DWORD style, DWORD exStyle) {
  RECT in{};
  int frame = 0;
  if (windowsys::DesktopDrawsFrame(style))
    frame = 0;
  else if (style & WS_THICKFRAME)
    frame = 4;
  else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
    frame = 3;
  else if (style & WS_BORDER)
    frame = 1;
  in.left = in.top = in.right = in.bottom = frame;
  // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so both must be set; a plain
  // nonzero test would give a bordered window a title bar. A captioned window with
  // WS_EX_CLIENTEDGE and WS_VSCROLL, framed here, gets left 3+2=5, top 3+19+2=24, right 3+2+17=22
  // and bottom 5.
  if ((style & WS_CAPTION) == WS_CAPTION && !windowsys::DesktopDrawsFrame(style))
    in.top += (exStyle & WS_EX_TOOLWINDOW) ? 15 : 19;
  int edge = (exStyle & WS_EX_CLIENTEDGE) ? 2 : (exStyle & WS_EX_STATICEDGE) ? 1 : 0;
  in.left += edge;
  in.top += edge;
  in.right += edge;
  in.bottom += edge;
  if (style & WS_VSCROLL) in.right += 17;
  if (style & WS_HSCROLL) in.bottom += 17;
  return in;
}

void SendDestroy(HWND h) {
  windowsys::Send(h, WM_DESTROY, 0, 0);
  WindowObject* w = windowsys::Find(h);
  if (!w) return;
  // Works on a copy, since a handler may change the child list while it is walked. WM_DESTROY goes
  // to the parent before its children, and the destroying mark set on each child tells
  // FinishDestroy which ones to finish.
  std::vector<HWND> kids = w->children;
  for (HWND k : kids) {
    WindowObject* kw = windowsys::Find(k);
    if (!kw || kw->destroying) continue;
    kw->destroying = true;
    SendDestroy(k);
  }
}

void FinishDestroy(HWND h) {
  WindowObject* w = windowsys::Find(h);
  if (!w) return;
  std::vector<HWND> kids = w->children;
  for (HWND k : kids) {
    // A child destroyed on its own during WM_DESTROY is already gone.
    if (WindowObject* kw = windowsys::Find(k); kw && kw->destroying) FinishDestroy(k);
  }
  // Children are finished by now, so windows go from the bottom of the tree up. Input, timers and
  // messages that name the window are dropped while its handle still resolves, and WM_NCDESTROY
  // follows as the last message sent from here.
  windowsys::ForgetWindowInput(h);
  windowsys::ForgetWindowTimers(h);
  windowsys::ForgetWindowMessages(h);
  if (auto hook = GetWindowSurfaceHooks().WindowDestroyed) hook(h);
  windowsys::Send(h, WM_NCDESTROY, 0, 0);
  w = windowsys::Find(h);
  if (!w) return;
  if (w->region) DeleteObject(w->region);
  // Read before EraseHandle, which frees the object w points to.
  bool topLevel = windowsys::IsDesktop(w->parent);
  Unlink(*w);
  EraseHandle(h);
  if (topLevel) GetWindowDriver().WindowDestroyed(h);
}

}  // namespace

namespace windowsys {

// The lock covers the lookup only, and the pointer stays good until the window is destroyed. Code
// that runs a window procedure must call Find again afterwards, because the handler may have
// destroyed the window. Do not call this with the registry mutex held, as it takes the same one.
WindowObject* Find(HWND hwnd) {
  if (hwnd == 0) return nullptr;
  std::lock_guard lock(Reg().mutex);
  auto it = Reg().windows.find(hwnd);
  return it == Reg().windows.end() ? nullptr : it->second.get();
}

HWND Desktop() {
  Registry& reg = Reg();
  SIZE screen = GetWindowDriver().ScreenSize();
  if (!reg.desktop) {
    auto w = std::make_unique<WindowObject>();
    auto cls = std::make_shared<WindowClass>();
    cls->name = "#32769";
    w->cls = cls;
    w->style = WS_VISIBLE | WS_CLIPCHILDREN;
    reg.desktop = NewHandle(std::move(w));
  }
  WindowObject* d = Find(reg.desktop);
  // Refreshed on each call, so the desktop follows a change of screen size. Its client area starts
  // at 0,0, which makes the coordinates of top-level windows screen coordinates.
  d->rect = d->client = {0, 0, screen.cx, screen.cy};
  return reg.desktop;
}

bool IsDesktop(HWND hwnd) { return hwnd != 0 && hwnd == Reg().desktop; }

bool EmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  return EmptyRect(r) ? RECT{} : r;
}

RECT Union(const RECT& a, const RECT& b) {
  // An empty rectangle adds nothing. Without this check, joining {0,0,0,0} with {10,10,20,20}
  // would stretch the result to the origin.
  if (EmptyRect(a)) return b;
  if (EmptyRect(b)) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

RECT Offset(RECT r, int dx, int dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// Client rectangles are relative to the parent's client area, so the screen position is the sum up
// the tree: a client area at 10,20 inside one at 104,123 starts at 114,143.
POINT ClientOrigin(const WindowObject& w) {
  POINT p{w.client.left, w.client.top};
  for (const WindowObject* p2 = Find(w.parent); p2; p2 = Find(p2->parent)) {
    p.x += p2->client.left;
    p.y += p2->client.top;
  }
  return p;
}

bool EffectivelyVisible(HWND hwnd) {
  const WindowObject* w = Find(hwnd);
  if (!w) return false;
  // The walk includes the desktop, which is created with WS_VISIBLE, so one hidden ancestor is
  // enough to make the answer false.
  for (; w; w = Find(w->parent))
    if (!(w->style & WS_VISIBLE)) return false;
  return true;
}

bool EffectivelyEnabled(HWND hwnd) {
  const WindowObject* w = Find(hwnd);
  if (!w) return false;
  for (; w; w = Find(w->parent))
    if (w->style & WS_DISABLED) return false;
  return true;
}

LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowObject* w = Find(hwnd);
  if (!w) return 0;
  // Calls the procedure directly on the calling thread, with no lock held, so handlers are free to
  // create, look up and destroy windows. A missing window yields 0, which callers can't tell from
  // a handler that returned 0.
  WNDPROC proc = w->proc;
  return proc ? proc(hwnd, message, wParam, lParam) : DefWindowProcA(hwnd, message, wParam, lParam);
}

RECT FrameInsetsFor(DWORD style, DWORD exStyle) { return FrameInsets(style, exStyle); }

bool DesktopDrawsFrame(DWORD style) {
  return !(style & WS_CHILD) && (style & WS_CAPTION) == WS_CAPTION && GetWindowDriver().DrawsFrames();
}

}  // namespace windowsys

using namespace windowsys;

ATOM RegisterClassA(const WNDCLASSA* wc) {
  if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) || !*wc->lpszClassName) return 0;
  if (FindClass(wc->lpszClassName)) return 0;
  auto cls = std::make_shared<WindowClass>();
  cls->name = wc->lpszClassName;
  cls->style = wc->style;
  cls->proc = wc->lpfnWndProc;
  cls->instance = wc->hInstance;
  cls->cursor = wc->hCursor;
  cls->background = wc->hbrBackground;
  auto& classes = Reg().classes;
  // Takes the first slot that UnregisterClassA emptied before growing the list, so an old atom can
  // come to mean a new class.
  for (size_t i = 0; i < classes.size(); ++i)
    if (!classes[i]) {
      classes[i] = cls;
      return ATOM(0xC000 + i);
    }
  // Keeps atoms within 16 bits: the last slot that can be added is 0x3FFE, whose atom is 0xFFFE.
  if (classes.size() >= 0x3FFF) return 0;
  classes.push_back(cls);
  return ATOM(0xC000 + classes.size() - 1);
}

BOOL UnregisterClassA(const char* className, HINSTANCE) {
  size_t index = 0;
  auto cls = FindClass(className, &index);
  if (!cls) return FALSE;
  {
    // Windows hold the class object itself, so pointers are compared. A class with a living window
    // stays registered.
    std::lock_guard lock(Reg().mutex);
    for (auto& [h, w] : Reg().windows)
      if (w->cls == cls) return FALSE;
  }
  Reg().classes[index].reset();
  return TRUE;
}

BOOL GetClassInfoA(HINSTANCE, const char* className, WNDCLASSA* wc) {
  auto cls = FindClass(className);
  if (!cls || !wc) return FALSE;
  *wc = WNDCLASSA{};
  wc->style = cls->style;
  wc->lpfnWndProc = cls->proc;
  wc->hInstance = cls->instance;
  wc->hCursor = cls->cursor;
  wc->hbrBackground = cls->background;
  // Points at the class's own string; the caller must not free it or keep it beyond the life of
  // the class.
  wc->lpszClassName = cls->name.c_str();
  return TRUE;
}

int GetClassNameA(HWND hwnd, char* buffer, int size) {
  WindowObject* w = Find(hwnd);
  if (!w || !buffer || size <= 0) return 0;
  int n = std::min<int>(size - 1, int(w->cls->name.size()));
  std::copy_n(w->cls->name.data(), n, buffer);
  buffer[n] = 0;
  return n;
}

HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menuOrId, HINSTANCE instance, void* param) {
  auto cls = FindClass(className);
  if (!cls) return 0;
  HWND desktop = Desktop();
  if (parent && !Find(parent)) return 0;
  if ((style & WS_CHILD) && !parent) return 0;
  auto w = std::make_unique<WindowObject>();
  w->cls = cls;
  w->proc = cls->proc;
  w->exStyle = exStyle;
  w->instance = instance;
  bool wantVisible = style & WS_VISIBLE;
  if (style & WS_CHILD) {
    w->parent = parent;
    w->id = LONG_PTR(menuOrId);
  } else {
    w->parent = desktop;
    w->owner = parent ? GetAncestor(parent, GA_ROOT) : 0;
    // Overlapped windows always have a caption, as in Win32.
    if (!(style & WS_POPUP)) style |= WS_CLIPSIBLINGS | WS_CAPTION;
    if (width == CW_USEDEFAULT) {
      width = 640;
      height = 480;
    }
  }
  // A default place is the parent's origin; a child's default size is empty.
  if (x == CW_USEDEFAULT) x = y = 0;
  // Only child windows get here with CW_USEDEFAULT, because a top-level one has already been given
  // 640 by 480.
  if (width == CW_USEDEFAULT) width = height = 0;
  width = std::max(width, 0);
  height = std::max(height, 0);
  // The window starts hidden whatever the caller asked for, so the creation messages reach a
  // window that is not yet shown. The wish is kept in wantVisible, and the style in CREATESTRUCTA
  // still has the WS_VISIBLE bit.
  w->style = style & ~WS_VISIBLE;
  w->rect = w->client = w->normalRect = {x, y, x + width, y + height};
  // Copied out because the next line moves w into the table and leaves it null.
  HWND treeParent = w->parent;
  HWND h = NewHandle(std::move(w));
  Find(treeParent)->children.push_back(h);
  if (IsDesktop(treeParent)) GetWindowDriver().WindowCreated(h);

  CREATESTRUCTA cs{param, instance, menuOrId, parent, height, width, y, x, LONG(style), windowName,
                   className, exStyle};
  // A zero answer to WM_NCCREATE ends creation without WM_DESTROY: the window goes straight to
  // FinishDestroy, marked as destroying so that a DestroyWindow from a handler is turned away. A
  // -1 from WM_CREATE below takes the full DestroyWindow path instead.
  if (!Send(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    if (WindowObject* dead = Find(h)) {
      dead->destroying = true;
      FinishDestroy(h);
    }
    return 0;
  }
  // Until here the client rectangle equals the whole window rectangle, so WM_NCCREATE sees no
  // frame taken off.
  RecalcClient(h);
  if (Send(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(h);
    return 0;
  }
  WindowObject* made = Find(h);
  if (!made) return 0;
  // A copy, since the WM_SIZE handler may destroy the window before WM_MOVE needs the position.
  RECT c = made->client;
  Send(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right - c.left, c.bottom - c.top));
  Send(h, WM_MOVE, 0, MAKELPARAM(c.left, c.top));
  if (wantVisible && Find(h)) ShowWindow(h, SW_SHOW);
  return Find(h) ? h : 0;
}

BOOL DestroyWindow(HWND hwnd) {
  WindowObject* w = Find(hwnd);
  if (!w || IsDesktop(hwnd) || w->destroying) return FALSE;
  // Set before any handler can run, so a nested DestroyWindow on the same window returns FALSE
  // instead of starting over.
  w->destroying = true;
  auto inside = [hwnd](HWND x) { return x && (x == hwnd || IsChild(hwnd, x)); };
  if (inside(GetFocus())) SetFocus(0);
  if (inside(GetCapture())) ReleaseCapture();
  if (GetActiveWindow() == hwnd) SetActiveWindow(0);
  // Looked up again because the focus, capture and activation changes above may have run code that
  // destroyed windows. The visible bit is cleared before the parent is invalidated, so the area is
  // repainted as if the window were not there.
  if ((w = Find(hwnd)) && (w->style & WS_VISIBLE)) {
    RECT was = w->rect;
    HWND parent = w->parent;
    w->style &= ~WS_VISIBLE;
    if (!IsDesktop(parent)) InvalidateWindow(parent, &was, true, ChildPaint::Unclipped);
    else GetWindowDriver().WindowShown(hwnd, false);
  }
  // Owned windows go before their owner.
  std::vector<HWND> owned;
  {
    // Only collects handles under the lock. Destroying here would lock the mutex a second time and
    // erase from the map during the loop.
    std::lock_guard lock(Reg().mutex);
    for (auto& [h, o] : Reg().windows)
      if (o->owner == hwnd) owned.push_back(h);
  }
  for (HWND o : owned) DestroyWindow(o);
  if (!Find(hwnd)) return TRUE;
  SendDestroy(hwnd);
  FinishDestroy(hwnd);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return Find(hwnd) && !IsDesktop(hwnd) ? TRUE : FALSE; }

HWND GetDesktopWindow() { return Desktop(); }

HWND GetParent(HWND hwnd) {
  WindowObject* w = Find(hwnd);
  if (!w) return 0;
  if (!IsDesktop(w->parent)) return w->parent;
  // An overlapped window gives 0 even when it has an owner; only a popup reports the owner as its
  // parent.
  return (w->style & WS_POPUP) ? w->owner : 0;
}

HWND SetParent(HWND child, HWND newParent) {
  WindowObject* w = Find(child);
  if (!w || IsDesktop(child)) return 0;
  HWND target = newParent ? newParent : Desktop();
  // Refuses the window itself and its own descendants as the new parent. Either would make a loop
  // in the tree, and the walks up through parent would not end.
  if (!Find(target) || target == child || IsChild(child, target)) return 0;
  HWND old = w->parent;
  if (old == target) return old;
  bool visible = EffectivelyVisible(child);
  RECT was = w->rect;
  Unlink(*w);
  w->parent = target;
  Find(target)->children.push_back(child);
  // The driver knows just the desktop's children, so a window that leaves the desktop is reported
  // as destroyed though it lives on, and one that arrives there is reported as created.
  if (IsDesktop(old)) GetWindowDriver().WindowDestroyed(child);
  if (IsDesktop(target)) GetWindowDriver().WindowCreated(child);
  if (visible && !IsDesktop(old)) InvalidateWindow(old, &was, true, ChildPaint::Unclipped);
  if (EffectivelyVisible(child)) InvalidateWindow(child, nullptr, true, ChildPaint::Unclipped);
  return old;
}

// Looks at any depth but stops below the desktop, so top-level windows do not count as children of
// the desktop and a window is not its own child.
BOOL IsChild(HWND parent, HWND hwnd) {
  if (!Find(parent)) return FALSE;
  for (WindowObject* w = Find(hwnd); w && !IsDesktop(w->parent); w = Find(w->parent))
    if (w->parent == parent) return TRUE;
  return FALSE;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
  WindowObject* w = Find(hwnd);
  if (!w || IsDesktop(hwnd)) return 0;
  if (flags == GA_PARENT) return w->parent;
  while (!IsDesktop(w->parent)) w = Find(w->parent);
  // From the root, goes on through the owners until one has none: for a button in a dialog owned
  // by a main window, GA_ROOT is the dialog and GA_ROOTOWNER the main window.
  if (flags == GA_ROOTOWNER)
    while (WindowObject* o = Find(w->owner)) w = o;
  return w->handle;
}

HWND GetWindow(HWND hwnd, UINT relation) {
  WindowObject* w = Find(hwnd);
  if (!w) return 0;
  if (relation == GW_OWNER) return w->owner;
  // Children are stored from bottom to top, so the last entry is the topmost. With children A, B,
  // C, GW_CHILD gives C, GW_HWNDNEXT of C gives B, and GW_HWNDNEXT of A gives 0.
  if (relation == GW_CHILD) return w->children.empty() ? 0 : w->children.back();
  WindowObject* p = Find(w->parent);
  if (!p) return 0;
  const auto& sib = p->children;
  auto it = std::find(sib.begin(), sib.end(), hwnd);
  if (it == sib.end()) return 0;
  switch (relation) {
    case GW_HWNDFIRST:
      return sib.back();
    case GW_HWNDLAST:
      return sib.front();
    case GW_HWNDNEXT:
      return it == sib.begin() ? 0 : *(it - 1);
    case GW_HWNDPREV:
      return it + 1 == sib.end() ? 0 : *(it + 1);
    default:
      return 0;
  }
}

HWND GetTopWindow(HWND parent) { return GetWindow(parent ? parent : Desktop(), GW_CHILD); }

namespace {
// Appends the windows below h with the topmost first, each followed by its own descendants before
// its next sibling; h itself is left out.
void CollectDescendants(HWND h, std::vector<HWND>& out) {
  WindowObject* w = Find(h);
  if (!w) return;
  for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
    out.push_back(*it);
    CollectDescendants(*it, out);
  }
}
}  // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param) {
  if (!proc) return FALSE;
  std::vector<HWND> all;
  CollectDescendants(parent ? parent : Desktop(), all);
  // The list was taken before the first callback, so a window destroyed by an earlier callback is
  // skipped here. A callback that returns 0 ends the walk, yet the function still returns TRUE.
  for (HWND h : all)
    if (IsWindow(h) && !proc(h, param)) break;
  return TRUE;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM param) {
  if (!proc) return FALSE;
  std::vector<HWND> tops = Find(Desktop())->children;
  for (auto it = tops.rbegin(); it != tops.rend(); ++it)
    if (IsWindow(*it) && !proc(*it, param)) break;
  return TRUE;
}

HWND FindWindowExA(HWND parent, HWND childAfter, const char* className, const char* windowName) {
  WindowObject* p = Find(parent ? parent : Desktop());
  if (!p) return 0;
  std::shared_ptr<WindowClass> cls;
  if (className) {
    cls = FindClass(className);
    if (!cls) return 0;
  }
  const auto& kids = p->children;
  auto it = kids.rbegin();
  if (childAfter) {
    // The search resumes just below childAfter in stacking order, and a childAfter that is not a
    // direct child of the parent finds nothing. Titles must match exactly, case included, unlike
    // class names.
    it = std::find(kids.rbegin(), kids.rend(), childAfter);
    if (it == kids.rend()) return 0;
    ++it;
  }
  for (; it != kids.rend(); ++it) {
    WindowObject* w = Find(*it);
    if (!w || (cls && w->cls != cls)) continue;
    if (windowName && w->text != windowName) continue;
    return *it;
  }
  return 0;
}

int GetDlgCtrlID(HWND hwnd) {
  WindowObject* w = Find(hwnd);
  return w ? int(w->id) : 0;
}

HWND GetDlgItem(HWND parent, int id) {
  WindowObject* p = Find(parent);
  if (!p) return 0;
  // Searches direct children from the top down, so of two with the same id the upper one is
  // returned.
  for (auto it = p->children.rbegin(); it != p->children.rend(); ++it)
    if (WindowObject* w = Find(*it); w && w->id == id) return *it;
  return 0;
}

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
  WindowObject* w = Find(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE:
      return LONG_PTR(w->instance);
    case GWLP_HWNDPARENT:
      return LONG_PTR(IsDesktop(w->parent) ? w->owner : w->parent);
    case GWLP_ID:
      return w->id;
    case GWL_STYLE:
      return LONG_PTR(w->style);
    case GWL_EXSTYLE:
      return LONG_PTR(w->exStyle);
    case GWLP_USERDATA:
      return w->userData;
    default:
      return 0;
  }
}

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  WindowObject* w = Find(hwnd);
  if (!w || IsDesktop(hwnd)) return 0;
  LONG_PTR old = GetWindowLongPtrA(hwnd, index);
  switch (index) {
    case GWLP_WNDPROC:
      // Takes effect with the next message, as Send reads the procedure per call. The old one is
      // returned so that the new procedure can pass messages on through CallWindowProcA.
      w->proc = reinterpret_cast<WNDPROC>(value);
      break;
    case GWLP_HINSTANCE:
      w->instance = HINSTANCE(value);
      break;
    case GWLP_HWNDPARENT:
      // Changes the owner of a top-level window, with an unknown handle stored as no owner. A
      // child keeps its parent here; SetParent is what moves it.
      if (IsDesktop(w->parent)) w->owner = Find(HWND(value)) ? HWND(value) : 0;
      break;
    case GWLP_ID:
      w->id = value;
      break;
    case GWL_STYLE:
      // Just stored: the client rectangle is not recomputed and nothing is repainted by this call.
      w->style = DWORD(value);
      break;
    case GWL_EXSTYLE:
      w->exStyle = DWORD(value);
      break;
    case GWLP_USERDATA:
      w->userData = value;
      break;
    default:
      return 0;
  }
  return old;
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

BOOL SetWindowTextA(HWND hwnd, const char* text) {
  if (!Find(hwnd)) return FALSE;
  // Goes through the window procedure, so a control can handle its text in its own way.
  // GetWindowTitle skips that and reads the stored text.
  return Send(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

int GetWindowTextA(HWND hwnd, char* buffer, int size) {
  if (!Find(hwnd) || !buffer || size <= 0) return 0;
  return int(Send(hwnd, WM_GETTEXT, WPARAM(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(HWND hwnd) { return Find(hwnd) ? int(Send(hwnd, WM_GETTEXTLENGTH, 0, 0)) : 0; }

std::string GetWindowTitle(HWND hwnd) {
  WindowObject* w = Find(hwnd);
  return w ? w->text : std::string();
}

BOOL SetWindowKind(HWND hwnd, WindowKind kind) {
  WindowObject* w = Find(hwnd);
  if (!w || IsDesktop(hwnd)) return FALSE;
  w->kind = kind;
  return TRUE;
}

WindowKind GetWindowKind(HWND hwnd) {
  WindowObject* w = Find(hwnd);
  return w ? w->kind : WindowKind::Form;
}

bool IsPopupKind(WindowKind kind) {
  return kind == WindowKind::PopupMenu || kind == WindowKind::DropDown || kind == WindowKind::Hint;
}

size_t LiveWindowCount() {
  std::lock_guard lock(Reg().mutex);
  // Leaves out the desktop, which is in the table once Desktop() has been called but is not a
  // window the program made.
  return Reg().windows.size() - (Reg().desktop ? 1 : 0);
}
