// Typed parameters: values read and written in raw memory by type, and the
// PARAMETER text form written and read back.
#include "QolnLib/data/DParameter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "QolnLib/services/StructTXTReader.h"
#include "QolnLib/services/vTypes.h"
#include "tests/QolnLib/data/PackTestSupport.h"

using namespace ZVAR;

namespace {

DParameter OfType(vTYPES type) {
  DParameter p;
  p.type = type;
  return p;
}

// The one object of a text, parsed as the function types parse theirs.
struct ParsedObject {
  StructTXTReader reader;
  // Points into the children of reader, so it is valid only as long as this struct lives.
  StructTXTReader* object = nullptr;

  explicit ParsedObject(const AnsiString& text) {
    reader.ParseText(text, true, false, true);
    object = reader.children.GetItem(0);
  }
};

}  // namespace

TEST(DParameter, GetAsFloatReadsEachTypeLittleEndian) {
  // The bytes 00 80 form 0x8000, which is -32768 signed and 32768 unsigned. The two fixed-point
  // types count in steps of 1/65536: 00 00 01 00 is 65536 steps, hence 1.0, and 00 00 FF FF read
  // as signed is -65536 steps, hence -1.0.
  const struct {
    vTYPES type;
    std::string bytes;
    long double value;
  } cases[] = {
      {INT8, Bytes({0xFF}), -1},
      {UINT8, Bytes({0xFF}), 255},
      {INT16, Bytes({0x00, 0x80}), -32768},
      {UINT16, Bytes({0x00, 0x80}), 32768},
      {INT32, Bytes({0xFE, 0xFF, 0xFF, 0xFF}), -2},
      {UINT32, Bytes({0xFF, 0xFF, 0xFF, 0xFF}), 4294967295.0L},
      {INT64, std::string(8, '\xFF'), -1},
      {UINT64, std::string(8, '\xFF'), 18446744073709551615.0L},
      {FIXFLOAT, Bytes({0x00, 0x00, 0x01, 0x00}), 1.0L},
      {FIXFLOAT, Bytes({0xFF, 0xFF, 0xFF, 0xFF}), 65535.99998474121L},
      {SFIXFLOAT, Bytes({0x00, 0x00, 0xFF, 0xFF}), -1.0L},
      {FLOAT, Bytes({0x00, 0x00, 0xC0, 0x3F}), 1.5L},
      {DOUBLE, Bytes({0, 0, 0, 0, 0, 0, 0xF8, 0xBF}), -1.5L},
  };
  for (const auto& c : cases) {
    // One byte past the start: the value need not be aligned.
    const std::string raw = "x" + c.bytes;
    // Both sides are narrowed to double because the decimal literals are not all exact. This also
    // hides small errors: the largest UINT64 rounds to 2^64 on either side.
    EXPECT_EQ(double(OfType(c.type).GetAsFloat(raw.data() + 1)), double(c.value)) << GetNameOfType(c.type).str();
  }
  // Exactly: 65535.99998474121 is that number printed as a double.
  EXPECT_EQ(OfType(FIXFLOAT).GetAsFloat(std::string(4, '\xFF').data()), 65536.0L - 1.0L / 65536);

  // The bytes of a long double are taken from a real variable instead of being spelled out in the
  // table.
  const long double ld = -3.25L;
  EXPECT_EQ(OfType(LDOUBLE).GetAsFloat(&ld), -3.25L);
}

TEST(DParameter, TypesWithoutANumberReadNothing) {
  for (vTYPES type : {STRING, RANGE, DATE, DFILEBODYCOMPRESSED, RESBACKJUMP, INDEXTABLE, WELL, VERSION, NODETYPE,
                      DEFAULTTYPE})
    EXPECT_EQ(OfType(type).GetAsFloat(nullptr), 0) << int(type);
}

TEST(DParameter, SetAsFloatRoundTripsEveryNumberType) {
  const struct {
    vTYPES type;
    // Values are long double because double would be too narrow: -9007199254740993 is -(2^53 + 1),
    // which a double cannot hold, and the largest UINT64 needs all 64 bits. An INT64 that passed
    // through double on the way would read back changed.
    long double written;
    // Integers are cut towards zero, so -5.9 gives -5, and 300 in INT8 keeps 0x2C of 0x12C, which
    // is 44. DOUBLE gives back 0.1 rounded to double, while LDOUBLE keeps the wider 0.1L.
    long double readBack;
  } cases[] = {
      {INT8, -5.9L, -5},          {INT8, 300, 44},  // the low byte of 300
      {UINT8, 255, 255},          {INT16, -32768, -32768},
      {UINT16, 65535, 65535},     {INT32, -2147483648.0L, -2147483648.0L},
      {UINT32, 4294967295.0L, 4294967295.0L},
      {INT64, -9007199254740993.0L, -9007199254740993.0L},
      {UINT64, 18446744073709551615.0L, 18446744073709551615.0L},
      {UINT64, 12345, 12345},     {FLOAT, 0.5L, 0.5L},
      {DOUBLE, 0.1L, (long double)0.1},
      {LDOUBLE, 0.1L, 0.1L},
      {FIXFLOAT, 1.0L, 1.0L},     {FIXFLOAT, 65536.0L - 1.0L / 65536, 65536.0L - 1.0L / 65536},
      {SFIXFLOAT, -1.0L, -1.0L},  {SFIXFLOAT, 2.5L, 2.5L},
  };
  for (const auto& c : cases) {
    const DParameter p = OfType(c.type);
    // The filler marks untouched bytes. The value starts at offset 1, so the widest one, 10 bytes,
    // fills 1 to 10 and leaves offset 11 as its guard.
    std::vector<char> raw(16, '\x55');
    p.SetAsFloat(raw.data() + 1, c.written);
    EXPECT_EQ(p.GetAsFloat(raw.data() + 1), c.readBack) << GetNameOfType(c.type).str();
    // Nothing is written beyond the type's width.
    const size_t width = c.type == LDOUBLE ? 10 : size_t(FixSizeOf(c.type));
    EXPECT_EQ(raw[1 + width], '\x55') << GetNameOfType(c.type).str();
  }

  std::string raw(8, 'k');
  OfType(STRING).SetAsFloat(raw.data(), 7);
  OfType(WELL).SetAsFloat(raw.data(), 7);
  EXPECT_EQ(raw, std::string(8, 'k'));
}

TEST(DParameter, BodyDefWritesTheStatementsInOrder) {
  DParameter p;
  p.name = "pressure";
  p.type = INT32;
  p.size = 4;
  // Empty texts are left out, and so is canbeInterpolated while it is true. The separator follows
  // the last statement too.
  EXPECT_EQ(p.GetBodyDef(";").str(), "type=INT32;size=4;");

  p.type = UINT16;
  // The size is written as it stands, sign included, and is not derived from the type.
  p.size = -2;
  p.unit = "АЦП";
  p.visUnit = "kPa";
  p.visMask = "%.2f";
  p.info = "inlet";
  p.visual = "v";
  p.attrib = "a";
  p.valid = ">0";
  p.canbeInterpolated = false;
  EXPECT_EQ(p.GetBodyDef("; ").str(),
            "type=UINT16; size=-2; unit='АЦП'; visUnit='kPa'; visMask='%.2f'; info='inlet'; visual='v'; "
            "attrib='a'; valid='>0'; canbeInterpolated=false; ");
  EXPECT_EQ(OfType(DEFAULTTYPE).GetBodyAsTextStruct(";").str(), "PARAMETER{type=DEFAULTTYPE;size=0;}");

  DParameter q;
  q.name = "t";
  q.type = DOUBLE;
  q.size = 8;
  q.unit = "it's a\\b";
  // A quote becomes \x27 and a backslash \x5C, so neither can end the string or start an escape
  // when the text is read back.
  EXPECT_EQ(q.GetBodyAsTextStruct(";").str(), "PARAMETER{type=DOUBLE;size=8;unit='it\\x27s a\\x5Cb';}t");
}

TEST(DParameter, TextFormReadsBackWhateverTheTextsHold) {
  DParameter p;
  p.name = "flow";
  p.type = SFIXFLOAT;
  p.size = 4;
  // The unit holds the four characters \x41 literally. Were the backslash not escaped on writing,
  // reading would turn them into the letter A.
  p.unit = "m'3/h \\x41";
  p.visUnit = "\"l\"";
  p.info = "a;b}c{ d=e // not a comment\r\nline two";
  // This value tries to close its own string and slip in size=999; the size must still read back
  // as 4.
  p.valid = "x';size=999;a='";
  p.canbeInterpolated = false;

  // Writers end the object with ";" when they join it into a text.
  ParsedObject parsed(p.GetBodyAsTextStruct(";") + ";");
  ASSERT_NE(parsed.object, nullptr);
  // A second child would mean that the braces or semicolons inside info had been taken for syntax.
  EXPECT_EQ(parsed.reader.children.count, 1);
  DParameter back;
  back.ReadDefinition(*parsed.object);
  EXPECT_EQ(back.name, "flow");
  EXPECT_EQ(back.type, SFIXFLOAT);
  EXPECT_EQ(back.size, 4);
  EXPECT_EQ(back.unit, p.unit);
  EXPECT_EQ(back.visUnit, p.visUnit);
  EXPECT_EQ(back.info, p.info);
  EXPECT_EQ(back.valid, p.valid);
  EXPECT_TRUE(back.visMask.IsEmpty());
  EXPECT_FALSE(back.canbeInterpolated);
  EXPECT_EQ(back.GetBodyDef(";"), p.GetBodyDef(";"));
}

TEST(DParameter, MissingKeysTakeTheirDefaults) {
  // A key that is absent or unreadable never fails the read. "12abc" gives its leading number 12
  // and "x" gives 0, even for UINT64, whose width is known. An unknown type name becomes
  // DEFAULTTYPE, and an object of type X is read like a PARAMETER.
  const struct {
    const char* text;
    vTYPES type;
    int size;
    bool interpolated;
  } cases[] = {
      {"X{unit='m';}a;", DEFAULTTYPE, 0, true},
      {"PARAMETER{type=NOSUCH;size=12abc;canbeInterpolated=True;}a;", DEFAULTTYPE, 12, true},
      {"PARAMETER{type=NODETYPE;size=-3;canbeInterpolated=no;}a;", NODETYPE, -3, false},
      {"PARAMETER{type=UINT64;size=x;}a;", UINT64, 0, true},
  };
  for (const auto& c : cases) {
    ParsedObject parsed{AnsiString(c.text)};
    ASSERT_NE(parsed.object, nullptr) << c.text;
    DParameter p;
    p.unit = "stale";
    p.ReadDefinition(*parsed.object);
    EXPECT_EQ(p.name, "a");
    EXPECT_EQ(p.type, c.type) << c.text;
    EXPECT_EQ(p.size, c.size) << c.text;
    EXPECT_EQ(p.canbeInterpolated, c.interpolated) << c.text;
  }
}
