/*
 * File and folder helpers for forms: they list names by mask, remove folder trees, propose unused
 * folder names, check file names, offer to create a folder and load pictures into an image list.
 * They hold no shared state and report ordinary failures through their result, some also through a
 * message box.
 */
#include "QolnLib/controls/VclutilFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include "QolnLib/controls/DirResorter.h"
#include "QolnLib/services/CheckedFormat.h"
#include "QolnLib/services/DirUtils.h"
#include "QolnLib/services/MessageBoxes.h"
#include "QolnLib/services/PathParts.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/FindFile.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Pictures.h"

void FillStringsByFileNames(const AnsiString& mask, TStrings* list, bool withExtension, bool warn, int32_t attribute) {
  if (!list) return;
  list->Clear();
  const int32_t wanted = attribute ? attribute : faArchive;
  TSearchRec rec;
  if (FindFirst(mask, wanted, rec) == 0) {
    do {
      // In a do-while loop, continue jumps to the condition, so a skipped entry still advances the
      // search.
      if (rec.Name == "." || rec.Name == ".." || !AttributesMatch(rec.Attr, wanted)) continue;
      list->Add(withExtension ? rec.Name : ChangeFileExt(rec.Name, ""));
    } while (FindNext(rec) == 0);
    FindClose(rec);
  }
  if (list->Count() == 0 && warn) StopMessage("Не найдено ни одного файла...", "Stop");
}

bool RemoveDirectories(const AnsiString& folder, const AnsiString& mask) {
  // The trailing delimiter has to go, as lstat on a path ending in a slash would follow a link
  // instead of describing it.
  const std::string path = OsPath(ExcludeTrailingPathDelimiter(folder));
  struct stat st;
  // A link to a folder is removed itself and its target's contents stay; any other link is left in
  // place and gives false.
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return QOLNS::DirExists(zvar(path)) && unlink(path.c_str()) == 0;
  if (!QOLNS::DirExists(zvar(path))) return false;
  DirectoryClean(AnsiString(path), mask, false);
  // Listings never hand out links to folders, so no link is entered here.
  TSearchRec rec;
  if (FindFirst(JoinPath(AnsiString(path), mask), faDirectory, rec) == 0) {
    do {
      if (rec.Name != "." && rec.Name != ".." && rec.Attr == faDirectory)
        RemoveDirectories(JoinPath(AnsiString(path), rec.Name), mask);
    } while (FindNext(rec) == 0);
    FindClose(rec);
  }
  // Removes an empty folder only, so this result also covers the ignored results of the recursive
  // calls: anything left inside makes it false.
  return RemoveDir(AnsiString(path));
}

// With the format "New%d" and the folders New1 and New2 present, the result is "New3", a bare name
// without the path. Nothing is created, so the name is free just at the time of the check. Empty
// when the format is unsuitable or the tries run out.
AnsiString GetUniqueDirNameInDir(const AnsiString& folder, const AnsiString& nameFormat) {
  if (!IsOneConversionFormat(nameFormat.view(), fcInteger)) return AnsiString();
  const AnsiString base = ExcludeTrailingPathDelimiter(folder);
  for (int i = 1; i <= kUniqueDirNameTries; ++i) {
    const auto name = FormatChecked(nameFormat.view(), fcInteger, {i});
    if (!name) return AnsiString();
    if (!QOLNS::DirExists(zvar(JoinPath(base, AnsiString(*name)).view()))) return AnsiString(*name);
  }
  return AnsiString();
}

bool HoldsInvalidFileNameChar(std::string_view name) {
  // The explicit length 5 keeps the NUL in the set; without it the literal would end before that
  // character.
  return name.find_first_of(std::string_view("'\":/\0", 5)) != std::string_view::npos;
}

bool IsValidFileName(const AnsiString& path) {
  return !HoldsInvalidFileNameChar(path.view().substr(FileNameStart(path.view())));
}

bool AskCreateFolder(const AnsiString& path) {
  const AnsiString folder = GetFilePathPart(path, 0);
  // A path without a folder part needs nothing created and counts as success.
  if (folder.IsEmpty() || QOLNS::DirExists(zvar(folder.view()))) return true;
  if (!AskYesNo("Папка '" + folder + "' не существует, создать ?", "Stop")) return false;
  if (ForceDirs(zvar(folder.view()))) return true;
  StopMessage("невозможно создать папку: " + folder, "Stop");
  return false;
}

int LoadIconToImageList(TImageList* list, const AnsiString& fileName) {
  if (!list) return -1;
  AnsiString name = fileName;
  AnsiString extension = LowerCase(ExtractFileExt(name));
  if (extension.IsEmpty()) {
    // Without an extension the bitmap is tried before the icon, so it wins when both files exist.
    if (FileExists(name + ".bmp")) extension = ".bmp";
    else if (FileExists(name + ".ico")) extension = ".ico";
    else return -1;
    name += extension;
  }
  if (!FileExists(name)) return -1;
  try {
    if (extension == ".bmp") {
      TBitmap bitmap;
      bitmap.LoadFromFile(name);
      return list->Add(&bitmap, &bitmap);
    }
    TIcon icon;
    icon.LoadFromFile(name);
    return list->AddIcon(&icon);
  } catch (const Exception&) {
    return -1;  // no picture of that kind in the file
  }
}
