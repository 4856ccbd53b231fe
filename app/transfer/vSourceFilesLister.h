// The file-list interface: the analysis reads the log files of the source
// list through it, and the target items read the report files of the target
// list the same way. ListFiles collects the names; GetFileName takes an index
// from 0 to GetFileCount() - 1.
#pragma once

#include "platform/rtl/AnsiString.h"

class vSourceFilesLister {
public:
  virtual bool ListFiles() { return true; }
  virtual int GetFileCount() { return 0; }
  virtual AnsiString GetFileName(int /*index*/) { return AnsiString(); }

protected:
  ~vSourceFilesLister() = default;
};
