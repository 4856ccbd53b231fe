// Taking paths apart, and whole texts to and from files.
//
// Both "/" and "\" separate names. Splitting keeps a path's root ("/var/log/x.log"
// has the folder "/var/log", "\\server\share\x" the folder "\\server\share") and
// is blind to quotes: apostrophes are legal in file names.
#pragma once

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/WideString.h"

// part 0: the folder, with the path's own separators and no trailing one (a
// bare root stays: "/x.log" gives "/"); "" when the path holds no separator.
// part 1: the file name without its extension. part 2: the extension.
// A name with no dot inside it ("README", ".profile", "name.") has no name part
// and no extension; with several dots, part 1 is the name before the first dot
// and part 2 the piece after the last. Any other part gives "".
AnsiString GetFilePathPart(const AnsiString& path, int part);

// The file's bytes up to the first zero byte; "" for a missing or unreadable file.
AnsiString LoadStringFrom(const AnsiString& fileName);
// Replaces the file's contents with the text and one zero byte. True when that
// was written, flushed to disk and closed.
bool SaveStringTo(const AnsiString& fileName, const AnsiString& text);

// 1-based position of the last character of s that is one of delimiters; 0 when none.
int LastDelimiterW(const WideString& delimiters, const WideString& s);
// Up to and including the last "/", "\" or drive colon; "" when there is none.
WideString ExtractFilePathW(const WideString& path);
// After the last "/", "\" or drive colon; the whole path when there is none.
WideString ExtractFileNameW(const WideString& path);
// Lower case, one 16-bit unit at a time.
WideString Lw(const WideString& s);
