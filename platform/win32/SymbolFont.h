// Text for the "Symbol" face. Programs write Greek letters and mathematical
// signs as the Latin letters and bytes that the Symbol font encoding puts
// them on ("p" for pi); we draw with an ordinary face, so those characters
// are turned into their Unicode equivalents first.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/GdiObjects.h"

// Whether a font asks for the Symbol face (by name, any case).
bool IsSymbolFace(const LOGFONTA& lf);
// The Unicode character a Symbol-encoded character (U+0000..U+00FF) stands for;
// anything else comes back unchanged.
char32_t SymbolToUnicode(char32_t c);
// Valid UTF-8 with each character mapped by SymbolToUnicode.
std::string SymbolTextToUnicode(std::string_view utf8);
