/*
 * Pins down the text and number helpers by exact results, then checks the sleep call against a
 * real clock. The conversions come in variants that throw, return a default or report success, and
 * one table drives two of them so that they must agree. Several case functions are tried on the
 * same UTF-8 bytes, to keep the ASCII-only ones apart from those that know other letters. The
 * sleep test needs a second thread and puts the signal handling back when it ends.
 */
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <thread>

TEST(SysUtils, IntegerTexts) {
  EXPECT_EQ(IntToStr(-5), "-5");
  EXPECT_EQ(IntToStr(std::numeric_limits<int64_t>::max()), "9223372036854775807");
  EXPECT_EQ(IntToStr(42u), "42");
  EXPECT_EQ(IntToHex(255, 4), "00FF");
  // The digit count is a minimum. A negative number shows its full width: 8 digits for 32 bits, 16
  // for 64.
  EXPECT_EQ(IntToHex(-1, 1), "FFFFFFFF");
  EXPECT_EQ(IntToHex(int64_t(-1), 0), "FFFFFFFFFFFFFFFF");
  EXPECT_EQ(IntToHex(0xABC, 0), "ABC");
}

TEST(SysUtils, ReadingIntegers) {
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
  };
  // Hexadecimal may fill all 32 bits, so "$FFFFFFFF" reads as -1, while decimal 2147483648 is out
  // of range. Blanks are accepted around the number but not within it.
  const Case cases[] = {
      {"42", true, 42},           {" -17 ", true, -17},          {"+8", true, 8},
      {"$ff", true, 255},         {"0x1F", true, 31},            {"$FFFFFFFF", true, -1},
      {"-$10", true, -16},        {"2147483647", true, 2147483647}, {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0},   {"$100000000", false, 0},      {"", false, 0},
      {"0x", false, 0},           {"12a", false, 0},             {"1 2", false, 0},
      {"--1", false, 0},          {"1.5", false, 0},
  };
  for (const Case& c : cases) {
    int32_t v = 0;
    EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << c.text;
    if (c.ok) {
      // The output is compared only after success; its value after a failure is left open.
      EXPECT_EQ(v, c.value) << c.text;
    }
    EXPECT_EQ(StrToIntDef(c.text, -99), c.ok ? c.value : -99) << c.text;
  }
  EXPECT_THROW(StrToInt("x"), const char*);
  EXPECT_EQ(StrToInt64("9223372036854775807"), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(StrToInt64("$FFFFFFFFFFFFFFFF"), -1);
  EXPECT_EQ(StrToInt64Def("9223372036854775808", 3), 3);
}

TEST(SysUtils, FormatLikePrintf) {
  EXPECT_EQ(Format("%d-%s-%.2f", 5, "x", 2.5), "5-x-2.50");
  EXPECT_EQ(Format(AnsiString("log%03d.txt"), 7), "log007.txt");
  // The format is processed even without arguments, so "%%" still shrinks to one sign.
  EXPECT_EQ(Format(AnsiString("100%%")), "100%");
}

TEST(SysUtils, CaseAndTrimming) {
  EXPECT_EQ(Trim(" \t x y \r\n"), "x y");
  EXPECT_EQ(TrimLeft("  x "), "x ");
  EXPECT_EQ(TrimRight("  x "), "  x");
  EXPECT_EQ(LowerCase("AbC\xC3\x89"), "abc\xC3\x89");  // ASCII only
  EXPECT_EQ(UpperCase("abc\xC3\xA9"), "ABC\xC3\xA9");
  EXPECT_EQ(AnsiLowerCase("AbC\xC3\x89"), "abc\xC3\xA9");
  EXPECT_EQ(AnsiUpperCase("abc\xC3\xA9"), "ABC\xC3\x89");
}

TEST(SysUtils, Comparisons) {
  EXPECT_LT(CompareStr("B", "a"), 0);  // bytes: upper case first
  EXPECT_EQ(CompareStr("a", "a"), 0);
  EXPECT_EQ(CompareText("ABC", "abc"), 0);
  EXPECT_LT(CompareText("abc", "ABD"), 0);
  EXPECT_GT(CompareText("abcd", "ABC"), 0);
  EXPECT_TRUE(SameText("Active.TXT", "active.txt"));
  EXPECT_FALSE(SameText("\xC3\x89", "\xC3\xA9"));  // SameText is ASCII only
  EXPECT_TRUE(AnsiSameText("\xC3\x89", "\xC3\xA9"));
  // Alphabetical order: by bytes, "B" (0x42) would come before "a" (0x61).
  EXPECT_LT(AnsiCompareStr("a", "B"), 0);
  EXPECT_LT(AnsiCompareStr("a", "A"), 0);
  EXPECT_EQ(AnsiCompareText("a", "A"), 0);
}

TEST(SysUtils, Delimiters) {
  // Positions count from 1, so the backslash is at 4 and 0 can mean that none was found.
  EXPECT_EQ(LastDelimiter("/\\", "a/b\\c"), 4);
  EXPECT_EQ(LastDelimiter(".", "abc"), 0);
  EXPECT_TRUE(IsDelimiter(",;", "a;b", 2));
  EXPECT_FALSE(IsDelimiter(",;", "a;b", 3));
  EXPECT_FALSE(IsDelimiter(",;", "a;b", 9));
}

TEST(SysUtils, StringReplace) {
  const AnsiString s("K\xC3\xB6ln k\xC3\xB6ln K\xC3\x96LN");  // Köln köln KÖLN
  EXPECT_EQ(StringReplace(s, "k\xC3\xB6ln", "X", rfReplaceAll | rfIgnoreCase), "X X X");
  EXPECT_EQ(StringReplace(s, "k\xC3\xB6ln", "X", TReplaceFlags() << rfIgnoreCase), "X k\xC3\xB6ln K\xC3\x96LN");
  EXPECT_EQ(StringReplace(s, "k\xC3\xB6ln", "X", rfReplaceAll), "K\xC3\xB6ln X K\xC3\x96LN");
  EXPECT_EQ(StringReplace("aaa", "a", "aa", rfReplaceAll), "aaaaaa");  // no rescanning of the new text
  // An empty search text matches nothing and leaves the string unchanged.
  EXPECT_EQ(StringReplace("abc", "", "x", rfReplaceAll), "abc");
  EXPECT_EQ(StringReplace("a.b.c", ".", "", rfReplaceAll), "abc");
}

TEST(SysUtils, Quoting) {
  EXPECT_EQ(QuotedStr("it's"), "'it''s'");
  EXPECT_EQ(QuotedStr(""), "''");
  EXPECT_EQ(AnsiQuotedStr("a\"b", '"'), "\"a\"\"b\"");
  EXPECT_EQ(StringOfChar('-', 3), "---");
  EXPECT_EQ(StringOfChar('-', -1), "");
}

// Sleep lasts at least the time asked, also while signals keep cutting the
// system's sleep short.
TEST(SysUtils, SleepLastsItsTimeThroughSignals) {
  struct sigaction action {};
  // The handler does nothing but has to be there: the default action of SIGUSR1 ends the process.
  action.sa_handler = [](int) {};
  sigemptyset(&action.sa_mask);  // no SA_RESTART: each signal ends the system call
  struct sigaction previous {};
  ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
  // Signals go to this very thread; one sent to the process could be taken by another thread and
  // leave the sleep undisturbed.
  const pthread_t sleeper = pthread_self();
  std::atomic<bool> done{false};
  std::atomic<int> sent{0};
  std::thread interrupter([&] {
    while (!done) {
      pthread_kill(sleeper, SIGUSR1);
      ++sent;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  while (sent == 0) std::this_thread::yield();
  // Timing starts once a signal has been sent, on a clock that never goes backwards.
  const auto start = std::chrono::steady_clock::now();
  Sleep(50);
  const auto slept = std::chrono::steady_clock::now() - start;
  // The sender is stopped and joined before the old handler returns; a later signal could
  // otherwise meet the default action and end the test program.
  done = true;
  interrupter.join();
  sigaction(SIGUSR1, &previous, nullptr);
  EXPECT_GE(slept, std::chrono::milliseconds(50));
  Sleep(0);
}
