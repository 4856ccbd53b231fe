#include "QolnLib/data/PackBodyLayout.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

#include "QolnLib/services/ByteOrder.h"
#include "QolnLib/services/vTypes.h"

// The stored LDOUBLE is the x87 image; where long double is that very format
// on a little-endian machine its first ten bytes are the image.
static_assert(LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384, "long double must be the x87 extended format");
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the layouts are written for a little-endian machine");

int BodyLayoutSize(int valueType) {
  using namespace ZVAR;
  switch (valueType) {
    case INT8: case UINT8: return 1;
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

void PutLDouble(uint8_t* out, long double value) { std::memcpy(out, &value, PackLayout::kLDoubleSize); }

long double GetLDouble(const uint8_t* in) {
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
  return std::string_view(packerName, std::find(packerName, packerName + sizeof packerName, '\0') - packerName);
}

void PackedFileHead::SetPackerName(std::string_view name) {
  name = name.substr(0, name.find('\0'));
  std::memset(packerName, 0, sizeof packerName);
  if (name.size() <= sizeof packerName) std::memcpy(packerName, name.data(), name.size());
}

bool PackedFileHead::FitsBody(int64_t bodySize) const {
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
