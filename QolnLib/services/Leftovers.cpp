#include "QolnLib/services/Leftovers.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Process ids never exceed the kernel's largest pid_max (2^22). A larger
// number, such as a date in a user's own file name, is not one of ours.
constexpr uint64_t kLargestPid = 4194304;

// Reads a number written as std::to_string writes it from the front of text;
// false when text does not start with one or it exceeds limit.
bool TakeNumber(std::string_view& text, uint64_t limit, uint64_t& value) {
  size_t n = 0;
  value = 0;
  while (n < text.size() && text[n] >= '0' && text[n] <= '9') {
    value = value * 10 + uint64_t(text[n] - '0');
    if (value > limit) return false;
    ++n;
  }
  if (n == 0 || (n > 1 && text[0] == '0')) return false;
  text.remove_prefix(n);
  return true;
}

}  // namespace

std::string TemporaryName(std::string_view name, int attempt) {
  return std::string(name) + ".tmp" + std::to_string(getpid()) + "_" + std::to_string(attempt);
}

pid_t TemporaryOwner(std::string_view name, std::string_view* base) {
  constexpr std::string_view kMark = ".tmp";
  // The base may itself hold ".tmp": the mark that counts is the last one.
  const size_t mark = name.rfind(kMark);
  if (mark == std::string_view::npos || mark == 0) return 0;
  const std::string_view own = name.substr(0, mark);
  if (own == "." || own == "..") return 0;
  std::string_view rest = name.substr(mark + kMark.size());
  uint64_t pid = 0, attempt = 0;
  if (!TakeNumber(rest, kLargestPid, pid) || pid == 0) return 0;
  if (!rest.empty()) {
    if (rest[0] != '_') return 0;
    rest.remove_prefix(1);
    if (!TakeNumber(rest, UINT32_MAX, attempt) || !rest.empty()) return 0;
  }
  if (base) *base = own;
  return pid_t(pid);
}

bool ProcessIsGone(pid_t pid) {
  // EPERM means the process runs under another user: it is still there.
  return pid > 0 && kill(pid, 0) != 0 && errno == ESRCH;
}

std::vector<LeftoverFailure> RemoveLeftoverTemporaries(const std::string& folder, std::string_view onlyFor) {
  std::vector<LeftoverFailure> failures;
  DIR* listing = opendir(folder.empty() ? "." : folder.c_str());
  if (!listing) return failures;
  const int fd = dirfd(listing);
  while (const dirent* entry = readdir(listing)) {
    const std::string_view name(entry->d_name);
    std::string_view base;
    const pid_t owner = TemporaryOwner(name, &base);
    if (owner == 0 || (!onlyFor.empty() && base != onlyFor) || !ProcessIsGone(owner)) continue;
    // Only a file of its own: a folder or a link under such a name was not
    // made by a save.
    struct stat st;
    if (fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (unlinkat(fd, entry->d_name, 0) == 0 || errno == ENOENT) continue;
    const int code = errno;
    failures.push_back({(folder.empty() ? std::string() : folder + "/") + entry->d_name, std::strerror(code)});
  }
  closedir(listing);
  // Listing order is the file system's; the failures come in name order.
  std::sort(failures.begin(), failures.end(),
            [](const LeftoverFailure& a, const LeftoverFailure& b) { return a.path < b.path; });
  return failures;
}

void RemoveLeftoversOf(const std::string& file) {
  const size_t slash = file.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
  RemoveLeftoverTemporaries(folder, std::string_view(file).substr(slash == std::string::npos ? 0 : slash + 1));
}
