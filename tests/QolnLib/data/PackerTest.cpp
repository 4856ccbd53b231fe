// The zlib body packers: round trips, exact method names, and the destinations
// and streams that must fail.
#include "QolnLib/data/Packer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <zlib.h>

namespace {

// The three names accepted for packing and for unpacking. The tests loop over them, so each name
// is held to the same checks.
const char* const kMethods[] = {"zlib_pak1", "zlib_best", "zlib_fast"};

// mt19937 yields the same sequence for the same seed everywhere, so a failure can be repeated.
// Each char keeps the low eight bits of one draw, which leaves deflate almost nothing to shorten.
std::string Noise(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = char(gen());
  return s;
}

// Packs with a destination of the work size; empty on failure.
bool Pack(TCompressor& c, const char* method, const std::string& in, std::string& out) {
  // Process reads size as the room in the destination and writes back the bytes used, so the
  // buffer starts at full work size and is trimmed only after success.
  out.assign(size_t(TPacker::WorkSize(int64_t(in.size()))), '\0');
  int32_t size = int32_t(out.size());
  if (!c.Process(true, in.data(), method, &size, int32_t(in.size()), out.data())) return false;
  out.resize(size_t(size));
  return true;
}

// The caller must give the capacity, as the unpacked size is not passed along with the stream. A
// capacity of 0 is valid and is what the empty input uses.
bool Unpack(TCompressor& c, const char* method, const std::string& in, size_t capacity, std::string& out) {
  out.assign(capacity, '\0');
  int32_t size = int32_t(capacity);
  if (!c.Process(false, in.data(), method, &size, int32_t(in.size()), out.data())) return false;
  out.resize(size_t(size));
  return true;
}

}  // namespace

TEST(TCompressor, BuiltWithItsTwoSettings) {
  TCompressor c;
  EXPECT_EQ(c.nameWidth, 32);
  EXPECT_EQ(c.spareSetting, 16384);
  // The slack is a hundredth of the input, rounded down, plus 1024: 1000 bytes add 10 and 99 bytes
  // add 0.
  EXPECT_EQ(TPacker::WorkSize(1000), 1000 + 10 + 1024);
  EXPECT_EQ(TPacker::WorkSize(99), 99 + 0 + 1024);
}

TEST(TCompressor, EveryMethodRoundTrips) {
  // The inputs run from nothing at all through long runs to noise that cannot shrink, where the
  // packed stream comes out longer than its input and needs the slack of the work size.
  const std::string inputs[] = {std::string(), "hello, package", std::string(100000, '\0'), Noise(5000, 1),
                                std::string(70000, 'x') + Noise(300, 2)};
  TCompressor c;
  for (const char* method : kMethods) {
    for (const std::string& in : inputs) {
      SCOPED_TRACE(std::string(method) + " " + std::to_string(in.size()));
      std::string packed, back;
      ASSERT_TRUE(Pack(c, method, in, packed));
      // The zlib stream format: a two-byte header whose check bits hold.
      ASSERT_GE(packed.size(), 2u);
      // Read as one big-endian number, the two header bytes must be a multiple of 31. For example
      // 0x78 0x9C is 30876, which is 31 * 996.
      EXPECT_EQ((uint8_t(packed[0]) * 256 + uint8_t(packed[1])) % 31, 0);
      // The destination has exactly the original size, so unpacking must succeed without a spare
      // byte.
      ASSERT_TRUE(Unpack(c, method, packed, in.size(), back));
      EXPECT_EQ(back, in);
    }
  }
}

TEST(TCompressor, ZerosPackSmallAndEveryMethodReadsTheSameStreamFormat) {
  TCompressor c;
  const std::string zeros(100000, '\0');
  std::string packed, back;
  ASSERT_TRUE(Pack(c, "zlib_best", zeros, packed));
  EXPECT_LE(packed.size(), 300u);
  // The method decides only how a stream is made. Any of the names can unpack it, so the reading
  // name differs from the packing name here and below.
  ASSERT_TRUE(Unpack(c, "zlib_pak1", packed, zeros.size(), back));
  EXPECT_EQ(back, zeros);
  ASSERT_TRUE(Pack(c, "zlib_pak1", zeros, packed));
  ASSERT_TRUE(Unpack(c, "zlib_fast", packed, zeros.size(), back));
  EXPECT_EQ(back, zeros);
}

TEST(TCompressor, NamesAreExactAndCaseSensitive) {
  TCompressor c;
  std::string packed;
  // A valid stream is made first, so that the refusals to unpack below can come only from the
  // name.
  ASSERT_TRUE(Pack(c, "zlib_fast", "body", packed));
  for (const char* name : {"zlib_BEST", "ZLIB_FAST", "zlib_bes", "zlib_fast ", "zlib", "", "DELETED", "zlib_pak2"}) {
    SCOPED_TRACE(name);
    // The fill byte and the size of 2000 act as markers: a refused name must leave both the buffer
    // and the size as they were, in either direction.
    std::string out(2000, '\x5A');
    int32_t size = 2000;
    EXPECT_FALSE(c.Process(true, "body", name, &size, 4, out.data()));
    EXPECT_FALSE(c.Process(false, packed.data(), name, &size, int32_t(packed.size()), out.data()));
    EXPECT_EQ(size, 2000);
    EXPECT_EQ(out, std::string(2000, '\x5A'));
  }
  int32_t size = 10;
  char out[10];
  EXPECT_FALSE(c.Process(true, "body", nullptr, &size, 4, out));
}

TEST(TCompressor, PackingFailsWhenTheStreamDoesNotFitTheDestination) {
  TCompressor c;
  const std::string in = Noise(5000, 3);
  for (const char* method : kMethods) {
    SCOPED_TRACE(method);
    // 5000 bytes of noise cannot be packed into 200, so the call has to report failure and not a
    // cut stream.
    std::string out(200, '\0');
    int32_t size = int32_t(out.size());
    EXPECT_FALSE(c.Process(true, in.data(), method, &size, int32_t(in.size()), out.data()));
  }
}

TEST(TCompressor, UnpackingFailsIntoASmallerDestinationOrFromABrokenStream) {
  TCompressor c;
  const std::string in = Noise(3000, 4) + std::string(3000, 'q');
  for (const char* method : kMethods) {
    SCOPED_TRACE(method);
    std::string packed, back;
    ASSERT_TRUE(Pack(c, method, in, packed));
    EXPECT_FALSE(Unpack(c, method, packed, in.size() - 1, back));
    EXPECT_FALSE(Unpack(c, method, packed.substr(0, packed.size() / 2), in.size(), back));
    // A zlib stream ends with a four-byte checksum. With only its last byte gone all the data can
    // still be unpacked, yet the stream is unfinished and must fail.
    EXPECT_FALSE(Unpack(c, method, packed.substr(0, packed.size() - 1), in.size(), back));
    std::string damaged = packed;
    damaged[packed.size() / 2] = char(damaged[packed.size() / 2] ^ 0x5A);
    // This flip lands in the closing checksum, so the stream is wrong even if the damaged middle
    // still decodes.
    damaged[packed.size() - 2] = char(damaged[packed.size() - 2] ^ 0x01);
    EXPECT_FALSE(Unpack(c, method, damaged, in.size(), back));
    // The first two bytes, 103 and 97, make 26465, which leaves 22 when divided by 31, so the
    // header check already fails.
    EXPECT_FALSE(Unpack(c, method, std::string("garbage!"), in.size(), back));
  }
}

TEST(TCompressor, AStreamAskingForADictionaryEndsWithFalse) {
  const std::string dict = "a dictionary of words";
  const std::string in = "words words of a dictionary";
  z_stream s;
  // deflateInit reads the allocator fields, and zeros there select zlib's own allocators.
  std::memset(&s, 0, sizeof s);
  ASSERT_EQ(deflateInit(&s, 9), Z_OK);
  // The dictionary has to be set after deflateInit and before the first deflate call. It marks the
  // header, and inflate then stops to ask for the dictionary, which is neither an end of stream
  // nor a data error.
  ASSERT_EQ(deflateSetDictionary(&s, reinterpret_cast<const Bytef*>(dict.data()), uInt(dict.size())), Z_OK);
  std::string packed(1024, '\0');
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  s.avail_in = uInt(in.size());
  s.next_out = reinterpret_cast<Bytef*>(packed.data());
  s.avail_out = uInt(packed.size());
  ASSERT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
  packed.resize(s.total_out);
  deflateEnd(&s);

  TCompressor c;
  for (const char* method : kMethods) {
    std::string back;
    EXPECT_FALSE(Unpack(c, method, packed, 1000, back)) << method;
  }
}

TEST(TCompressor, RefusesNegativeLengthsAndMissingBuffers) {
  TCompressor c;
  char out[2048];
  int32_t size = sizeof out;
  // Each call here spoils one argument and keeps the rest valid, so every check is tested alone.
  EXPECT_FALSE(c.Process(true, "x", "zlib_best", &size, -1, out));
  EXPECT_FALSE(c.Process(true, "x", "zlib_best", nullptr, 1, out));
  EXPECT_FALSE(c.Process(true, nullptr, "zlib_best", &size, 1, out));
  EXPECT_FALSE(c.Process(true, "x", "zlib_best", &size, 1, nullptr));
  size = -5;
  EXPECT_FALSE(c.Process(true, "x", "zlib_best", &size, 1, out));
}
