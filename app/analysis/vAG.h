// Entries of the parse helper's agent lists: an operating system or browser
// (vAG) and a robot (vBOT), each recognised in a user-agent text by any one of
// its substrings, or by its display name when it lists none.
#pragma once

#include "QolnLib/core/vDualList.h"
#include "QolnLib/core/vObject.h"
#include "QolnLib/core/zvar.h"

class vAG : public vNamedObject {
public:
  zvar name;               // display name
  vDualList<zvar> str;     // user-agent substrings; any one identifies the entry
  vDualList<zvar> alter;   // further names a filter may look the entry up by

  ~vAG() override;
};

class vBOT : public vAG {
public:
  ~vBOT() override;
};
