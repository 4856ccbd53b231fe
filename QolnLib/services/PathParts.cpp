#include "QolnLib/services/PathParts.h"

#include <string_view>

#include "QolnLib/services/Dfile.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/TextCase.h"

namespace {

// Length of the root: two leading separators (a "\\server" name) or one.
size_t RootLength(std::string_view p) {
  if (p.size() >= 2 && IsPathDelimiter(p[0]) && IsPathDelimiter(p[1])) return 2;
  return !p.empty() && IsPathDelimiter(p[0]) ? 1 : 0;
}

std::string_view Folder(std::string_view p) {
  const size_t nameStart = FileNameStart(p);
  // Only a separator ends the folder; a drive colon alone ("C:x") leaves none.
  if (nameStart == 0 || !IsPathDelimiter(p[nameStart - 1])) return {};
  const size_t root = RootLength(p);
  size_t end = nameStart - 1;
  while (end > root && IsPathDelimiter(p[end - 1])) --end;
  return p.substr(0, end > root ? end : root);
}

// The name's pieces between dots, empty pieces dropped: the first, the last, and how many.
struct DotPieces {
  std::string_view first, last;
  int count = 0;
};

DotPieces SplitAtDots(std::string_view name) {
  DotPieces pieces;
  size_t start = 0;
  while (start <= name.size()) {
    size_t dot = name.find('.', start);
    if (dot == std::string_view::npos) dot = name.size();
    const std::string_view piece = name.substr(start, dot - start);
    if (!piece.empty()) {
      if (pieces.count++ == 0) pieces.first = piece;
      pieces.last = piece;
    }
    start = dot + 1;
  }
  return pieces;
}

}  // namespace

AnsiString GetFilePathPart(const AnsiString& path, int part) {
  const std::string_view p = path.view();
  if (p.empty()) return AnsiString();
  if (part == 0) return AnsiString(Folder(p));

  // A drive colon is part of the name here, as it is no separator.
  size_t nameStart = p.size();
  while (nameStart > 0 && !IsPathDelimiter(p[nameStart - 1])) --nameStart;
  const std::string_view name = p.substr(nameStart);
  if (part == 2) {
    // A dot that begins the name makes it a hidden name, not an extension.
    const size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && dot > 0) return AnsiString(name.substr(dot + 1));
  }
  if (part != 1 && part != 2) return AnsiString();
  const DotPieces pieces = SplitAtDots(name);
  if (pieces.count < 2) return AnsiString();
  if (pieces.count == 2 && part == 2) return AnsiString(pieces.last);
  return AnsiString(pieces.first);
}

AnsiString LoadStringFrom(const AnsiString& fileName) {
  TMEM buffer;
  if (!buffer.LoadFrom(fileName, true)) return AnsiString();
  return AnsiString(buffer.data);
}

bool SaveStringTo(const AnsiString& fileName, const AnsiString& text) {
  TMEM buffer;
  buffer.Assign(text);
  return buffer.SaveTo(fileName);
}

int LastDelimiterW(const WideString& delimiters, const WideString& s) {
  const std::u16string_view d = delimiters.view();
  for (int i = s.Length(); i > 0; --i)
    if (d.find(s[i]) != std::u16string_view::npos) return i;
  return 0;
}

WideString ExtractFilePathW(const WideString& path) { return Utf8ToWide(ExtractFilePath(WideToUtf8(path))); }

WideString ExtractFileNameW(const WideString& path) { return Utf8ToWide(ExtractFileName(WideToUtf8(path))); }

WideString Lw(const WideString& s) {
  std::u16string out(s.view());
  for (char16_t& c : out) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const char32_t lower = FoldChar(c);
    if (lower <= 0xFFFF) c = char16_t(lower);
  }
  return WideString(std::move(out));
}
