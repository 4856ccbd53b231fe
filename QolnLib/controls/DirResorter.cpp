/*
 * Merges a stored list of file names with what a folder holds now and writes the result back.
 * ResortDirFiles drives it: FillFileRecsByMask lists the folder, the order file's lines become the
 * first ordered records, listed files not among them follow, and entries without a file move to
 * the missing list. The lists stay in the resorter between calls, so leftovers can take part in
 * the next sort.
 */
#include "QolnLib/controls/DirResorter.h"

#include <memory>
#include <string>

#include "QolnLib/services/DirUtils.h"
#include "QolnLib/services/PathParts.h"
#include "QolnLib/services/SafeSave.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/FindFile.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/PlainText.h"
#include "platform/rtl/SysUtils.h"

vDirResorter::~vDirResorter() { EmptyLists(); }

void vDirResorter::EmptyLists() {
  folderList.DeleteAll();
  orderedList.DeleteAll();
  missingList.DeleteAll();
}

void FillFileRecsByMask(const AnsiString& pathWithMask, FOBJLIST<vFileRec>& list, int32_t attributes,
                        bool skipMarked, bool append) {
  if (!append) list.DeleteAll();
  const int32_t wanted = attributes ? attributes : faArchive;
  TSearchRec rec;
  if (FindFirst(pathWithMask, wanted, rec) != 0) return;
  do {
    const std::string_view name = rec.Name.view();
    if (!AttributesMatch(rec.Attr, wanted)) continue;
    if (name == "." || name == "..") continue;
    if (skipMarked && (name.starts_with("#") || name.starts_with("@"))) continue;
    auto record = std::make_unique<vFileRec>();
    FillFileRec(*record, rec);
    list.Add(record.release());
  } while (FindNext(rec) == 0);
  FindClose(rec);
}

// With wanted 0x20, an entry of 0x21 (read-only and archive) passes, 0x22 (hidden and archive)
// fails the second test, and 0x01 fails the first because the archive bit is missing.
bool AttributesMatch(int32_t found, int32_t wanted) {
  const int32_t optional = faReadOnly | faArchive;
  return (found & wanted) == wanted && (found & ~optional) == (wanted & ~optional);
}

vFileRec* FindFileRecByLowerName(FOBJLIST<vFileRec>& list, const AnsiString& lowered) {
  for (int32_t i = 0; i < list.count; ++i) {
    vFileRec* record = list.GetItem(i);
    if (record->lowerName == lowered) return record;
  }
  return nullptr;
}

bool ResortDirFiles(vDirResorter& resorter, const AnsiString& orderFilePath, bool rescan) {
  const AnsiString folder = GetFilePathPart(orderFilePath, 0);
  if (rescan) FillFileRecsByMask(JoinPath(folder, resorter.mask.AsAnsiString()), resorter.folderList, 0, true, true);

  auto& ordered = resorter.orderedList;
  const bool orderExists = FileExists(orderFilePath);
  if (orderExists) {
    // An unreadable order file reads as empty, and an empty one orders nothing.
    // File names are not quoted: a name holding a quote must not swallow the
    // lines after it, so the text is split at CR LF alone.
    const std::string text = LoadStringFrom(orderFilePath).str();
    if (!text.empty())
      for (const std::string_view line : SplitCrLfLines(text)) {
        auto record = std::make_unique<vFileRec>();
        record->SetName(zvar(line));
        ordered.Add(record.release());
      }
  }
  const AnsiString ownName = LowerCase(ExtractFileName(orderFilePath));

  auto& listed = resorter.folderList;
  // Order lines c, x, a and a folder holding a, b, c give c, x, a, b here; the next loop then
  // moves x out, leaving c, a, b.
  for (int32_t i = 0; i < listed.count; ++i) {
    const vFileRec* found = listed.GetItem(i);
    if (found->lowerName != ownName && !FindFileRecByLowerName(ordered, found->lowerName))
      ordered.Add(new vFileRec(*found));
  }
  for (int32_t i = 0; i < ordered.count;) {
    vFileRec* entry = ordered.GetItem(i);
    // The order file names itself only when edited by hand; it never orders itself.
    const vFileRec* found = entry->lowerName != ownName ? FindFileRecByLowerName(listed, entry->lowerName) : nullptr;
    if (found) {
      // An order line carries nothing but a name, so the spelling, size, attributes and time come
      // from the listing.
      entry->lowerName = found->lowerName;
      entry->name = found->name;
      entry->size = found->size;
      entry->attributes = found->attributes;
      entry->SetDosStamp(found->DosStamp());
      ++i;
    } else {
      resorter.missingList.Add(new vFileRec(*entry));
      // The index stays put, because the following record moves into the freed place.
      ordered.Delete(i);
    }
  }
  if (!orderExists) {
    // The lookup above merges names that differ only in case. With no order file there is nothing
    // to match, so the list is rebuilt straight from the listing and keeps both "A.txt" and
    // "a.txt".
    ordered.DeleteAll();
    for (int32_t i = 0; i < listed.count; ++i)
      if (listed.GetItem(i)->lowerName != ownName) ordered.Add(new vFileRec(*listed.GetItem(i)));
  }

  const AnsiString joined = ordered.Join("\r\n");
  // If the folder cannot be made, nothing is saved and the result is false, though the lists have
  // already changed.
  return ForceDirs(zvar(folder.view())) && SaveFileSafely(orderFilePath, joined.view());
}
