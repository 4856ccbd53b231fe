// TUniCopier: a list of files to move into the user's trash, the freedesktop
// one ($XDG_DATA_HOME/Trash, else ~/.local/share/Trash): each file goes to
// files/ with an info/<name>.trashinfo that says where it came from and when,
// so a file manager can put it back. A file that cannot be trashed stays
// where it is; nothing is ever deleted for good instead.
#pragma once

#include "QolnLib/core/FOBJLIST.h"
#include "QolnLib/core/vObject.h"
#include "platform/rtl/AnsiString.h"

class TUniCopier : public FOBJLIST<FOBJECT> {
public:
  // Appends a file by its path.
  void AddFile(const AnsiString& path);
  // Moves every listed file (or folder) to the trash; true when all went.
  bool MoveAllToBasket();
};
