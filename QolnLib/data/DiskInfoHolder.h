// DiskInfoHolder: the folder the program works in, the temporary folder and
// the free space where it works, with a box when space runs low or a folder
// cannot be entered. SetCurDir changes the process's current folder.
#pragma once

#include <cstdint>

#include "platform/rtl/AnsiString.h"

class DiskInfoHolder {
public:
  // Less free space than this gets the warning box.
  static constexpr uint64_t kLeastFreeBytes = 2000000;

  // The current folder when FillProgramWorkDir ran.
  AnsiString workFolder;
  AnsiString tempFolder;
  // Free bytes on the file system of the work folder.
  uint64_t freeSpace = 0;

  // $TMPDIR, else "/tmp".
  AnsiString GetTempDir();
  // Fills the three fields; false, after the warning box, when less than
  // kLeastFreeBytes are free.
  bool FillProgramWorkDir();
  // Whether freeSpace is enough; shows the warning box when it is not.
  bool CheckFreeSpace();
  // Enters the work folder, then folder (so a relative folder counts from the
  // work folder); a box names the folder that could not be entered.
  bool SetCurDir(const AnsiString& folder);
};

// The library's one instance.
extern DiskInfoHolder diskInfoHolder;
