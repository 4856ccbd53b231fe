// One search engine of the parse helper: the referrer host masks that identify
// it and the query parameters that carry the searched phrase.
#pragma once

#include "QolnLib/core/vDualList.h"
#include "QolnLib/core/vObject.h"
#include "QolnLib/core/zvar.h"
#include "platform/rtl/AnsiString.h"

class vSE : public vNamedObject {
public:
  AnsiString descr;        // display name, the row text of the engine statistic
  vDualList<zvar> hosts;   // wildcard masks of the referrer host, tried in order
  vDualList<zvar> qr;      // query parameter names ("q="), tried in order
  vDualList<zvar> alter;   // kept with the entry; no look-up reads it

  ~vSE() override;
};
