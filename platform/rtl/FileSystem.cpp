/*
 * Maps file and folder operations by name onto POSIX calls, with an empty or Windows-only name
 * turned away before the system is asked. The queries share StatOf, which follows symbolic links,
 * so they describe what a link leads to. ReadFileBytes gets its descriptor from OpenRegularFile
 * and closes it on every way out, while WriteAllBytes works on a descriptor that stays the
 * caller's. The only state that outlives a call is the process's current folder.
 */
#include "platform/rtl/FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/rtl/Paths.h"

namespace {

bool StatOf(const AnsiString& name, struct stat& st) {
  if (name.IsEmpty() || IsWindowsOnlyPath(name.view())) return false;
  return stat(OsPath(name).c_str(), &st) == 0;
}

}  // namespace

std::string OsPath(const AnsiString& name) { return NormalizeSeparators(name.view()); }

bool FileExists(const AnsiString& name) {
  struct stat st;
  return StatOf(name, st) && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const AnsiString& name) {
  struct stat st;
  return StatOf(name, st) && S_ISDIR(st.st_mode);
}

bool IsSameFile(const AnsiString& a, const AnsiString& b) {
  struct stat sa, sb;
  // Inode numbers are unique only within one device, so both fields have to agree.
  return StatOf(a, sa) && StatOf(b, sb) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string ResolvedName(const AnsiString& name) {
  namespace fs = std::filesystem;
  if (name.IsEmpty() || IsWindowsOnlyPath(name.view())) return std::string();
  std::error_code ec;
  const fs::path whole = fs::absolute(OsPath(name), ec);
  if (ec) return std::string();
  const fs::path last = whole.filename();
  // A name that ends in "/", "." or ".." is a folder's, resolved whole.
  const bool folderName = last.empty() || last == "." || last == "..";
  // Link resolution covers the parent folders only. With /tmp/link leading to /data, /tmp/link/x
  // gives /data/x, even when x is itself a link. Trailing folders that do not exist yet are
  // accepted.
  const fs::path resolved = fs::weakly_canonical(folderName ? whole : whole.parent_path(), ec);
  if (ec) return std::string();
  return (folderName ? resolved : resolved / last).string();
}

bool CreateDir(const AnsiString& dir) {
  if (dir.IsEmpty() || IsWindowsOnlyPath(dir.view())) return false;
  return mkdir(OsPath(dir).c_str(), 0777) == 0;
}

bool ForceDirectories(const AnsiString& dir) {
  if (dir.IsEmpty() || IsWindowsOnlyPath(dir.view())) return false;
  AnsiString path = dir;
  while (path.Length() > 1 && IsPathDelimiter(path.view().back())) path = ExcludeTrailingPathDelimiter(path);
  if (DirectoryExists(path)) return true;
  // Parents are made first by recursion: for a/b/c with only a present, the call for a/b finishes
  // before c is made. The comparison with path ends the recursion at a root, which has no other
  // parent.
  const AnsiString parent = ExtractFileDir(path);
  if (!parent.IsEmpty() && parent != path && !ForceDirectories(parent)) return false;
  if (mkdir(OsPath(path).c_str(), 0777) == 0) return true;
  // Another process may have made the folder since the check above. EEXIST also comes for a plain
  // file of that name, hence the second look.
  return errno == EEXIST && DirectoryExists(path);
}

bool RemoveDir(const AnsiString& dir) {
  if (dir.IsEmpty() || IsWindowsOnlyPath(dir.view())) return false;
  return rmdir(OsPath(dir).c_str()) == 0;
}

bool DeleteFile(const AnsiString& name) {
  if (name.IsEmpty() || IsWindowsOnlyPath(name.view())) return false;
  return unlink(OsPath(name).c_str()) == 0;
}

bool RenameFile(const AnsiString& oldName, const AnsiString& newName, bool replaceExisting) {
  if (oldName.IsEmpty() || newName.IsEmpty() || IsWindowsOnlyPath(oldName.view()) || IsWindowsOnlyPath(newName.view()))
    return false;
  const std::string from = OsPath(oldName);
  const std::string to = OsPath(newName);
  if (replaceExisting) return rename(from.c_str(), to.c_str()) == 0;
  // The kernel tests for the target and renames in one step, so an existing target is left alone.
  // Only EINVAL and ENOSYS lead on to the fallback.
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the no-replace rename: check, then rename.
  struct stat st;
  // lstat also sees a link that leads nowhere, so such a link counts as an existing target.
  if (lstat(to.c_str(), &st) == 0) return false;
  return rename(from.c_str(), to.c_str()) == 0;
}

int32_t FileGetAttr(const AnsiString& name) {
  struct stat st;
  if (!StatOf(name, st)) return -1;
  int32_t attr = S_ISDIR(st.st_mode) ? faDirectory : faArchive;
  // access grants root writing whatever the mode bits say, so for root the bits decide: mode 0444
  // is read-only there too.
  const bool writable = geteuid() == 0 ? (st.st_mode & 0222) != 0 : access(OsPath(name).c_str(), W_OK) == 0;
  if (!writable) attr |= faReadOnly;
  // With its trailing delimiter left on, a name such as dir/.git/ would have an empty last part
  // and not count as hidden.
  const AnsiString base = ExtractFileName(ExcludeTrailingPathDelimiter(name));
  if (base.Length() > 0 && base[1] == '.' && base != "." && base != "..") attr |= faHidden;
  return attr;
}

int64_t FileSizeByName(const AnsiString& name) {
  struct stat st;
  if (!StatOf(name, st) || S_ISDIR(st.st_mode)) return -1;
  return int64_t(st.st_size);
}

int32_t FileAge(const AnsiString& name) {
  struct stat st;
  if (!StatOf(name, st) || S_ISDIR(st.st_mode)) return -1;
  return TimeTToFileDate(st.st_mtime);
}

bool FileAge(const AnsiString& name, TDateTime& value) {
  struct stat st;
  if (!StatOf(name, st) || S_ISDIR(st.st_mode)) return false;
  value = TimeTToDateTime(st.st_mtim.tv_sec) + (st.st_mtim.tv_nsec / 1000000) / MSecsPerDay;
  return true;
}

int FileSetDate(const AnsiString& name, int32_t age) {
  if (name.IsEmpty() || IsWindowsOnlyPath(name.view())) return ENOENT;
  uint16_t y, mo, d, h, mi, s, ms;
  const TDateTime when = FileDateToDateTime(age);
  DecodeDateTime(when, y, mo, d, h, mi, s, ms);
  if (when == 0.0 || y == 0) return EINVAL;
  tm lt{};
  // tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2.
  lt.tm_year = y - 1900;
  lt.tm_mon = mo - 1;
  lt.tm_mday = d;
  lt.tm_hour = h;
  lt.tm_min = mi;
  lt.tm_sec = s;
  // A negative value lets mktime work out whether daylight saving applied on that date.
  lt.tm_isdst = -1;
  const time_t t = mktime(&lt);
  if (t == time_t(-1)) return EINVAL;
  // The first entry is the access time, which stays as it is.
  const timespec times[2] = {{0, UTIME_OMIT}, {t, 0}};
  return utimensat(AT_FDCWD, OsPath(name).c_str(), times, 0) == 0 ? 0 : errno;
}

int OpenRegularFile(const AnsiString& name, int* errorCode) {
  const auto fail = [errorCode](int code) {
    if (errorCode) *errorCode = code;
    return -1;
  };
  if (name.IsEmpty() || IsWindowsOnlyPath(name.view())) return fail(ENOENT);
  // Without O_NONBLOCK, opening a pipe would wait for a writer.
  const int fd = open(OsPath(name).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return fail(errno);
  struct stat st;
  // The open descriptor is examined, not the name, so the answer holds for the very file that will
  // be read, even if the name is replaced meanwhile.
  const int kind = fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  if (kind != 0) {
    close(fd);
    return fail(kind);
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (errorCode) *errorCode = 0;
  return fd;
}

bool ReadFileBytes(const AnsiString& name, std::string& bytes, int* errorCode) {
  bytes.clear();
  const auto fail = [errorCode](int code) {
    if (errorCode) *errorCode = code;
    return false;
  };
  int openError = 0;
  const int fd = OpenRegularFile(name, &openError);
  if (fd < 0) return fail(openError);
  struct stat st;
  // The size only sets memory aside. The loop reads until end of file, so a file that grows or
  // reports size 0 still comes in whole.
  if (fstat(fd, &st) == 0 && st.st_size > 0) bytes.reserve(size_t(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
      bytes.append(buffer, size_t(got));
      continue;
    }
    if (got == 0) break;
    if (errno == EINTR) continue;
    // Kept before close, which may set errno itself.
    const int code = errno;
    close(fd);
    bytes.clear();
    return fail(code);
  }
  close(fd);
  if (errorCode) *errorCode = 0;
  return true;
}

bool WriteAllBytes(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      // Nothing taken and no error: trying again would never end.
      errno = EIO;
      return false;
    }
    // After a partial write the rest goes round again: 4 of 10 bytes taken leaves 6.
    bytes.remove_prefix(size_t(n));
  }
  return true;
}

AnsiString GetCurrentDir() {
  std::string buf(256, '\0');
  while (!getcwd(buf.data(), buf.size())) {
    if (errno != ERANGE) return AnsiString();
    buf.resize(buf.size() * 2);
  }
  buf.resize(buf.find('\0'));
  return AnsiString(std::move(buf));
}

bool SetCurrentDir(const AnsiString& dir) {
  if (dir.IsEmpty() || IsWindowsOnlyPath(dir.view())) return false;
  return chdir(OsPath(dir).c_str()) == 0;
}

AnsiString ExpandFileName(const AnsiString& name) {
  if (name.IsEmpty() || IsWindowsOnlyPath(name.view())) return name;
  if (IsAbsolutePath(name.view())) return AnsiString(CollapsePath(name.view()));
  // A relative name is joined to the current folder first: x/../y under /srv becomes /srv/y.
  return AnsiString(CollapsePath((GetCurrentDir() + "/" + name).view()));
}
