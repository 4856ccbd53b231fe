// CRC-16, byte-order functions and the text scramble.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "QolnLib/services/ByteOrder.h"
#include "QolnLib/services/CRC16.h"
#include "QolnLib/services/CRPString.h"

namespace {

// CRC-16/MODBUS bit by bit, as the algorithm is written down, to check the
// table-driven one against.
uint16_t BitwiseCrc(const std::string& s) {
  uint16_t crc = 0xFFFF;
  for (unsigned char b : s) {
    crc ^= b;
    // Bits are taken lowest first, so the register shifts right and the polynomial 0x8005 appears
    // with its bits reversed, as 0xA001.
    for (int i = 0; i < 8; ++i) crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
  }
  return crc;
}

uint16_t Crc(const std::string& s) { return CRC16(reinterpret_cast<const unsigned char*>(s.data()), s.size()); }

TEST(CRC16, CheckValueAndEmptyInput) {
  // 0x4B37 is the well-known check value of CRC-16/MODBUS for these nine digits. It ties both
  // versions to the standard, so that they cannot merely agree on the same mistake.
  EXPECT_EQ(Crc("123456789"), 0x4B37);
  EXPECT_EQ(BitwiseCrc("123456789"), 0x4B37);
  EXPECT_EQ(Crc(""), 0xFFFF);
  // With a length of 0 the pointer is not read and the starting value comes back.
  EXPECT_EQ(CRC16(nullptr, 0), 0xFFFF);
}

TEST(CRC16, TableAgreesWithTheBitwiseAlgorithm) {
  std::string data;
  for (int i = 0; i < 600; ++i) {
    // As 131 is odd, 256 steps go through all 256 byte values. Comparing after each added byte
    // shows the first length at which the two versions part.
    data += char((i * 131 + 7) & 0xFF);
    EXPECT_EQ(Crc(data), BitwiseCrc(data)) << i;
  }
}

TEST(ByteOrder, SizedReads) {
  const char ff_fe[] = {char(0xFF), char(0xFE)};
  // The last argument picks the byte order: true puts the low byte first. FF FE is then 0xFEFF,
  // which is 65279 unsigned and -257 signed; the other way round it is 0xFFFE, 65534 or -2.
  EXPECT_EQ(GetSizedINT(ff_fe, 2, true), -257);
  EXPECT_EQ(GetSizedINT(ff_fe, 2, false), -2);
  EXPECT_EQ(GetSizedUINT(ff_fe, 2, true), 65279u);
  EXPECT_EQ(GetSizedUINT(ff_fe, 2, false), 65534u);

  const char b8[] = {1, 2, 3, 4, 5, 6, 7, char(0x80)};
  EXPECT_EQ(GetSizedUINT(b8, 8, true), 0x8007060504030201ull);
  EXPECT_EQ(GetSizedUINT(b8, 8, false), 0x0102030405060780ull);
  EXPECT_EQ(GetSizedINT(b8, 8, true), int64_t(0x8007060504030201ull));
  EXPECT_EQ(GetSizedINT(b8 + 7, 1, true), -128);
  EXPECT_EQ(GetSizedUINT(b8 + 7, 1, false), 128u);
  EXPECT_EQ(GetSizedINT(b8 + 4, 4, true), int32_t(0x80070605));
  EXPECT_EQ(GetSizedUINT(b8 + 4, 4, true), 0x80070605u);
  // Sizes other than 1, 2, 4 and 8 give 0, which a caller cannot tell from a stored zero.
  for (int size : {0, 3, 5, 16, -1}) {
    EXPECT_EQ(GetSizedINT(b8, size, true), 0) << size;
    EXPECT_EQ(GetSizedUINT(b8, size, false), 0u) << size;
  }
  // The source is never changed by a big-endian read.
  EXPECT_EQ(b8[0], 1);
}

TEST(ByteOrder, SizedWritesRoundTrip) {
  for (int size : {1, 2, 4, 8}) {
    for (bool intel : {true, false}) {
      char buf[8] = {};
      PutSizedINT(buf, -3, size, intel);
      EXPECT_EQ(GetSizedINT(buf, size, intel), -3) << size << intel;
      PutSizedUINT(buf, 0x1122334455667788ull, size, intel);
      // Size 8 needs its own case, since shifting a 64-bit value by 64 is undefined. For size 2
      // the mask is 0xFFFF, so 0x7788 must come back.
      const uint64_t mask = size == 8 ? ~0ull : (1ull << (8 * size)) - 1;
      EXPECT_EQ(GetSizedUINT(buf, size, intel), 0x1122334455667788ull & mask) << size << intel;
    }
  }
  // The filler of 9s shows that a write of 2 bytes leaves the rest of the buffer alone.
  char buf[4] = {9, 9, 9, 9};
  PutSizedUINT(buf, 0x0102, 2, false);
  EXPECT_EQ(std::memcmp(buf, "\x01\x02\x09\x09", 4), 0);
  PutSizedINT(buf, 5, 3, true);  // unsupported size: nothing written
  EXPECT_EQ(std::memcmp(buf, "\x01\x02\x09\x09", 4), 0);
}

TEST(ByteOrder, NotIntel) {
  const char b[] = {0x12, 0x34, 0x56, 0x78};
  EXPECT_EQ(GetNotIntel32(b), 0x12345678u);
  const char neg[] = {char(0xFF), char(0xFE)};
  EXPECT_EQ(GetNotIntel16(neg), -2);
  char out[4] = {};
  // The return value is the number of bytes written, by which a caller can advance its pointer.
  EXPECT_EQ(PutNotIntel16(out, 258), 2);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[1], 2);
  EXPECT_EQ(PutNotIntel32(out, 0xA1B2C3D4u), 4);
  EXPECT_EQ(std::memcmp(out, "\xA1\xB2\xC3\xD4", 4), 0);
}

TEST(ByteOrder, SwapNumberOrder) {
  char odd[] = "abcde";
  SwapNumberOrder(odd, 5);
  EXPECT_STREQ(odd, "edcba");
  char even[] = "abcd";
  SwapNumberOrder(even, 4);
  EXPECT_STREQ(even, "dcba");
  char one[] = "a";
  SwapNumberOrder(one, 1);
  SwapNumberOrder(one, 0);
  EXPECT_STREQ(one, "a");
}

TEST(CRPString, ReversibleLengthPreservingAndKeepsTopBits) {
  std::string all;
  for (int i = 1; i < 256; ++i) all += char(i);
  // With the 255 characters doubled, each one is also coded at a second place, 255 further on.
  const AnsiString text(all + all);
  const AnsiString coded = CRPStringEncode(text);
  ASSERT_EQ(coded.Length(), text.Length());
  EXPECT_NE(coded, text);
  for (int i = 1; i <= text.Length(); ++i) {
    const auto a = uint8_t(text[i]);
    const auto b = uint8_t(coded[i]);
    // Bytes below 32 pass unchanged, and the others change only in their low five bits. A coded
    // byte therefore never crosses the 32 boundary, and decoding can tell which bytes were left
    // alone.
    if (a < 32) EXPECT_EQ(a, b) << i;
    else EXPECT_EQ(a & 0xE0, b & 0xE0) << i;
  }
  EXPECT_EQ(CRPStringDecode(coded), text);
  // The same character maps differently at different places.
  const AnsiString same = CRPStringEncode("aaaa");
  EXPECT_NE(same[1], same[2]);
  EXPECT_EQ(CRPStringEncode(""), "");
}

}  // namespace
