/*
 * Checks that one catch-all handler can turn whatever was thrown into a readable message, and that
 * the exception classes can be caught by their base. MessageOf runs a throwing function and asks
 * for the text from inside the handler, while the exception is still the current one.
 */
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

template <class Throw>
AnsiString MessageOf(Throw fn) {
  try {
    fn();
  } catch (...) {
    return CurrentExceptionMessage();
  }
  return AnsiString("nothing thrown");
}

}  // namespace

TEST(Exceptions, TopLevelHandlersGetTheTextOfAnything) {
  EXPECT_EQ(MessageOf([] { throw "Index out of range"; }), "Index out of range");
  EXPECT_EQ(MessageOf([] { throw std::runtime_error("disk full"); }), "disk full");
  EXPECT_EQ(MessageOf([] { throw EConvertError("'x' is not a valid integer value"); }),
            "'x' is not a valid integer value");
  EXPECT_EQ(MessageOf([] { throw AnsiString("text"); }), "text");
  EXPECT_EQ(MessageOf([] { throw std::string("std text"); }), "std text");
  EXPECT_EQ(MessageOf([] { throw 42; }), "Unknown error");
  // A null pointer is caught as the same type as a text, so it needs a check of its own before
  // being read.
  EXPECT_EQ(MessageOf([] { throw static_cast<const char*>(nullptr); }), "Unknown error");
  EXPECT_EQ(ExceptionMessage(nullptr), "Unknown error");
}

TEST(Exceptions, VclFamilyIsCaughtAsItsBase) {
  try {
    throw EConvertError("bad");
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, "bad");
    EXPECT_STREQ(e.what(), "bad");
  }
}
