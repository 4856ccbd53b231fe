// Piece producers shared by the split operations of zvar: each walks the text
// and hands every piece (a range of its characters) to a sink, so that the
// list, dual-list and array forms differ only in where a piece goes.
#pragma once

#include <type_traits>
#include <utility>
#include <vector>

#include "QolnLib/core/zvar.h"

namespace zvarSplitCore {

// A borrowed callable taking (characters, count); lives no longer than the call.
class Emit {
public:
  template <class F>
  Emit(F&& f) : ctx_(static_cast<void*>(&f)), call_(&Call<std::remove_reference_t<F>>) {}  // NOLINT: implicit by design
  void operator()(const char* p, int n) const { call_(ctx_, p, n); }

private:
  template <class F>
  static void Call(void* ctx, const char* p, int n) { (*static_cast<F*>(ctx))(p, n); }
  void* ctx_;
  void (*call_)(void*, const char*, int);
};

// Quoted sections with backslash-escaped quotes ignored (from index 2 on),
// closed ones as they close, then the unclosed ones innermost first.
void QuotedRegions(const zvar& text, std::vector<zvar::FRemoveStruct>& out);
// Non-empty pieces between occurrences of sep; quotes mean nothing.
void ByChar(const zvar& text, char sep, const Emit& emit);
// Pieces between occurrences of sep outside quoted sections.
void ByCharQuoted(const zvar& text, char sep, bool keepEmpty, const Emit& emit);
// Pieces between occurrences of the text sep, optionally not inside quotes.
void ByText(const zvar& text, const char* sep, bool skipQuoted, bool keepEmpty, const Emit& emit);

}  // namespace zvarSplitCore
