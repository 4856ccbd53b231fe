#include "app/transfer/vDiskProp.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "QolnLib/services/Dfile.h"
#include "QolnLib/services/DirListing.h"
#include "QolnLib/services/DirUtils.h"
#include "QolnLib/services/PathMacros.h"
#include "QolnLib/services/SafeSave.h"
#include "QolnLib/services/StructTXTReader.h"
#include "app/common/vShellLink.h"
#include "app/transfer/vCustomPropCollection.h"
#include "app/transfer/vRepTargeter.h"
#include "app/transfer/vTransferShared.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/SysUtils.h"

void vDiskProp::SetDefaults() {
  pathOrMasks = AnsiString();
  includeSubDirs = false;
}

vStoredFields vDiskProp::StoredFields() {
  return {vStoredField::Text("diskFilePathOrMask", vStoredForm::Path, pathOrMasks),
          vStoredField::Flag("diskIncludeSubDirs", includeSubDirs, false)};
}

AnsiString vDiskProp::GetDescription(bool detail, TCanvas*, int) {
  if (detail) return pathOrMasks.IsEmpty() ? Tr("Not specified") : ExpandPathMacros(pathOrMasks);
  if (owner && owner->typeTag == "LS") return Tr("Source log file(s):");
  if (owner && owner->typeTag == "RT") return Tr("Target report folder:");
  return AnsiString();
}

void vDiskProp::AddDiskFile(const AnsiString& path) { fileList.Add(new zvar(path)); }

std::vector<AnsiString> vDiskProp::SearchedPaths() {
  vDualList<zvar> pieces;
  zvar(pathOrMasks).SplitByChar(pieces, ';');
  std::vector<AnsiString> paths;
  for (auto* p = pieces.first; p; p = p->next)
    if (p->item && !p->item->IsEmpty())
      paths.emplace_back(ExpandFileName(NormalizeSeparators(ExpandPathMacros(p->item->AsAnsiString()).view())));
  return paths;
}

AnsiString vDiskProp::TargetFolder() {
  const AnsiString folder(NormalizeSeparators(ExcludeTrailingPathDelimiter(ExpandPathMacros(pathOrMasks)).view()));
  return folder.IsEmpty() ? folder : ExcludeTrailingPathDelimiter(ExpandFileName(folder));
}

AnsiString vDiskProp::DescribeSearch() {
  AnsiString text;
  for (const AnsiString& path : SearchedPaths()) {
    if (!text.IsEmpty()) text += "; ";
    text += path;
    if (includeSubDirs) text += Tr(" (with sub-folders)");
  }
  return text;
}

namespace {

// Why a path names no file: the system's reason.
AnsiString WhyNotAFile(const AnsiString& path) {
  struct stat st {};
  if (stat(OsPath(path).c_str(), &st) != 0) return AnsiString(std::strerror(errno));
  return AnsiString(std::strerror(S_ISDIR(st.st_mode) ? EISDIR : ENOENT));
}

}  // namespace

void vDiskProp::ListFiles(vDualList<zvar>& list) {
  namedNotFound.clear();
  for (const AnsiString& path : SearchedPaths()) {
    fileList.DeleteAll();
    const AnsiString folder = ExcludeTrailingPathDelimiter(ExtractFilePath(path));
    AnsiString mask = ExtractFileName(path);
    bool isMask = HasWildcards(mask.view());
    if (includeSubDirs && !isMask) {
      // A plain name then stands for every file that begins with it: a log
      // and its rotated copies.
      mask += "*";
      isMask = true;
    }
    if (!isMask) {
      // A log named whole that is not there would leave its hits out of the
      // report unsaid.
      if (FileExists(path))
        list.Add(new zvar(path));
      else
        namedNotFound.push_back({path, WhyNotAFile(path)});
      continue;
    }
    // By the bytes the folder gives: a log whose name is not UTF-8 (from an
    // old system or a share) is opened by the name it has.
    ListDirFiles(folder, mask, includeSubDirs, [this](const AnsiString& found) { AddDiskFile(found); });
    vOneLogSource::ListFiles(list);
  }
}

bool vDiskProp::DeliverReport() {
  auto* targets = dynamic_cast<vRepTargeter*>(owner);
  if (!targets) return true;  // a source list has no report to deliver
  const AnsiString sourceFolder = targets->GetReportFolder();
  const AnsiString destFolder = TargetFolder();
  ShellMessage(Tr("Copying report files..."));
  ShellMessage(Tr("From: ") + sourceFolder);
  ShellMessage(Tr("To: ") + destFolder);
  if (destFolder.IsEmpty()) {
    // Copying "below nothing" would write into the root folder.
    ShellMessage(Tr("Target report folder:") + " " + Tr("Not specified"));
    return false;
  }
  const AnsiString prefix = IncludeTrailingPathDelimiter(sourceFolder);
  // The first failure is told in full; a report of a hundred files that all
  // fail the same way gets one more line with the count, not a hundred.
  int failures = 0;
  const auto failed = [&](const AnsiString& file, const AnsiString& dest, const std::string& reason) {
    if (++failures == 1) ShellMessage(Tr("Failed copying: ") + file + Tr(" to ") + dest + ": " + AnsiString(reason));
  };
  // Every page is first written beside its old copy, and only when all of
  // them are written and on disk is each renamed over its old copy. A report
  // that cannot be written whole (a folder that takes no new file, a full
  // disk) or a stop on the way leaves the old report as it was, every byte of
  // it: an old page never shows beside a new chart. A reader of the target
  // never sees half a page either.
  StagedCopies copies;
  // Temporaries that killed runs left in the target and that stay there are
  // worth a warning, but they do not make the delivery fail.
  const auto warnLeftovers = [&] {
    const auto& kept = copies.LeftoverFailures();
    if (kept.empty()) return;
    ShellMessage(Tr("Warning: cannot remove a leftover temporary file: ") + AnsiString(kept[0].path) + ": " +
                 AnsiString(kept[0].reason));
    if (kept.size() > 1) ShellMessage(Tr("Leftover temporary files not removed: ") + IntToStr(int(kept.size())));
  };
  const int count = targets->GetFileCount();
  bool staged = true;
  for (int i = 0; i < count && staged && !TransferStopRequested(); ++i) {
    // Lets the window take Stop while a large report is written.
    ShellProgress(AnsiString(), -1);
    const AnsiString file = targets->GetFileName(i);
    // Only the part below the report folder is ours to rename: the copies get
    // lower-case names, the folders above keep theirs.
    if (file.Length() <= prefix.Length() || file.view().substr(0, size_t(prefix.Length())) != prefix.view()) continue;
    const AnsiString relative = file.SubString(prefix.Length() + 1, file.Length() - prefix.Length()).LowerCase();
    const AnsiString dest = JoinPath(destFolder, relative);
    const AnsiString destDir = ExtractFileDir(dest);
    if (!ForceDirs(zvar(destDir)) || !DirectoryExists(destDir)) {
      const int code = errno;
      copies.Discard();
      warnLeftovers();
      ShellMessage(Tr("Cannot create the folder: ") + destDir + ": " + AnsiString(std::strerror(code)));
      return false;
    }
    if (!FileExists(file)) continue;
    // Copying a file onto itself would empty it first.
    if (IsSameFile(file, dest)) continue;
    std::string reason;
    if (!copies.Add(file, dest, reason)) {
      failed(file, dest, reason);
      staged = false;
    }
  }
  if (staged && !TransferStopRequested()) staged = copies.Flush(failed);
  if (!staged) {
    copies.Discard();
    warnLeftovers();
    ShellMessage(Tr("Report files not copied: ") + IntToStr(count) + Tr(" of ") + IntToStr(count));
    return false;
  }
  // The last moment a stop keeps the old report; once the renaming begins it
  // goes to its end, as it takes no time worth stopping.
  if (TransferStopRequested()) {
    copies.Discard();
    warnLeftovers();
    ShellMessage(Tr("User break."));
    return false;
  }
  copies.PutInPlace(failed);
  warnLeftovers();
  if (failures > 0) {
    ShellMessage(Tr("Report files not copied: ") + IntToStr(failures) + Tr(" of ") + IntToStr(count));
    return false;
  }
  ShellMessage(Tr("Done"));
  return true;
}
