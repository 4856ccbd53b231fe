/*
 * Tests template names and lists the folders below "%REP_TEMPLATES%" in two ways.
 * ListReportTemplates gives shortened names for display, TemplateFolders gives full paths in
 * sorted order, and both return an empty list when the folder cannot be opened.
 */
#include "app/shell/ReportTemplates.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "QolnLib/services/PathMacros.h"
#include "QolnLib/services/TextUtils.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/FindFile.h"
#include "platform/rtl/Paths.h"

bool IsPlainTemplateName(const AnsiString& name) {
  const std::string_view n = name.view();
  // The length 3 makes the zero character one of those refused; without it the view would end
  // before the zero.
  return !n.empty() && n != "." && n != ".." && n.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::vector<AnsiString> ListReportTemplates() {
  std::vector<AnsiString> names;
  TSearchRec rec;
  if (FindFirst(ExpandPathMacros("%REP_TEMPLATES%") + "/*.*", faDirectory | faReadOnly | faArchive, rec) != 0)
    return names;
  do {
    // The folder attribute alone, or with read-only or archive: hidden and
    // system folders are left out.
    const int32_t kinds = rec.Attr & ~(faReadOnly | faArchive);
    if (kinds == faDirectory && rec.Name != "." && rec.Name != "..") names.push_back(RemoveExtension(rec.Name));
  } while (FindNext(rec) == 0);
  FindClose(rec);
  return names;
}

std::vector<AnsiString> TemplateFolders() {
  std::vector<AnsiString> folders;
  std::error_code ec;
  const AnsiString root = ExpandPathMacros("%REP_TEMPLATES%");
  for (std::filesystem::directory_iterator it(OsPath(root), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kind;
    // The entry has its own error code, so one that cannot be examined is skipped without ending
    // the loop through ec.
    if (it->is_directory(kind)) folders.push_back(JoinPath(root, AnsiString(it->path().filename().string())));
  }
  // A directory iterator promises no order; sorting by name makes the result repeatable.
  std::sort(folders.begin(), folders.end(),
            [](const AnsiString& a, const AnsiString& b) { return a.view() < b.view(); });
  return folders;
}
