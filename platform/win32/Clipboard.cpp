#include "platform/win32/Clipboard.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <set>

#include "platform/rtl/Utf8.h"
#include "platform/win32/GlobalMemory.h"
#include "platform/win32/WindowDriver.h"

namespace {

struct Board {
  bool open = false;
  HWND opener = 0;
  HWND owner = 0;
  bool busy = false;
  std::map<UINT, HGLOBAL> data;
  std::set<UINT> made;  // text forms made from the other one
  std::map<std::string, UINT> formats;
  bool textChanged = false;  // the program changed the text while it had the clipboard open
  std::string exchanged;     // the text last given to or taken from the desktop
};

Board& B() {
  static Board board;
  return board;
}

void FreeAll() {
  for (auto& [format, block] : B().data) GlobalFree(block);
  B().data.clear();
  B().made.clear();
}

bool IsText(UINT format) { return format == CF_TEXT || format == CF_UNICODETEXT; }

// The other text form, made from the one that is there, as the system would.
HGLOBAL Synthesize(UINT format) {
  auto source = B().data.find(format == CF_TEXT ? CF_UNICODETEXT : CF_TEXT);
  if (source == B().data.end()) return 0;
  const size_t size = GlobalSize(source->second);
  const void* bytes = GlobalLock(source->second);
  if (!bytes) return 0;
  std::string converted;
  if (format == CF_TEXT) {
    const auto* units = static_cast<const char16_t*>(bytes);
    const size_t count = size / sizeof(char16_t);
    converted = Utf16ToUtf8(std::u16string_view(units, std::find(units, units + count, u'\0') - units));
  } else {
    const auto* chars = static_cast<const char*>(bytes);
    std::u16string wide = Utf8ToUtf16(std::string_view(chars, std::find(chars, chars + size, '\0') - chars));
    converted.assign(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(char16_t));
  }
  GlobalUnlock(source->second);
  const size_t terminator = format == CF_TEXT ? 1 : sizeof(char16_t);
  HGLOBAL made = GlobalAlloc(GMEM_MOVEABLE, converted.size() + terminator);
  if (void* p = GlobalLock(made)) {
    std::memcpy(p, converted.data(), converted.size());
    GlobalUnlock(made);
    B().data.emplace(format, made);
    B().made.insert(format);
    return made;
  }
  GlobalFree(made);
  return 0;
}

HGLOBAL TextBlock(std::string_view utf8) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, utf8.size() + 1);
  void* p = block ? GlobalLock(block) : nullptr;
  if (!p) {
    GlobalFree(block);
    return 0;
  }
  std::memcpy(p, utf8.data(), utf8.size());
  static_cast<char*>(p)[utf8.size()] = 0;
  GlobalUnlock(block);
  return block;
}

// Lines on this clipboard end in CR LF, as the text tables and the edit
// engines split them; desktop programs on Linux end them in LF. Every line end
// (CR LF, a lone LF or a lone CR) becomes `end`.
std::string WithLineEnds(std::string_view text, std::string_view end) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += end;
    } else if (text[i] == '\n') {
      out += end;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Text another program put on the desktop's clipboard since the last exchange
// replaces what this program holds.
void TakeDesktopText() {
  Board& b = B();
  std::string text;
  if (b.open || !GetWindowDriver().DesktopClipboardText(&text) || text == b.exchanged) return;
  b.exchanged = text;
  HGLOBAL block = TextBlock(WithLineEnds(text, "\r\n"));
  if (!block) return;
  FreeAll();
  b.owner = 0;
  b.data.emplace(CF_TEXT, block);
}

// The text the clipboard holds now, in UTF-8 (empty when none).
std::string CurrentText() {
  HANDLE block = GetClipboardData(CF_TEXT);
  const char* p = block ? static_cast<const char*>(GlobalLock(block)) : nullptr;
  if (!p) return {};
  std::string text(p, std::find(p, p + GlobalSize(block), '\0'));
  GlobalUnlock(block);
  return text;
}

}  // namespace

BOOL OpenClipboard(HWND owner) {
  Board& b = B();
  if (b.busy) return FALSE;
  if (b.open && b.opener != owner) return FALSE;
  if (!b.open) TakeDesktopText();
  b.open = true;
  b.opener = owner;
  return TRUE;
}

BOOL CloseClipboard() {
  Board& b = B();
  if (!b.open) return FALSE;
  if (b.textChanged) {
    b.textChanged = false;
    // What the desktop is given, so the same text read back is not taken as new.
    b.exchanged = WithLineEnds(CurrentText(), "\n");
    GetWindowDriver().ClipboardTextSet(b.exchanged);
  }
  b.open = false;
  B().opener = 0;
  return TRUE;
}

BOOL EmptyClipboard() {
  if (!B().open) return FALSE;
  FreeAll();
  B().owner = B().opener;
  B().textChanged = true;
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE block) {
  Board& b = B();
  // Delayed rendering (a null block) is not offered.
  if (!b.open || format == 0 || block == 0) return 0;
  if (!GlobalLock(block)) return 0;
  GlobalUnlock(block);
  // A new text replaces the other form when that was made from the old one.
  if (IsText(format)) {
    const UINT otherFormat = format == CF_TEXT ? CF_UNICODETEXT : CF_TEXT;
    auto other = b.data.find(otherFormat);
    if (other != b.data.end() && b.made.count(otherFormat) && other->second != block) {
      GlobalFree(other->second);
      b.data.erase(other);
    }
    b.made.erase(otherFormat);
    b.made.erase(format);
    b.textChanged = true;
  }
  auto it = b.data.find(format);
  if (it != b.data.end()) {
    if (it->second != block) GlobalFree(it->second);
    it->second = block;
  } else {
    b.data.emplace(format, block);
  }
  return block;
}

HANDLE GetClipboardData(UINT format) {
  if (!B().open) return 0;
  auto it = B().data.find(format);
  if (it != B().data.end()) return it->second;
  return IsText(format) ? Synthesize(format) : 0;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  if (IsText(format)) TakeDesktopText();
  if (B().data.count(format)) return TRUE;
  return IsText(format) && (B().data.count(CF_TEXT) || B().data.count(CF_UNICODETEXT)) ? TRUE : FALSE;
}

int CountClipboardFormats() { return int(B().data.size()); }

UINT RegisterClipboardFormatA(const char* name) {
  if (!name || !*name) return 0;
  std::string key(name);
  for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
  auto& formats = B().formats;
  auto it = formats.find(key);
  if (it != formats.end()) return it->second;
  if (formats.size() >= 0x3FFF) return 0;
  UINT id = UINT(0xC000 + formats.size());
  formats.emplace(key, id);
  return id;
}

HWND GetClipboardOwner() { return B().owner; }
HWND GetOpenClipboardWindow() { return B().open ? B().opener : 0; }

bool SetClipboardText(std::string_view utf8) {
  if (!OpenClipboard(0)) return false;
  HGLOBAL block = TextBlock(utf8);
  bool ok = false;
  if (block) {
    EmptyClipboard();
    ok = SetClipboardData(CF_TEXT, block) != 0;
    if (!ok) GlobalFree(block);
  }
  CloseClipboard();
  return ok;
}

bool GetClipboardText(std::string* utf8) {
  if (!utf8 || !OpenClipboard(0)) return false;
  bool ok = false;
  if (HANDLE block = GetClipboardData(CF_TEXT)) {
    if (const char* p = static_cast<const char*>(GlobalLock(block))) {
      size_t size = GlobalSize(block);
      utf8->assign(p, std::find(p, p + size, '\0'));
      GlobalUnlock(block);
      ok = true;
    }
  }
  CloseClipboard();
  return ok;
}

void SetClipboardBusy(bool busy) { B().busy = busy; }

void ResetClipboard() {
  FreeAll();
  B().open = false;
  B().opener = 0;
  B().owner = 0;
  B().busy = false;
  B().textChanged = false;
  B().exchanged.clear();
}
