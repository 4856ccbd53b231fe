// Small text functions of the library on AnsiString (1-based positions, length
// in bytes) and on zero-terminated byte strings.
#pragma once

#include "platform/rtl/AnsiString.h"

class TStrings;

// Characters start .. start+count-1, cut at the end of the text; empty when
// count is 0 or start lies beyond the end.
AnsiString SubString(const AnsiString& s, int start, int count);
// 1-based position of sub in s (bytes, case-sensitive); 0 when absent or sub is empty.
int Pos(const AnsiString& s, const AnsiString& sub);
// The first n characters of s into dest, zero-terminated; n <= 0 or beyond the
// length copies the whole text. dest must have room for them and the zero.
void Copy(char* dest, const AnsiString& s, int n);
// Removes the run of c at the start and / or the end. At the start at most
// length-1 characters go, so "xxx" keeps one "x" when only atStart is given.
AnsiString CutAtEnds(const AnsiString& s, char c, bool atStart, bool atEnd);
// Without the last "." and what follows, wherever that dot stands (also in a
// folder name); unchanged without a dot.
AnsiString RemoveExtension(const AnsiString& s);
// Without the trailing path delimiters ("/" or "\"); a text of delimiters only
// keeps the first, so the root stays a root.
AnsiString DeleteLastPathDelimiters(const AnsiString& s);
// The first n bytes of buf, ending earlier at a zero byte.
AnsiString ExtractZerroEnd(const char* buf, int n);

// Appends the pieces of s between separators to list. A zero byte ends a piece
// as the separator does; with dropQuotes the double quote and the apostrophe
// are left out; empty pieces are added only with keepEmpty. A separator at the
// end makes no trailing empty piece; an empty text makes none.
void BreakList(const AnsiString& s, TStrings* list, char separator, bool keepEmpty, bool dropQuotes);
// Piece `index` (from 0) of s split at separator with quote characters dropped
// (a zero byte is an ordinary character here); empty when there is no such piece.
AnsiString GetOneBreaked(const AnsiString& s, int index, char separator, bool keepEmpty);

// Reads a duration such as "2д5ч30м" into its four parts (all set to 0 first):
// a number followed by д (days), ч (hours), м (minutes) or с (seconds), of
// either case, in UTF-8 or as code page 1251 bytes. A later number for a unit
// replaces the earlier one; a number without a unit letter is dropped, and any
// other character is skipped. Numbers too large for an int are held at its maximum.
void GetDHMS(int& days, int& hours, int& minutes, int& seconds, const AnsiString& s);
