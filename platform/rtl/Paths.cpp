/*
 * Cuts, joins, tidies and matches paths by their characters alone. The Extract functions and
 * ChangeFileExt share two offsets, where the name starts and where its extension starts, so
 * ExtractFilePath plus ExtractFileName gives back the path. CollapsePath works on a list of parts
 * instead, and MatchesMask on case-folded copies.
 */
#include "platform/rtl/Paths.h"

#include <vector>

#include "platform/rtl/TextCase.h"
#include "platform/rtl/Utf8.h"

namespace {

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool HasDrive(std::string_view p) { return p.size() >= 2 && IsDriveLetter(p[0]) && p[1] == ':'; }

// Scans back to the last delimiter; without one, the name follows the drive colon, so "C:x" gives
// 2.
size_t NameStart(std::string_view p) {
  for (size_t i = p.size(); i > 0; --i)
    if (IsPathDelimiter(p[i - 1])) return i;
  return HasDrive(p) ? 2 : 0;
}

size_t ExtensionStart(std::string_view p) {
  const size_t name = NameStart(p);
  const size_t dot = p.rfind('.');
  // A dot in a folder does not count: in "a.b/c" the name starts at 4 and the last dot is at 1, so
  // there is no extension.
  if (dot == std::string_view::npos || dot <= name) return p.size();
  return dot;
}

}  // namespace

bool IsAbsolutePath(std::string_view p) {
  if (!p.empty() && IsPathDelimiter(p[0])) return true;
  // "C:x" is not absolute, as it names a place relative to that drive's current folder.
  return HasDrive(p) && (p.size() == 2 || IsPathDelimiter(p[2]));
}

bool IsWindowsOnlyPath(std::string_view p) {
  return (HasDrive(p) && (p.size() == 2 || IsPathDelimiter(p[2]))) || p.substr(0, 2) == "\\\\";
}

std::string NormalizeSeparators(std::string_view p) {
  std::string s(p);
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

size_t FileNameStart(std::string_view path) { return NameStart(path); }

std::string CollapsePath(std::string_view path) {
  const std::string p = NormalizeSeparators(path);
  const bool absolute = !p.empty() && p[0] == '/';
  const bool trailing = p.size() > 1 && p.back() == '/';
  // These are views into p, so p must stay unchanged until out is built.
  std::vector<std::string_view> parts;
  std::string_view rest(p);
  while (!rest.empty()) {
    const size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // A kept ".." is not cancelled by the next one: "../../a" stays as it is, while "a/../../b"
      // becomes "../b".
      if (!parts.empty() && parts.back() != "..") parts.pop_back();
      else if (!absolute) parts.push_back(part);
      continue;
    }
    parts.push_back(part);
  }
  std::string out = absolute ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += '/';
    out += parts[i];
  }
  // Parts that cancel out, as in "a/..", leave "." rather than an empty text.
  if (out.empty()) return absolute ? "/" : ".";
  if (trailing && out.back() != '/') out += '/';
  return out;
}

AnsiString JoinPath(const AnsiString& folder, const AnsiString& name) {
  if (folder.IsEmpty()) return name;
  return IncludeTrailingPathDelimiter(folder) + name;
}

AnsiString ExtractFilePath(const AnsiString& path) { return AnsiString(path.view().substr(0, NameStart(path.view()))); }

AnsiString ExtractFileDir(const AnsiString& path) {
  const std::string_view p = path.view();
  size_t end = NameStart(p);
  // The delimiter goes unless it belongs to a root: "/a/b" gives "/a", but "/a" gives "/" and
  // "C:\a" gives "C:\". After a doubled delimiter both stay.
  if (end > 1 && IsPathDelimiter(p[end - 1]) && !IsPathDelimiter(p[end - 2]) && !(end == 3 && HasDrive(p))) --end;
  return AnsiString(p.substr(0, end));
}

AnsiString ExtractFileName(const AnsiString& path) { return AnsiString(path.view().substr(NameStart(path.view()))); }

AnsiString ExtractFileExt(const AnsiString& path) { return AnsiString(path.view().substr(ExtensionStart(path.view()))); }

AnsiString ChangeFileExt(const AnsiString& path, const AnsiString& extension) {
  return AnsiString(path.view().substr(0, ExtensionStart(path.view()))) + extension;
}

AnsiString ExcludeTrailingPathDelimiter(const AnsiString& path) {
  const std::string_view p = path.view();
  if (p.size() <= 1 || !IsPathDelimiter(p.back())) return path;
  return AnsiString(p.substr(0, p.size() - 1));
}

AnsiString IncludeTrailingPathDelimiter(const AnsiString& path) {
  if (path.IsEmpty() || IsPathDelimiter(path.view().back())) return path;
  return path + "/";
}

bool HasWildcards(std::string_view mask) { return mask.find_first_of("*?") != std::string_view::npos; }

bool MatchesMask(std::string_view name, std::string_view mask) {
  if (mask == "*" || mask == "*.*") return true;
  const std::string n = FoldCase(name);
  const std::string m = FoldCase(mask);
  // Greedy match with one backtrack point: the last "*" seen.
  size_t i = 0, j = 0;
  size_t starJ = std::string::npos, starI = 0;
  while (i < n.size()) {
    if (j < m.size() && m[j] == '*') {
      starJ = j++;
      starI = i;
    } else if (j < m.size() && m[j] == '?') {
      // Steps over the character's whole UTF-8 sequence, so "?" matches an accented letter of two
      // bytes.
      i += DecodeUtf8At(n, i).len;
      ++j;
    } else if (j < m.size() && m[j] == n[i]) {
      ++i;
      ++j;
    } else if (starJ != std::string::npos) {
      // Lets the last "*" take one more character and tries the rest of the mask again. With
      // "a.b.c" and "*.c", the star first stops at "a", fails on "b", and ends up taking "a.b".
      // Earlier stars need no retry, since the last one can absorb whatever they would.
      j = starJ + 1;
      starI += DecodeUtf8At(n, starI).len;
      i = starI;
    } else {
      return false;
    }
  }
  while (j < m.size() && m[j] == '*') ++j;
  // The name is used up here, so a mask with anything but stars left over does not match.
  return j == m.size();
}
