#include "app/analysis/LogCopies.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "app/analysis/vCommonTxtSource.h"
#include "app/analysis/vRunMessages.h"

namespace {

constexpr int64_t kSample = kCopySampleBytes;

// A head shorter than kSample: its length and hash.
struct ShortHead {
  int64_t length;
  uint64_t hash;
  bool operator==(const ShortHead&) const = default;
};
struct ShortHeadHash {
  size_t operator()(const ShortHead& h) const { return size_t(h.hash ^ uint64_t(h.length) * 0x9e3779b97f4a7c15ull); }
};

// Files read through their readers.
class FileContents final : public LogCopies::Contents {
public:
  explicit FileContents(const std::vector<LogCopies::File>& files) : files_(files) {}
  int Count() const override { return int(files_.size()); }
  std::string Head(int k) override {
    const LogCopies::File& file = files_[k];
    std::optional<vRunMessageQueue::Capture> capture;
    if (file.messages) capture.emplace(*file.messages);
    return file.reader->ContentHead(file.name.c_str());
  }
  bool End(int k, int64_t& length, uint64_t& endHash) override {
    const LogCopies::File& file = files_[k];
    return file.reader->ContentEnd(file.name.c_str(), length, endHash);
  }
  bool Stretches(int k, const std::vector<int64_t>& ends, std::vector<uint64_t>& hashes) override {
    const LogCopies::File& file = files_[k];
    return file.reader->StretchHashes(file.name.c_str(), ends, hashes);
  }
  int64_t ForeseenLength(int k) override {
    const LogCopies::File& file = files_[k];
    return file.reader->ForeseenLength(file.name.c_str());
  }
  void ForeseeStretches(int k, const std::vector<int64_t>& ends) override {
    const LogCopies::File& file = files_[k];
    file.reader->ForeseeStretches(file.name.c_str(), ends);
  }

private:
  const std::vector<LogCopies::File>& files_;
};

void SortedOnce(std::vector<int64_t>& values) {
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
}

// Whether content k may be a copy or hold one.
bool Involved(const std::vector<std::vector<int>>& holders, const std::vector<std::vector<int>>& held, int k) {
  return !holders[k].empty() || !held[k].empty();
}

// holders[k]: the contents that may hold content k, by their heads.
// Contents whose heads are whole kSample may hold each other when the heads
// are the same; a shorter head is a whole content, held by those that begin
// with it.
std::vector<std::vector<int>> HoldersByHeads(LogCopies::Contents& contents) {
  const int n = contents.Count();
  std::vector<int64_t> headLength(n, 0);
  std::unordered_map<uint64_t, std::vector<int>> fullHeads;
  std::unordered_map<ShortHead, std::vector<int>, ShortHeadHash> shortHeads;
  std::vector<int64_t> shortLengths;
  for (int k = 0; k < n; ++k) {
    const std::string head = contents.Head(k);
    headLength[k] = int64_t(head.size());
    const uint64_t hash = ContentHash(head.data(), head.size());
    if (int64_t(head.size()) == kSample) {
      fullHeads[hash].push_back(k);
    } else if (!head.empty()) {
      shortHeads[{int64_t(head.size()), hash}].push_back(k);
      shortLengths.push_back(int64_t(head.size()));
    }
  }
  std::vector<std::vector<int>> holders(n);
  for (const auto& [hash, same] : fullHeads)
    for (const int k : same)
      for (const int other : same)
        if (other != k) holders[k].push_back(other);
  if (shortLengths.empty()) return holders;
  SortedOnce(shortLengths);
  // Each head's hash grows through it, looked up where a short one ends.
  for (int j = 0; j < n; ++j) {
    if (headLength[j] < shortLengths.front()) continue;
    const std::string head = contents.Head(j);
    uint64_t hash = kContentHashStart;
    int64_t hashed = 0;
    for (const int64_t length : shortLengths) {
      if (length > int64_t(head.size())) break;
      hash = ContentHash(head.data() + hashed, size_t(length - hashed), hash);
      hashed = length;
      if (const auto found = shortHeads.find({length, hash}); found != shortHeads.end())
        for (const int k : found->second)
          if (k != j) holders[k].push_back(j);
    }
  }
  return holders;
}

// held[b]: the contents b may hold.
std::vector<std::vector<int>> HeldBy(const std::vector<std::vector<int>>& holders) {
  std::vector<std::vector<int>> held(holders.size());
  for (size_t k = 0; k < holders.size(); ++k)
    for (const int other : holders[k]) held[other].push_back(int(k));
  return held;
}

}  // namespace

std::vector<int> LogCopies::ReadInstead(Contents& contents) {
  const int n = contents.Count();
  std::vector<int> instead(std::max(n, 0), -1);
  if (n < 2) return instead;

  std::vector<std::vector<int>> holders = HoldersByHeads(contents);
  const std::vector<std::vector<int>> held = HeldBy(holders);

  // The lengths and ends of the contents that may be copies or hold them;
  // the one holding the most is decided first, of equal ones the first.
  std::vector<int64_t> length(n, -1);
  std::vector<uint64_t> endHash(n, 0);
  std::vector<int> order;
  for (int k = 0; k < n; ++k) {
    if (!Involved(holders, held, k)) continue;
    if (contents.End(k, length[k], endHash[k]) && length[k] >= 0) order.push_back(k);
    else length[k] = -1;
  }
  std::sort(order.begin(), order.end(), [&](int a, int b) {
    return length[a] != length[b] ? length[a] > length[b] : a < b;
  });
  std::vector<int> rank(n, n);
  for (size_t r = 0; r < order.size(); ++r) rank[order[r]] = int(r);

  // A content is passed over only for one that is read: the first in order
  // that holds it. What a content read holds beyond its heads is its bytes
  // where each shorter content that may be a copy of it ends, hashed in one
  // reading.
  std::vector<char> read(n, 0);
  std::vector<std::unordered_map<int64_t, uint64_t>> stretches(n);
  const auto holds = [&](int b, int k) {
    if (length[k] <= kSample) return true;
    if (length[k] == length[b]) return endHash[k] == endHash[b];
    const auto found = stretches[b].find(length[k]);
    return found != stretches[b].end() && found->second == endHash[k];
  };
  for (const int k : order) {
    std::vector<int>& by = holders[k];
    std::sort(by.begin(), by.end(), [&](int a, int b) { return rank[a] < rank[b]; });
    for (const int b : by) {
      if (rank[b] >= rank[k]) break;
      if (read[b] && holds(b, k)) {
        instead[k] = b;
        break;
      }
    }
    if (instead[k] >= 0) continue;
    read[k] = 1;
    std::vector<int64_t> ends;
    for (const int later : held[k])
      if (rank[later] > rank[k] && length[later] > kSample && length[later] < length[k])
        ends.push_back(length[later]);
    SortedOnce(ends);
    std::vector<uint64_t> hashes;
    if (!ends.empty() && contents.Stretches(k, ends, hashes))
      for (size_t i = 0; i < ends.size(); ++i) stretches[k][ends[i]] = hashes[i];
  }
  return instead;
}

void LogCopies::Foresee(Contents& contents) {
  const int n = contents.Count();
  if (n < 2) return;
  const std::vector<std::vector<int>> holders = HoldersByHeads(contents);
  const std::vector<std::vector<int>> held = HeldBy(holders);
  std::vector<int64_t> length(n, -1);
  for (int k = 0; k < n; ++k)
    if (Involved(holders, held, k)) length[k] = contents.ForeseenLength(k);
  // Each content that may be a copy is asked of the one likely to be read
  // of those that may hold it: the one foreseen to hold the most.
  std::vector<std::vector<int64_t>> ends(n);
  for (int k = 0; k < n; ++k) {
    if (length[k] <= kSample) continue;
    int most = -1;
    for (const int b : holders[k])
      if (length[b] > length[k] && (most < 0 || length[b] > length[most])) most = b;
    if (most >= 0) ends[most].push_back(length[k]);
  }
  for (int b = 0; b < n; ++b) {
    if (ends[b].empty()) continue;
    SortedOnce(ends[b]);
    contents.ForeseeStretches(b, ends[b]);
  }
}

std::vector<int> LogCopies::ReadInstead(const std::vector<File>& files) {
  FileContents contents(files);
  return ReadInstead(contents);
}

void LogCopies::Foresee(const std::vector<File>& files) {
  FileContents contents(files);
  Foresee(contents);
}
