// The dual-list form of SplitByChar: each piece goes through the list's own
// Add, so its index and its add callback follow.
#include "QolnLib/core/vDualList.h"
#include "QolnLib/core/zvar.h"
#include "QolnLib/core/zvarSplitCore.h"

void zvar::SplitByChar(vDualList<zvar>& out, char sep) const {
  zvarSplitCore::ByChar(*this, sep, [&](const char* p, int n) { out.Add(new zvar(p, n)); });
}
