// The file-list interface: the analysis reads the log files of the source
// list through it, and the target items read the report files of the target
// list the same way. ListFiles collects the names; GetFileName takes an index
// from 0 to GetFileCount() - 1.
#pragma once

#include <vector>

#include "platform/rtl/AnsiString.h"

// A file named by its whole path (no wildcard) that the listing did not find,
// with the system's reason.
struct vNamedFileNotFound {
  AnsiString name;
  AnsiString reason;
};

class vSourceFilesLister {
public:
  virtual bool ListFiles() { return true; }
  virtual int GetFileCount() { return 0; }
  virtual AnsiString GetFileName(int /*index*/) { return AnsiString(); }
  // The named files the last ListFiles did not find, in listing order.
  virtual std::vector<vNamedFileNotFound> NamedFilesNotFound() { return {}; }
  // The files the lister names whole (no "*" or "?"), as the listing would
  // look for them; known before any listing. None by default.
  virtual std::vector<AnsiString> NamedFiles() { return {}; }

protected:
  ~vSourceFilesLister() = default;
};
