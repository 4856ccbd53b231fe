// Single typed values: texts parsed into bodies of the object's type, bodies
// rendered as texts and read as numbers, and the well and version forms.
#include "QolnLib/data/FpacketValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "QolnLib/data/Fpacket.h"
#include "QolnLib/data/FpacketLoaders.h"
#include "QolnLib/services/vTypes.h"
#include "tests/QolnLib/data/PackTestSupport.h"
#include "tests/platform/rtl/TempFolder.h"

using namespace ZVAR;

namespace {

// One row: an object of the given type and first body receives the text, then its body, its shown
// text and its number are compared.
struct ValueCase {
  const char* label;
  int type;
  std::string initial;  // the body the object starts with
  const char* text;     // stored with UpdateVarByTextValue
  // Reverses the byte order in storing and in showing, but not in GetFloatValue. 65536 stored
  // swapped is 00 01 00 00: it shows as "65536" again, yet reads as the number 256.
  bool swap;
  std::string bytes;  // the body afterwards
  std::string shown;  // GetStringValue with the same swap
  long double number;
  int numberError;  // last error of GetFloatValue
};

}  // namespace

TEST(FPACKValues, TextsBecomeBodiesAndBodiesTexts) {
  const std::string nine(9, '\0');
  // Numbers are stored low byte first, and 300 in one byte keeps 0x2C, that is 44. Fixed-point
  // values are scaled by 65536: 1.5 becomes 98304, or 00 80 01 00. A date is day, month and a
  // two-byte year, with 2009 as D9 07. A version keeps its decimal digits as hex digits, the minor
  // part first. A well has its number in the low bytes and its letter in the top one, 0xFF meaning
  // none. Texts that do not parse leave zeros in the body rather than the old value.
  const ValueCase cases[] = {
      {"int32", INT32, std::string(4, '\0'), "65536", false, Bytes({0, 0, 1, 0}), "65536", 65536, 0},
      {"int32 swapped", INT32, std::string(4, '\0'), "65536", true, Bytes({0, 1, 0, 0}), "65536", 256, 0},
      {"int16", INT16, "xx", "-2", false, Bytes({0xFE, 0xFF}), "-2", -2, 0},
      {"int16 hex", INT16, "xx", "0x1234", true, Bytes({0x12, 0x34}), "4660", 0x3412, 0},
      {"uint8 keeps the low byte", UINT8, "x", "300", false, Bytes({0x2C}), "44", 44, 0},
      {"uint64 all ones", UINT64, std::string(8, 'x'), "-1", false, std::string(8, '\xFF'),
       "18446744073709551615", 18446744073709551615.0L, 0},
      {"fixfloat", FIXFLOAT, "xxxx", "1.5", false, Bytes({0x00, 0x80, 0x01, 0x00}), "1.500000", 1.5, 0},
      {"fixfloat past 32768", FIXFLOAT, "xxxx", "40000.5", false, Bytes({0x00, 0x80, 0x40, 0x9C}), "40000.500000",
       40000.5, 0},
      {"sfixfloat", SFIXFLOAT, "xxxx", "-1.5", false, Bytes({0x00, 0x80, 0xFE, 0xFF}), "-1.500000", -1.5, 0},
      {"double", DOUBLE, std::string(8, 'x'), "2.5", false, Bytes({0, 0, 0, 0, 0, 0, 4, 0x40}), "2.500000", 2.5, 0},
      {"date", DATE, "xxxx", "07.03.2009", false, Bytes({7, 3, 0xD9, 7}), "07.03.2009", 0, 2},
      {"short date", DATE, "xxxx", "7.3.09", false, Bytes({0, 0, 0, 0}), "00.00.0000", 0, 2},
      {"time", TIME, "xxx", "12:34:56", false, Bytes({12, 34, 56}), "12:34:56", 0, 2},
      {"time without seconds", TIME, "xxx", "08:05", false, Bytes({8, 5, 0}), "08:05:00", 0, 2},
      {"version", VERSION, "xx", "2.15", false, Bytes({0x15, 0x02}), "2.15", 2.15L, 0},
      {"version without minor", VERSION, "xx", "3", false, Bytes({0x00, 0x03}), "3.0", 3, 0},
      {"well with letter", WELL, "xxxx", " 00123\xC0", false, Bytes({0x7B, 0, 0, 0xC0}), "   123\xC0", 0xC000007B, 0},
      {"well without letter", WELL, "xxxx", "0 00042", false, Bytes({42, 0, 0, 0xFF}), "   42", 0xFF00002A, 0},
      {"well refused", WELL, "xxxx", "X 00042", false, Bytes({0, 0, 0, 0}), "    0", 0, 0},
      {"string", STRING, "old", "a text", false, "a text", "a text", 0, 0},
      {"string numbers", STRING, "", "0x10", false, "0x10", "0x10", 16, 0},
      {"fill command only at the start", STRING, "abcd", "a__Fill=7", false, "a__Fill=7", "a__Fill=7", 0, 0},
      {"fill", STRING, "abcd", "__Fill=65", false, "AAAA", "AAAA", 0, 0},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.label);
    FPACK p(true);
    ASSERT_TRUE(p.Open("mem"));
    ASSERT_TRUE(PackAdd(p, "v", c.initial, c.type));
    // STRING is passed for all rows, but an existing object keeps its own type, and that type
    // decides how the text is parsed.
    ASSERT_TRUE(p.UpdateVarByTextValue("v", c.text, STRING, false, c.swap));
    EXPECT_EQ(PackBody(p, "v"), c.bytes);
    EXPECT_EQ(p.GetObjectRecByName("v")->valueType, c.type);
    EXPECT_EQ(std::string(p.GetStringValue("v", nullptr, c.swap).c_str()), c.shown);
    EXPECT_EQ(p.lastError, 0);
    // Dates and times have no number: they give 0 with error 2. A string that is not a number also
    // gives 0, but without an error.
    EXPECT_EQ(p.GetFloatValue("v"), c.number);
    EXPECT_EQ(p.lastError, c.numberError);
  }
}

TEST(FPACKValues, FixedTextsKeepTheirSize) {
  FPACK p(true);
  ASSERT_TRUE(p.Open("mem"));
  ASSERT_TRUE(PackAdd(p, "short", "abcdef", STRING));
  // The fourth argument keeps the body at its size: "xy" goes into six bytes and the rest is
  // zeroed. The shown text then ends at the first zero.
  ASSERT_TRUE(p.UpdateVarByTextValue("short", "xy", STRING, true));
  EXPECT_EQ(PackBody(p, "short"), std::string("xy\0\0\0\0", 6));
  EXPECT_EQ(std::string(p.GetStringValue("short").c_str()), "xy");
  // The declared size counts when it is the larger.
  ASSERT_TRUE(PackAdd(p, "long", "ab", STRING));
  p.GetObjectRecByName("long")->declaredSize = 5;
  // The declared 5 beats the body's 2, so nine characters are cut to five.
  ASSERT_TRUE(p.UpdateVarByTextValue("long", "123456789", STRING, true));
  EXPECT_EQ(PackBody(p, "long"), "12345");
  // A new object is as long as its text.
  ASSERT_TRUE(p.UpdateVarByTextValue("new", "abc", STRING, true));
  EXPECT_EQ(PackBody(p, "new"), "abc");
}

TEST(FPACKValues, NewObjectsAreTextsAndANullTextDeletes) {
  FPACK p(true);
  ASSERT_TRUE(p.Open("mem"));
  // The INT32 asked for is ignored for a new object: it becomes a STRING holding the characters
  // "12", which GetFloatValue can still parse as a number.
  ASSERT_TRUE(p.UpdateVarByTextValue("n", "12", INT32));
  EXPECT_EQ(p.GetObjectRecByName("n")->valueType, STRING);
  EXPECT_EQ(PackBody(p, "n"), "12");
  EXPECT_EQ(p.GetFloatValue("n"), 12);

  EXPECT_TRUE(p.UpdateVarByTextValue("n", nullptr, STRING));
  EXPECT_TRUE(p.GetObjectRecByName("n")->IsDeleted());
  // Deleting an object that does not exist is no failure.
  EXPECT_TRUE(p.UpdateVarByTextValue("gone", nullptr, STRING));

  // Types without a text form store nothing.
  ASSERT_TRUE(PackAdd(p, "body", "xy", DFILEBODY));
  EXPECT_FALSE(p.UpdateVarByTextValue("body", "1", STRING));
  EXPECT_EQ(PackBody(p, "body"), "xy");
  ASSERT_TRUE(PackAdd(p, "stop", "", RESSTOP));
  // Answers true where DFILEBODY answers false, so the result does not tell whether a text was
  // stored.
  EXPECT_TRUE(p.UpdateVarByTextValue("stop", "1", STRING));
}

TEST(FPACKValues, AnAddressLivesInTheDescriptorAndReachesTheFile) {
  TempFolder dir;
  {
    FPACK p;
    ASSERT_TRUE(p.Open(dir / "a.pak"));
    ASSERT_TRUE(PackAdd(p, "at", "", ADDRESS));
    // The value goes into the descriptor's address field, and the body stays empty.
    ASSERT_TRUE(p.UpdateVarByTextValue("at", "0x1000", STRING));
    EXPECT_EQ(p.GetObjectRecByName("at")->address, 0x1000);
    EXPECT_EQ(std::string(p.GetStringValue("at").c_str()), "4096");
    // Swapped as four bytes: 0x00001000 becomes 0x00100000, which is 1048576.
    EXPECT_EQ(std::string(p.GetStringValue("at", nullptr, true).c_str()), "1048576");
  }
  FPACK p;
  ASSERT_TRUE(p.Open(dir / "a.pak"));
  EXPECT_EQ(p.GetObjectRecByName("at")->address, 0x1000);
  EXPECT_EQ(PackBody(p, "at"), "");
}

TEST(FPACKValues, UntypedBodiesTakeATypeFromTheirSize) {
  struct Case {
    std::string body;
    int type;
    const char* shown;
  };
  // Sizes 1, 2, 4 and 8 stand for INT8, INT16, INT32 and DOUBLE. Eight bytes are taken as a
  // floating-point number, not as an integer.
  const Case cases[] = {
      {Bytes({0xFF}), INT8, "-1"},
      {Bytes({0x01, 0x01}), INT16, "257"},
      {Bytes({1, 0, 0, 0}), INT32, "1"},
      {Bytes({0, 0, 0, 0, 0, 0, 0xF8, 0x3F}), DOUBLE, "1.500000"},
  };
  TempFolder dir;
  {
    FPACK p;
    ASSERT_TRUE(p.Open(dir / "u.pak"));
    for (const Case& c : cases) {
      SCOPED_TRACE(c.type);
      const std::string name = "u" + std::to_string(c.body.size());
      ASSERT_TRUE(PackAdd(p, name, c.body));
      EXPECT_EQ(std::string(p.GetStringValue(AnsiString(name)).c_str()), c.shown);
      // Showing the value is not a pure read: it writes the type it found into the descriptor.
      EXPECT_EQ(p.GetObjectRecByName(AnsiString(name))->valueType, c.type);
    }
    // No type has three bytes here, so the object stays untyped and both readers report error 2.
    ASSERT_TRUE(PackAdd(p, "u3", "abc"));
    EXPECT_EQ(std::string(p.GetStringValue("u3").c_str()), "");
    EXPECT_EQ(p.lastError, 2);
    EXPECT_EQ(p.GetObjectRecByName("u3")->valueType, -1);
    EXPECT_EQ(p.GetFloatValue("u3"), 0);
    EXPECT_EQ(p.lastError, 2);
  }
  // The types found are kept in the file.
  FPACK p;
  // Opened anew, so the types can only come from the file.
  ASSERT_TRUE(p.Open(dir / "u.pak"));
  for (const Case& c : cases)
    EXPECT_EQ(p.GetObjectRecByName(AnsiString("u" + std::to_string(c.body.size())))->valueType, c.type);
}

TEST(FPACKValues, ACallersFormatIsUsedOnlyWhenItTakesTheValues) {
  FPACK p(true);
  ASSERT_TRUE(p.Open("mem"));
  ASSERT_TRUE(PackAdd(p, "i", Bytes({7, 0, 0, 0}), INT32));
  ASSERT_TRUE(PackAdd(p, "d", Bytes({7, 3, 0xD9, 7}), DATE));
  ASSERT_TRUE(PackAdd(p, "f", Bytes({0, 0, 0xC0, 0x3F}), FLOAT));
  struct Case {
    const char* name;
    const char* format;
    const char* shown;
  };
  // A format is used if its conversions suit the value and ask for no more values than there are;
  // otherwise the usual text is shown. An integer offers one value, so "%d %d" falls back, while a
  // date offers day, month and year and may use fewer. "%s" and "%n" would make printf treat the
  // number as a pointer. An integer under "%.1f" is converted first, and "%%" takes no value.
  const Case cases[] = {
      {"i", "%5d", "    7"},       {"i", "[%x]", "[7]"},         {"i", "%.1f", "7.0"},
      {"i", "%s", "7"},           {"i", "%d %d", "7"},          {"i", "%n", "7"},
      {"i", "no value", "7"},     {"i", "", "7"},               {"d", "%d/%d/%d", "7/3/2009"},
      {"d", "%04d", "0007"},      {"d", "%d/%d/%d/%d", "07.03.2009"}, {"f", "%.2f", "1.50"},
      {"f", "%e%%", "1.500000e+00%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(std::string(p.GetStringValue(c.name, c.format).c_str()), c.shown);
  }
}

TEST(FPACKValues, FileBodiesAndPackedFilesAreShownSafely) {
  TempFolder dir;
  dir.Write("data.bin", std::string(1000, 'q'));
  TMEM record;
  // The record is a head of 18 bytes followed by the packed data, which is why 18 is taken off the
  // expected packed size below.
  ASSERT_TRUE(LoadAndCompress(dir / "data.bin", record, "zlib_best"));
  const std::string packed(record.data, size_t(record.size));

  FPACK p(true);
  ASSERT_TRUE(p.Open("mem"));
  ASSERT_TRUE(PackAdd(p, "raw", Bytes({1, 0xAB, 0x00}), DFILEBODY));
  ASSERT_TRUE(PackAdd(p, "long", std::string(200, '\x10'), DFILEBODY));
  ASSERT_TRUE(PackAdd(p, "packed", packed, DFILEBODYCOMPRESSED));
  // A head announcing more packed data than the body holds.
  ASSERT_TRUE(PackAdd(p, "cut", packed.substr(0, 20), DFILEBODYCOMPRESSED));
  // Shorter than the head itself, so not even the sizes can be read from it.
  ASSERT_TRUE(PackAdd(p, "tiny", "abc", DFILEBODYCOMPRESSED));

  EXPECT_EQ(std::string(p.GetStringValue("raw").c_str()), "0x01,0xAB,0x00");
  std::string many;
  // Only the first 128 of the 200 bytes are listed.
  for (int i = 0; i < 128; ++i) many += i ? ",0x10" : "0x10";
  EXPECT_EQ(std::string(p.GetStringValue("long").c_str()), many);
  EXPECT_EQ(std::string(p.GetStringValue("packed").c_str()),
            "Compressed body by zlib_best;original sz=1000,packed sz=" + std::to_string(packed.size() - 18));
  EXPECT_EQ(std::string(p.GetStringValue("cut").c_str()), "...error loaded...");
  EXPECT_EQ(std::string(p.GetStringValue("tiny").c_str()), "...error loaded...");
}

TEST(FPACKValues, ShortBodiesGiveNothingAndMissingObjectsSayso) {
  FPACK p(true);
  ASSERT_TRUE(p.Open("mem"));
  // One byte is too short for all the types listed. The readers must check the length before
  // taking the value, or they would read past the end of the body.
  for (int type : {INT16, INT32, INT64, UINT32, UINT64, FLOAT, DOUBLE, LDOUBLE, DATE, TIME, FIXFLOAT, WELL, VERSION}) {
    SCOPED_TRACE(type);
    const AnsiString name("t" + std::to_string(type));
    ASSERT_TRUE(PackAdd(p, name.str(), "x", type));
    EXPECT_EQ(std::string(p.GetStringValue(name).c_str()), "");
    EXPECT_EQ(p.GetFloatValue(name), 0);
  }
  EXPECT_EQ(std::string(p.GetStringValue("absent").c_str()), "");
  // An absent object and a short body look alike in the returned text; the code 1 marks the absent
  // one.
  EXPECT_EQ(p.lastError, 1);
  EXPECT_EQ(p.GetFloatValue("absent"), 0);
  EXPECT_EQ(p.lastError, 1);
}

TEST(FPACKValues, WellTextsBothWays) {
  struct Case {
    uint32_t value;
    const char* text;
  };
  // The top byte is shown as a letter for 0xC0 and 0xDF and left out for 0x05, 0xBF and 0xFF. With
  // a letter the number takes six places, without one five. 0x0FFFFF is 1048575 and is held at
  // 99999, so the text still fits the eight-byte buffer.
  const Case shown[] = {
      {0xC000007B, "   123\xC0"}, {0xFF000000, "    0"},   {0xDF01869F, " 99999\xDF"},
      {0xFF0FFFFF, "99999"},      {0x05000001, "    1"},   {0xBF000001, "    1"},
  };
  for (const Case& c : shown) {
    char text[8] = {};
    WellToText(c.value, text);
    EXPECT_STREQ(text, c.text);
  }
  struct Read {
    const char* text;
    int result;
    uint32_t value;
  };
  // Blanks between the digits are skipped, so "  1 2 3" reads as 123. Result 1 means a wrong
  // start, 2 a wrong character later on.
  const Read reads[] = {
      {" 00123\xC0", 0, 0xC000007B}, {"0 00123", 0, 0xFF00007B}, {"  1 2 3", 0, 0xFF00007B},
      {"x00123\xC0", 1, 7},          {"0x00123", 1, 7},           {" 00a23\xC0", 2, 7},
      {"00012\xC0\xC1", 2, 7},       {"hello", 0, 7},             {"", 0, 7},
  };
  for (const Read& r : reads) {
    SCOPED_TRACE(r.text);
    // The 7 shows whether the value was touched. It stays 7 after errors, but also for "hello"
    // with result 0, so a result of 0 alone does not prove that a well was read.
    uint32_t value = 7;
    EXPECT_EQ(TextToWell(value, r.text), r.result);
    EXPECT_EQ(value, r.value);
  }
}

TEST(FPACKValues, VersionDigitsAndByteOrder) {
  // The decimal digits become hex digits: 15 gives 1 * 16 + 5 = 0x15.
  EXPECT_EQ(ByteToBCD(15), 0x15);
  EXPECT_EQ(ByteToBCD(99), 0x99);
  EXPECT_EQ(BCDToByte(0x42), 42);
  uint8_t bytes[] = {1, 2, 3, 4, 5};
  // Returns the number of exchanges made; with five elements there are two, and the middle one
  // stays.
  EXPECT_EQ(SwapNumberOrder(bytes, 5), 2);
  EXPECT_EQ(bytes[0], 5);
  EXPECT_EQ(bytes[2], 3);
  uint16_t words[] = {1, 2, 3};
  // Whole elements change places and the bytes inside a word keep their order, so the first word
  // is 3 and not 0x0300.
  EXPECT_EQ(SwapNumberOrder(words, 3), 1);
  EXPECT_EQ(words[0], 3);
}
