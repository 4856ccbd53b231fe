// Case folding and the one deterministic text order of the platform. Letters
// beyond ASCII fold through towlower under a "C.UTF-8" locale object, never the
// process locale, so every run and every computer sorts and matches alike.
// Bytes that are not valid UTF-8 are left as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

char32_t FoldChar(char32_t cp);   // lower case
char32_t UpperChar(char32_t cp);

std::string FoldCase(std::string_view utf8);
std::string UpperCaseText(std::string_view utf8);

// Case-blind three-way comparison: the folded texts, bytewise (<0, 0, >0).
int CompareFolded(std::string_view a, std::string_view b);
// The locale order: case-folded first; at the first case difference lower case
// comes first ("a" < "A" < "b"); then bytes. 0 only for equal bytes.
int CompareCollated(std::string_view a, std::string_view b);

bool FoldedEquals(std::string_view a, std::string_view b);
size_t FoldedHash(std::string_view s);

// Byte length of a case-blind match of pattern at s[pos], or npos.
size_t MatchFoldedAt(std::string_view s, size_t pos, std::string_view pattern);
// Byte offset of the first case-blind match at or after from (on a character start), or npos.
size_t FindFolded(std::string_view s, std::string_view pattern, size_t from = 0);

// For unordered containers keyed case-blind.
struct FoldedHasher {
  size_t operator()(std::string_view s) const { return FoldedHash(s); }
};
struct FoldedEqual {
  bool operator()(std::string_view a, std::string_view b) const { return FoldedEquals(a, b); }
};

// The Win32-shaped entry point of the same order.
constexpr uint32_t LOCALE_USER_DEFAULT = 0x0400;
constexpr uint32_t LOCALE_SYSTEM_DEFAULT = 0x0800;
constexpr uint32_t NORM_IGNORECASE = 0x00000001;
constexpr int CSTR_LESS_THAN = 1;
constexpr int CSTR_EQUAL = 2;
constexpr int CSTR_GREATER_THAN = 3;

// A negative length means up to the terminating zero. The locale is not
// consulted; flags honour NORM_IGNORECASE. 0 when a text pointer is null.
int CompareStringA(uint32_t locale, uint32_t flags, const char* a, int lenA, const char* b, int lenB);
