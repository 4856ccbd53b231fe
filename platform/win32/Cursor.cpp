/*
 * Keeps a single table of cursor shapes and hands out handles that are positions in it. Loading
 * looks in the table first and only then decodes an embedded cursor file, registering its name and
 * hot spot; the decoded pixels are not kept here. Setting a shape checks the handle and tells the
 * window driver about a change. Entries are appended and not removed, so a handle keeps its
 * meaning once given.
 */
#include "platform/win32/Cursor.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/win32/CursorResources.h"
#include "platform/win32/WindowDriver.h"

namespace {

constexpr HCURSOR kFirstCursor = 0x7F000001;

struct CursorEntry {
  std::string name;
  WORD resource = 0;  // the IDC_ number of a standard shape
  POINT hotSpot{};
};

struct Standard {
  WORD id;
  const char* name;
  POINT hot;
};

// Row order fixes the handles: the first row gets kFirstCursor, which the table's constructor
// takes for the arrow, so the arrow must stay first.
const Standard kStandard[] = {
    {32512, "IDC_ARROW", {0, 0}},     {32513, "IDC_IBEAM", {8, 8}},     {32514, "IDC_WAIT", {8, 8}},
    {32515, "IDC_CROSS", {8, 8}},     {32516, "IDC_UPARROW", {8, 0}},   {32640, "IDC_SIZE", {8, 8}},
    {32641, "IDC_ICON", {8, 8}},      {32642, "IDC_SIZENWSE", {8, 8}},  {32643, "IDC_SIZENESW", {8, 8}},
    {32644, "IDC_SIZEWE", {8, 8}},    {32645, "IDC_SIZENS", {8, 8}},    {32646, "IDC_SIZEALL", {8, 8}},
    {32648, "IDC_NO", {8, 8}},        {32649, "IDC_HAND", {5, 0}},      {32650, "IDC_APPSTARTING", {0, 0}},
    {32651, "IDC_HELP", {0, 0}},
};

struct CursorTable {
  std::vector<CursorEntry> entries;
  HCURSOR current = 0;
  CursorTable() {
    for (const Standard& s : kStandard) entries.push_back(CursorEntry{s.name, s.id, s.hot});
    current = kFirstCursor;  // the arrow
  }
};

CursorTable& T() {
  static CursorTable table;
  return table;
}

// The index is the handle less kFirstCursor, so 0x7F000003 is entry 2. The pointer goes into the
// vector and a later registration can move the entries, so use it at once.
const CursorEntry* Entry(HCURSOR h) {
  if (h < kFirstCursor || h - kFirstCursor >= T().entries.size()) return nullptr;
  return &T().entries[h - kFirstCursor];
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// A standard shape or a registered one; 0 for none.
HCURSOR FindCursor(const char* name) {
  auto& entries = T().entries;
  for (size_t i = 0; i < entries.size(); ++i) {
    const CursorEntry& e = entries[i];
    // A number matches standard shapes alone and a string registered ones alone, so the text
    // "IDC_ARROW" does not find the arrow. The number test comes first because such a pointer must
    // not be read as text.
    bool match = IS_INTRESOURCE(name) ? e.resource != 0 && e.resource == WORD(uintptr_t(name))
                                      : e.resource == 0 && EqualNoCase(e.name, name);
    if (match) return kFirstCursor + HCURSOR(i);
  }
  return 0;
}

}  // namespace

HCURSOR LoadCursorA(HINSTANCE, const char* name) {
  if (!name) return 0;
  if (HCURSOR found = FindCursor(name)) return found;
  // One of the program's own cursors, registered when first asked for.
  if (IS_INTRESOURCE(name)) return 0;
  CursorImage image;
  // An unknown name gives an empty span, which the decoder refuses as too short, so this one test
  // covers both a missing and a malformed cursor.
  if (!DecodeCursorFile(FindCursorResource(name), image)) return 0;
  return RegisterNamedCursor(name, image.hotSpot);
}

HCURSOR RegisterNamedCursor(std::string_view name, POINT hotSpot) {
  if (name.empty()) return 0;
  std::string key(name);
  // The first registration wins: the hot spot passed with a repeated name is ignored.
  if (HCURSOR existing = FindCursor(key.c_str())) return existing;
  T().entries.push_back(CursorEntry{key, 0, hotSpot});
  return kFirstCursor + HCURSOR(T().entries.size() - 1);
}

std::string CursorName(HCURSOR cursor) {
  const CursorEntry* e = Entry(cursor);
  return e ? e->name : std::string();
}

BOOL GetCursorHotSpot(HCURSOR cursor, POINT* hotSpot) {
  const CursorEntry* e = Entry(cursor);
  if (!e || !hotSpot) return FALSE;
  *hotSpot = e->hotSpot;
  return TRUE;
}

BOOL DestroyCursor(HCURSOR cursor) { return Entry(cursor) ? TRUE : FALSE; }

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old = T().current;
  // Zero is accepted as having no shape; an unknown handle leaves the current shape in place.
  if (cursor != 0 && !Entry(cursor)) return old;
  // Stored before the driver is told, so a GetCursor made during that call already returns the new
  // shape.
  T().current = cursor;
  if (old != cursor) GetWindowDriver().CursorShapeChanged(cursor);
  return old;
}

HCURSOR GetCursor() { return T().current; }
