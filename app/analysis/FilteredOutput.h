// Where a run writes its filtered output, the settings of it that would have
// the run destroy one of the logs it reads, and what the runs remember of the
// outputs they wrote.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/AnsiString.h"

class vCustomSiteSettings;
class vSourceFilesLister;

// The filtered output's file: the site settings' path with its folder macros
// expanded, taken below the program folder when it is relative, "/" between
// names (a path written on Windows, "rep_files\filtered.log", too).
AnsiString FilteredOutputFile(const vCustomSiteSettings& settings);

// Whether both names lead to one file (device and inode) however either is
// spelt, or, while neither is there, are the same path.
bool NamesOneFile(const AnsiString& a, const AnsiString& b);

// Whether the file is a program or a library: a regular file that begins with
// the ELF magic. A library the run opens only on first use is not mapped yet
// when the output is checked, and another program's file is no log either.
bool IsProgramOrLibrary(const AnsiString& file);

// What the runs remember of the filtered outputs they wrote: each file's
// device, inode, size and change time once its run has closed it. An output
// kept beside the logs, where a source mask lists it, is then known for a
// run's own while it is unchanged, and may be made anew; any other file there
// is a log.
class vFilteredOutputMemory {
public:
  // The file that keeps the memory from one run of the program to the next,
  // read again at every use so that runs side by side see each other's
  // outputs. Empty, as it starts, keeps it for the life of the process.
  void SetStore(const AnsiString& path);
  // After a run has written and closed its output. Empty when the store was
  // read and saved (or there is none); else the message line that names the
  // store and why it could not be saved, or read ("damaged" for one that
  // does not read as a memory). A store not there yet is no fault.
  AnsiString Remember(const AnsiString& file);
  // Whether the file is still as a run left it.
  bool Recognises(const AnsiString& file);
  // Why the store cannot be trusted to know the runs' outputs: why its last
  // reading failed ("damaged" included), else why it cannot be saved now
  // (saving writes a new file into the store's folder and renames it over the
  // store, so the folder must be writable, whatever the store's own mode);
  // why is empty when neither.
  struct Fault {
    bool unsaved = false;  // the store cannot be saved (else: it did not read)
    std::string why;
  };
  Fault StoreFault() const;
  const AnsiString& Store() const { return store_; }

private:
  struct Entry {
    std::string path;
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t changed = 0;  // nanoseconds
  };
  std::vector<Entry> entries_;
  AnsiString store_;
  // Why the last reading of the store failed; empty when it did not.
  std::string readFault_;
  void TakeInStore();
};

// The line that refuses a filtered output that is one of the logs the lister
// lists: one it names whole (NamesOneFile), or an existing, non-empty file
// its masks list that memory does not know for a run's own output (making
// that anew would empty a log). Empty when it is none of them. The lister's
// files are listed only when the output is there to lose. When the memory's
// store could not tell (StoreFault), the line names the store and why.
AnsiString FilteredOutputLogClash(const AnsiString& file, vSourceFilesLister& lister, vFilteredOutputMemory& memory);
