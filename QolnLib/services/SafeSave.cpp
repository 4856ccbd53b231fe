#include "QolnLib/services/SafeSave.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "QolnLib/services/Dfile.h"
#include "QolnLib/services/Leftovers.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Paths.h"

namespace {

// Creates a new file beside the target; -1 when none can be made.
int CreateTemporary(const std::string& target, mode_t mode, std::string& tempName) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempName = TemporaryName(target, attempt);
    const int fd = open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) return fd;
    if (errno != EEXIST) return -1;
  }
  return -1;
}

std::string FolderOf(const std::string& target) {
  std::string folder(ExtractFileDir(AnsiString(target)).view());
  return folder.empty() ? std::string(".") : folder;
}

// Makes the renames in the folder durable too.
void SyncFolder(const std::string& target) {
  const std::string folder = FolderOf(target);
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

bool HoldsExactly(const AnsiString& name, std::string_view bytes) {
  TMEM read;
  if (!read.LoadFrom(name, false)) return bytes.empty() && FileSizeByName(name) == 0;
  return std::string_view(read.data, size_t(read.size)) == bytes;
}

// Whether the regular file at target (not a link to one) holds exactly the
// bytes that in reads to its end; in is read from its start and left there.
bool TargetHoldsSame(int in, const std::string& target) {
  struct stat own, source;
  if (lstat(target.c_str(), &own) != 0 || !S_ISREG(own.st_mode)) return false;
  if (fstat(in, &source) != 0 || source.st_size != own.st_size) return false;
  const int held = open(target.c_str(), O_RDONLY | O_CLOEXEC);
  if (held < 0) return false;
  bool same = true;
  char mine[16384], theirs[16384];
  for (;;) {
    const ssize_t n = read(in, mine, sizeof mine);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      same = false;
      break;
    }
    ssize_t got = 0;
    while (got < n) {
      const ssize_t m = read(held, theirs + got, size_t(n - got));
      if (m < 0 && errno == EINTR) continue;
      if (m <= 0) break;
      got += m;
    }
    if (got != n || std::memcmp(mine, theirs, size_t(n)) != 0) {
      same = false;
      break;
    }
    if (n == 0) break;
  }
  close(held);
  if (lseek(in, 0, SEEK_SET) != 0) same = false;
  return same;
}

// A name a file can be saved under here: not empty, not a Windows-only
// path, no NUL that would cut it short.
bool SavableName(const AnsiString& name) {
  return !name.IsEmpty() && !IsWindowsOnlyPath(name.view()) && name.view().find('\0') == std::string_view::npos;
}

// Writes bytes into the open temporary file, flushes and closes it; a
// failure (or ok false on entry) removes the temporary.
bool FinishTemporary(int fd, const std::string& tempName, std::string_view bytes, bool ok = true) {
  ok = ok && WriteAllBytes(fd, bytes) && fsync(fd) == 0;
  int error = ok ? 0 : errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    unlink(tempName.c_str());
    // The reason is the write's, not the removal's.
    errno = error;
  }
  return ok;
}

}  // namespace

bool SaveFileSafely(const AnsiString& name, std::string_view bytes, bool privateFile) {
  if (!SavableName(name)) return false;
  const std::string target = OsPath(name);
  struct stat old;
  const bool hadOld = stat(target.c_str(), &old) == 0;
  if (hadOld && S_ISDIR(old.st_mode)) return false;
  // What an earlier save of this file, killed half-way, left beside it goes.
  RemoveLeftoversOf(target);

  std::string tempName;
  const mode_t createMode = privateFile ? 0600 : 0666;
  const int fd = CreateTemporary(target, createMode, tempName);
  if (fd < 0) return false;
  bool ok = true;
  if (privateFile) ok = fchmod(fd, 0600) == 0;
  else if (hadOld) fchmod(fd, old.st_mode & 07777);
  if (!FinishTemporary(fd, tempName, bytes, ok)) return false;

  const std::string backup = target + ".bak";
  bool movedOld = false;
  if (hadOld) {
    unlink(backup.c_str());
    // Without a backup the rename below still replaces the file in one step.
    movedOld = rename(target.c_str(), backup.c_str()) == 0;
  }
  if (rename(tempName.c_str(), target.c_str()) != 0) {
    unlink(tempName.c_str());
    if (movedOld) rename(backup.c_str(), target.c_str());
    return false;
  }
  SyncFolder(target);
  if (!HoldsExactly(name, bytes)) return false;
  unlink(backup.c_str());
  return true;
}

bool ReplaceFileIfChanged(const AnsiString& name, std::string_view bytes, int* errorCode) {
  const auto fail = [errorCode](int code) {
    if (errorCode) *errorCode = code;
    return false;
  };
  if (!SavableName(name)) return fail(EINVAL);
  const std::string target = OsPath(name);
  struct stat old;
  const bool hadOld = lstat(target.c_str(), &old) == 0;
  if (hadOld && S_ISDIR(old.st_mode)) return fail(EISDIR);
  RemoveLeftoversOf(target);
  if (hadOld && S_ISREG(old.st_mode) && old.st_size == off_t(bytes.size()) && HoldsExactly(name, bytes)) return true;

  std::string tempName;
  const int fd = CreateTemporary(target, 0666, tempName);
  if (fd < 0) return fail(errno);
  if (hadOld && S_ISREG(old.st_mode)) fchmod(fd, old.st_mode & 07777);
  if (!FinishTemporary(fd, tempName, bytes)) return fail(errno);
  if (rename(tempName.c_str(), target.c_str()) != 0) {
    const int error = errno;
    unlink(tempName.c_str());
    return fail(error);
  }
  SyncFolder(target);
  return true;
}

AnsiString SafeFileToRead(const AnsiString& name) {
  if (FileExists(name)) return name;
  const AnsiString backup = name + ".bak";
  return FileExists(backup) ? backup : name;
}

StagedCopies::~StagedCopies() { Discard(); }

void StagedCopies::Discard() {
  for (const Staged& s : staged_) {
    unlink(s.temp.c_str());
    ForgetForcedEndMark(s.forcedEndMark);
  }
  staged_.clear();
  folders_.clear();
}

bool StagedCopies::Add(const AnsiString& source, const AnsiString& name, std::string& error) {
  error.clear();
  const auto fail = [&error](int code) {
    error = std::strerror(code);
    return false;
  };
  const std::string target = OsPath(name);
  std::string folder = FolderOf(target);
  // One listing per folder and delivery clears what killed runs left there.
  if (std::find(swept_.begin(), swept_.end(), folder) == swept_.end()) {
    for (LeftoverFailure& f : RemoveLeftoverTemporaries(folder)) leftovers_.push_back(std::move(f));
    swept_.push_back(folder);
  }
  // A pipe in the report folder would hold the delivery for ever.
  int openError = 0;
  const int in = OpenRegularFile(source, &openError);
  if (in < 0) return fail(openError);
  struct stat old;
  const bool hadOld = stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  // A target that already holds these bytes, as a template's pictures and
  // style sheet do from one report to the next, stays as it is: replacing it
  // would cost a write, a flush and a rename for the same bytes.
  if (hadOld && TargetHoldsSame(in, target)) {
    close(in);
    return true;
  }
  std::string tempName;
  int out = -1;
  int mark = -1;
  {
    // Made and marked at once: a forced end between the two would leave it.
    THoldForcedEnd makeAndMark;
    out = CreateTemporary(target, 0666, tempName);
    if (out >= 0) mark = RemoveOnForcedEnd(tempName);
  }
  if (out < 0) {
    const int code = errno;
    close(in);
    return fail(code);
  }
  if (hadOld) fchmod(out, old.st_mode & 07777);
  int code = 0;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) code = errno;
    if (n <= 0) break;
    if (!WriteAllBytes(out, std::string_view(buffer, size_t(n)))) {
      code = errno;
      break;
    }
  }
  close(in);
  if (close(out) != 0 && code == 0) code = errno;
  if (code != 0) {
    unlink(tempName.c_str());
    ForgetForcedEndMark(mark);
    return fail(code);
  }
  staged_.push_back(Staged{source, name, std::move(tempName), false, mark});
  if (std::find(folders_.begin(), folders_.end(), folder) == folders_.end()) folders_.push_back(std::move(folder));
  return true;
}

void StagedCopies::FlushAll() {
  // Every copy is written before the first is flushed, so the file system
  // commits them together: the later flushes find their files on disk
  // already, and a report of a hundred files waits for the disk about once.
  // A flush of the whole file system would wait for everybody's writes.
  // The writing of every copy is started first, so the disk takes them all
  // at once and each flush then mostly finds its data written; a few
  // hundred files at a time stay open.
  constexpr size_t kOpenAtOnce = 256;
  std::vector<int> fds;
  for (size_t from = 0; from < staged_.size(); from += kOpenAtOnce) {
    const size_t to = std::min(staged_.size(), from + kOpenAtOnce);
    fds.clear();
    for (size_t i = from; i < to; ++i) {
      const int fd = open(staged_[i].temp.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd >= 0) sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
      fds.push_back(fd);
    }
    for (size_t i = from; i < to; ++i) {
      const int fd = fds[i - from];
      staged_[i].flushFailed = fd < 0 || (fdatasync(fd) != 0 && errno != EINVAL && errno != EROFS);
      if (fd >= 0) close(fd);
    }
  }
}

std::string StagedCopies::FlushFailure() { return std::strerror(EIO); }

bool StagedCopies::Replace(Staged& s, std::string& error) {
  int code = s.flushFailed ? EIO : 0;
  if (code == 0 && rename(s.temp.c_str(), OsPath(s.target).c_str()) != 0) code = errno;
  if (code != 0) unlink(s.temp.c_str());
  ForgetForcedEndMark(s.forcedEndMark);
  s.forcedEndMark = -1;
  if (code == 0) return true;
  error = std::strerror(code);
  return false;
}

void StagedCopies::SyncFolders() {
  for (const std::string& folder : folders_) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) continue;
    fsync(fd);
    close(fd);
  }
  folders_.clear();
}
