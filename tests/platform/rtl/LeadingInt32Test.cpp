#include "platform/rtl/LeadingInt32.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct Case {
  const char* text;
  std::optional<int32_t> value;
};

TEST(LeadingInt32, ReadsAsAtolUpToTheFirstOtherCharacter) {
  const Case cases[] = {
      {"12", 12},         {"12abc", 12},     {"  \t7;", 7},    {"+5", 5},         {"-5x", -5},
      {"007", 7},         {"", 0},           {"abc", 0},       {"-", 0},          {"+-3", 0},
      {"- 3", 0},         {"vis", 0},        {"3.9", 3},       {"1e3", 1},        {"\n\r\v\f9", 9},
      {"2147483647", 2147483647},            {"-2147483648", INT32_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(LeadingInt32(c.text), c.value) << '"' << c.text << '"';
}

// A number too large for 32 bits names nothing: neither its low 32 bits
// (4294967297 would read as 1) nor the limit.
TEST(LeadingInt32, ANumberBeyond32BitsIsNoNumber) {
  for (const char* text : {"2147483648", "-2147483649", "4294967297", "4294967296x", "-4294967297",
                           "99999999999999999999999999999999999999"})
    EXPECT_EQ(LeadingInt32(text), std::nullopt) << text;
  // Only the leading digits count: a blank ends the number before it grows.
  EXPECT_EQ(LeadingInt32("214748364 7"), 214748364);
}

// The clamped rule reads every text as the first rule does, and holds a
// number beyond the limits at the nearest one, however many digits it has
// (a sum that wrapped past 2^64 would read "18446744073709551620" as 4).
TEST(ClampedLeadingInt, HoldsANumberBeyondTheLimitsAtTheNearestOne) {
  for (const Case& c : {Case{"12abc", 12}, Case{"  \t-7;", -7}, Case{"", 0}, Case{"+-3", 0}, Case{"1e3", 1},
                        Case{"007", 7}}) {
    EXPECT_EQ(ClampedLeadingInt32(c.text), *c.value) << c.text;
    EXPECT_EQ(ClampedLeadingInt64(c.text), *c.value) << c.text;
  }
  struct Wide {
    const char* text;
    int32_t value32;
    int64_t value64;
  };
  const Wide cases[] = {
      {"2147483647", INT32_MAX, 2147483647},
      {"2147483648", INT32_MAX, 2147483648},
      {"-2147483648", INT32_MIN, -2147483648LL},
      {"-2147483649", INT32_MIN, -2147483649LL},
      {"9223372036854775807", INT32_MAX, INT64_MAX},
      {"9223372036854775808", INT32_MAX, INT64_MAX},
      {"-9223372036854775808", INT32_MIN, INT64_MIN},
      {"-9223372036854775809", INT32_MIN, INT64_MIN},
      {"18446744073709551620", INT32_MAX, INT64_MAX},
      {"-18446744073709551620", INT32_MIN, INT64_MIN},
      {"99999999999999999999999999999999999999x", INT32_MAX, INT64_MAX},
      {"0000000000000000000000042", 42, 42},
  };
  for (const Wide& c : cases) {
    EXPECT_EQ(ClampedLeadingInt32(c.text), c.value32) << c.text;
    EXPECT_EQ(ClampedLeadingInt64(c.text), c.value64) << c.text;
  }
}

}  // namespace
