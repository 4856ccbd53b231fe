// A math sheet: a script kept in a file of its own, with the name of the file
// it came from. A file whose name contains ".MATH_SRC" (in any letter case)
// holds the script as it is; any other holds it scrambled by EnCryptSrc, byte
// for byte, with no header or terminator either way.
#pragma once

#include <memory>

#include "platform/rtl/AnsiString.h"

class OneSheet {
public:
  AnsiString name;                 // the file it was loaded from or set to
  std::unique_ptr<char[]> source;  // zero-terminated; null when the sheet holds none

  OneSheet() = default;
  OneSheet(const OneSheet&) = delete;
  OneSheet& operator=(const OneSheet&) = delete;

  // The text goes; the name stays, so a search by name still finds the sheet.
  void Clear();
  char* GetSrc() const { return source.get(); }
  // A copy of text (null: none) becomes the source; 1.
  int Set(const char* text);
  int Set(const AnsiString& newName, const char* text);
  // 1 when the file was read. A missing, empty or unreadable file gives 0, no
  // source and an empty name, and is never created.
  int LoadSheet(const AnsiString& fileName);
  // 1 when every byte was written. The file is replaced; the sheet keeps its
  // name. An empty or missing source gives 0 (an empty file for an empty one).
  int SaveSheet(const AnsiString& fileName);
};

// Scrambles (direction +1) or restores (-1) length bytes in place: each byte
// moves by an amount fixed by its position, repeating every few bytes. This
// keeps a sheet from being read at a glance; it protects nothing, and anyone
// with this code restores it. The amounts are part of the file format: they
// never change.
void EnCryptSrc(char* bytes, int& length, int direction);
// Whether fileName names a plain sheet file.
bool IsPlainSheetName(const AnsiString& fileName);
