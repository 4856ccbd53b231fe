// The operations of zvar that cut a text into pieces, list its quoted
// sections or build a copy with parts replaced. None of them changes the
// source text or its searchPos: their cursors are local.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "QolnLib/core/FOBJLIST.h"
#include "QolnLib/core/zvar.h"
#include "QolnLib/core/zvarSplitCore.h"

namespace {

inline bool IsQuote(char c) { return c == '"' || c == '\''; }

// IsInQuotes for positions that only grow: the quote stack is carried from
// one question to the next instead of being rebuilt from the start, which
// keeps quote-aware replacing and splitting linear.
class QuoteTracker {
public:
  explicit QuoteTracker(const zvar& text) : data_(text.data) {}

  // Same answer as zvar::IsInQuotes(k) for 0 <= k < length.
  bool InQuotesAt(int k) {
    for (; scanned_ < k; ++scanned_) Step(data_[scanned_]);
    // A quote at k is inside: it opens, stays open as the last one, or
    // leaves the enclosing section open.
    return IsQuote(data_[k]) || !open_.empty();
  }

private:
  void Step(char c) {
    if (!IsQuote(c)) return;
    if (open_.empty() || c != open_.back())
      open_.push_back(c);
    else
      open_.pop_back();
  }

  const char* data_;
  int scanned_ = 0;
  std::string open_;
};

}  // namespace

namespace zvarSplitCore {

void QuotedRegions(const zvar& text, std::vector<zvar::FRemoveStruct>& out) {
  if (!text.data) return;
  const int len = text.Length();
  struct Open {
    char quote;
    int32_t index;
  };
  std::vector<Open> open;
  for (int i = 0; i < len; ++i) {
    const char c = text.data[i];
    if (c == 0) break;
    if (!IsQuote(c)) continue;
    if (i >= 2 && text.data[i - 1] == '\\') continue;  // escaped
    if (open.empty() || c != open.back().quote) {
      open.push_back({c, i});
    } else {
      out.push_back({open.back().index, i - open.back().index + 1, int32_t(static_cast<signed char>(c))});
      open.pop_back();
    }
  }
  // Unclosed sections run one past the last character, innermost first.
  while (!open.empty()) {
    out.push_back({open.back().index, len - open.back().index + 1, int32_t(static_cast<signed char>(open.back().quote))});
    open.pop_back();
  }
}

void ByChar(const zvar& text, char sep, const Emit& emit) {
  if (text.count < 2 || text.data[0] == 0) return;
  const int len = text.Length();
  int start = 0;
  while (start <= len) {
    const void* hit = std::memchr(text.data + start, sep, size_t(len - start));
    const int end = hit ? int(static_cast<const char*>(hit) - text.data) : len;
    if (end > start) emit(text.data + start, end - start);
    if (!hit) break;
    start = end + 1;
  }
}

void ByCharQuoted(const zvar& text, char sep, bool keepEmpty, const Emit& emit) {
  if (text.count < 2 || text.data[0] == 0) {
    if (keepEmpty) emit("", 0);
    return;
  }
  const int len = text.Length();
  // Separators count outside quoted sections only, where a section is
  // delimited by any quote character (one flag, no nesting). A separator
  // that is itself a quote character always counts.
  const bool sepIsQuote = IsQuote(sep);
  bool inside = false;
  int start = 0;
  bool endedOnSep = false;
  for (int k = 0; k < len; ++k) {
    const char c = text.data[k];
    if (c == sep && (sepIsQuote || !inside)) {
      if (k > start)
        emit(text.data + start, k - start);
      else if (keepEmpty)
        emit("", 0);
      start = k + 1;
      endedOnSep = start == len;
      if (endedOnSep) break;
      continue;
    }
    if (IsQuote(c)) inside = !inside;
  }
  if (!endedOnSep) {
    if (len > start)
      emit(text.data + start, len - start);
    else if (keepEmpty)
      emit("", 0);
  } else if (keepEmpty) {
    emit("", 0);  // the text ends with a separator
  }
}

void ByText(const zvar& text, const char* sep, bool skipQuoted, bool keepEmpty, const Emit& emit) {
  if (text.count < 2 || text.data[0] == 0) {
    if (keepEmpty) emit("", 0);
    return;
  }
  const std::string_view all = text.View();
  const std::string_view needle = sep ? std::string_view(sep) : std::string_view();
  const int len = int(all.size());
  if (needle.empty()) {  // nothing to cut at: the whole text is the one piece
    emit(text.data, len);
    return;
  }
  QuoteTracker quotes(text);
  int pos = 0;
  bool endedOnSep = false;
  while (pos < len && text.data[pos] != 0) {
    const int start = pos;
    endedOnSep = false;
    for (;;) {
      const size_t hit = all.find(needle, size_t(pos));
      if (hit == std::string_view::npos) {
        if (len > start)
          emit(text.data + start, len - start);
        else if (keepEmpty)
          emit("", 0);
        return;
      }
      const int k = int(hit);
      if (skipQuoted && quotes.InQuotesAt(k)) {
        // Resume after the next quote character; the piece still starts at start.
        int q = -1;
        for (int i = k; i < len; ++i) {
          if (IsQuote(text.data[i])) {
            q = i;
            break;
          }
        }
        if (q < 0) {
          emit(text.data + start, len - start);
          return;
        }
        pos = q + 1;
        continue;
      }
      if (k > start)
        emit(text.data + start, k - start);
      else if (keepEmpty)
        emit("", 0);
      pos = k + int(needle.size());
      endedOnSep = true;
      break;
    }
  }
  if (keepEmpty && endedOnSep) emit("", 0);
}

}  // namespace zvarSplitCore

// ---- members ----

void zvar::FindQuotedRegions(FOBJLIST<FRemoveStruct>& out) const {
  std::vector<FRemoveStruct> regions;
  zvarSplitCore::QuotedRegions(*this, regions);
  for (const FRemoveStruct& r : regions) out.Add(new FRemoveStruct(r));
}

zvar zvar::Replace(const zvar& what, const zvar& with, bool skipQuoted) const {
  if (!what.data || what.count < 2 || what.data[0] == 0 || !with.data || !data) return *this;
  const std::string_view all = View();
  const std::string_view from = what.View();
  const std::string_view to = with.View();
  std::vector<FReplaceStruct2> matches;
  QuoteTracker quotes(*this);
  for (size_t k = all.find(from); k != std::string_view::npos; k = all.find(from, k + from.size())) {
    if (skipQuoted && quotes.InQuotesAt(int(k))) continue;
    matches.push_back({int32_t(k)});
  }
  if (matches.empty()) return *this;

  const int64_t newLen = int64_t(all.size()) + int64_t(matches.size()) * (int64_t(to.size()) - int64_t(from.size()));
  if (newLen > INT32_MAX - 1) throw std::bad_alloc();
  zvar result;
  result.SetLength(int(newLen), ' ');
  char* out = result.data;
  size_t at = 0;
  for (const FReplaceStruct2& m : matches) {
    const size_t gap = size_t(m.position) - at;
    std::memcpy(out, all.data() + at, gap);
    out += gap;
    std::memcpy(out, to.data(), to.size());
    out += to.size();
    at = size_t(m.position) + from.size();
  }
  std::memcpy(out, all.data() + at, all.size() - at);
  return result;
}

zvar zvar::ReplacePairs(const zvar& pairs, bool dropOverlaps, bool skipQuoted) const {
  if (!pairs.data || pairs.count < 2 || pairs.data[0] == 0 || !data) return *this;

  FOBJLIST<zvar> pieces;
  pairs.SplitByCharQuoted(pieces, ';', false);
  struct Pair {
    zvar from, to;
  };
  std::vector<Pair> table;
  table.reserve(size_t(pieces.count));  // the matches point into it: no reallocation
  for (zvar* piece = pieces.First(); piece; piece = pieces.Next()) {
    FOBJLIST<zvar> parts;
    piece->SplitByCharQuoted(parts, '=', false);
    if (parts.count != 2) continue;
    Pair p{parts.GetItem(0)->ExtractBetween(quotesSymbols, true, true),
           parts.GetItem(1)->ExtractBetween(quotesSymbols, true, true)};
    if (p.from.Length() == 0) continue;
    table.push_back(std::move(p));
  }

  const std::string_view all = View();
  const int len = int(all.size());
  // Quoted sections as a coverage count per position.
  std::vector<int> quoted;
  if (skipQuoted) {
    std::vector<FRemoveStruct> regions;
    zvarSplitCore::QuotedRegions(*this, regions);
    quoted.assign(size_t(len) + 2, 0);
    for (const FRemoveStruct& r : regions) {
      ++quoted[size_t(r.start)];
      --quoted[size_t(std::min(r.start + r.length, len + 1))];
    }
    for (int i = 1; i <= len; ++i) quoted[size_t(i)] += quoted[size_t(i - 1)];
  }

  std::vector<FReplaceStruct> matches;
  for (Pair& p : table) {
    const std::string_view from = p.from.View();
    for (size_t k = all.find(from); k != std::string_view::npos; k = all.find(from, k + from.size())) {
      if (skipQuoted && quoted[k] > 0) continue;
      matches.push_back({int32_t(k), &p.from, &p.to});
    }
  }

  if (dropOverlaps && matches.size() > 1) {
    // Visiting in recorded order, a match drops the others that start inside
    // it and are not longer. The position order finds those others quickly.
    std::vector<size_t> byPos(matches.size());
    for (size_t i = 0; i < byPos.size(); ++i) byPos[i] = i;
    std::stable_sort(byPos.begin(), byPos.end(),
                     [&](size_t a, size_t b) { return matches[a].position < matches[b].position; });
    std::vector<char> dropped(matches.size(), 0);
    for (size_t m = 0; m < matches.size(); ++m) {
      if (dropped[m]) continue;
      const int32_t start = matches[m].position;
      const int32_t mLen = matches[m].fromText->Length();
      auto it = std::lower_bound(byPos.begin(), byPos.end(), start,
                                 [&](size_t i, int32_t pos) { return matches[i].position < pos; });
      for (; it != byPos.end() && matches[*it].position < start + mLen; ++it) {
        const size_t o = *it;
        if (o != m && !dropped[o] && matches[o].fromText->Length() <= mLen) dropped[o] = 1;
      }
    }
    std::vector<FReplaceStruct> kept;
    for (size_t i = 0; i < matches.size(); ++i)
      if (!dropped[i]) kept.push_back(matches[i]);
    matches.swap(kept);
  }
  if (matches.empty()) return *this;

  std::stable_sort(matches.begin(), matches.end(),
                   [](const FReplaceStruct& a, const FReplaceStruct& b) { return a.position < b.position; });
  // Matches that still overlap (a longer one starting inside a shorter one,
  // or any overlap when overlaps are not dropped) cannot both be replaced:
  // the earlier one stays.
  std::vector<FReplaceStruct> applied;
  int64_t newLen = len;
  int32_t end = 0;
  for (const FReplaceStruct& m : matches) {
    if (m.position < end) continue;
    applied.push_back(m);
    end = m.position + m.fromText->Length();
    newLen += m.toText->Length() - m.fromText->Length();
  }
  if (newLen > INT32_MAX - 1) throw std::bad_alloc();

  zvar result;
  result.SetLength(int(newLen), ' ');
  char* out = result.data;
  size_t at = 0;
  for (const FReplaceStruct& m : applied) {
    const size_t gap = size_t(m.position) - at;
    std::memcpy(out, all.data() + at, gap);
    out += gap;
    const int toLen = m.toText->Length();
    if (toLen > 0) std::memcpy(out, m.toText->data, size_t(toLen));
    out += toLen;
    at = size_t(m.position) + size_t(m.fromText->Length());
  }
  std::memcpy(out, all.data() + at, all.size() - at);
  return result;
}

void zvar::SplitByChar(FOBJLIST<zvar>& out, char sep) const {
  zvarSplitCore::ByChar(*this, sep, [&](const char* p, int n) { out.Add(new zvar(p, n)); });
}

void zvar::SplitByCharQuoted(FOBJLIST<zvar>& out, char sep, bool keepEmpty) const {
  zvarSplitCore::ByCharQuoted(*this, sep, keepEmpty, [&](const char* p, int n) { out.Add(new zvar(p, n)); });
}

void zvar::SplitByText(FOBJLIST<zvar>& out, const char* sep, bool skipQuoted, bool keepEmpty) const {
  zvarSplitCore::ByText(*this, sep, skipQuoted, keepEmpty, [&](const char* p, int n) { out.Add(new zvar(p, n)); });
}

void zvar::SplitByText(vSimpleArray<zvar>& out, const char* sep, bool skipQuoted, bool keepEmpty) const {
  std::less<const zvar*> less;
  if (out.data && !less(this, out.data) && less(this, out.data + out.capacity)) {  // growing the array would free this text
    const zvar copy(*this);
    copy.SplitByText(out, sep, skipQuoted, keepEmpty);
    return;
  }
  zvarSplitCore::ByText(*this, sep, skipQuoted, keepEmpty, [&](const char* p, int n) {
    if (out.count >= out.capacity) out.SetCapacity(out.count + (out.growStep ? out.growStep : 1));
    out.data[out.count].SetText(p, n);
    ++out.count;
  });
}
