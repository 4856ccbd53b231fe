#include "app/analysis/FilteredOutput.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "QolnLib/services/PathMacros.h"
#include "QolnLib/services/SafeSave.h"
#include "QolnLib/services/vChanFilt.h"
#include "app/analysis/vCustomSiteSettings.h"
#include "app/transfer/vSourceFilesLister.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Paths.h"

namespace fs = std::filesystem;

namespace {

AnsiString Tr(const char* text) { return globalChanFilt ? globalChanFilt->Render(text) : AnsiString(text); }

// The first line of the memory's store; a store without it is not read.
constexpr std::string_view kStoreHeader = "orvanta filtered outputs 1\n";
// Outputs of many projects may be remembered; the oldest go first.
constexpr size_t kMaxRemembered = 64;
// Why a store that does not read as a memory is not taken in.
constexpr const char* kDamaged = "damaged";

// Reads one number and the blank after it.
template <typename T>
bool TakeNumber(std::string_view& text, T& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data() + text.size() || *end != ' ') return false;
  text.remove_prefix(size_t(end - text.data()) + 1);
  return true;
}

// A store's fault as a line shows it: the system's reason as it gives it.
AnsiString FaultText(const std::string& fault) { return fault == kDamaged ? Tr(kDamaged) : AnsiString(fault); }

}  // namespace

AnsiString FilteredOutputFile(const vCustomSiteSettings& settings) {
  const zvar path = MakeAppPathAbsolute(zvar(ExpandPathMacros(settings.filteredOutputPath)));
  return AnsiString(NormalizeSeparators(path.View()));
}

bool NamesOneFile(const AnsiString& a, const AnsiString& b) {
  if (IsSameFile(a, b)) return true;
  std::error_code ec;
  if (fs::exists(OsPath(a), ec) || fs::exists(OsPath(b), ec)) return false;
  std::error_code ea, eb;
  const fs::path pa = fs::weakly_canonical(OsPath(a), ea), pb = fs::weakly_canonical(OsPath(b), eb);
  return !ea && !eb && pa == pb;
}

bool IsProgramOrLibrary(const AnsiString& file) {
  const int fd = OpenRegularFile(file);
  if (fd < 0) return false;
  char magic[4] = {};
  const bool elf =
      pread(fd, magic, sizeof magic, 0) == ssize_t(sizeof magic) && std::memcmp(magic, "\x7f" "ELF", 4) == 0;
  close(fd);
  return elf;
}

void vFilteredOutputMemory::SetStore(const AnsiString& path) { store_ = path; }

void vFilteredOutputMemory::TakeInStore() {
  readFault_.clear();
  if (store_.IsEmpty()) return;
  std::string bytes;
  int error = 0;
  if (!ReadFileBytes(store_, bytes, &error)) {
    // A first run has no memory yet.
    if (error != ENOENT) readFault_ = std::strerror(error);
    return;
  }
  std::string_view text(bytes);
  if (!text.starts_with(kStoreHeader)) {
    readFault_ = kDamaged;
    return;
  }
  text.remove_prefix(kStoreHeader.size());
  // Each line: device, inode, size, change time, the path's length and the
  // path, so that any byte of a path reads back.
  while (!text.empty()) {
    Entry e;
    size_t length = 0;
    if (!TakeNumber(text, e.device) || !TakeNumber(text, e.inode) || !TakeNumber(text, e.size) ||
        !TakeNumber(text, e.changed) || !TakeNumber(text, length) || length >= text.size() || text[length] != '\n') {
      readFault_ = kDamaged;
      return;
    }
    e.path.assign(text.substr(0, length));
    text.remove_prefix(length + 1);
    const auto same = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& m) { return m.path == e.path; });
    if (same == entries_.end())
      entries_.push_back(std::move(e));
    else if (same->changed < e.changed)
      *same = std::move(e);
  }
}

AnsiString vFilteredOutputMemory::Remember(const AnsiString& file) {
  struct stat st {};
  if (file.IsEmpty() || stat(OsPath(file).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return AnsiString();
  TakeInStore();
  Entry e{file.str(), uint64_t(st.st_dev), uint64_t(st.st_ino), int64_t(st.st_size),
          int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
  std::erase_if(entries_, [&](const Entry& m) {
    return m.path == e.path || (m.device == e.device && m.inode == e.inode);
  });
  entries_.push_back(std::move(e));
  if (entries_.size() > kMaxRemembered)
    entries_.erase(entries_.begin(), entries_.begin() + std::ptrdiff_t(entries_.size() - kMaxRemembered));
  if (store_.IsEmpty()) return AnsiString();
  std::string out(kStoreHeader);
  for (const Entry& m : entries_)
    out += std::to_string(m.device) + ' ' + std::to_string(m.inode) + ' ' + std::to_string(m.size) + ' ' +
           std::to_string(m.changed) + ' ' + std::to_string(m.path.size()) + ' ' + m.path + '\n';
  // A store that cannot be written leaves the memory to this process: the
  // next program run refuses the output once, and its line names the store.
  int error = 0;
  if (!ReplaceFileIfChanged(store_, out, &error))
    return Tr("The memory of the filtered outputs could not be saved: ") + store_ + " (" + std::strerror(error) + ")";
  // A damaged store was written anew, but what it held of other outputs is
  // lost: those are refused once.
  if (!readFault_.empty())
    return Tr("The memory of the filtered outputs could not be read: ") + store_ + " (" + FaultText(readFault_) + ")";
  return AnsiString();
}

vFilteredOutputMemory::Fault vFilteredOutputMemory::StoreFault() const {
  if (store_.IsEmpty()) return {};
  if (!readFault_.empty()) return {false, readFault_};
  // A store that can be read but not saved keeps telling of older files.
  if (access(OsPath(ExtractFileDir(store_)).c_str(), W_OK | X_OK) != 0) return {true, std::strerror(errno)};
  return {};
}

bool vFilteredOutputMemory::Recognises(const AnsiString& file) {
  struct stat st {};
  if (file.IsEmpty() || stat(OsPath(file).c_str(), &st) != 0) return false;
  TakeInStore();
  const int64_t changed = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& m) {
    return m.device == uint64_t(st.st_dev) && m.inode == uint64_t(st.st_ino) && m.size == int64_t(st.st_size) &&
           m.changed == changed;
  });
}

AnsiString FilteredOutputLogClash(const AnsiString& file, vSourceFilesLister& lister, vFilteredOutputMemory& memory) {
  if (file.IsEmpty()) return AnsiString();
  for (const AnsiString& log : lister.NamedFiles())
    if (NamesOneFile(file, log)) return Tr("The filtered output file is one of the logs to analyse: ") + file;
  // A missing or empty output loses nothing when it is made anew.
  if (FileSizeByName(file) <= 0) return AnsiString();
  lister.ListFiles();
  for (int i = 0; i < lister.GetFileCount(); ++i) {
    if (!IsSameFile(file, lister.GetFileName(i))) continue;
    if (memory.Recognises(file)) return AnsiString();
    // The line says what ends the refusal: a memory that did not read is
    // written anew once removed; one that cannot be saved needs its folder.
    if (const vFilteredOutputMemory::Fault fault = memory.StoreFault(); !fault.why.empty())
      return Tr(fault.unsaved
                    ? "The filtered output file is one of the logs the sources list, and the memory of the filtered "
                      "outputs could not be saved, so it cannot tell whether the last run wrote it (let the program "
                      "write that memory's folder and remove this file once, or name another output file): "
                    : "The filtered output file is one of the logs the sources list, and the memory of the filtered "
                      "outputs cannot tell whether the last run wrote it (remove that memory and this file once, or "
                      "name another output file): ") +
             file + " (" + memory.Store() + ": " + FaultText(fault.why) + ")";
    return Tr("The filtered output file is one of the logs the sources list, and not what the last run wrote "
              "there (remove it once, or name another output file): ") +
           file;
  }
  return AnsiString();
}
