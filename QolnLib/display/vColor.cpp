/*
 * Turns system colour numbers into RGB: 0x80000005 asks GetSysColor for 5.
 */
#include "QolnLib/display/vColor.h"

#include "platform/win32/SysColors.h"

TColor VColorToRGB(TColor color) {
  if (color < 0) return TColor(GetSysColor(color & 0xFF));
  return color;
}
