// Maps the Windows face names that forms, settings and stock objects ask for
// onto the DejaVu families that every installation of the program has. The
// tests' fixed-metrics face (TestFixedFont.h) is not mapped: it is its own.
#pragma once

#include <string>
#include <string_view>

// The fontconfig family for a face name; names without a mapping pass through
// unchanged (fontconfig substitutes what it lacks), an empty name gives the sans face.
std::string MapFontFace(std::string_view face);
// Windows matches face names without regard to (ASCII) case.
bool SameFontFace(std::string_view a, std::string_view b);
