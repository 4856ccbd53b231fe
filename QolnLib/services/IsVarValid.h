// Whether a value satisfies a rule list such as "1~10,~5,'abc'": items
// separated by commas outside quotes, tried in order until one decides.
//   x       equal to x: as texts when the value is quoted, or when either side
//           is not a number; as numbers otherwise (so 5 matches 5.0 and 0x5)
//   ~x      the exact text x is forbidden
//   lo~hi   a number from lo to hi is accepted
//   ~lo~hi  a number from lo to hi is forbidden
// Empty rules accept everything; rules where no item decides accept nothing.
#pragma once

#include "QolnLib/core/zvar.h"

bool IsVarValid(const zvar& rules, const zvar& value);
