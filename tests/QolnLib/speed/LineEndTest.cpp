#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QolnLib/speed/LineEnd.h"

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

// The copying search, at every line end place and for rooms short and long:
// it stops at the first end or where a whole step no longer fits, everything
// before its answer is copied, and nothing is written past the room.
TEST(LineEnd, CopyStopsAtTheFirstEndWithinItsRoom) {
  for (char endByte : {'\n', '\r', '\0'}) {
    for (size_t length : {0, 63, 64, 65, 127, 128, 200, 300}) {
      for (size_t at = 0; at <= length; at += (length > 70 ? 7 : 1)) {
        std::string text(length, 'a');
        for (size_t i = 0; i < length; ++i) text[i] = "x\x8A\x8D\x80\x0B\x0C\x09\x0E\xFF"[i % 9];
        if (at < length) text[at] = endByte;
        const char* begin = text.data();
        const char* end = begin + length;
        for (size_t room : {0, 63, 64, 100, 128, 1000}) {
          std::vector<char> out(room + 16, '#');
          const char* q = CopyToLineEnd(begin, end, out.data(), room);
          ASSERT_LE(q, PlainLineEnd(begin, end)) << length << " " << at << " " << room;
          ASSERT_LE(size_t(q - begin), room);
          ASSERT_EQ(std::string(out.data(), size_t(q - begin)), std::string(begin, q))
              << length << " " << at << " " << room;
          for (size_t i = room; i < out.size(); ++i) ASSERT_EQ(out[i], '#') << "written past the room";
        }
      }
    }
  }
}

// A line gathered across blocks keeps its characters up to the limit and
// answers its end, whichever way the bytes were copied.
TEST(LineEnd, GatherKeepsTheLineUpToItsLimit) {
  struct Case {
    size_t lineLength;
    int maxChars;
  } cases[] = {{10, 100}, {230, 8192}, {230, 100}, {1000, 8192}, {1000, 64}, {64, 64}, {65, 64}};
  for (const Case& c : cases) {
    std::string text(c.lineLength, 'z');
    for (size_t i = 0; i < text.size(); ++i) text[i] = char('a' + i % 26);
    const std::string block = text + "\nnext line";
    std::vector<char> out(size_t(c.maxChars) + 2, 0);
    int length = 0;
    const char* q = GatherLinePart(block.data(), block.data() + block.size(), out.data(), length, c.maxChars);
    EXPECT_EQ(q - block.data(), ptrdiff_t(c.lineLength));
    EXPECT_EQ(std::string(out.data(), size_t(length)), text.substr(0, size_t(c.maxChars)));
  }
}

}  // namespace
