/*
 * Looks up functions by name in a shared library: one that is found can be called, and a missing
 * function or library gives null.
 */
#include "platform/rtl/LazyLibrary.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(LazyLibrary, FindsAFunctionOfTheOpenedLibrary) {
  LazyLibrary libc("libc.so.6");
  auto length = libc.Find<decltype(&std::strlen)>("strlen");
  ASSERT_NE(length, nullptr);
  EXPECT_EQ(length("four"), 4u);
  EXPECT_EQ(libc.Find<void (*)()>("no_such_function_anywhere"), nullptr);
}

TEST(LazyLibrary, AMissingLibraryAnswersNullEveryTime) {
  LazyLibrary missing("libnothing-of-that-name.so.9");
  EXPECT_EQ(missing.Find<void (*)()>("strlen"), nullptr);
  // The second lookup follows a failed one.
  EXPECT_EQ(missing.Find<void (*)()>("strlen"), nullptr);
}
