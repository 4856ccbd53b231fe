// vMaskHolder: an input mask of the edit engine. The mask text has one
// character per column; a character of the placeholder set marks an editable
// column, any other is a fixed literal ("99/99" with the placeholder "9").
#pragma once

#include <cstdint>

#include "QolnLib/core/zvar.h"
#include "QolnLib/display/vInteractiveEngine.h"

class vMaskHolder {
public:
  zvar placeholders;
  zvar maskText;

  // The mask text with every placeholder as ".", the literals kept.
  zvar GetDefaultString() const;
  // The next editable column from position: towards the left with vbLeft,
  // else towards the right with vbRight (skipGroup first leaves the run of
  // editable columns the position stands in); the position itself when there
  // is none or the direction is neither.
  int32_t FindPos(int32_t position, const vDirectionSet& direction, bool skipGroup) const;

private:
  bool IsPlaceholder(int32_t column) const;
};
