#include <gtest/gtest.h>

#include <string>

#include "app/analysis/LineEnd.h"

namespace {

const char* PlainLineEnd(const char* p, const char* end) {
  while (p < end && *p != '\n' && *p != '\r' && *p != 0) ++p;
  return p;
}

// Every line end at every place of texts long and short enough to reach the
// thirty-two-byte, sixteen-byte, the eight-byte and the byte-wise steps, with look-alike bytes
// (0x0A/0x0D plus 0x80, 0x8A) that a faulty bit trick would take for ends.
TEST(LineEnd, FindsTheFirstEndAtEveryPlace) {
  for (char endByte : {'\n', '\r', '\0'}) {
    for (size_t length = 0; length <= 100; ++length) {
      for (size_t at = 0; at <= length; ++at) {
        std::string text(length, 'a');
        for (size_t i = 0; i < length; ++i) text[i] = "x\x8A\x8D\x80\x0B\x0C\x09\x0E\xFF"[i % 9];
        if (at < length) text[at] = endByte;
        if (at + 3 < length) text[at + 3] = '\n';
        const char* begin = text.data();
        const char* end = begin + length;
        ASSERT_EQ(FindLineEnd(begin, end) - begin, PlainLineEnd(begin, end) - begin)
            << "length " << length << " at " << at << " byte " << int(endByte);
      }
    }
  }
}

TEST(LineEnd, NoEndGivesTheRangeEnd) {
  const std::string text(100, 'q');
  EXPECT_EQ(FindLineEnd(text.data(), text.data() + text.size()), text.data() + text.size());
  EXPECT_EQ(FindLineEnd(text.data(), text.data()), text.data());
}

}  // namespace
