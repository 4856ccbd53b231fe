#include "QolnLib/data/TUniCopier.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/rtl/FileSystem.h"
#include "platform/rtl/PlainText.h"

namespace fs = std::filesystem;

namespace {

// The home trash; empty when neither XDG_DATA_HOME (absolute) nor HOME is set.
std::string TrashFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && data[0] == '/') return std::string(data) + "/Trash";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.local/share/Trash";
  return std::string();
}

// A folder of the trash, made for the user alone when it is new.
bool MakeFolder(const std::string& path) {
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return fs::is_directory(path, ec);
}

std::string Now() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

// Claims a name in the trash by creating its info file, which no other
// trashing process can then take; the name, or empty when none could be had.
std::string ClaimName(const std::string& trash, const std::string& base, const std::string& info) {
  for (int k = 1; k < 10000; ++k) {
    const std::string name = k == 1 ? base : base + "." + std::to_string(k);
    const std::string infoPath = trash + "/info/" + name + ".trashinfo";
    const int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return std::string();
    }
    const bool written = WriteAllBytes(fd, info);
    const bool closed = ::close(fd) == 0;
    struct stat st;
    const bool taken = ::lstat((trash + "/files/" + name).c_str(), &st) == 0;
    if (written && closed && !taken) return name;
    ::unlink(infoPath.c_str());
    if (!taken) return std::string();
  }
  return std::string();
}

// Moves the file into files/ under name; across file systems a file or a
// link is copied and the original removed only once the copy is complete.
bool MoveInto(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  if (errno != EXDEV) return false;
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(from, ec);
  if (ec || !(fs::is_regular_file(st) || fs::is_symlink(st))) return false;
  if (fs::is_symlink(st))
    fs::copy_symlink(from, to, ec);
  else
    fs::copy_file(from, to, fs::copy_options::none, ec);
  if (!ec && ::unlink(from.c_str()) == 0) return true;
  fs::remove(to, ec);
  return false;
}

bool TrashOne(const std::string& trash, const std::string& path) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(fs::path(path), ec).lexically_normal();
  if (ec || !fs::exists(fs::symlink_status(absolute, ec))) return false;
  std::string full = absolute.string();
  while (full.size() > 1 && full.back() == '/') full.pop_back();
  const std::string base = fs::path(full).filename().string();
  if (base.empty() || base == "." || base == "..") return false;
  const std::string info =
      "[Trash Info]\nPath=" + PercentEncoded(full, PercentSlash::Kept) + "\nDeletionDate=" + Now() + "\n";
  const std::string name = ClaimName(trash, base, info);
  if (name.empty()) return false;
  if (MoveInto(full, trash + "/files/" + name)) return true;
  ::unlink((trash + "/info/" + name + ".trashinfo").c_str());
  return false;
}

}  // namespace

void TUniCopier::AddFile(const AnsiString& path) {
  auto item = std::make_unique<FOBJECT>();
  item->name = path;
  Add(item.release());
}

bool TUniCopier::MoveAllToBasket() {
  if (count == 0) return true;
  const std::string trash = TrashFolder();
  if (trash.empty() || !MakeFolder(trash) || !MakeFolder(trash + "/files") || !MakeFolder(trash + "/info"))
    return false;
  bool all = true;
  for (auto* n = first; n; n = n->next)
    if (n->item && !TrashOne(trash, n->item->name.str())) all = false;
  return all;
}
