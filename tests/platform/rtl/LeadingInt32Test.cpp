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

}  // namespace
