// A file of the structured text that someone named to be loaded (a list
// file, a filter set): read whole and parsed, or why it gives nothing. A
// named file that gives nothing is refused, never replaced by defaults: they
// would run what no one chose.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/rtl/AnsiString.h"

class StructTXTReader;

// Why a named file loads nothing. The first three are the file's own; the
// others its loader finds in what the file holds.
enum class vLoadFault : uint8_t {
  none,
  unreadable,   // error holds the system's reason
  empty,        // nothing but blanks and line breaks
  cut,          // the reader cannot take it in whole; detail says where and what
  damaged,      // detail names the key whose value no writer could have made
  holdsNone,    // nothing of the loader's kind
  noValidText,  // filter texts, none of which a filter can use
};

struct vLoadRefusal {
  vLoadFault fault = vLoadFault::none;
  int error = 0;
  AnsiString detail;
};

// Blanks and line breaks alone are as empty as no byte at all.
bool IsBlankText(std::string_view text);

// Reads the file whole (its ".bak" when the file itself is missing) and
// parses it into reader. False, with refusal saying why, when it cannot be
// read, holds nothing, or does not parse whole: a text cut short loads
// nothing, whatever stands before the cut.
bool ReadStructFile(const AnsiString& fileName, StructTXTReader& reader, vLoadRefusal& refusal);
