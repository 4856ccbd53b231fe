// The presets a host applies to its edit engine: source code coloured by four
// rules (vepCPP), plain text of many lines (vepCOLOREDTEXT, vepMULTILINE), or
// one line (vepLINE, also the grid's in-place editor).
#pragma once

#include <cstdint>

#include "QolnLib/display/vEditEngine.h"

// The 44 words the code preset colours, separated by single spaces.
extern const char* const kEditCppKeywords;
// Symbol characters the code preset colours.
extern const char* const kEditSourceSymbols;
// Word delimiters of the code preset, and of the others (no minus, no quotes).
extern const char* const kEditSourceDelimiters;
extern const char* const kEditPlainDelimiters;

// Scrolls the view home, keeps the selection through plain moves, builds the
// preset's colouring rules from the engine's default font (a later font
// change reaches them when a preset is applied again) and colours the text
// by them. vepLINE deletes every line after the first. Another value only
// becomes the input mode.
void ApplyEditPreset(vEditEngine& engine, uint8_t preset);
