/*
 * Records where the program works and how much room is left there, and asks the UI service for a
 * box when space is short or a folder cannot be entered. FillProgramWorkDir must run before
 * SetCurDir, which starts from the recorded work folder.
 */
#include "QolnLib/data/DiskInfoHolder.h"

#include <string>

#include <sys/statvfs.h>

#include "QolnLib/data/FpacketTexts.h"
#include "QolnLib/services/DirUtils.h"
#include "platform/rtl/FileSystem.h"
#include "platform/ui/UiService.h"

DiskInfoHolder diskInfoHolder;

namespace {

uint64_t FreeBytesOf(const char* folder) {
  struct statvfs fs;
  if (statvfs(folder, &fs) != 0) return 0;
  // Counts the blocks open to ordinary users, in units of f_frsize, widened before multiplying. A
  // failed query gives 0, which later brings up the low-space box.
  return uint64_t(fs.f_bavail) * uint64_t(fs.f_frsize);
}

bool Enter(const AnsiString& folder) {
  if (SetCurrentDir(folder)) return true;
  GetUiService().MessageBox(AnsiString(FpackText::kDiskFolder) + folder, FpackText::kDiskCaption,
                            MB_OKCANCEL | MB_ICONQUESTION);
  return false;
}

}  // namespace

AnsiString DiskInfoHolder::GetTempDir() { return ::GetTempDir(); }

bool DiskInfoHolder::FillProgramWorkDir() {
  workFolder = GetCurrentDir();
  tempFolder = GetTempDir();
  freeSpace = FreeBytesOf(".");
  return CheckFreeSpace();
}

bool DiskInfoHolder::CheckFreeSpace() {
  if (freeSpace >= kLeastFreeBytes) return true;
  const AnsiString text = AnsiString(FpackText::kDiskLow) + AnsiString(std::to_string(freeSpace / 1024)) + " KB\r" +
                          FpackText::kDiskLowTail;
  GetUiService().MessageBox(text, FpackText::kDiskCaption, MB_OK);
  return false;
}

// When the second step fails the process stays in the work folder, not where it was before.
bool DiskInfoHolder::SetCurDir(const AnsiString& folder) { return Enter(workFolder) && Enter(folder); }
