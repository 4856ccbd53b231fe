// Floating-point texts as the VCL writes and reads them, always with the
// project's separators and never by the process locale. Digits come from the
// shortest decimal form that reads back as the same double, rounded half away
// from zero.
#pragma once

#include "platform/rtl/AnsiString.h"

extern char DecimalSeparator;   // '.'
extern char ThousandSeparator;  // ','

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// ffGeneral: the shortest text of at most `precision` significant digits; fixed
//   notation unless the integer part needs more digits than the precision or
//   the value is below 0.00001, then "1.5E20" / "1E-6" with at least
//   min(digits, 4) exponent digits.
// ffExponent: "-d.dddE+dddd", `precision` mantissa digits, at least `digits`
//   exponent digits (at most 4), the exponent sign always written.
// ffFixed: `digits` decimals (0..18) after at least one integer digit.
// ffNumber: ffFixed with thousands separators. ffCurrency writes as ffNumber.
// Not-a-number and infinities give "NAN", "INF", "-INF".
AnsiString FloatToStrF(double value, TFloatFormat format, int precision, int digits);
AnsiString FloatToStr(double value);  // ffGeneral, 15 digits

// Pattern of "0" (digit always), "#" (digit if significant), "." (decimal
// separator), "," (thousands), "E+0"/"E-0" (exponent), quoted literals and up
// to three sections "positive;negative;zero". A text without any digit (an
// all-"#" pattern and a value that rounds to 0) gives "0".
AnsiString FormatFloat(const AnsiString& pattern, double value);

// Reads "." or DecimalSeparator, surrounding blanks allowed. StrToFloat throws
// "is not a valid floating point value".
double StrToFloat(const AnsiString& text);
double StrToFloatDef(const AnsiString& text, double def);
bool TryStrToFloat(const AnsiString& text, double& value);
