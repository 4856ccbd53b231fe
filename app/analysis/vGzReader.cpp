#include "app/analysis/vGzReader.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <string_view>

#include "QolnLib/services/Leftovers.h"
#include "app/analysis/vRunMessages.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Paths.h"

namespace {

bool HasGzExtension(const char* name) { return ExtractFileExt(AnsiString(name)).LowerCase() == ".gz"; }

int64_t NowSeconds() { return int64_t(std::time(nullptr)); }

std::atomic<int64_t> contentBytesGiven{0};

// The store of remembered tails: a magic text, the count, the entries, and a
// check sum over everything before it. Numbers are stored as the machine
// holds them: the store belongs to this program on this machine. A store of
// an earlier shape counts as empty.
constexpr char kStoreMagic[8] = {'O', 'R', 'V', 'T', 'A', 'I', 'L', '2'};
// Beyond these a store is taken as damaged.
constexpr uint32_t kMaxStoredEntries = 4096;
constexpr uint32_t kMaxStoredName = 4096;
constexpr uint32_t kMaxStoredTail = 1u << 20;

template <class T>
void Put(std::string& out, T value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Reads the stored bytes in order; any read past the end fails the rest.
class StoreCursor {
public:
  explicit StoreCursor(std::string_view bytes) : rest_(bytes) {}
  template <class T>
  bool Get(T& value) {
    if (rest_.size() < sizeof value) return false;
    std::memcpy(&value, rest_.data(), sizeof value);
    rest_.remove_prefix(sizeof value);
    return true;
  }
  bool Text(uint32_t n, std::string& text) {
    if (rest_.size() < n) return false;
    text.assign(rest_.data(), n);
    rest_.remove_prefix(n);
    return true;
  }
  bool AtEnd() const { return rest_.empty(); }

private:
  std::string_view rest_;
};

// `told`, a content length a gzip file's trailer tells (ForeseenLength),
// where it is plausible for `stored` bytes on disk: at least as many, and no
// more than deflate's greatest ratio allows; -1 otherwise.
int64_t Plausible(int64_t told, int64_t stored) {
  constexpr int64_t kMostDeflateRatio = 1032;
  return told >= stored && told <= stored * kMostDeflateRatio ? told : -1;
}

}  // namespace

vGzReader::~vGzReader() = default;

bool vGzReader::IsValidFile(const char* name) {
  if (!name || !*name || !HasGzExtension(name)) return false;
  // Only a regular file: gzopen would wait on a pipe for a writer.
  const int fd = OpenRegularFile(AnsiString(name));
  if (fd < 0) return false;
  gzFile probe = gzdopen(fd, "rb");
  if (!probe) {
    close(fd);
    return false;
  }
  std::string sample(size_t(kLogSampleBytes), '\0');
  const int got = gzread(probe, sample.data(), unsigned(kLogSampleBytes));
  if (got <= 0) {
    gzclose(probe);
    return false;
  }
  sample.resize(size_t(got));
  const bool log = IsLogSample(sample.data(), got) ||
                   (StretchLogSample(sample, got == kLogSampleBytes,
                                     [&](char* more, int count) { return gzread(probe, more, unsigned(count)); }) &&
                    IsLogSample(sample.c_str(), int(sample.size()) + 1));
  gzclose(probe);
  return log;
}

bool vGzReader::Open(const char* name) {
  handle.reset();
  damaged = false;
  reported_ = false;
  readTail_.Clear();
  tailFromStart_ = true;
  readToEnd_ = false;
  position_ = 0;
  watch_.clear();
  taken_.clear();
  contentSize_.store(-1, std::memory_order_relaxed);
  trailerSize_ = -1;
  if (!name) return true;
  {
    std::lock_guard lock(knownTails_->mutex);
    if (const auto foreseen = knownTails_->foreseen.find(name); foreseen != knownTails_->foreseen.end())
      watch_ = foreseen->second;
  }
  // Stamped before the opening, so a change while it opens still shows.
  openStamped_ = StampOf(name, openStamp_);
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  openedAt_ = int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
  auto stream = std::make_unique<GzipStream>();
  if (stream->Open(name)) handle = std::move(stream);
  openName_ = name;
  if (handle) trailerSize_ = Plausible(ForeseenLength(name), FileSizeByName(openName_));
  return handle != nullptr;
}

int64_t vGzReader::ContentSizeKnown() const {
  const int64_t read = contentSize_.load(std::memory_order_relaxed);
  return read >= 0 ? read : trailerSize_;
}

int64_t vGzReader::ContentBytesGiven() { return contentBytesGiven.load(std::memory_order_relaxed); }

int vGzReader::TailReadSoFar(char* tail, int n) {
  if (!handle || !tailFromStart_ || !readToEnd_ || !tail || n <= 0) return -1;
  return readTail_.Last(tail, n);
}

void vGzReader::TakeIn(const char* bytes, size_t n) {
  // The foreseen stretches (ascending) that end within these bytes, hashed
  // as they pass.
  while (taken_.size() < watch_.size()) {
    const int64_t end = watch_[taken_.size()], upTo = end - readTail_.Passed();
    if (upTo > int64_t(n)) break;
    readTail_.Add(bytes, size_t(upTo));
    bytes += upTo;
    n -= size_t(upTo);
    taken_.emplace(end, readTail_.Hash());
  }
  readTail_.Add(bytes, n);
}

vGzReader::KnownEnd vGzReader::EndReadSoFar() const {
  if (!handle || !tailFromStart_ || !readToEnd_) return {};
  return {readTail_.Passed(), readTail_.Hash()};
}

int vGzReader::Read(void* buffer, int n) {
  if (!handle || !buffer || n <= 0) return 0;
  if (damaged) {
    readToEnd_ = true;
    return 0;
  }
  const int got = handle->Read(buffer, n);
  if (got > 0) {
    contentBytesGiven.fetch_add(got, std::memory_order_relaxed);
    position_ += got;
  }
  if (tailFromStart_ && got > 0) TakeIn(static_cast<const char*>(buffer), size_t(got));
  // Damage is told after the bytes decompressed before it: a full read may
  // have more behind it; a short or failed one is the end.
  if (got == n) return got;
  // The end reached from the start: its length and end, and the stretches
  // taken in passing, serve the run's search for copies without another
  // reading.
  const bool endReached = !readToEnd_;
  readToEnd_ = true;
  if (endReached && tailFromStart_ && openStamped_) {
    std::lock_guard lock(knownTails_->mutex);
    knownTails_->endsThisRun[openName_.str()] = {openStamp_, EndReadSoFar(), taken_};
  }
  contentSize_.store(position_, std::memory_order_relaxed);
  if (got < 0 || handle->Error() != Z_OK) {
    damaged = true;
    if (!reported_ && FirstDamageReport()) {
      AddRunMessage("Damaged or incomplete gzip file, read up to the damage: " + openName_ + " (" +
                    AnsiString(handle->Why().c_str()) + ")");
    }
  }
  return got > 0 ? got : 0;
}

void vGzReader::Seek(int64_t position) {
  if (!handle) return;
  // What a seek passes over is decompressed all the same: from here on, or
  // from the start for one back.
  if (position > 0) contentBytesGiven.fetch_add(position > position_ ? position - position_ : position,
                                                std::memory_order_relaxed);
  position_ = std::max<int64_t>(position, 0);
  damaged = false;
  // Only reads from the content's start keep its tail.
  tailFromStart_ = position == 0;
  readTail_.Clear();
  taken_.clear();
  readToEnd_ = false;
  handle->Seek(position);
}

bool vGzReader::StampOf(const char* name, FileStamp& stamp) {
  struct stat st {};
  if (stat(name, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  stamp.device = uint64_t(st.st_dev);
  stamp.inode = uint64_t(st.st_ino);
  stamp.size = int64_t(st.st_size);
  stamp.modified = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  stamp.changed = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  return true;
}

bool vGzReader::FirstDamageReport() {
  reported_ = true;
  std::lock_guard lock(knownTails_->mutex);
  return knownTails_->damageReported.insert(openName_.str()).second;
}

void vGzReader::NewRun() {
  std::lock_guard lock(knownTails_->mutex);
  knownTails_->damageReported.clear();
  knownTails_->endsThisRun.clear();
  knownTails_->foreseen.clear();
  FileStamp store;
  if (!knownTails_->storePath.empty() && StampOf(knownTails_->storePath.c_str(), store) &&
      !(store == knownTails_->storeStamp))
    TakeInStore(*knownTails_);
}

void vGzReader::SetTailStore(const AnsiString& path) {
  std::lock_guard lock(knownTails_->mutex);
  knownTails_->storePath = path.str();
  knownTails_->storeStamp = FileStamp();
  if (!path.IsEmpty()) TakeInStore(*knownTails_);
}

void vGzReader::TakeInStore(KnownTails& known) {
  std::string bytes;
  if (!ReadFileBytes(AnsiString(known.storePath), bytes)) return;
  StampOf(known.storePath.c_str(), known.storeStamp);
  // Everything or nothing: a store whose sum or shape is wrong is ignored.
  if (bytes.size() < sizeof kStoreMagic + sizeof(uint32_t) + sizeof(uint64_t)) return;
  uint64_t sum = 0;
  std::memcpy(&sum, bytes.data() + bytes.size() - sizeof sum, sizeof sum);
  const std::string_view body(bytes.data(), bytes.size() - sizeof sum);
  if (ContentHash(body.data(), body.size()) != sum || body.substr(0, sizeof kStoreMagic) != std::string_view(kStoreMagic, sizeof kStoreMagic))
    return;
  StoreCursor at(body.substr(sizeof kStoreMagic));
  uint32_t count = 0;
  if (!at.Get(count) || count > kMaxStoredEntries) return;
  TailMap stored;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t nameLength = 0, tailLength = 0, stretchCount = 0;
    std::string name;
    KnownTail t;
    int32_t window = 0;
    if (!at.Get(nameLength) || nameLength > kMaxStoredName || !at.Text(nameLength, name) || !at.Get(t.stamp.device) ||
        !at.Get(t.stamp.inode) || !at.Get(t.stamp.size) || !at.Get(t.stamp.modified) || !at.Get(t.stamp.changed) ||
        !at.Get(window) || !at.Get(t.usedAt) || !at.Get(tailLength) || window <= 0 || uint32_t(window) > kMaxStoredTail ||
        tailLength > uint32_t(window) || !at.Text(tailLength, t.tail) || !at.Get(t.end.length) || !at.Get(t.end.hash) ||
        !at.Get(stretchCount) || stretchCount > kMaxRememberedStretches)
      return;
    for (uint32_t k = 0; k < stretchCount; ++k) {
      int64_t end = 0;
      uint64_t hash = 0;
      if (!at.Get(end) || !at.Get(hash)) return;
      t.stretches[end] = hash;
    }
    t.window = window;
    stored[name] = std::move(t);
  }
  if (!at.AtEnd()) return;
  for (auto& [name, t] : stored) {
    auto [mine, added] = known.byName.try_emplace(name, t);
    if (!added && mine->second.usedAt < t.usedAt) mine->second = std::move(t);
  }
  MakeRoom(known.byName, 0);
}

void vGzReader::MakeRoom(TailMap& tails, size_t room) {
  while (!tails.empty() && tails.size() + room > kMaxRememberedTails) {
    auto oldest = tails.begin();
    for (auto it = tails.begin(); it != tails.end(); ++it)
      if (it->second.usedAt < oldest->second.usedAt) oldest = it;
    tails.erase(oldest);
  }
}

void vGzReader::KeepRemembered() {
  std::lock_guard lock(knownTails_->mutex);
  KnownTails& known = *knownTails_;
  if (known.storePath.empty() || !known.changed) return;
  // What other runs stored since is kept too.
  FileStamp store;
  if (StampOf(known.storePath.c_str(), store) && !(store == known.storeStamp)) TakeInStore(known);
  std::string out(kStoreMagic, sizeof kStoreMagic);
  Put(out, uint32_t(known.byName.size()));
  for (const auto& [name, t] : known.byName) {
    Put(out, uint32_t(name.size()));
    out += name;
    Put(out, t.stamp.device);
    Put(out, t.stamp.inode);
    Put(out, t.stamp.size);
    Put(out, t.stamp.modified);
    Put(out, t.stamp.changed);
    Put(out, int32_t(t.window));
    Put(out, t.usedAt);
    Put(out, uint32_t(t.tail.size()));
    out += t.tail;
    Put(out, t.end.length);
    Put(out, t.end.hash);
    Put(out, uint32_t(t.stretches.size()));
    for (const auto& [end, hash] : t.stretches) {
      Put(out, end);
      Put(out, hash);
    }
  }
  Put(out, ContentHash(out.data(), out.size()));
  // Beside the store, then over it: a reader sees the old store or the new
  // one. No flush: a store lost in a crash only costs a reading. What a
  // killed run left beside it goes first.
  RemoveLeftoversOf(known.storePath);
  const std::string temp = known.storePath + ".tmp" + std::to_string(getpid());
  {
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    file.write(out.data(), std::streamsize(out.size()));
    if (!file) {
      file.close();
      std::remove(temp.c_str());
      return;
    }
  }
  if (std::rename(temp.c_str(), known.storePath.c_str()) != 0) {
    std::remove(temp.c_str());
    return;
  }
  StampOf(known.storePath.c_str(), known.storeStamp);
  known.changed = false;
}

LogWeight vGzReader::ContentWeight(const char* name) {
  const int64_t stored = FileSizeByName(AnsiString(name));
  GzipStream stream;
  if (stored <= 0 || !stream.Open(name)) return {};
  auto head = std::make_unique_for_overwrite<char[]>(kWeightHeadBytes);
  int64_t made = 0;
  for (int got; made < kWeightHeadBytes && (got = stream.Read(head.get() + made, int(kWeightHeadBytes - made))) > 0;)
    made += got;
  const int64_t lines = std::count(head.get(), head.get() + made, '\n');
  const int64_t taken = stream.FileBytesTaken();
  if (made < kWeightHeadBytes || taken <= 0) return LinesOfContent(double(made), double(made), made, lines);
  const double byRatio = double(stored) * double(made) / double(taken);
  const int64_t trailer = Plausible(ForeseenLength(name), stored);
  const double least = trailer < 0 ? byRatio : std::min(byRatio, double(trailer));
  return LinesOfContent(std::max(byRatio, double(trailer)), least, made, lines);
}

std::unique_ptr<vCommonTxtSource> vGzReader::NewSibling() {
  auto sibling = std::make_unique<vGzReader>();
  sibling->settleNanoseconds = settleNanoseconds;
  sibling->knownTails_ = knownTails_;
  return sibling;
}

int vGzReader::RememberedTail(char* tail, int n) {
  if (!handle || !openStamped_ || !tail || n <= 0) return -1;
  std::lock_guard lock(knownTails_->mutex);
  auto& tails = knownTails_->byName;
  const auto known = tails.find(openName_.str());
  if (known == tails.end() || known->second.window != n || !(known->second.stamp == openStamp_)) return -1;
  std::memcpy(tail, known->second.tail.data(), known->second.tail.size());
  // Kept a day longer in the store only when it is used on another day.
  const int64_t now = NowSeconds();
  if (now - known->second.usedAt >= 86400) {
    known->second.usedAt = now;
    knownTails_->changed = true;
  }
  return int(known->second.tail.size());
}

void vGzReader::RememberTail(const char* tail, int n, int window) {
  if (!handle || damaged || !openStamped_ || !tail || n < 0 || n > window) return;
  // Only a file that stayed as it was from before its opening to now, and
  // that had settled when it was opened.
  if (openedAt_ - openStamp_.changed < settleNanoseconds || openedAt_ - openStamp_.modified < settleNanoseconds) return;
  FileStamp now;
  if (!StampOf(openName_.c_str(), now) || !(now == openStamp_)) return;
  std::lock_guard lock(knownTails_->mutex);
  auto& tails = knownTails_->byName;
  if (!tails.count(openName_.str())) MakeRoom(tails, 1);
  tails[openName_.str()] = KnownTail{openStamp_, std::string(tail, size_t(n)), window, NowSeconds(), EndReadSoFar(),
                                     taken_.size() <= kMaxRememberedStretches ? taken_ : Stretches()};
  knownTails_->changed = true;
}

bool vGzReader::ContentEnd(const char* name, int64_t& length, uint64_t& endHash) {
  FileStamp stamp;
  if (name && StampOf(name, stamp)) {
    std::lock_guard lock(knownTails_->mutex);
    KnownEnd known;
    if (const auto read = knownTails_->endsThisRun.find(name);
        read != knownTails_->endsThisRun.end() && read->second.stamp == stamp)
      known = read->second.end;
    else if (const auto kept = knownTails_->byName.find(name);
             kept != knownTails_->byName.end() && kept->second.stamp == stamp)
      known = kept->second.end;
    if (known.length >= 0) {
      length = known.length;
      endHash = known.hash;
      return true;
    }
  }
  return vCommonTxtSource::ContentEnd(name, length, endHash);
}

bool vGzReader::StretchHashes(const char* name, const std::vector<int64_t>& ends, std::vector<uint64_t>& hashes) {
  FileStamp stamp;
  const bool stamped = name && StampOf(name, stamp);
  // The remembered entry of the unchanged file, or null (lock held).
  const auto kept = [&]() -> KnownTail* {
    if (!stamped) return nullptr;
    const auto found = knownTails_->byName.find(name);
    return found != knownTails_->byName.end() && found->second.stamp == stamp ? &found->second : nullptr;
  };
  if (stamped) {
    std::lock_guard lock(knownTails_->mutex);
    // Taken in passing this run, or remembered.
    const auto read = knownTails_->endsThisRun.find(name);
    const Stretches* passing =
        read != knownTails_->endsThisRun.end() && read->second.stamp == stamp ? &read->second.stretches : nullptr;
    const KnownTail* known = kept();
    const auto find = [](const Stretches* in, int64_t at) -> const uint64_t* {
      if (!in) return nullptr;
      const auto found = in->find(at);
      return found == in->end() ? nullptr : &found->second;
    };
    hashes.clear();
    for (const int64_t end : ends) {
      const uint64_t* hash = find(passing, end);
      if (!hash) hash = find(known ? &known->stretches : nullptr, end);
      if (!hash) break;
      hashes.push_back(*hash);
    }
    if (hashes.size() == ends.size()) return true;
  }
  if (!vCommonTxtSource::StretchHashes(name, ends, hashes)) return false;
  std::lock_guard lock(knownTails_->mutex);
  if (KnownTail* known = kept(); known && known->stretches.size() + ends.size() <= kMaxRememberedStretches) {
    for (size_t i = 0; i < ends.size(); ++i) known->stretches[ends[i]] = hashes[i];
    knownTails_->changed = true;
  }
  return true;
}

void vGzReader::ForeseeStretches(const char* name, const std::vector<int64_t>& ends) {
  if (!name) return;
  std::lock_guard lock(knownTails_->mutex);
  knownTails_->foreseen[name] = ends;
}

int64_t vGzReader::ForeseenLength(const char* name) {
  // A gzip file's trailer tells its last member's content length (modulo
  // 4 GiB): the whole content's for a file of one member under 4 GiB, as
  // logs are compressed. A file without a gzip header is its own content.
  const int fd = OpenRegularFile(AnsiString(name));
  if (fd < 0) return -1;
  unsigned char magic[2] = {}, size[4] = {};
  struct stat st {};
  int64_t length = -1;
  if (fstat(fd, &st) == 0 && pread(fd, magic, 2, 0) == 2) {
    if (magic[0] != 0x1f || magic[1] != 0x8b) length = int64_t(st.st_size);
    else if (st.st_size >= 18 && pread(fd, size, 4, st.st_size - 4) == 4)
      length = int64_t(size[0] | size[1] << 8 | size[2] << 16 | uint32_t(size[3]) << 24);
  }
  close(fd);
  return length;
}
