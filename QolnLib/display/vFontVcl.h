// Copies between the VCL font of a host control and the library's vFont.
#pragma once

#include "QolnLib/display/vFont.h"

class TFont;

// Name, colour (a system colour stays unresolved), size, charset, pitch and
// the four styles; the height follows from the size and the font's own
// pixels per inch, and the GDI font is rebuilt. Paper is left alone.
void AssignVFont(vFont& target, const TFont* source);
// The reverse copy; each style bit is set or cleared on its own.
void AssignTFont(TFont* target, const vFont& source);
