// How a stored body holds a value of each type tag, and the record in front of
// a packed file (the body of a DFILEBODYCOMPRESSED object). Numbers are
// little-endian; an owner may ask for the reverse order when it converts them.
#pragma once

#include <cstdint>
#include <string_view>

namespace PackLayout {

constexpr int32_t kLDoubleSize = 10;
constexpr int32_t kDateSize = 4;
constexpr int32_t kTimeSize = 3;
constexpr int32_t kPackedFileHeadSize = 18;
constexpr int32_t kPackedFileNameWidth = 10;

}  // namespace PackLayout

// The bytes a value of the tag takes in a body: 0 for ADDRESS (its value lives
// in the descriptor), -1 for the bodies of any length (STRING, DFILEBODY,
// DFILEBODYCOMPRESSED) and for the tags that have no layout of their own.
int BodyLayoutSize(int valueType);

// A number cut toward zero into 64 bits, held at the limits (0 for not a number).
int64_t CutToInt64(long double x);

// The tags whose values are single numbers of a fixed layout: the signed and
// unsigned integers, FLOAT, DOUBLE, LDOUBLE, FIXFLOAT and SFIXFLOAT (16.16
// fixed point, unsigned and signed).
bool IsNumberType(int valueType);
// The number at in, laid out as the tag says, exactly (integers of 64 bits
// included, UINT64 unsigned); 0, reading nothing, for a tag that is no number
// type.
long double GetTypedNumber(int valueType, const uint8_t* in);
// Writes x at out in the tag's layout: integers take x cut toward zero to 64
// bits (held at the limits) and keep their low bytes, the fixed-point tags x
// times 65536, the scale GetTypedNumber reads back. False, writing nothing,
// for a tag that is no number type.
bool PutTypedNumber(int valueType, uint8_t* out, long double x);

// LDOUBLE bodies: the 10 bytes of the x87 extended format, whatever room the
// compiler gives a long double.
void PutLDouble(uint8_t* out, long double value);
long double GetLDouble(const uint8_t* in);

// DATE: byte day, byte month, 16-bit year.
struct PackDate {
  uint8_t day = 0;
  uint8_t month = 0;
  uint16_t year = 0;
};
void EncodeDate(const PackDate& date, uint8_t* out);
PackDate DecodeDate(const uint8_t* in);

// TIME: byte hour, byte minute, byte second.
struct PackTime {
  uint8_t hour = 0;
  uint8_t minute = 0;
  uint8_t second = 0;
};
void EncodeTime(const PackTime& time, uint8_t* out);
PackTime DecodeTime(const uint8_t* in);

// The 18 bytes in front of a packed file's data.
struct PackedFileHead {
  int32_t originalLength = 0;
  int32_t packedLength = 0;
  // Zero-padded, and not terminated when the name fills all 10 bytes.
  char packerName[PackLayout::kPackedFileNameWidth] = {};

  std::string_view PackerName() const;
  // A name of more than 10 bytes leaves the field empty.
  void SetPackerName(std::string_view name);
  // Whether a body of bodySize bytes holds this record and all the packed data
  // it announces, with lengths that are not negative.
  bool FitsBody(int64_t bodySize) const;
};
void EncodePackedFileHead(const PackedFileHead& head, uint8_t* out);
PackedFileHead DecodePackedFileHead(const uint8_t* in);
