// A record of drawing calls for tests that pin call sequences ("one GetDC,
// one ReleaseDC", "selects nothing more"). While a GdiCallLog is open on a
// thread, the calls that report here append their name and arguments; with
// none open a report costs one thread-local test.
//
// Reporting calls: GetDC, ReleaseDC, SelectObject, DeleteObject,
// CreatePenIndirect, CreateBrushIndirect, CreateFontIndirectA, SelectClipRgn,
// SetTextColor, SetBkColor, SetBkMode, SetTextCharacterExtra, MoveToEx,
// LineTo, FillRect, InvertRect, ExtTextOutA, DrawTextExA,
// GetTextExtentPoint32A, GetCharWidth32A.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

struct GdiCall {
  std::string name;
  std::vector<int64_t> args;  // handles, numbers and coordinates as given; texts are left out
};

class GdiCallLog {
public:
  // Starts recording the calls of this thread; logs nest, the inner one records.
  GdiCallLog();
  ~GdiCallLog();
  GdiCallLog(const GdiCallLog&) = delete;
  GdiCallLog& operator=(const GdiCallLog&) = delete;

  const std::vector<GdiCall>& Calls() const { return calls_; }
  size_t Count(std::string_view name) const;
  // The calls of one name, in order.
  std::vector<GdiCall> Of(std::string_view name) const;
  // The names of every call, in order.
  std::vector<std::string> Names() const;
  void Clear() { calls_.clear(); }

  void Add(const char* name, std::initializer_list<int64_t> args);

private:
  std::vector<GdiCall> calls_;
  GdiCallLog* outer_;
};

// The log open on this thread, or null.
GdiCallLog* ActiveGdiCallLog();

inline void GdiLogCall(const char* name, std::initializer_list<int64_t> args) {
  if (GdiCallLog* log = ActiveGdiCallLog()) log->Add(name, args);
}
