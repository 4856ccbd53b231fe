// Vformat: the library's text and number conversions. Numbers are written and
// read with "." as the decimal point whatever the process locale or the
// run-time library's DecimalSeparator: settings files written here must read
// back everywhere.
//
// Positions are 1-based, as in AnsiString. The quote rule of the scanners here
// is one flag that every double quote or apostrophe flips, with no escape.
#pragma once

#include <cstdint>
#include <string_view>

#include "QolnLib/services/SStrings.h"
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Types.h"

// Applies a table of replacement pairs written as one text ("old=new;old=new"
// with pairSeparator ';' and oldNewSeparator '='). Blanks inside quoted parts
// are hidden as the character `protect` while the pairs run, so a pattern with
// blanks never matches inside quotes. Only pairs of exactly two pieces apply
// ("old==" replaces by the empty text); matches do not overlap; later pairs see
// the result of earlier ones. Any size of table works.
AnsiString ReplaceAll(const AnsiString& text, const AnsiString& table, char pairSeparator, char oldNewSeparator,
                      int protect);

// Whether the len characters of s from pos equal the first len characters of
// sub; false for len 0 and for a range that leaves s or sub.
bool isStringEqualAtPos(const AnsiString& s, int pos, const AnsiString& sub, int len);

// The text without its blanks (32) outside quoted parts; quotes stay.
AnsiString RemoveSpacesSkipingInternal(const AnsiString& text);

// everywhere false: every b inside quoted parts becomes the character a.
// everywhere true: every character a anywhere becomes b.
void ReplaceInternalSpaces(AnsiString& text, bool everywhere, int a, char b);

// Appends separator + item, or only item to an empty list; returns list.
AnsiString& AddWithSeparator(AnsiString& list, const AnsiString& item, const AnsiString& separator);

// Leading blanks, a sign, digits with "." and an exponent; 0 for a text that
// does not start as a number.
long double StrToLDouble(const AnsiString& text);
// Leading blanks, a sign and decimal digits, as a 32-bit number (held at the
// 32-bit limits when it does not fit).
int32_t StrToLong(const AnsiString& text);

// A text of three characters or more that starts with "$" or "0x" (small x) is
// a 32-bit hexadecimal number, widened without sign; anything else is a signed
// decimal 64-bit number up to its first other character (held at the limits).
int64_t atoI(const char* text);
int64_t atoI(const AnsiString& text);
// atoI for a "$" or "0x" text, StrToLDouble for the rest.
long double atoN(const char* text);
long double atoN(const AnsiString& text);

// "0" for zero and for not-a-number; otherwise up to 9 decimals without
// trailing zeros and without a leading zero (0.25 gives ".25", 12.0 "12").
// The integer argument is not consulted.
AnsiString DoubleToStrAsIs(const double value, int unused = 0);

// With a format: its printf rendering of the value. The format must be literal
// text with one floating-point conversion (and "%%"); any other format is
// ignored, as if none were given. Without a format: 9 significant digits from 1
// up, 6 below 1, in fixed notation unless the value needs an exponent.
// trim drops the zeros that end a decimal fraction (and a point left alone);
// the digits of whole numbers and exponents stay.
AnsiString DoubleToStr(const double value, const AnsiString& format = AnsiString(), bool trim = false);

// The colour of a name: the sixteen basic colours, the two grey aliases and
// the system colour names, each standing for one fixed colour (not the user's
// current scheme). Case-sensitive; any other name is read as a number (atoN,
// so "$FF" and "255" are red); 0 (black) when it is not one either.
TColor GetNamedColor(const AnsiString& name);
// The basic name of the sixteen basic colours, the decimal digits of any other value.
AnsiString GetNameOfColor(unsigned int colour);
