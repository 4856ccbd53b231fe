// Include lines in configuration texts: "#include name" pulls in the lines of
// another file from the folder of the including file.
#pragma once

#include "QolnLib/core/FOBJLIST.h"
#include "QolnLib/core/zvar.h"

// Includes nest at most this deep below the text itself.
constexpr int kMaxIncludeDepth = 16;

// text with every line that holds "#include" replaced by the lines of the file
// it names (after "#include", up to CR, LF, ";" or the end, with blanks and
// quotes trimmed), expanded in turn. Names are relative to the folder of
// baseFile and must stay inside it: absolute names, drive names, ".." and
// links leading out are refused. A missing or refused file, a file that
// includes itself (directly or through others) and nesting beyond
// kMaxIncludeDepth drop the include line and add a message to errors (when
// not null). Lines are joined with the first line break met (the text's own
// first, CR LF when there is none).
zvar ReplaceIncludesN(const zvar& text, const zvar& baseFile, FOBJLIST<zvar>* errors);
