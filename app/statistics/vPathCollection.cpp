#include "app/statistics/vPathCollection.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <utility>

#include "app/statistics/vStrCollection.h"

namespace {

// Below the size the command-line run maps pages for, so blocks come from
// the heap and a block's unused tail is at most one text long.
constexpr uint32_t kBlockSize = 64 * 1024;

void AppendNumber(std::string& out, uint32_t v) {
  while (v >= 0x80) {
    out += char(uint8_t(v) | 0x80);
    v >>= 7;
  }
  out += char(uint8_t(v));
}

// Calls page(text) for each piece of a path between its '*'s, empty pieces
// included; stops at the first false.
template <class OnPage>
bool ForEachPage(std::string_view path, OnPage page) {
  for (size_t start = 0;;) {
    const size_t end = std::min(path.find('*', start), path.size());
    if (!page(path.substr(start, end - start))) return false;
    if (end == path.size()) return true;
    start = end + 1;
  }
}

}  // namespace

vPathCollection::vPathCollection(vAModule* owner) : vCustomCollection(owner) { summaryChart = 0; }

vPathCollection::~vPathCollection() = default;

long double vPathCollection::GetSummaryValue() { return static_cast<long double>(rows_.size()); }

int vPathCollection::GetCount() { return int(rows_.size()); }

std::string vPathCollection::Text(int position) const {
  std::string text;
  if (!InRows(position)) return text;
  const Row& r = rows_[size_t(position)];
  text.reserve(r.length);
  const std::string_view coded = Coded(r);
  for (size_t at = 0; at < coded.size();) {
    if (at > 0) text += '*';
    uint32_t page = 0;
    for (int shift = 0;; shift += 7) {
      const uint8_t b = uint8_t(coded[at++]);
      page |= uint32_t(b & 0x7F) << shift;
      if (b < 0x80) break;
    }
    text += pages_[page];
  }
  return text;
}

AnsiString vPathCollection::GetItemText(int position) { return AnsiString(Text(position)); }

int32_t vPathCollection::GetItemCount(int position) { return InRows(position) ? rows_[size_t(position)].count : 0; }

int32_t vPathCollection::GetItemCount2(int /*position*/) { return 0; }

int64_t vPathCollection::GetItemOutBytes(int /*position*/) { return 0; }

AnsiString vPathCollection::GetItemInfo(int /*position*/) { return AnsiString(); }

void vPathCollection::Sort() {
  const size_t n = rows_.size();
  if (n <= 1) return;
  // The string collection's order, comparison for comparison: by count, then
  // the longer text first. The same sort over the same starting order gives
  // rows of equal rank the same places.
  std::vector<int32_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [this](int32_t a, int32_t b) {
    const Row& x = rows_[size_t(a)];
    const Row& y = rows_[size_t(b)];
    return x.count < y.count || (x.count == y.count && x.length > y.length);
  });
  std::vector<Row> sorted;
  sorted.reserve(n);
  for (int32_t at : order) sorted.push_back(rows_[size_t(at)]);
  rows_.swap(sorted);
  // Made again by the next look-up; a sorted collection is mostly only read.
  std::vector<int32_t>().swap(lookup_);
}

void vPathCollection::Clear() {
  std::vector<Row>().swap(rows_);
  std::vector<std::unique_ptr<char[]>>().swap(blocks_);
  std::vector<std::string_view>().swap(pages_);
  std::unordered_map<std::string_view, uint32_t>().swap(pageNumbers_);
  std::vector<int32_t>().swap(lookup_);
  blockFree_ = blockSize_ = 0;
}

vCustomCollection* vPathCollection::CreateInstance() {
  auto* c = new vPathCollection(module);
  c->kind = kind;
  return c;
}

void vPathCollection::DeleteItems(int first, int last) {
  const int n = int(rows_.size());
  if (last < first || first >= n || last < 0) return;
  first = std::max(first, 0);
  last = std::min(last, n - 1);
  rows_.erase(rows_.begin() + first, rows_.begin() + last + 1);
  std::vector<int32_t>().swap(lookup_);
}

void vPathCollection::AddItemFrom(vCustomCollection* other, int position) {
  auto* src = dynamic_cast<vPathCollection*>(other);
  if (!src || !src->InRows(position)) return;
  CountItem(src->Text(position), src->rows_[size_t(position)].count);
}

bool vPathCollection::FindItemFrom(vCustomCollection* other, int position, int* outPosition) {
  auto* src = dynamic_cast<vPathCollection*>(other);
  if (!src || !src->InRows(position)) return false;
  const int found = FindItem(src->Text(position));
  if (found < 0) return false;
  if (outPosition) *outPosition = found;
  return true;
}

bool vPathCollection::Encode(std::string_view text, std::string& out, bool addPages) {
  if (!addPages) return std::as_const(*this).Encode(text, out);
  out.clear();
  return ForEachPage(text, [&](std::string_view page) {
    auto found = pageNumbers_.find(page);
    if (found == pageNumbers_.end()) {
      const auto [block, offset] = Keep(page);
      pages_.emplace_back(blocks_[block].get() + offset, page.size());
      found = pageNumbers_.emplace(pages_.back(), uint32_t(pages_.size() - 1)).first;
    }
    AppendNumber(out, found->second);
    return true;
  });
}

bool vPathCollection::Encode(std::string_view text, std::string& out) const {
  out.clear();
  return ForEachPage(text, [&](std::string_view page) {
    const auto found = pageNumbers_.find(page);
    if (found == pageNumbers_.end()) return false;
    AppendNumber(out, found->second);
    return true;
  });
}

int vPathCollection::Find(std::string_view text, uint32_t code, std::string_view coded) const {
  if (rows_.empty()) return -1;
  if (lookup_.empty()) RebuildLookup();
  const size_t mask = lookup_.size() - 1;
  for (size_t s = code & mask;; s = (s + 1) & mask) {
    const int32_t at = lookup_[s];
    if (at < 0) return -1;
    const Row& r = rows_[size_t(at)];
    // One numbering of the pages: equal texts, equal numbers.
    if (r.code == code && r.length == text.size() && Coded(r) == coded) return at;
  }
}

int vPathCollection::FindItem(std::string_view text) const {
  std::string coded;
  if (text.empty() || !Encode(text, coded)) return -1;
  return Find(text, vStrCollection::TextCode(text), coded);
}

void vPathCollection::CountItem(std::string_view text, int32_t by) {
  if (text.empty()) return;
  Encode(text, coded_, true);
  const uint32_t code = vStrCollection::TextCode(text);
  const int found = Find(text, code, coded_);
  if (found >= 0) {
    rows_[size_t(found)].count += by;
    return;
  }
  const auto [block, offset] = Keep(coded_);
  rows_.push_back(Row{block, offset, uint32_t(coded_.size()), uint32_t(text.size()), code, by});
  Index(int32_t(rows_.size() - 1));
}

std::pair<uint32_t, uint32_t> vPathCollection::Keep(std::string_view bytes) {
  const uint32_t length = uint32_t(bytes.size());
  if (blocks_.empty() || length > blockFree_) {
    blockSize_ = std::max(kBlockSize, length);
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(blockSize_));
    blockFree_ = blockSize_;
  }
  const uint32_t offset = blockSize_ - blockFree_;
  if (length) std::memcpy(blocks_.back().get() + offset, bytes.data(), length);
  blockFree_ -= length;
  return {uint32_t(blocks_.size() - 1), offset};
}

void vPathCollection::Index(int32_t position) {
  if (lookup_.empty() || (rows_.size() * 2 > lookup_.size())) {
    RebuildLookup();
    return;
  }
  const size_t mask = lookup_.size() - 1;
  size_t s = rows_[size_t(position)].code & mask;
  while (lookup_[s] >= 0) s = (s + 1) & mask;
  lookup_[s] = position;
}

void vPathCollection::RebuildLookup() const {
  size_t size = 16;
  while (size < rows_.size() * 2) size *= 2;
  lookup_.assign(size, -1);
  const size_t mask = size - 1;
  for (size_t at = 0; at < rows_.size(); ++at) {
    size_t s = rows_[at].code & mask;
    while (lookup_[s] >= 0) s = (s + 1) & mask;
    lookup_[s] = int32_t(at);
  }
}
