#include "app/statistics/vPathCollection.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "QolnLib/speed/VarUint.h"
#include "app/statistics/vStrCollection.h"
#include "platform/rtl/PagesNow.h"

namespace {

// Below the size the command-line run maps pages for, so blocks come from
// the heap and a block's unused tail is at most one text long. Every offset
// in a block is below it (a longer text has a block of its own, from 0).
constexpr uint32_t kBlockSize = 64 * 1024;

void AppendNumber(std::string& out, uint32_t v) {
  char bytes[10];
  out.append(bytes, size_t(PutVarUint(bytes, v) - bytes));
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
  for (const char* at = coded.data(); at < coded.data() + coded.size();) {
    if (at > coded.data()) text += '*';
    text += pages_.Text(uint32_t(TakeVarUint(at)));
  }
  return text;
}

AnsiString vPathCollection::GetItemText(int position) { return AnsiString(Text(position)); }

int32_t vPathCollection::GetItemCount(int position) { return InRows(position) ? rows_[size_t(position)].count : 0; }

int32_t vPathCollection::GetItemCount2(int /*position*/) { return 0; }

int64_t vPathCollection::GetItemOutBytes(int /*position*/) { return 0; }

AnsiString vPathCollection::GetItemInfo(int /*position*/) { return AnsiString(); }

void vPathCollection::Sort() {
  // Made again by the next look-up; a sorted collection is mostly only read.
  // It goes first: the whole range's rows are sorted at the finishing's peak.
  ReleaseLookup();
  if (rows_.size() <= 1) return;
  // The string collection's order, comparison for comparison: by count, then
  // the longer text first. The same sort over the same starting order gives
  // rows of equal rank the same places; the rows are sorted where they stand,
  // without a copy of them or an order beside them.
  std::sort(rows_.begin(), rows_.end(), [](const Row& x, const Row& y) {
    return x.count < y.count || (x.count == y.count && x.length > y.length);
  });
}

void vPathCollection::Clear() {
  rows_.clear();
  std::vector<std::unique_ptr<char[]>>().swap(blocks_);
  pages_.Clear();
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
  rows_.erase(size_t(first), size_t(last) + 1);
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

void vPathCollection::EncodeAdding(std::string_view text, std::string& out) {
  out.clear();
  PathPieces::ForEach(text, [&](std::string_view page) {
    AppendNumber(out, pages_.Number(page));
    return true;
  });
}

bool vPathCollection::Encode(std::string_view text, std::string& out) const {
  out.clear();
  return PathPieces::ForEach(text, [&](std::string_view page) {
    uint32_t number = 0;
    if (!pages_.Find(page, number)) return false;
    AppendNumber(out, number);
    return true;
  });
}

int vPathCollection::Find(size_t textLength, uint32_t code, std::string_view coded) const {
  if (rows_.empty()) return -1;
  if (lookup_.empty()) RebuildLookup();
  const size_t mask = lookup_.size() - 1;
  for (size_t s = code & mask;; s = (s + 1) & mask) {
    const int32_t at = lookup_[s];
    if (at < 0) return -1;
    const Row& r = rows_[size_t(at)];
    // One numbering of the pages: equal texts, equal numbers.
    if (r.length == textLength && Coded(r) == coded) return at;
  }
}

int vPathCollection::FindItem(std::string_view text) const {
  std::string coded;
  if (text.empty() || !Encode(text, coded)) return -1;
  return Find(text.size(), vStrCollection::TextCode(coded), coded);
}

void vPathCollection::CountItem(std::string_view text, int32_t by) {
  if (text.empty()) return;
  EncodeAdding(text, coded_);
  CountCoded(text.size(), by);
}

void vPathCollection::CountItem(size_t textLength, std::span<const uint32_t> pieces, const PathPieces& numbering,
                                std::vector<uint32_t>& pages, int32_t by) {
  if (textLength == 0) return;
  // Room for the longest numbers at once, cut to what they took.
  coded_.resize(pieces.size() * 5);
  char* at = coded_.data();
  for (const uint32_t piece : pieces) {
    if (piece >= pages.size()) pages.resize(size_t(piece) + 1, kNotNumbered);
    uint32_t& page = pages[piece];
    if (page == kNotNumbered) page = pages_.Number(numbering.Text(piece));
    at = PutVarUint(at, page);
  }
  coded_.resize(size_t(at - coded_.data()));
  CountCoded(textLength, by);
}

void vPathCollection::CountCoded(size_t textLength, int32_t by) {
  // The page numbers tell paths apart as their texts do, in fewer bytes.
  const uint32_t code = vStrCollection::TextCode(coded_);
  const int found = Find(textLength, code, coded_);
  if (found >= 0) {
    rows_[size_t(found)].count += by;
    return;
  }
  const uint32_t place = Keep(coded_);
  rows_.push_back(Row{place, uint32_t(coded_.size()), uint32_t(textLength), by});
  Index(int32_t(rows_.size() - 1), code);
}

uint32_t vPathCollection::Keep(std::string_view bytes) {
  const uint32_t length = uint32_t(bytes.size());
  if (length == 0) return 0;
  if (blocks_.empty() || length > blockFree_) {
    // 4 GiB of page numbers, hundreds of millions of paths, before this.
    if (blocks_.size() >> (32 - kOffsetBits) != 0) throw std::length_error("too many paths through the site");
    blockSize_ = std::max(kBlockSize, length);
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(blockSize_));
    blockFree_ = blockSize_;
  }
  const uint32_t offset = blockSize_ - blockFree_;
  std::memcpy(blocks_.back().get() + offset, bytes.data(), length);
  blockFree_ -= length;
  return uint32_t(blocks_.size() - 1) << kOffsetBits | offset;
}

void vPathCollection::Index(int32_t position, uint32_t code) {
  if (lookup_.empty() || (rows_.size() * 2 > lookup_.size()))
    RebuildLookup();
  else
    Place(position, code);
}

void vPathCollection::RebuildLookup() const {
  size_t size = 16;
  while (size < rows_.size() * 2) size *= 2;
  if (size > lookup_.capacity()) {
    std::vector<int32_t>().swap(lookup_);
    ReserveNow(lookup_, size);
  }
  lookup_.assign(size, -1);
  for (size_t at = 0; at < rows_.size(); ++at) Place(int32_t(at), vStrCollection::TextCode(Coded(rows_[at])));
}

void vPathCollection::Place(int32_t position, uint32_t code) const {
  const size_t mask = lookup_.size() - 1;
  size_t s = code & mask;
  while (lookup_[s] >= 0) s = (s + 1) & mask;
  lookup_[s] = position;
}
