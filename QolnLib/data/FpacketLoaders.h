// Files packed into the record that DFILEBODYCOMPRESSED objects hold (its
// 18-byte head, then the packed data), read back from a package, and one
// object of one pocket of a package file named in a single text.
#pragma once

#include "QolnLib/services/Dfile.h"
#include "platform/rtl/AnsiString.h"

class FPACK;

// Reads the file at path and packs it with the named method into result as a
// packed-file record. Sources are cleaned first, by the file's extension
// (case-blind): ".h" loses comments, line breaks and blanks outside quotes,
// ".cpp" keeps only the code between "// Begin GC source code" and "// End GC
// source code" and is cleaned as ".h", ".dfm" is converted to structured
// text; any other file is packed as it is. False for a missing or empty file
// or a method that does not pack.
bool LoadAndCompress(const AnsiString& path, TMEM& result, const AnsiString& packerName);

// Unpacks the packed-file record held by the object into result, followed by
// a zero byte. False when the object is missing or empty, or its record is
// damaged (lengths that do not fit the body, data that does not unpack to the
// length the head gives).
bool DecompressFrom(FPACK* package, const AnsiString& objectName, TMEM& result);

// specification is "file|pocket|object"; an empty pocket is the main one.
// Reads that object's body into result; false when the file, the pocket or
// the object is missing.
bool LoadOnePacketObject(const AnsiString& specification, TMEM& result);
