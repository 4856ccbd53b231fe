// The byte layout of package files: header and descriptor images, the
// checksum rule, and the typed-body and packed-file layouts.
#include "QolnLib/data/PackFormat.h"

#include <gtest/gtest.h>

#include <string>

#include "QolnLib/data/Fpacket.h"
#include "QolnLib/data/PackBodyLayout.h"
#include "QolnLib/services/CRC16.h"
#include "QolnLib/services/vTypes.h"
#include "tests/QolnLib/data/PackTestSupport.h"

namespace {

// The buffer starts as 0x55, not zero, so any byte that the encoder skips shows up as a difference
// from the expected image.
std::string Encoded(const FPACKHEADER& h) {
  std::string out(PackLayout::kHeaderSize, '\x55');
  EncodeHeader(h, reinterpret_cast<uint8_t*>(out.data()));
  return out;
}

std::string Encoded(const ONEOBJECTDESCRIPTOR& d) {
  std::string out(PackLayout::kDescriptorSize, '\x55');
  EncodeDescriptor(d, reinterpret_cast<uint8_t*>(out.data()));
  return out;
}

}  // namespace

// The fields are filled first so that Clear has something to erase. The one value that is not zero
// is the catalogue offset at byte 84, which is 338, the size of the header itself.
TEST(PackFormat, ClearedHeaderIsZeroesWithTheCatalogueRightAfterIt) {
  FPACKHEADER h;
  h.SetSignature("XYZ");
  h.objectCount = 9;
  h.Clear();
  std::string expected(338, '\0');
  PutLE(expected, 84, 4, 338);
  EXPECT_EQ(Encoded(h), expected);
}

TEST(PackFormat, HeaderFieldsRoundTrip) {
  FPACKHEADER h;
  h.SetSignature("QOLN");
  h.objectCount = 0x01020304;
  h.catalogOffset = -2;
  // Index 249 is the last reserved byte. It lands at 337, the last byte of the header, so the
  // reserved area must start at 88.
  h.reserved[249] = 7;
  const std::string bytes = Encoded(h);
  EXPECT_EQ(bytes.substr(0, 5), std::string("QOLN\0", 5));
  // The object count is at 80 and the catalogue offset at 84, both with the low byte first:
  // 0x01020304 becomes 4, 3, 2, 1 and -2 becomes FE FF FF FF.
  EXPECT_EQ(bytes.substr(80, 8), Bytes({4, 3, 2, 1, 0xFE, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(uint8_t(bytes[337]), 7);
  FPACKHEADER back;
  DecodeHeader(reinterpret_cast<const uint8_t*>(bytes.data()), back);
  EXPECT_EQ(back.Signature(), "QOLN");
  EXPECT_EQ(back.objectCount, 0x01020304);
  EXPECT_EQ(back.catalogOffset, -2);
  EXPECT_EQ(Encoded(back), bytes);
}

// The field has 80 bytes and keeps one for the terminator, so 79 characters fit. A longer text is
// not cut off but empties the field, even though it held a valid signature before.
TEST(PackFormat, SignatureOfEightyBytesOrMoreLeavesItEmpty) {
  FPACKHEADER h;
  h.SetSignature(std::string(79, 's'));
  EXPECT_EQ(h.Signature(), std::string(79, 's'));
  h.SetSignature(std::string(80, 's'));
  EXPECT_EQ(h.Signature(), "");
}

TEST(PackFormat, FreshDescriptorBytes) {
  const std::string bytes = Encoded(ONEOBJECTDESCRIPTOR());
  std::string expected(121, '\0');
  PutLE(expected, 0, 4, -1);   // body offset
  PutLE(expected, 92, 2, -1);  // untyped
  PutLE(expected, 96, 8, -1);  // address
  EXPECT_EQ(bytes, expected);
}

TEST(PackFormat, EveryDescriptorFieldAtItsOffset) {
  ONEOBJECTDESCRIPTOR d;
  d.bodyOffset = 0x11223344;
  ASSERT_TRUE(d.SetName("name"));
  // 0xABCD is 43981, and 43981 - 65536 = -21555. The field is four bytes wide, so the sign fills
  // its upper half and the file shows CD AB FF FF.
  d.checkSum = -21555;  // 0xABCD as a signed 16-bit number
  d.unpackedSize = 1000;
  d.storedSize = 2000;
  d.SetPackerName("zlib_best");
  d.valueType = -2;
  d.readOnly = 1;
  d.attribute = 0xA5;
  d.address = 0x0102030405060708;
  d.declaredSize = -3;
  d.pocket = -32768;
  const std::string b = Encoded(d);
  EXPECT_EQ(LE(b, 0, 4), 0x11223344);
  EXPECT_EQ(b.substr(4, 64), std::string("name") + std::string(60, '\0'));
  EXPECT_EQ(b.substr(68, 4), Bytes({0xCD, 0xAB, 0xFF, 0xFF}));
  EXPECT_EQ(LE(b, 72, 4), 1000);
  EXPECT_EQ(LE(b, 76, 4), 2000);
  EXPECT_EQ(b.substr(80, 12), std::string("zlib_best\0\0\0", 12));
  EXPECT_EQ(LE(b, 92, 2), -2);
  EXPECT_EQ(uint8_t(b[94]), 1);
  EXPECT_EQ(uint8_t(b[95]), 0xA5);
  EXPECT_EQ(b.substr(96, 8), Bytes({8, 7, 6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(LE(b, 104, 8), -3);
  EXPECT_EQ(b.substr(112, 2), Bytes({0x00, 0x80}));
  // The last seven of the 121 bytes belong to no field and must be written as zeroes.
  EXPECT_EQ(b.substr(114, 7), std::string(7, '\0'));

  ONEOBJECTDESCRIPTOR back;
  DecodeDescriptor(reinterpret_cast<const uint8_t*>(b.data()), back);
  EXPECT_EQ(back.Name(), "name");
  EXPECT_EQ(back.PackerName(), "zlib_best");
  EXPECT_EQ(back.checkSum, -21555);
  EXPECT_EQ(back.pocket, -32768);
  // Encoding the decoded copy again covers the fields that have no check of their own here.
  EXPECT_EQ(Encoded(back), b);
}

// Names that are too long are handled in two ways: SetName returns false and keeps the old name,
// while SetPackerName gives no result and empties the field.
TEST(PackFormat, NamesUpToSixtyThreeBytesAndPackerNamesUpToEleven) {
  ONEOBJECTDESCRIPTOR d;
  EXPECT_TRUE(d.SetName(std::string(63, 'n')));
  EXPECT_EQ(d.Name(), std::string(63, 'n'));
  EXPECT_FALSE(d.SetName(std::string(64, 'm')));
  EXPECT_EQ(d.Name(), std::string(63, 'n'));
  d.SetPackerName("abcdefghijk");
  EXPECT_EQ(d.PackerName(), "abcdefghijk");
  d.SetPackerName("abcdefghijkl");
  EXPECT_EQ(d.PackerName(), "");
}

// The mark "DELETED" and its terminator take eight bytes and replace "zlib_bes", so "t01" stays
// behind them. IsPacked must therefore not take a field that merely has text in it for a packer
// name.
TEST(PackFormat, DeletionMarksEightBytesAndKeepsTheFieldsTail) {
  ONEOBJECTDESCRIPTOR d;
  d.SetPackerName("zlib_best01");
  d.MarkDeleted();
  EXPECT_TRUE(d.IsDeleted());
  EXPECT_FALSE(d.IsPacked());
  EXPECT_EQ(Encoded(d).substr(80, 12), std::string("DELETED\0t01\0", 12));
}

TEST(PackFormat, CheckSumIsTheSignExtendedCrcOfAtMost65535Bytes) {
  // Two-byte bodies take every CRC value once: find the one that gives 0xABCD.
  std::string body(2, '\0');
  // If no body matched, the loop would end with FF FF in it and the check of the sum below would
  // fail, so the search needs no check of its own.
  for (int v = 0; v < 0x10000; ++v) {
    body[0] = char(v & 0xFF);
    body[1] = char(v >> 8);
    if (CRC16(reinterpret_cast<const unsigned char*>(body.data()), 2) == 0xABCD) break;
  }
  ONEOBJECTDESCRIPTOR d;
  d.checkSum = int32_t(FPACK::GenerateCheckSum(body.data(), 2));
  EXPECT_EQ(d.checkSum, int32_t(0xFFFFABCD));
  EXPECT_EQ(Encoded(d).substr(68, 4), Bytes({0xCD, 0xAB, 0xFF, 0xFF}));

  std::string big(70000, 'a');
  const int64_t sum = FPACK::GenerateCheckSum(big.data(), int64_t(big.size()));
  EXPECT_EQ(sum, int16_t(CRC16(reinterpret_cast<const unsigned char*>(big.data()), 65535)));
  // Index 65535 is the first byte beyond the 65535 that are summed, so changing it must not alter
  // the sum; index 65534 is the last one that counts.
  big[65535] = 'b';
  EXPECT_EQ(FPACK::GenerateCheckSum(big.data(), int64_t(big.size())), sum);
  big[65534] = 'b';
  EXPECT_NE(FPACK::GenerateCheckSum(big.data(), int64_t(big.size())), sum);
}

// A size of -1 means that the type has no fixed length, which also holds for the untyped -1. That
// differs from ADDRESS, whose body has a fixed size of 0.
TEST(PackBodyLayout, SizesOfTheTypedBodies) {
  using namespace ZVAR;
  const struct {
    int type;
    int size;
  } cases[] = {{INT8, 1},   {UINT8, 1},  {INT16, 2},     {UINT16, 2},    {VERSION, 2}, {INT32, 4},  {UINT32, 4},
               {FLOAT, 4},  {FIXFLOAT, 4}, {SFIXFLOAT, 4}, {WELL, 4},      {INT64, 8},   {UINT64, 8}, {DOUBLE, 8},
               {LDOUBLE, 10}, {DATE, 4},   {TIME, 3},      {ADDRESS, 0},   {STRING, -1}, {DFILEBODY, -1},
               {DFILEBODYCOMPRESSED, -1},  {RANGE, -1},    {INDEXTABLE, -1}, {-1, -1}};
  for (const auto& c : cases) EXPECT_EQ(BodyLayoutSize(c.type), c.size) << GetNameOfType(vTYPES(c.type)).str();
}

TEST(PackBodyLayout, LDoubleIsTheTenByteExtendedImage) {
  uint8_t out[12];
  // The 0xEE fill shows that only ten bytes are written: the two after them must survive, although
  // a long double may take more room in memory.
  std::memset(out, 0xEE, sizeof out);
  PutLDouble(out, 1.0L);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 12), Bytes({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F, 0xEE, 0xEE}));
  PutLDouble(out, -2.5L);
  // -2.5 is -1.25 * 2. The mantissa 1.25 has A0 as its top byte, the exponent is 16383 + 1 =
  // 0x4000, and the sign bit makes that 0xC000, stored as 00 C0.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 10), Bytes({0, 0, 0, 0, 0, 0, 0, 0xA0, 0x00, 0xC0}));
  // -1e4000 is beyond the range of a double, so it comes back equal only if no step goes through
  // one.
  for (long double v : {0.0L, 1.0L / 3.0L, -1e4000L, 6.02214076e23L}) {
    PutLDouble(out, v);
    EXPECT_EQ(GetLDouble(out), v);
  }
}

TEST(PackBodyLayout, DateAndTime) {
  uint8_t out[4];
  EncodeDate(PackDate{31, 12, 2024}, out);
  // The year takes two bytes, low byte first: 2024 is 0x07E8. A time has just three bytes, so the
  // same buffer is large enough for it afterwards.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 4), Bytes({31, 12, 0xE8, 0x07}));
  const PackDate date = DecodeDate(out);
  EXPECT_EQ(date.day, 31);
  EXPECT_EQ(date.month, 12);
  EXPECT_EQ(date.year, 2024);
  EncodeTime(PackTime{23, 59, 7}, out);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 3), Bytes({23, 59, 7}));
  EXPECT_EQ(DecodeTime(out).second, 7);
}

TEST(PackBodyLayout, PackedFileRecord) {
  PackedFileHead head;
  head.originalLength = 1000;
  head.packedLength = 20;
  head.SetPackerName("zlib_best");
  // Two 4-byte lengths and a 10-byte packer name make the 18 bytes of the record.
  uint8_t out[18];
  EncodePackedFileHead(head, out);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 18),
            Bytes({0xE8, 3, 0, 0, 20, 0, 0, 0}) + std::string("zlib_best\0", 10));

  // A name of all ten bytes has no terminator; an eleventh byte does not fit.
  head.SetPackerName("0123456789");
  EncodePackedFileHead(head, out);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 8), 10), "0123456789");
  EXPECT_EQ(DecodePackedFileHead(out).PackerName(), "0123456789");
  head.SetPackerName("0123456789A");
  EXPECT_EQ(head.PackerName(), "");

  const struct {
    int32_t original, packed;
    int64_t body;
    bool fits;
  } cases[] = {{1000, 20, 38, true}, {1000, 20, 37, false}, {0, 0, 18, true},      {0, 0, 17, false},
               {-1, 0, 100, false},  {10, -5, 100, false},  {10, INT32_MAX, 100, false}};
  // The body must hold the 18-byte head and the packed bytes: 18 + 20 = 38 fits and 37 does not.
  // Negative lengths are refused however large the body is, and INT32_MAX would overflow if the
  // sum were made in 32 bits.
  for (const auto& c : cases) {
    PackedFileHead h;
    h.originalLength = c.original;
    h.packedLength = c.packed;
    EXPECT_EQ(h.FitsBody(c.body), c.fits) << c.original << " " << c.packed << " " << c.body;
  }
}
