/*
 * Counts listed files by their exact attributes, and finds a free file name by formatting
 * successive numbers into a pattern.
 */
#include "QolnLib/services/FileNames.h"

#include <sys/stat.h>

#include "QolnLib/services/CheckedFormat.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/FindFile.h"

int GetNumFilesInDir(const AnsiString&, const AnsiString& pattern) {
  int n = 0;
  TSearchRec rec;
  if (FindFirst(pattern, faArchive, rec) == 0) {
    do
      if (rec.Attr == faArchive) ++n;
    while (FindNext(rec) == 0);
  }
  FindClose(rec);
  return n;
}

AnsiString GetUniqueFileNameInDir(const AnsiString& folder, const AnsiString& pattern, int32_t maxAttempts) {
  // The pattern is checked before any formatting, so an unsuitable one never reaches
  // FormatChecked.
  if (!IsOneConversionFormat(pattern.view(), fcInteger)) return AnsiString();
  for (int32_t i = 0; i < maxAttempts; ++i) {
    const std::optional<std::string> name = FormatChecked(pattern.view(), fcInteger, {i});
    if (!name) return AnsiString();
    // lstat: a dangling link also takes the name.
    struct stat st;
    // With "f0.log" and "f1.log" present, "f%d.log" gives "f2.log".
    if (lstat(OsPath(folder + AnsiString(*name)).c_str(), &st) != 0) return AnsiString(*name);
  }
  return AnsiString();
}
