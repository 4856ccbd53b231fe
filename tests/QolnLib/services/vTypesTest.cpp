/*
 * Checks the helpers that map a type tag to its name, byte size and class, and a text search that
 * ignores ASCII case. Tags 0 to 28 are compared with tables indexed by the tag; higher bytes are
 * first turned into signed tags.
 */
#include <gtest/gtest.h>

#include "QolnLib/core/zvar.h"
#include "QolnLib/services/vTypes.h"

namespace {

using namespace ZVAR;

// The position is the tag, so an entry inserted or moved shifts the later expectations: STRING
// stands at 7, VERSION at 28.
const char* const kNames[] = {"INT8",      "INT16",      "INT32",       "INT64",     "FLOAT",
                              "DOUBLE",    "LDOUBLE",    "STRING",      "RANGE",     "LIST",
                              "DATE",      "TIME",       "DFILEBODY",   "DFILEINF",  "ADDRESS",
                              "RESDESCRIPTION", "RESJUMP", "RESSTOP",   "DFILEBODYCOMPRESSED", "UINT8",
                              "UINT16",    "UINT32",     "UINT64",      "RESBACKJUMP", "INDEXTABLE",
                              "FIXFLOAT",  "SFIXFLOAT",  "WELL",        "VERSION"};

// Goes through a signed byte, so 200 becomes 200 - 256 = -56 while 0 to 127 keep their value.
vTYPES Byte(int b) { return vTYPES(int8_t(uint8_t(b))); }

TEST(vTypes, NamesAndNumbers) {
  for (int tag = 0; tag <= 28; ++tag) {
    EXPECT_EQ(GetNameOfType(vTYPES(tag)), kNames[tag]);
    EXPECT_EQ(GetTypeNum(kNames[tag]), vTYPES(tag));
    EXPECT_EQ(GetNameOfType(GetTypeNum(kNames[tag])), kNames[tag]);
  }
  EXPECT_EQ(GetNameOfType(Byte(254)), "NODETYPE");
  EXPECT_EQ(GetNameOfType(Byte(255)), "DEFAULTTYPE");
  EXPECT_EQ(GetTypeNum("NODETYPE"), -2);
  EXPECT_EQ(GetTypeNum("DEFAULTTYPE"), -1);
  EXPECT_EQ(GetTypeNum("STRING"), 7);
  // Lookup is case-sensitive, and a failed one gives -1, the number of DEFAULTTYPE, so the result
  // alone cannot tell the two apart.
  EXPECT_EQ(GetTypeNum("string"), -1);
  EXPECT_EQ(GetTypeNum(""), DEFAULTTYPE);
}

TEST(vTypes, UnknownTagsNameTheirSignedNumber) {
  EXPECT_EQ(GetNameOfType(Byte(29)), "НЕИЗВЕСТНЫЙ ТИП (29)");
  EXPECT_EQ(GetNameOfType(Byte(200)), "НЕИЗВЕСТНЫЙ ТИП (-56)");
  EXPECT_EQ(GetNameOfType(Byte(253)), "НЕИЗВЕСТНЫЙ ТИП (-3)");
}

TEST(vTypes, FixedSizes) {
  // Indexed by tag like kNames; the three zeros belong to STRING, DFILEBODY and
  // DFILEBODYCOMPRESSED.
  const int sizes[] = {1, 2, 4, 8, 4, 8, 10, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 1, 2, 4, 8, 1, 1, 4, 4, 4, 2};
  for (int tag = 0; tag <= 28; ++tag) EXPECT_EQ(FixSizeOf(vTYPES(tag)), sizes[tag]) << kNames[tag];
  for (int b = 29; b <= 255; ++b) EXPECT_EQ(FixSizeOf(Byte(b)), 1) << b;
}

TEST(vTypes, Classification) {
  for (int b = 0; b <= 255; ++b) {
    const vTYPES t = Byte(b);
    EXPECT_EQ(IsIntegerType(t), (b <= 3) || (b >= 19 && b <= 22)) << b;
    EXPECT_EQ(IsTextualType(t), b == 7) << b;
    EXPECT_EQ(IsResourceType(t), (b >= 14 && b <= 17) || b == 23 || b == 24) << b;
    // The virtual tags are the resource tags without 15 and 24.
    EXPECT_EQ(IsVirtualType(t), b == 14 || b == 16 || b == 17 || b == 23) << b;
  }
}

TEST(vTypes, DebugModeIsOff) { EXPECT_FALSE(IsInDebugMode()); }

TEST(vTypes, StrstrIC) {
  const char* text = "xxabcx";
  EXPECT_EQ(strstrIC(text, zvar("ABC")), text + 2);
  EXPECT_EQ(strstrIC(text, zvar("abd")), nullptr);
  EXPECT_EQ(strstrIC(text, zvar("")), text);
  EXPECT_EQ(strstrIC(text, zvar()), text);
  // Empty text gives null even for an empty needle, which in other text matches at the start.
  EXPECT_EQ(strstrIC("", zvar("")), nullptr);
  EXPECT_EQ(strstrIC("ab", zvar("abc")), nullptr);  // never reads past the text
  EXPECT_EQ(strstrIC("xÄb", zvar("äB")), nullptr);   // only ASCII letters fold
  EXPECT_NE(strstrIC("xÄb", zvar("Äb")), nullptr);
}

}  // namespace
