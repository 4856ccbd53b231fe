// Free functions over script texts: statement and block ends that respect
// quotes, the value part of an assignment, words, and readers of numbers and
// dates in free text.
//
// The quote rule of the scanners is one flag that either quote character
// flips; the two kinds are not told apart. Zero-terminated texts use 0-based
// positions, AnsiString texts 1-based ones, as each function says.
#pragma once

#include "platform/rtl/AnsiString.h"

// The characters of the names that statements begin with: Latin letters,
// digits, "_", both quotes, and every byte of 0x80 and above, so that names in
// any language written in UTF-8 are names.
inline bool IsScriptNameChar(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u >= 0x80 || c == '_' ||
         c == '"' || c == '\'';
}

// The first ";" outside quotes, or the terminating zero.
const char* FindStatementEnd(const char* text);
// The character that closes a block whose opener stands just before text:
// outside quotes open nests and close unnests. Null when the text ends first.
const char* FindBlockEnd(const char* text, char open, char close);
// The first open in text (quotes not considered) and its closer: the position
// after the opener, with length the count of characters between the two. Null
// and length 0 without an opener or a closer.
const char* FindBlock(const char* text, char open, char close, int& length);

// From the 1-based start, past any ";" and blanks, the text up to the next ";"
// or the end. Quotes are not considered.
AnsiString ExtractEquExpression(const AnsiString& text, int start);

// TAB, LF, CR, blank, "(", ")", "," and ";".
bool IsWordDelimiter(char c);
// From the 1-based position, past the delimiters, the word up to the next
// delimiter; position ends on that delimiter (one past the end when the text
// ends first).
AnsiString GetWordFromPos(const AnsiString& text, int& position);
AnsiString ExtractVarName(const AnsiString& text, int position);
// The text before the first "//"; quotes are not considered.
AnsiString TrimComment(const AnsiString& text);

// The leading characters of set and the run of others after them, counted
// together: where the first set character after the first word stands.
int SkipBlockOfStr(const char* text, const char* set);
// The number that starts at the first decimal digit, read in the C locale (a
// fraction and an exponent are read; a sign before the digit is not). With
// commaToDot a "," counts as ".". position becomes the digit's 0-based index,
// then moves over the digits and "." that follow; without a digit the result
// is 0 and position the text's length.
long double GetNumberFromStr(const char* text, int& position, bool commaToDot);

// A date and time read from text by a pattern that lays the fields out
// character for character as the text does, its fields counted from the
// text's first digit: "dd", "MM", "yyyy" (or "yy"), "hh", "mm", "ss". A field
// whose token is missing, or lies beyond the text, keeps its value. The
// result is where the furthest token ends in the text, 0 without any token.
int ReadAbsTimeLat(const char* pattern, const char* text, int& day, int& month, int& year, int& hour, int& minute,
                   int& second);
// The same with the Russian tokens "дд", "ММ", "гггг" (or "гг"), "чч", "мм",
// "сс"; patterns are UTF-8, and positions in them count characters.
int ReadAbsTimeRus(const char* pattern, const char* text, int& day, int& month, int& year, int& hour, int& minute,
                   int& second);
