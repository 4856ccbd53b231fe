// Small helpers on byte texts that every layer shares: replacing every
// occurrence of a text, cutting a text into lines, reading and writing
// hexadecimal digits, percent-encoding, a text made safe to show.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Every occurrence of from, left to right without overlaps (the search goes on
// after each replaced occurrence), replaced by to. An empty from changes nothing.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

// The lines of a text typed or pasted on any system: CR LF, CR and LF each end
// a line. Every break starts a new line, so a text that ends with a break
// ends with an empty line, and an empty text is one empty line.
std::vector<std::string_view> SplitLines(std::string_view text);
// The lines of a file: LF ends a line, and a CR right before it belongs to
// the break; a CR anywhere else stays in its line. As above, a text that ends
// with a break ends with an empty line, and an empty text is one empty line.
std::vector<std::string_view> SplitLfLines(std::string_view text);
// The lines of a text whose format ends every line with CR LF (a clipboard
// text, a server listing): a lone CR or LF stays in its line. As above, a
// text that ends with a break ends with an empty line, and an empty text is
// one empty line.
std::vector<std::string_view> SplitCrLfLines(std::string_view text);

// 0 to 15 for "0"-"9", "a"-"f" and "A"-"F"; -1 for any other byte.
constexpr int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The hexadecimal digit of value's low four bits: "0"-"9", then "A"-"F", or
// "a"-"f" when lowerCase.
constexpr char HexDigit(unsigned value, bool lowerCase = false) {
  return (lowerCase ? "0123456789abcdef" : "0123456789ABCDEF")[value & 15];
}
// Appends the byte as two hexadecimal digits, the high one first.
inline void AppendHexByte(std::string& out, unsigned char byte, bool lowerCase = false) {
  out += HexDigit(byte >> 4, lowerCase);
  out += HexDigit(byte, lowerCase);
}

// Every byte but the unreserved characters of an address (letters, digits,
// "-", ".", "_", "~") as "%" and two upper-case hexadecimal digits, so no byte
// of the text can end an address or change what its reader sees. A path
// keeps its "/" when asked.
enum class PercentSlash { Encoded, Kept };
std::string PercentEncoded(std::string_view text, PercentSlash slash = PercentSlash::Encoded);

// The text as a message line, a box or a terminal may show it, for a text
// that comes from outside (a server's reply, a listed name): valid,
// shortest-form UTF-8 only. Every control character (C0, DEL, C1) and every
// bidirectional control becomes one "?", and so does each byte of a sequence
// that is not valid UTF-8 (a stray byte, an overlong form, a surrogate), so
// nothing can move the cursor, retitle a window, recolour a terminal or turn
// the line around. Every other character stays whole.
std::string Printable(std::string_view text);
// A local file name as a message line shows it: as Printable, except that
// each byte Printable would replace is written "\x" and two upper-case
// hexadecimal digits, and so is a "\" that stands before an "x" ("\x5C"),
// so two names that differ only in such bytes still read apart, and every
// name can be told from its line.
std::string PrintableName(std::string_view name);
