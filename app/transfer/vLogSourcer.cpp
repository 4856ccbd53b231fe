/*
 * Turns a source list's items into one list of log files and one of named files that were not
 * found. ListFiles rebuilds both, and GetFileName reads what it left until the next call. FTP
 * items report what their last download missed, so FetchAll has to run before ListFiles for that
 * to be current. NamedFiles and DescribeSearch ask the items afresh and leave both lists alone.
 */
#include "app/transfer/vLogSourcer.h"

#include <algorithm>
#include <exception>

#include "QolnLib/services/PathMacros.h"
#include "QolnLib/services/StructTXTReader.h"
#include "app/common/vShellLink.h"
#include "app/transfer/vDiskProp.h"
#include "app/transfer/vFtpProp.h"
#include "platform/rtl/Paths.h"

vLogSourcer::vLogSourcer() {
  name = "logSrc";
  typeTag = "LS";
  logFolder = "%LOG_FOLDER%";
}

AnsiString vLogSourcer::GetTargetFolder() { return ExpandPathMacros(logFolder); }

vStoredFields vLogSourcer::OwnStoredFields() {
  return {vStoredField::Text("diskTargetLogPath", vStoredForm::Raw, logFolder)};
}

void vLogSourcer::ReadOwnSettings(StructTXTReader* object) {
  // The read may put an empty text into logFolder; the value from before it, such as the
  // constructor's macro, then comes back.
  const AnsiString before = logFolder;
  vCustomPropCollection::ReadOwnSettings(object);
  if (logFolder.IsEmpty()) logFolder = before;
}

bool vLogSourcer::ListFiles() {
  fileList.DeleteAll();
  namedNotFound_.clear();
  for (auto* n = items.first; n; n = n->next) {
    if (!n->item) continue;
    n->item->ListFiles(fileList);
    // A disk log named whole that is not there, or one an FTP server did not
    // have at the last download.
    const std::vector<vNamedFileNotFound>* notFound = nullptr;
    if (auto* disk = dynamic_cast<vDiskProp*>(n->item)) notFound = &disk->namedNotFound;
    if (auto* ftp = dynamic_cast<vFtpProp*>(n->item)) notFound = &ftp->namedNotFound;
    if (!notFound) continue;
    for (const vNamedFileNotFound& missing : *notFound) {
      // Compared by name alone, so when two items miss the same file the first item's entry is the
      // one kept.
      const bool told = std::any_of(namedNotFound_.begin(), namedNotFound_.end(),
                                    [&](const vNamedFileNotFound& m) { return m.name == missing.name; });
      if (!told) namedNotFound_.push_back(missing);
    }
  }
  fileList.RemoveDuplicates();
  // True even when nothing was found: callers tell an empty result by GetFileCount.
  return true;
}

std::vector<AnsiString> vLogSourcer::NamedFiles() {
  std::vector<AnsiString> named;
  for (auto* n = items.first; n; n = n->next)
    if (auto* disk = dynamic_cast<vDiskProp*>(n->item))
      for (const AnsiString& path : disk->SearchedPaths())
        if (!HasWildcards(ExtractFileName(path).view())) named.push_back(path);
  return named;
}

AnsiString vLogSourcer::GetFileName(int index) {
  // An index outside the list gives an empty name rather than a read past the pointers.
  if (index < 0 || index >= fileList.count || index >= fileList.itemPtrs.count) return AnsiString();
  return fileList.itemPtrs.data[index]->AsAnsiString();
}

bool vLogSourcer::IsItsKind(std::string_view typeName) const {
  return typeName == "Disk" || typeName == "FTP" || typeName == "HTTP";
}

bool vLogSourcer::FetchAll() {
  return TryEveryItem([](vOneLogSource& item) { return item.FetchLogs(); });
}

AnsiString vLogSourcer::DescribeSearch() {
  AnsiString text;
  for (auto* n = items.first; n; n = n->next) {
    AnsiString searched;
    if (auto* disk = dynamic_cast<vDiskProp*>(n->item)) searched = disk->DescribeSearch();
    if (auto* ftp = dynamic_cast<vFtpProp*>(n->item)) searched = ftp->DescribeSearch();
    if (searched.IsEmpty()) continue;
    // Separates only texts that are there: "a", an empty one and "c" give "a; c".
    if (!text.IsEmpty()) text += "; ";
    text += searched;
  }
  return text;
}
