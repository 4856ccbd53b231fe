// A folder's files kept in an order the user chose, stored beside them in an
// order file ("list.lst" by default): one file name per line, CR LF between
// lines and none after the last, never naming itself. Every re-sort reconciles
// the order file with the folder: files new to it come after the ordered ones,
// entries whose file is gone are dropped, and the file is written anew.
//
// Names are matched with only the letters A to Z lowered, on both sides. On a
// file system that tells case apart, two files differing only in case both
// match one order line: the first in listing order takes it.
#pragma once

#include <cstdint>

#include "QolnLib/core/FOBJLIST.h"
#include "QolnLib/core/vObject.h"
#include "QolnLib/core/zvar.h"
#include "QolnLib/services/vFileRec.h"
#include "platform/rtl/AnsiString.h"

class vDirResorter : public vNamedObject {
public:
  zvar mask = zvar("*.*");
  FOBJLIST<vFileRec> folderList;   // the folder's entries, in listing order
  FOBJLIST<vFileRec> orderedList;  // after a re-sort: the entries in the chosen order
  FOBJLIST<vFileRec> missingList;  // order-file entries whose file the last re-sort did not find

  ~vDirResorter() override;
  void EmptyLists();
};

// Whether an entry's attributes are exactly the wanted set, optionally with
// the read-only bit, the archive bit or both.
bool AttributesMatch(int32_t found, int32_t wanted);

// Lists the files that a path with a wildcard mask matches into the list (after
// emptying it, unless append). attributes is the wanted attribute set (0 for
// the archive attribute 0x20): an entry is taken when its attributes are
// exactly that set, optionally with the read-only bit, the archive bit or both,
// so hidden files and folders stay out. With skipMarked, names beginning with
// "#" or "@" are left out. The records' attribute field stays 0.
void FillFileRecsByMask(const AnsiString& pathWithMask, FOBJLIST<vFileRec>& list, int32_t attributes,
                        bool skipMarked, bool append);

// The first record whose lowered name is exactly that text, or null.
vFileRec* FindFileRecByLowerName(FOBJLIST<vFileRec>& list, const AnsiString& lowered);

// Reconciles the order file at that path with its folder: fills the resorter's
// ordered and missing lists and rewrites the order file through the safe save
// (creating the folder when missing). With rescan the folder is listed into
// the folder list first (appended to what it holds); callers empty the three
// lists before. True when the order file was written.
bool ResortDirFiles(vDirResorter& resorter, const AnsiString& orderFilePath, bool rescan);
