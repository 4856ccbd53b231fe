/*
 * Turns a file's time stamp into a status; a stamp of -1 returns the status with its defaults.
 */
#include "QolnLib/services/Dfile.h"
#include "QolnLib/services/Vdatemisc.h"
#include "platform/rtl/FileSystem.h"

dFileStatus dFile::GetStatus(const AnsiString& name) {
  dFileStatus status;
  const int32_t age = FileAge(name);
  if (age == -1) return status;
  status.modified = FileDateToDateTime(age);
  status.unixTime = WinDateTimeToUnix(status.modified);
  return status;
}
