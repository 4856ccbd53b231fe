/*
 * Tells editable columns from literals by looking up each mask character in the placeholder set,
 * and uses that test to build the blank text and to step between editable columns.
 */
#include "QolnLib/display/vMaskHolder.h"

bool vMaskHolder::IsPlaceholder(int32_t column) const {
  if (column < 0 || column >= maskText.Length()) return false;
  return placeholders.View().find(maskText[column]) != std::string_view::npos;
}

zvar vMaskHolder::GetDefaultString() const {
  zvar text(maskText);
  for (int32_t i = 0; i < text.Length(); ++i)
    if (IsPlaceholder(i)) text[i] = '.';
  return text;
}

// With "99/99" and placeholder "9", skipGroup leads from column 0 right to 3 and from column 4
// left to 1.
int32_t vMaskHolder::FindPos(int32_t position, const vDirectionSet& direction, bool skipGroup) const {
  int32_t p = position;
  if (direction.Contains(vbLeft)) {
    if (skipGroup)
      while (p > 0 && IsPlaceholder(p)) --p;
    if (p > 0) --p;
    while (p > 0 && !IsPlaceholder(p)) --p;
    // The walk may have stopped at column 0 on a literal, hence the last test.
    return IsPlaceholder(p) ? p : position;
  }
  if (direction.Contains(vbRight)) {
    const int32_t length = maskText.Length();
    if (skipGroup)
      while (p < length - 1 && IsPlaceholder(p)) ++p;
    if (p < length - 1) ++p;
    for (; p < length; ++p)
      if (IsPlaceholder(p)) return p;
    return position;
  }
  return position;
}
