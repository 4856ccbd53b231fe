/*
 * Lists folders and hands the entries that pass to the caller's functions. Every listing goes
 * through ForEachEntry, which runs one search over one folder and can be stopped by its visitor.
 * The narrow listings test names as they come, and ListDirContent recurses by calling itself. The
 * wide listings and ListDirFiles share CaseBlindWalk, which folds names and masks and recurses
 * only when it has an enter function. WideListing adapts the caller's wide functions to that walk
 * and fills the record type asked for.
 */
#include "QolnLib/services/DirListing.h"

#include <algorithm>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#include "QolnLib/services/Wildcard.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/TextCase.h"
#include "platform/rtl/Utf8.h"

namespace {

// Both entries must be skipped by the recursive walks: entering "." or ".." would lead back to
// folders already being listed, without end.
bool IsDotEntry(const AnsiString& name) { return name == "." || name == ".."; }

std::string ChildPath(const std::string& folder, const AnsiString& name) {
  return JoinPath(AnsiString(folder), name).str();
}

bool PassesAnsi(const AnsiString& name, const FOBJLIST<zvar>& masks) {
  // Null and empty masks are passed over, so a list without a usable mask lets no file through.
  for (const auto* n = masks.first; n; n = n->next)
    if (n->item && !n->item->IsEmpty() && MatchWildcard(n->item->View(), name.view())) return true;
  return false;
}

// Walks the entries of one folder in the listing's order.
template <class Visit>
void ForEachEntry(const std::string& folder, int32_t attr, Visit&& visit) {
  if (folder.empty()) return;
  TSearchRec rec;
  for (int r = FindFirst(AnsiString(folder + "/*"), attr, rec); r == 0; r = FindNext(rec)) {
    if (IsDotEntry(rec.Name)) continue;
    if (!visit(rec)) break;
  }
  // Reached after a break as well, so the search is also closed when visit ends it early.
  FindClose(rec);
}

// ---- the wide records ----

struct Stamp {
  int64_t sec = 0;
  uint32_t nsec = 0;
};

struct EntryTimes {
  Stamp create, access, write;
};

Stamp StampOf(const statx_timestamp& t) { return {t.tv_sec, t.tv_nsec}; }

// Links to files are listed as those files, so their times are the target's.
EntryTimes TimesOf(const std::string& path) {
  // Stays all zero when statx fails; the entry is still reported, with times of 0.
  EntryTimes times;
  struct statx sx;
  if (statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return times;
  times.write = StampOf(sx.stx_mtime);
  times.access = StampOf(sx.stx_atime);
  // Not every file system records a creation time; stx_mask tells whether it was filled in, and
  // the write time stands in when it was not.
  times.create = (sx.stx_mask & STATX_BTIME) ? StampOf(sx.stx_btime) : times.write;
  return times;
}

FILETIME ToFileTime(Stamp s) {
  constexpr int64_t kSecondsFrom1601 = 11644473600;
  // Counts steps of 100 nanoseconds from 1601: 1 second and 500 nanoseconds after the start of
  // 1970 give 116444736010000005. A zero Stamp therefore becomes the start of 1970, not a zero
  // FILETIME.
  const int64_t ticks = (s.sec + kSecondsFrom1601) * 10000000 + s.nsec / 100;
  FILETIME ft;
  if (ticks > 0) {
    ft.dwLowDateTime = uint32_t(uint64_t(ticks));
    ft.dwHighDateTime = uint32_t(uint64_t(ticks) >> 32);
  }
  return ft;
}

template <size_t N>
void CopyName(char16_t (&out)[N], const AnsiString& name) {
  const std::u16string wide = Utf8ToUtf16(name.view());
  // One place is kept for the closing zero, so a longer name is cut to N - 1 UTF-16 units.
  const size_t n = std::min(wide.size(), N - 1);
  std::copy_n(wide.data(), n, out);
  out[n] = 0;
}

void Fill(WFindData& out, const TSearchRec& rec, const std::string& path) {
  const EntryTimes t = TimesOf(path);
  out.attrib = uint32_t(rec.Attr);
  out.time_create = t.create.sec;
  out.time_access = t.access.sec;
  out.time_write = t.write.sec;
  out.size = rec.Size;
  CopyName(out.name, rec.Name);
}

void Fill(WIN32_FIND_DATAW& out, const TSearchRec& rec, const std::string& path) {
  const EntryTimes t = TimesOf(path);
  out.dwFileAttributes = uint32_t(rec.Attr);
  out.ftCreationTime = ToFileTime(t.create);
  out.ftLastAccessTime = ToFileTime(t.access);
  out.ftLastWriteTime = ToFileTime(t.write);
  // The size is split into two 32-bit halves: 5368709120 bytes (5 GiB) give high 1 and low
  // 1073741824.
  out.nFileSizeHigh = uint32_t(uint64_t(rec.Size) >> 32);
  out.nFileSizeLow = uint32_t(uint64_t(rec.Size));
  CopyName(out.cFileName, rec.Name);
}

// The walk of the listings that match case-blind: names and masks both
// folded, so a mask written in capitals finds the same files as in small
// letters. Paths stay the bytes the folder listing gave.
class CaseBlindWalk {
public:
  // report gets each file that passes (and each subfolder, with
  // reportFolders); enter, when set, gets each subfolder before it is walked
  // and answers false to end the whole walk. Without enter, no recursion.
  using Report = std::function<void(const std::string& path, const TSearchRec& rec)>;
  using Enter = std::function<bool(const std::string& path)>;

  CaseBlindWalk(std::vector<std::string> masks, int32_t attr, bool reportFolders, Report report, Enter enter)
      : masks_(std::move(masks)), attr_(attr), reportFolders_(reportFolders), report_(std::move(report)),
        enter_(std::move(enter)) {
    // Folded once here, so that Passes has to fold only the name for each file.
    for (std::string& mask : masks_) mask = FoldCase(mask);
  }

  bool Run(const std::string& folder, bool skipFiles) {
    bool completed = true;
    ForEachEntry(folder, attr_, [&](TSearchRec& rec) {
      const std::string path = ChildPath(folder, rec.Name);
      if (rec.Attr & faDirectory) {
        // Folders are reported without a mask test, and before enter_ is asked, so a folder that
        // enter_ refuses has already been reported.
        if (reportFolders_ && report_) report_(path, rec);
        if (!enter_) return true;
        // A refusal, here or deeper down, makes the visitor answer false; that ends this folder's
        // loop, and the false result ends the loops of all folders above it. The nested call
        // passes false because skipFiles concerns only the starting folder.
        if (!enter_(path) || !Run(path, false)) completed = false;
        return completed;
      }
      if (!skipFiles && Passes(rec.Name) && report_) report_(path, rec);
      return true;
    });
    return completed;
  }

private:
  bool Passes(const AnsiString& name) const {
    const std::string folded = FoldCase(name.view());
    for (const std::string& mask : masks_)
      if (!mask.empty() && MatchWildcard(mask, folded)) return true;
    return false;
  }

  std::vector<std::string> masks_;
  int32_t attr_;
  bool reportFolders_;
  Report report_;
  Enter enter_;
};

// The wide listings: the walk, with each path and record handed out in wide form.
template <class Rec>
bool WideListing(const FOBJLIST<WideString>& masks, const std::function<void(const WideString&, Rec*)>& onFile,
                 bool reportFolders, const vListFolderEventW& onFolder, int32_t attr, const WideString& folder,
                 bool skipFiles) {
  std::vector<std::string> texts;
  for (const auto* n = masks.first; n; n = n->next)
    if (n->item) texts.push_back(WideToUtf8(*n->item).str());
  // Left empty when the caller gave no function: the walk tests report_ before using it, whereas a
  // wrapper around an empty onFile would throw when called.
  CaseBlindWalk::Report report;
  if (onFile)
    report = [&onFile](const std::string& path, const TSearchRec& rec) {
      Rec out;
      Fill(out, rec, path);
      // The record is a local variable, so the caller's function must copy what it wants to keep
      // after it returns.
      onFile(Utf8ToWide(AnsiString(path)), &out);
    };
  // An empty enter also turns recursion off, so a wide listing goes into subfolders only when
  // onFolder is given.
  CaseBlindWalk::Enter enter;
  if (onFolder)
    enter = [&onFolder](const std::string& path) {
      bool stop = false;
      onFolder(Utf8ToWide(AnsiString(path)), stop);
      return !stop;
    };
  return CaseBlindWalk(std::move(texts), attr, reportFolders, std::move(report), std::move(enter))
      .Run(WideToUtf8(folder).str(), skipFiles);
}

}  // namespace

void ListDirContent(const AnsiString& folder, const FOBJLIST<zvar>& masks, const vListFileEvent& onFile,
                    const vListFolderEvent& onFolder) {
  if (folder.IsEmpty()) return;
  if (onFolder) {
    bool skip = false;
    onFolder(folder, skip);
    // Skips this folder and everything below it, while its neighbours are still listed; in the
    // wide listings a stop ends the whole walk. The starting folder is asked about too, which the
    // wide listings do not do.
    if (skip) return;
  }
  const std::string base = folder.str();
  ForEachEntry(base, faAnyFile, [&](TSearchRec& rec) {
    const AnsiString path(ChildPath(base, rec.Name));
    if (rec.Attr & faDirectory) ListDirContent(path, masks, onFile, onFolder);
    else if (onFile && PassesAnsi(rec.Name, masks)) onFile(path, &rec);
    return true;
  });
}

void ListDirContentNoDirs(const AnsiString& folder, const FOBJLIST<zvar>& masks, const vListFileEvent& onFile,
                          bool withFolders) {
  const std::string base = folder.str();
  ForEachEntry(base, faAnyFile, [&](TSearchRec& rec) {
    // Masks apply to files only; folders depend on withFolders alone and are not entered.
    const bool report = (rec.Attr & faDirectory) ? withFolders : PassesAnsi(rec.Name, masks);
    if (report && onFile) onFile(AnsiString(ChildPath(base, rec.Name)), &rec);
    return true;
  });
}

bool ListDirContentExt(const WideString& folder, const FOBJLIST<WideString>& masks, const vListFileEventW& onFile,
                       bool withFolders, const vListFolderEventW& onFolder) {
  return WideListing<WFindData>(masks, onFile, withFolders, onFolder, faDirectory, folder, false);
}

bool ListDirContentExt64(const WideString& folder, const FOBJLIST<WideString>& masks, const vListFileEvent64& onFile,
                         bool withFolders, const vListFolderEventW& onFolder) {
  // Differs from ListDirContentExt only in the record type and in searching with faAnyFile instead
  // of faDirectory.
  return WideListing<WIN32_FIND_DATAW>(masks, onFile, withFolders, onFolder, faAnyFile, folder, false);
}

bool ListDirContentExt2(const WideString& folder, const FOBJLIST<WideString>& masks, vSearInfoSet* set,
                        bool topLevel) {
  if (!set) return true;
  // The top-level files are left out only when onFolder is set: without it there is no recursion,
  // and leaving them out would report no file at all.
  const bool skipFiles = topLevel && set->onFolder && set->skipTopLevelFiles;
  return WideListing<WFindData>(masks, set->onFile, set->reportFolders, set->onFolder, faDirectory, folder, skipFiles);
}

bool ListDirContentExt64_2(const WideString& folder, const FOBJLIST<WideString>& masks, vSearInfoSet64* set,
                           bool topLevel) {
  if (!set) return true;
  const bool skipFiles = topLevel && set->onFolder && set->skipTopLevelFiles;
  return WideListing<WIN32_FIND_DATAW>(masks, set->onFile, set->reportFolders, set->onFolder, faAnyFile, folder,
                                       skipFiles);
}

void ListDirFiles(const AnsiString& folder, const AnsiString& mask, bool subFolders,
                  const std::function<void(const AnsiString& path)>& onFile) {
  const CaseBlindWalk::Report report = [&onFile](const std::string& path, const TSearchRec&) {
    onFile(AnsiString(path));
  };
  // The first pass, without an enter function, reports only the files directly in the folder. The
  // second enters every subfolder and skips the top-level files, so none is reported twice and
  // those of the starting folder come before all deeper ones.
  CaseBlindWalk({mask.str()}, faDirectory, false, report, nullptr).Run(folder.str(), false);
  if (subFolders)
    CaseBlindWalk({mask.str()}, faDirectory, false, report, [](const std::string&) { return true; })
        .Run(folder.str(), true);
}
