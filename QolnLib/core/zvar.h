// zvar: the library's own text, a growable zero-terminated array of 8-bit
// characters with a search position that the find and split operations read
// and advance. Whenever the buffer exists, data[count - 1] is 0; a text
// without buffer (data null, count 0) counts as empty, as does count 1.
//
// Positions are 0-based int32 indexes. Where a position argument defaults to
// -1, it stands for `searchPos`. Owners of texts in lists may keep any 32-bit
// tag in `searchPos` between searches (the hash tag, see HashTag).
//
// Every operation accepts a text without buffer and treats it as empty.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>

#include "QolnLib/core/vArray.h"
#include "platform/rtl/AnsiString.h"

template <class T>
class FOBJLIST;
template <class T>
class vDualList;

// The two quote characters of the quote-aware operations, double quote
// first, then apostrophe.
extern const char* const quotesSymbols;

class zvar : public vSimpleArray<char> {
public:
  // One match of Replace.
  struct FReplaceStruct2 {
    int32_t position = 0;
  };
  // One match of ReplacePairs; both texts belong to the call's split pairs.
  struct FReplaceStruct {
    int32_t position = 0;
    zvar* fromText = nullptr;
    zvar* toText = nullptr;
    // The owning list's sort order: ascending by position.
    friend bool FObjListOutOfOrder(const FReplaceStruct& a, const FReplaceStruct& b) { return a.position > b.position; }
  };
  // One quoted section: start is the opening quote, length runs through the
  // closing one, quote is the quote character sign-extended.
  struct FRemoveStruct {
    int32_t start = 0;
    int32_t length = 0;
    int32_t quote = 0;
  };

  int32_t searchPos = 0;

  zvar() = default;
  zvar(const char* s);
  zvar(const char* s, int n);  // n bytes of s, which need not be terminated
  zvar(const AnsiString& s);
  explicit zvar(std::string_view s);
  explicit zvar(const std::string& s);
  zvar(const zvar& src);
  zvar(zvar&& src) noexcept;
  ~zvar() override;

  zvar& operator=(const zvar& src);
  zvar& operator=(zvar&& src) noexcept;  // searchPos stays, as in copying
  zvar& operator=(const char* s);
  zvar& operator=(const AnsiString& s);
  // Sets the text to n bytes of s, with the buffer reuse of assignment.
  void SetText(const char* s, int n);

  // ---- size and access ----
  int Length() const { return count > 0 ? count - 1 : 0; }
  bool IsEmpty() const { return count < 2; }
  bool HasBuffer() const { return data != nullptr; }
  // Never null: a text without buffer gives "".
  const char* c_str() const { return data ? data : ""; }
  std::string_view View() const { return std::string_view(c_str(), size_t(Length())); }
  // Growing access (the base's At): past the end it raises count without
  // writing a terminator; the caller writes it.
  char& operator[](int i) { return *At(i); }
  // Reading access: 0 outside the buffer's used part.
  char operator[](int i) const { return i >= 0 && i < count ? data[i] : char(0); }

  bool operator==(const zvar& o) const { return View() == o.View(); }
  bool operator==(const char* s) const { return View() == std::string_view(s ? s : ""); }

  // The 16-bit text hash of the characters (with the terminator when asked,
  // as the duplicate removal of file lists hashes), sign-extended from 16 bits:
  // the value owners keep in searchPos. A text without buffer gives 0.
  int32_t HashTag(bool withTerminator = false) const;

  // ---- searching (only searchPos may change) ----
  char* Find(const char* s, int from = -1);
  char* Find(const zvar& s, int from = -1);
  char* FindChar(char c, int from = -1);
  char* FindCharBack(char c, int from);
  bool MatchAt(const char* s, int pos = -1, int len = 0) const;
  bool IsInQuotes(int pos = -1) const;
  void FindEnclosingQuotes(int& before, int& after, int pos = -1) const;
  char* SkipChars(const char* set, int pos);
  char* NextWordEnd(const char* delims, int pos);
  char* PrevWordStart(const char* delims, int pos);

  // ---- new texts ----
  zvar SubStr(int from, int n) const;
  zvar Trim(const char* set, bool left = true, bool right = true) const;
  zvar ExtractBetween(const char* set, bool left = true, bool right = true) const;
  friend zvar operator+(const zvar& a, const zvar& b);
  friend zvar operator+(const char* a, const zvar& b);
  AnsiString AsAnsiString() const;

  // ---- changes in place ----
  zvar& operator+=(const zvar& s);
  zvar& operator+=(const char* s);
  void SetLength(int n, char fill = ' ');
  void Delete(int pos, int n) override;
  void ReplaceChar(char from, char to);
  void TranslateChars(const char* pairs, bool reverse = false);
  void SwapCharsInQuotes(const char* pairs, bool reverse = false);
  // Formats by the printf rules; returns the new length.
  int printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  int vprintf(const char* format, va_list ap);
  bool WriteTo(class xFile* file, int from, int count) const; bool SaveToFile(const AnsiString& name, int from, int count) const;  // in services/zvarFile.cpp: a count of -1 includes the terminator

  // ---- splitting and replacing (zvarSplit.cpp) ----
  // The text and its searchPos are left as they were.
  void FindQuotedRegions(FOBJLIST<FRemoveStruct>& out) const;
  zvar Replace(const zvar& what, const zvar& with, bool skipQuoted = false) const;
  zvar ReplacePairs(const zvar& pairs, bool dropOverlaps = true, bool skipQuoted = false) const;
  void SplitByChar(vDualList<zvar>& out, char sep) const;
  void SplitByChar(FOBJLIST<zvar>& out, char sep) const;
  void SplitByCharQuoted(FOBJLIST<zvar>& out, char sep, bool keepEmpty = false) const;
  void SplitByText(FOBJLIST<zvar>& out, const char* sep, bool skipQuoted = false, bool keepEmpty = false) const;
  void SplitByText(vSimpleArray<zvar>& out, const char* sep, bool skipQuoted = false, bool keepEmpty = false) const;

private:
  // Index for a find operation's from: -1 gives searchPos; other negatives 0.
  int ResolveFrom(int from) const;
  // Index for the word operations: outside 0..length gives searchPos, kept in range.
  int ResolveWordPos(int pos) const;
  void AppendBytes(const char* s, int n);
};
