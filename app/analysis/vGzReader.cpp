#include "app/analysis/vGzReader.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "app/analysis/vRunMessages.h"
#include "platform/rtl/Paths.h"

namespace {

bool HasGzExtension(const char* name) { return ExtractFileExt(AnsiString(name)).LowerCase() == ".gz"; }

}  // namespace

vGzReader::~vGzReader() {
  if (handle) gzclose(handle);
}

bool vGzReader::IsValidFile(const char* name) {
  if (!name || !*name || !HasGzExtension(name)) return false;
  gzFile probe = gzopen(name, "rb");
  if (!probe) return false;
  char sample[kLogSampleBytes];
  const int got = gzread(probe, sample, sizeof sample);
  gzclose(probe);
  return got > 0 && IsLogSample(sample, got);
}

bool vGzReader::Open(const char* name) {
  if (handle) {
    gzclose(handle);
    handle = nullptr;
  }
  damaged = false;
  reported_ = false;
  if (!name) return true;
  // Stamped before the opening, so a change while it opens still shows.
  openStamped_ = StampOf(name, openStamp_);
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  openedAt_ = int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
  handle = gzopen(name, "rb");
  openName_ = name;
  // Lines are read in 1 MB blocks; a larger input buffer saves system calls.
  if (handle) gzbuffer(handle, 131072);
  return handle != nullptr;
}

int vGzReader::Read(void* buffer, int n) {
  if (!handle || !buffer || n <= 0 || damaged) return 0;
  const int got = gzread(handle, buffer, unsigned(n));
  // zlib flags a cut-off stream while it still holds decompressed bytes: a
  // full read may have more behind it; a short or failed one is the end.
  if (got == n) return got;
  int errnum = Z_OK;
  const char* why = gzerror(handle, &errnum);
  if (got < 0 || (errnum != Z_OK && errnum != Z_STREAM_END)) {
    damaged = true;
    if (!reported_ && FirstDamageReport()) {
      AddRunMessage("Damaged or incomplete gzip file, read up to the damage: " + openName_ +
                    (why && *why ? AnsiString(" (") + why + ")" : AnsiString()));
    }
  }
  return got > 0 ? got : 0;
}

void vGzReader::Seek(int64_t position) {
  if (!handle) return;
  damaged = false;
  gzclearerr(handle);
  gzseek(handle, z_off_t(position), SEEK_SET);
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
  if (tails.size() >= kMaxRememberedTails) tails.clear();
  tails[openName_.str()] = KnownTail{openStamp_, std::string(tail, size_t(n)), window};
}
