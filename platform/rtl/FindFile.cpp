/*
 * Reads a whole folder listing at once and then hands it out entry by entry. FindFirst splits the
 * path into folder and mask, has Describe turn each matching entry into a record, sorts the
 * records and keeps them in a FindState owned through the caller's record. Take copies the next
 * entry into that record for both FindFirst and FindNext. Changes in the folder after FindFirst do
 * not show in the running search.
 */
#include "platform/rtl/FindFile.h"

#include <algorithm>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/rtl/Paths.h"

struct FindState {
  std::vector<TSearchRec> entries;
  size_t next = 0;
};

namespace {

struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};

bool Writable(const std::string& path, const struct stat& st) {
  if (geteuid() == 0) return (st.st_mode & 0222) != 0;
  return access(path.c_str(), W_OK) == 0;
}

// Fills rec from the entry's status; false for entries a listing leaves out.
bool Describe(const std::string& folder, const std::string& name, TSearchRec& rec) {
  const std::string full = folder + "/" + name;
  struct stat st;
  if (lstat(full.c_str(), &st) != 0) return false;
  // For a link, the second stat replaces the link's own status with the target's, so the size,
  // time and attributes below are the target's.
  if (S_ISLNK(st.st_mode) && (stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode))) return false;
  if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) return false;

  const bool dotEntry = name == "." || name == "..";
  rec.Name = AnsiString(name);
  rec.Attr = S_ISDIR(st.st_mode) ? faDirectory : faArchive;
  if (!dotEntry && name[0] == '.') rec.Attr |= faHidden;
  if (!Writable(full, st)) rec.Attr |= faReadOnly;
  rec.Size = S_ISDIR(st.st_mode) ? 0 : int64_t(st.st_size);
  rec.Time = TimeTToFileDate(st.st_mtime);
  rec.TimeStamp = TimeTToDateTime(st.st_mtim.tv_sec) + (st.st_mtim.tv_nsec / 1000000) / MSecsPerDay;
  return true;
}

void Take(TSearchRec& rec, FindState& state) {
  // The assignment below overwrites the whole record, handle included. Without this extra
  // reference the state could be freed while its entry is being copied.
  const std::shared_ptr<FindState> keep = rec.FindHandle;
  const int32_t exclude = rec.ExcludeAttr;
  rec = state.entries[state.next++];
  rec.FindHandle = keep;
  rec.ExcludeAttr = exclude;
}

}  // namespace

int FindFirst(const AnsiString& path, int32_t attr, TSearchRec& rec) {
  FindClose(rec);
  const std::string_view p = path.view();
  if (p.empty() || IsWindowsOnlyPath(p)) return ERROR_FILE_NOT_FOUND_CODE;
  const size_t nameStart = FileNameStart(p);
  const std::string mask(p.substr(nameStart));
  std::string folder = NormalizeSeparators(p.substr(0, nameStart));
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // A bare mask such as *.txt searches the current folder.
  if (folder.empty()) folder.push_back('.');
  if (mask.empty()) return ERROR_FILE_NOT_FOUND_CODE;

  const std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
  if (!dir) return ERROR_FILE_NOT_FOUND_CODE;
  // With attr faDirectory (0x10) this is 0x0E: folders are listed, hidden entries are not.
  // faReadOnly and faArchive never exclude an entry.
  const int32_t exclude = ~attr & (faHidden | faSysFile | faVolumeID | faDirectory);
  const bool wild = HasWildcards(mask);
  auto state = std::make_shared<FindState>();
  while (const dirent* e = readdir(dir.get())) {
    const std::string name = e->d_name;
    if (wild ? !MatchesMask(name, mask) : name != mask) continue;
    TSearchRec entry;
    if (!Describe(folder, name, entry) || (entry.Attr & exclude)) continue;
    state->entries.push_back(std::move(entry));
  }
  if (state->entries.empty()) return ERROR_FILE_NOT_FOUND_CODE;
  std::sort(state->entries.begin(), state->entries.end(),
            [](const TSearchRec& a, const TSearchRec& b) { return a.Name.str() < b.Name.str(); });
  rec.FindHandle = state;
  rec.ExcludeAttr = exclude;
  Take(rec, *state);
  return 0;
}

int FindNext(TSearchRec& rec) {
  FindState* state = rec.FindHandle.get();
  // A record whose search failed or was closed has no handle and ends here too.
  if (!state || state->next >= state->entries.size()) return ERROR_NO_MORE_FILES_CODE;
  Take(rec, *state);
  return 0;
}

void FindClose(TSearchRec& rec) { rec.FindHandle.reset(); }
