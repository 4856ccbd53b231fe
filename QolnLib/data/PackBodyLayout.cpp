/*
 * Converts single values between the bytes of a stored body and C++ values, chosen by a numeric
 * type tag. Both directions carry numbers as long double, whose 64-bit significand holds every
 * 64-bit integer exactly. The integer cases of GetTypedNumber and PutTypedNumber take their width
 * from BodyLayoutSize, so the switches must agree on the tags. The date, time and packed-file
 * records have encoder and decoder pairs working at fixed offsets. None of these converters is
 * told the buffer's length, so the caller must supply enough bytes.
 */
#include "QolnLib/data/PackBodyLayout.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "QolnLib/services/ByteOrder.h"
#include "QolnLib/services/vTypes.h"

// The stored LDOUBLE is the x87 image; where long double is that very format
// on a little-endian machine its first ten bytes are the image.
static_assert(LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384, "long double must be the x87 extended format");
// FLOAT, DOUBLE and LDOUBLE are moved by memcpy in the machine's own byte order, so a big-endian
// machine would store them reversed.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the layouts are written for a little-endian machine");

int BodyLayoutSize(int valueType) {
  using namespace ZVAR;
  switch (valueType) {
    case INT8: case UINT8: return 1;
    // A width here does not make a tag a number: GetTypedNumber and PutTypedNumber have no case
    // for VERSION or WELL.
    case INT16: case UINT16: case VERSION: return 2;
    case INT32: case UINT32: case FLOAT: case FIXFLOAT: case SFIXFLOAT: case WELL: return 4;
    case INT64: case UINT64: case DOUBLE: return 8;
    case LDOUBLE: return PackLayout::kLDoubleSize;
    case DATE: return PackLayout::kDateSize;
    case TIME: return PackLayout::kTimeSize;
    case ADDRESS: return 0;
    default: return -1;
  }
}

int64_t CutToInt64(long double x) {
  // Comparisons with a NaN are false, so without this test it would slip past both limits to the
  // cast, which is undefined for values outside the range.
  if (std::isnan(x)) return 0;
  if (x >= 9223372036854775807.0L) return INT64_MAX;
  if (x <= -9223372036854775808.0L) return INT64_MIN;
  return int64_t(x);
}

namespace {

constexpr long double kFixedOne = 65536.0L;

// Unsigned 64-bit values above the signed range keep their bits; below it they
// wrap as a signed cut does.
uint64_t CutToUInt64(long double x) {
  if (x >= 9223372036854775808.0L) return x >= 18446744073709551615.0L ? UINT64_MAX : uint64_t(x);
  // A negative value wraps: -1 becomes 0xFFFFFFFFFFFFFFFF.
  return uint64_t(CutToInt64(x));
}

}  // namespace

bool IsNumberType(int valueType) {
  using namespace ZVAR;
  // The range tests rely on the order of the enumerators: a tag inserted between these ends is
  // accepted here even when the switches have no case for it.
  return (valueType >= INT8 && valueType <= LDOUBLE) || (valueType >= UINT8 && valueType <= UINT64) ||
         valueType == FIXFLOAT || valueType == SFIXFLOAT;
}

long double GetTypedNumber(int valueType, const uint8_t* in) {
  using namespace ZVAR;
  const char* p = reinterpret_cast<const char*>(in);
  switch (valueType) {
    case INT8: case INT16: case INT32: case INT64: return GetSizedINT(p, BodyLayoutSize(valueType), true);
    case UINT8: case UINT16: case UINT32: case UINT64: return GetSizedUINT(p, BodyLayoutSize(valueType), true);
    case FLOAT: {
      float v;
      std::memcpy(&v, in, sizeof v);
      return v;
    }
    case DOUBLE: {
      double v;
      std::memcpy(&v, in, sizeof v);
      return v;
    }
    case LDOUBLE: return GetLDouble(in);
    // The stored bytes 00 80 FF FF read as 65535.5 here but as -0.5 under SFIXFLOAT.
    case FIXFLOAT: return GetSizedUINT(p, 4, true) / kFixedOne;
    case SFIXFLOAT: return GetSizedINT(p, 4, true) / kFixedOne;
    default: return 0;
  }
}

bool PutTypedNumber(int valueType, uint8_t* out, long double x) {
  using namespace ZVAR;
  char* p = reinterpret_cast<char*>(out);
  switch (valueType) {
    case INT8: case INT16: case INT32: case INT64: case UINT8: case UINT16: case UINT32:
      // The limits applied are those of 64 bits, not of the tag: 300 written as UINT8 leaves 44.
      PutSizedINT(p, CutToInt64(x), BodyLayoutSize(valueType), true);
      return true;
    case UINT64: PutSizedUINT(p, CutToUInt64(x), 8, true); return true;
    case FLOAT: {
      const float v = float(x);
      std::memcpy(out, &v, sizeof v);
      return true;
    }
    case DOUBLE: {
      const double v = double(x);
      std::memcpy(out, &v, sizeof v);
      return true;
    }
    case LDOUBLE: PutLDouble(out, x); return true;
    // Scaling comes before the cut, so fractions survive in steps of 1/65536: 1.5 is stored as
    // 98304. Both tags store the same bits, and 65536.0 wraps to 0.
    case FIXFLOAT: case SFIXFLOAT: PutSizedINT(p, CutToInt64(x * kFixedOne), 4, true); return true;
    default: return false;
  }
}

void PutLDouble(uint8_t* out, long double value) { std::memcpy(out, &value, PackLayout::kLDoubleSize); }

long double GetLDouble(const uint8_t* in) {
  // The copy fills ten bytes only; the start value covers whatever else a long double occupies.
  long double value = 0;
  std::memcpy(&value, in, PackLayout::kLDoubleSize);
  return value;
}

void EncodeDate(const PackDate& date, uint8_t* out) {
  out[0] = date.day;
  out[1] = date.month;
  PutSizedUINT(reinterpret_cast<char*>(out + 2), date.year, 2, true);
}

PackDate DecodeDate(const uint8_t* in) {
  return PackDate{in[0], in[1], uint16_t(GetSizedUINT(reinterpret_cast<const char*>(in + 2), 2, true))};
}

void EncodeTime(const PackTime& time, uint8_t* out) {
  out[0] = time.hour;
  out[1] = time.minute;
  out[2] = time.second;
}

PackTime DecodeTime(const uint8_t* in) { return PackTime{in[0], in[1], in[2]}; }

std::string_view PackedFileHead::PackerName() const {
  // The view points into this record, so it must not outlive it.
  return std::string_view(packerName, std::find(packerName, packerName + sizeof packerName, '\0') - packerName);
}

void PackedFileHead::SetPackerName(std::string_view name) {
  name = name.substr(0, name.find('\0'));
  // Clearing first removes the tail of a longer old name, and means that name must not be a view
  // of this same field.
  std::memset(packerName, 0, sizeof packerName);
  if (name.size() <= sizeof packerName) std::memcpy(packerName, name.data(), name.size());
}

bool PackedFileHead::FitsBody(int64_t bodySize) const {
  // The size test guards the subtraction: a body of 100 bytes can hold at most 82 packed bytes.
  // Trailing bytes are allowed, and originalLength is tested for its sign only.
  return originalLength >= 0 && packedLength >= 0 && bodySize >= PackLayout::kPackedFileHeadSize &&
         packedLength <= bodySize - PackLayout::kPackedFileHeadSize;
}

void EncodePackedFileHead(const PackedFileHead& head, uint8_t* out) {
  PutSizedINT(reinterpret_cast<char*>(out), head.originalLength, 4, true);
  PutSizedINT(reinterpret_cast<char*>(out + 4), head.packedLength, 4, true);
  std::memcpy(out + 8, head.packerName, sizeof head.packerName);
}

PackedFileHead DecodePackedFileHead(const uint8_t* in) {
  PackedFileHead head;
  head.originalLength = int32_t(GetSizedINT(reinterpret_cast<const char*>(in), 4, true));
  head.packedLength = int32_t(GetSizedINT(reinterpret_cast<const char*>(in + 4), 4, true));
  std::memcpy(head.packerName, in + 8, sizeof head.packerName);
  return head;
}
