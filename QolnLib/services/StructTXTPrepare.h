// Text preparation and scanning for the structured configuration text: line
// breaks and comments outside quotes become blanks, blanks outside quotes go,
// and the scanners find statement ends and closing braces.
//
// The quote rule of every scanner here is one flag that each apostrophe or
// double quote flips, with no escape character. The char* functions work on
// zero-terminated texts and positions are 0-based; a null text is empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/rtl/AnsiString.h"

class TMEM;

// The prepared copy of text (which counts up to its first zero byte): comments
// and line breaks outside quotes blanked, then, with removeSpaces, every blank
// (32) outside quotes removed. Goes into out as characters and a terminating
// zero, and into outText; either may be null.
void PrepareTextForParsing(const AnsiString& text, TMEM* out, AnsiString* outText, bool removeSpaces);

// In place: outside quotes every CR and LF becomes a blank and every comment
// is blanked. Returns the text's length.
int RemoveReturnsAndComments2(char* text);
// The same with quotes as ordinary characters.
int RemoveReturnsAndComments(char* text);

// 2 for "/*" at that point, 1 for "//", else 0.
int TypeOfCommentBegCharacters(const char* at);
// 2 for "*/", 1 for CR or LF, else 0.
int TypeOfCommentEndCharacters(const char* at);

// Blanks from at (a "//") up to the next CR or LF or the end, not including
// it; returns how many characters were blanked.
int RemoveOneLineComment(char* at);
// Blanks from at (a "/*") through the next "*/", looked for from the third
// character on so that "/*/" does not close itself. Returns the distance from
// at to the closing "/", or the remaining length when the comment is unclosed.
int RemoveComplexComment(char* at);

// From position from, with a fresh quote flag: outside quotes, a character
// equal to close is the answer when open and close are the same or the nesting
// depth is 0; otherwise open adds one level and close takes one away. pos gets
// the answer's position; false when the text ends first.
bool GetRightClose(const char* text, int from, char open, char close, int& pos);

// True when the text starts with an apostrophe or a double quote.
bool IsString(const AnsiString& text);
// The text without the runs of its first character at both ends when it
// IsString; otherwise (and for an empty text) the text itself.
AnsiString GetStringText(const AnsiString& text);
// True when part occurs in text.
bool IsContain(const AnsiString& text, const AnsiString& part);

// Scanners on byte ranges, shared by the reader and the key-value holder.
namespace StructTXTScan {

constexpr size_t npos = std::string_view::npos;

inline bool IsQuote(char c) { return c == '"' || c == '\''; }

// The first character of set outside quotes (fresh flag at the start), or npos.
size_t FindOutsideQuotes(std::string_view text, std::string_view set);
// The quote that opened the section still open at the end of text, or npos
// when every quoted section is closed.
size_t FindUnclosedQuote(std::string_view text);
// GetRightClose on a range.
bool RightClose(std::string_view text, size_t from, char open, char close, size_t& pos);
// Where the character at preparedPos of the prepared text stood in text (the
// text as given to PrepareTextForParsing); -1 when it is beyond the end.
int32_t OriginalOffset(const AnsiString& text, int32_t preparedPos, bool removeSpaces);

}  // namespace StructTXTScan
