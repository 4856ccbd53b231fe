/*
 * Answers path questions through the platform layer and empties folder trees through open
 * descriptors. DirectoryClean first rejects the folders that must stay, then opens the top one and
 * passes it to CleanOpenFolder, which calls itself for matching subfolders and fills one
 * CleanTally per level. Entries are addressed by name relative to their open parent, so renaming a
 * folder during the run does not redirect the deletions. The home and documents lookups try the
 * environment before other sources, and an empty string means nothing was found.
 */
#include "QolnLib/services/DirUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/rtl/FileSystem.h"
#include "platform/rtl/FindFile.h"
#include "platform/rtl/Paths.h"

namespace {

std::string EnvText(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// The buffer doubles from 4096 bytes while the entry does not fit, up to a last try at 1 MiB.
// pw_dir points into that buffer, so it is copied before returning.
std::string PasswdHome() {
  passwd entry{};
  passwd* result = nullptr;
  std::vector<char> buf(4096);
  while (getpwuid_r(getuid(), &entry, buf.data(), buf.size(), &result) == ERANGE && buf.size() < (1u << 20))
    buf.resize(buf.size() * 2);
  return result && result->pw_dir ? std::string(result->pw_dir) : std::string();
}

bool IsFolder(const std::string& path) { return !path.empty() && DirectoryExists(AnsiString(path)); }

// The size test keeps the root: "/tmp//" becomes "/tmp", but "//" stops at "/".
std::string WithoutTrailingDelimiters(std::string p) {
  while (p.size() > 1 && IsPathDelimiter(p.back())) p.pop_back();
  return p;
}

// The documents entry of the XDG user-dirs file: "$HOME/Documents" or an
// absolute path, in double quotes.
std::string XdgDocumentsFolder(const std::string& home) {
  std::string value = EnvText("XDG_DOCUMENTS_DIR");
  if (value.empty()) {
    std::string config = EnvText("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored in favour of the default below the home folder.
    if (config.empty() || config[0] != '/') config = home.empty() ? std::string() : home + "/.config";
    if (config.empty()) return std::string();
    std::ifstream in(config + "/user-dirs.dirs");
    const std::string key = "XDG_DOCUMENTS_DIR=";
    for (std::string line; std::getline(in, line);) {
      const size_t start = line.find_first_not_of(" \t");
      if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
      // There is no break here, so the last matching line wins, as it would if a shell read the
      // file.
      value = line.substr(start + key.size());
    }
  }
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r')) value.pop_back();
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  for (const std::string prefix : {"$HOME", "${HOME}"}) {
    const bool startsWith = value.compare(0, prefix.size(), prefix) == 0;
    // The prefix must end the value or be followed by "/". With home "/home/u", "$HOME/Docs/"
    // becomes "/home/u/Docs/" and loses its last slash below, while "$HOMEDIR/x" stays unexpanded
    // and is refused as not absolute.
    if (startsWith && (value.size() == prefix.size() || value[prefix.size()] == '/')) {
      if (home.empty()) return std::string();
      value = home + value.substr(prefix.size());
      break;
    }
  }
  return !value.empty() && value[0] == '/' ? WithoutTrailingDelimiters(value) : std::string();
}

// Owns one descriptor. A negative one is accepted, so the result of a failed open can be wrapped
// directly and tested afterwards; copying is barred because two owners would close the same
// number.
struct FdCloser {
  int fd = -1;
  explicit FdCloser(int f) : fd(f) {}
  ~FdCloser() {
    if (fd >= 0) close(fd);
  }
  FdCloser(const FdCloser&) = delete;
  FdCloser& operator=(const FdCloser&) = delete;
};

struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};

// Deeper trees than this are left alone rather than running out of descriptors.
constexpr int kMaxCleanDepth = 200;

// The result of one folder level. A failure also sets kept, which lets the level above tell an
// expected non-empty folder from a new failure.
struct CleanTally {
  int32_t failures = 0;
  bool kept = false;  // something stays in the folder, wanted or not
  // Files left alone, by device and inode.
  const std::vector<std::pair<dev_t, ino_t>>* spared = nullptr;
};

// Names in the open folder, sorted so the work runs in one order.
bool ReadNames(int dirFd, std::vector<std::string>& names) {
  // closedir closes the descriptor it was given, so the listing runs on a duplicate and dirFd
  // stays usable for the caller's fstatat and unlinkat.
  const int dupFd = fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
  if (dupFd < 0) return false;
  const std::unique_ptr<DIR, DirCloser> dir(fdopendir(dupFd));
  if (!dir) {
    // A failed fdopendir has not taken the descriptor over, so it is closed by hand.
    close(dupFd);
    return false;
  }
  // The duplicate shares its read position with dirFd, so the listing is set back to the start.
  rewinddir(dir.get());
  while (const dirent* e = readdir(dir.get())) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return true;
}

// Cleans the open folder; false when no entry matched (the folder then stays).
bool CleanOpenFolder(int dirFd, std::string_view mask, int depth, CleanTally& tally) {
  std::vector<std::string> names;
  if (!ReadNames(dirFd, names)) {
    ++tally.failures;
    tally.kept = true;
    return false;
  }
  // A mask matching "." or ".." finds the folder's own entries, so such a mask
  // counts as having found something even in an empty folder.
  bool found = MatchesMask(".", mask) || MatchesMask("..", mask);
  for (const std::string& name : names) {
    if (!MatchesMask(name, mask)) {
      tally.kept = true;
      continue;
    }
    found = true;
    struct stat st;
    if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      // An entry that has vanished meanwhile is already gone, which is the wanted outcome and no
      // failure.
      if (errno != ENOENT) {
        ++tally.failures;
        tally.kept = true;
      }
      continue;
    }
    if (!S_ISDIR(st.st_mode)) {
      // Comparing device and inode recognises a spared file under another spelling or hard link.
      if (tally.spared && std::find(tally.spared->begin(), tally.spared->end(), std::pair{st.st_dev, st.st_ino}) !=
                              tally.spared->end()) {
        tally.kept = true;
        continue;
      }
      if (unlinkat(dirFd, name.c_str(), 0) != 0 && errno != ENOENT) {
        ++tally.failures;
        tally.kept = true;
      }
      continue;
    }
    // O_NOFOLLOW makes the open fail if the name has become a link since fstatat. Each level holds
    // a descriptor during the recursion, hence the depth limit; a folder beyond it counts as one
    // failure.
    const FdCloser sub(depth < kMaxCleanDepth
                           ? openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                           : -1);
    if (sub.fd < 0) {
      ++tally.failures;
      tally.kept = true;
      continue;
    }
    // A fresh tally per subfolder keeps inner.kept apart from what siblings left behind. One
    // undeletable file three folders down gives a result of 1: the folders above it fail to go
    // too, but their kept flag stops them from being counted.
    CleanTally inner;
    inner.spared = tally.spared;
    const bool subFound = CleanOpenFolder(sub.fd, mask, depth + 1, inner);
    tally.failures += inner.failures;
    if (!subFound) {
      tally.kept = true;
      continue;
    }
    if (unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) != 0) {
      // A folder still holding entries the mask spared is expected to stay.
      if (!inner.kept) ++tally.failures;
      tally.kept = true;
    }
  }
  return found;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The root, the home folder and every folder on the way down to it.
bool IsProtectedFolder(const struct stat& target) {
  // Folders are compared by device and inode, so a link or another spelling of a protected folder
  // is recognised as well.
  struct stat st;
  if (stat("/", &st) == 0 && SameFile(st, target)) return true;
  const std::string homes[] = {GetHomeFolder().str(), PasswdHome()};
  for (const std::string& home : homes) {
    if (home.empty()) continue;
    std::unique_ptr<char, decltype(&std::free)> real(realpath(home.c_str(), nullptr), &std::free);
    // realpath resolves links so that the walk goes through the real parents: "/home/u", "/home",
    // "/". When the home folder cannot be resolved, the collapsed text is walked instead, as its
    // parents may still exist.
    std::string p = real ? std::string(real.get()) : CollapsePath(home);
    while (true) {
      if (stat(p.c_str(), &st) == 0 && SameFile(st, target)) return true;
      if (p.size() <= 1) break;
      const size_t slash = p.rfind('/');
      if (slash == std::string::npos) break;
      p = slash == 0 ? std::string("/") : p.substr(0, slash);
    }
  }
  return false;
}

}  // namespace

bool QOLNS::DirExists(const zvar& path) { return DirectoryExists(AnsiString(path.View())); }

bool DirExistsW(const WideString& path) { return !path.IsEmpty() && DirectoryExists(WideToUtf8(path)); }

bool FileExistsW(const WideString& path) {
  if (path.IsEmpty()) return false;
  TSearchRec rec;
  const bool found = FindFirst(WideToUtf8(path), faDirectory, rec) == 0 && !(rec.Attr & faDirectory);
  FindClose(rec);
  return found;
}

WideString ExcludeTrailingBackslashW(const WideString& path) {
  const std::u16string& s = path.str();
  // A single character is returned as it is, which keeps "/" whole; "a//" loses one delimiter and
  // becomes "a/".
  if (s.size() <= 1 || (s.back() != u'\\' && s.back() != u'/')) return path;
  return WideString(std::u16string_view(s).substr(0, s.size() - 1));
}

bool ForceDirs(const zvar& path) { return ForceDirectories(AnsiString(path.View())); }

bool ForceDirsW(const WideString& path) { return !path.IsEmpty() && ForceDirectories(WideToUtf8(path)); }

int32_t DirectoryClean(const AnsiString& folder, const AnsiString& mask, bool removeFolder,
                       const std::vector<AnsiString>& spared) {
  const std::string base = WithoutTrailingDelimiters(OsPath(folder));
  if (base.empty() || IsWindowsOnlyPath(folder.view())) return -1;
  struct stat st;
  if (stat(base.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return 0;
  // This must come before anything is opened or deleted, and uses the stat result, not the text of
  // the path.
  if (IsProtectedFolder(st)) return -1;

  const FdCloser top(open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // A folder that disappeared since the stat leaves nothing to do; any other reason counts the
  // folder itself as one failure.
  if (top.fd < 0) return errno == ENOENT || errno == ENOTDIR ? 0 : 1;
  std::vector<std::pair<dev_t, ino_t>> sparedIds;
  for (const AnsiString& file : spared) {
    struct stat kept;
    // Names that do not exist and folders are left out of the list.
    if (stat(OsPath(file).c_str(), &kept) == 0 && !S_ISDIR(kept.st_mode)) sparedIds.emplace_back(kept.st_dev, kept.st_ino);
  }
  CleanTally tally;
  tally.spared = &sparedIds;
  const bool found = CleanOpenFolder(top.fd, mask.view(), 0, tally);
  // The folder goes only after a match. If something was kept, rmdir is expected to fail, and any
  // real failure is already in the count.
  if (found && removeFolder && rmdir(base.c_str()) != 0 && !tally.kept) ++tally.failures;
  return tally.failures;
}

AnsiString GetTempDir() {
  const std::string tmp = EnvText("TMPDIR");
  return AnsiString(tmp.empty() ? std::string("/tmp") : WithoutTrailingDelimiters(tmp));
}

AnsiString GetHomeFolder() {
  std::string home = EnvText("HOME");
  if (home.empty()) home = PasswdHome();
  return AnsiString(home.empty() ? home : WithoutTrailingDelimiters(home));
}

bool GetSpecialFolderLocation(int csidl, WideString& path) {
  path = WideString();
  const std::string home = GetHomeFolder().str();
  std::string found;
  if (csidl == CSIDL_PERSONAL) {
    // The first existing folder wins. Without a home folder the last two candidates are empty,
    // which IsFolder rejects.
    for (const std::string& candidate : {XdgDocumentsFolder(home), home.empty() ? home : home + "/Documents", home}) {
      if (IsFolder(candidate)) {
        found = candidate;
        break;
      }
    }
  } else if (csidl == CSIDL_PROFILE && IsFolder(home)) {
    found = home;
  }
  if (found.empty()) return false;
  path = Utf8ToWide(AnsiString(found));
  return true;
}
