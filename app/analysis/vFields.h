// Field codes of a log-line layout and the parsers that read one field each.
// Every parser works on a zero-terminated line, moves its cursor at most to
// the terminating zero and never reads past it: log lines come from anyone.
#pragma once

#include <cstdint>
#include <string_view>

#include "app/statistics/vOptStr.h"

using vFields = uint8_t;

// The codes; a W3C layout maps its field names onto 1..17, the Apache layout
// adds its bracketed time.
enum vFieldCode : vFields {
  kFieldSkip = 0,
  kFieldDate = 1,
  kFieldTime = 2,
  kFieldClientIp = 3,
  kFieldUserName = 4,
  kFieldServerIp = 5,
  kFieldMethod = 6,
  kFieldUriStem = 7,
  kFieldUriQuery = 8,
  kFieldStatus = 9,
  kFieldBytesSent = 10,
  kFieldBytesReceived = 11,
  kFieldTimeTaken = 12,
  kFieldVersion = 13,
  kFieldHost = 14,
  kFieldUserAgent = 15,
  kFieldCookie = 16,
  kFieldReferrer = 17,
  kFieldApacheTime = 20,
};

// The Apache combined layout, field by field: the layout of an Apache log,
// and the one line reading knows when it is compiled.
inline constexpr vFields kApacheCombinedFields[] = {
    kFieldClientIp, kFieldUserName,  kFieldHost,      kFieldApacheTime, kFieldMethod,   kFieldUriStem,
    kFieldVersion,  kFieldStatus,    kFieldBytesSent, kFieldReferrer,   kFieldUserAgent};

// Two W3C layouts that line reading knows when it is compiled: the one IIS
// writes unless told otherwise, and the shorter one without the server's
// address, port, user, sub-statuses and time taken.
inline constexpr vFields kIisDefaultFields[] = {
    kFieldDate,     kFieldTime,     kFieldServerIp,  kFieldMethod,    kFieldUriStem,
    kFieldUriQuery, kFieldSkip,     kFieldUserName,  kFieldClientIp,  kFieldUserAgent,
    kFieldReferrer, kFieldStatus,   kFieldSkip,      kFieldSkip,      kFieldTimeTaken};
inline constexpr vFields kIisShortFields[] = {kFieldDate,   kFieldTime,      kFieldClientIp, kFieldMethod,
                                              kFieldUriStem, kFieldUriQuery, kFieldStatus,   kFieldBytesSent,
                                              kFieldUserAgent, kFieldReferrer};

// Capacity of the record's text fields; a field keeps at most kFieldCapacity - 2 bytes.
constexpr int kFieldCapacity = 2048;
constexpr int kMaxFieldText = kFieldCapacity - 2;

class vFieldProvider;

// Fills the record from the line by walking its layout; always true.
bool ParseFields(vFieldProvider& record, const char* line);

// Past blanks (byte 32); stays put when only blanks are left before the end.
void SkipSpaces(const char*& cursor);
// Copies one field into a record text field (grown as its texts need, up to
// kFieldCapacity): up to a double quote, the end, or with stopAtBlank a
// blank, and at most kMaxFieldText bytes; the cursor moves to that stopping
// byte, past any rest of a longer field, and does not consume it.
// Unless noHash the field's hash becomes that of its text.
void ReadTextField(vOptStr& field, const char*& cursor, bool stopAtBlank, bool noHash);
// Stores the span bytes at the cursor (at most kMaxFieldText) as ReadTextField
// does, and moves the cursor past the span.
void StoreField(vOptStr& field, const char*& cursor, size_t span, bool noHash);
void ReplaceChar(vOptStr& field, char from, char to);
// Sizes a text field to its capacity, empty, hash 0.
void PrepareTextField(vOptStr& field);

// A dotted IPv4 address of four numbers 0..255 forming the whole token (ended
// by a blank, a double quote or the end). True when one was read: dest gets
// its bytes and the cursor moves past it. Otherwise nothing changes.
bool ParseIPv4(const char*& cursor, uint8_t dest[4]);
// +1 for a method starting with G, 0 with H, -1 with P, 2 for any other;
// a leading double quote is skipped. A method name (a token starting with a
// letter) is consumed whole; anything else is left for the next field.
int8_t ParseMethod(const char*& cursor);
// "yyyy-mm-dd" / "hh:mm:ss": adds the value in days to acc and moves past it;
// an invalid field adds nothing, leaves the cursor and answers false. The time
// passes over fractions of a second without counting them.
bool ParseW3CDate(const char*& cursor, double& acc);
bool ParseW3CTime(const char*& cursor, double& acc);
// The same for a cursor in a line that ends (its zero) at lineEnd: the date
// of the line before is taken again when the same text, the usual time shape
// read as one word; the same value and cursor.
bool ParseW3CDate(const char*& cursor, double& acc, const char* lineEnd);
bool ParseW3CTime(const char*& cursor, double& acc, const char* lineEnd);
// Cursor at "[dd/Mon/yyyy:hh:mm:ss +hhmm]": the time in UTC (the zone's hours
// and minutes both count), the cursor past the closing bracket. 0, with the
// cursor right after the opening bracket, when the date or time is invalid.
double ParseApacheTime(const char*& cursor);
// The same for a cursor in a line that ends (its zero) at lineEnd, which lets
// the usual shape be tested many bytes at a time; the same value and cursor.
double ParseApacheTime(const char*& cursor, const char* lineEnd);
// "Jan".."Dec" (case-sensitive) to 0..11; any other text 0.
int MonthIndex(const char* letters);
// -1 when the three letters name no month.
int MonthIndexOrInvalid(const char* letters);
// The leading decimal integer (leading blanks, a sign, digits) held at the
// 64-bit limits: ClampedLeadingInt64, quicker for a field of plain digits.
int64_t LeadingInteger(std::string_view text);

// The 16-bit text hash of the statistics (GetHashCode's value), computed in
// strips so that long fields cost little.
inline uint16_t TextHash16(const char* text, size_t n) { return RotateXorHash16(text, n); }

// Lower-case copy of src into dest (same length and hash). Only ASCII letters
// change, so UTF-8 text keeps its bytes and its length.
void LowerCopy(vOptStr& dest, const vOptStr& src);
// ASCII lower-casing of n bytes from src into dest (which may be src).
void LowerAsciiBytes(char* dest, const char* src, int n);
