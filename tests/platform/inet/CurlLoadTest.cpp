#include "platform/inet/CurlLoad.h"

#include <gtest/gtest.h>

#include "platform/rtl/LazyLibrary.h"
#include "tests/support/LibraryFunctions.h"

// The program opens libcurl itself, so a function the installed version lacks
// would fail only when a transfer needs it: here it fails the build's tests.
TEST(CurlLoad, TheInstalledLibraryHasEveryFunctionTheProgramTakes) {
  const auto lacking = testsupport::FunctionsTheLibraryLacks(ORV_CURL_SONAME, LAZY_LIBRARY_NAMES(ORV_CURL_FUNCTIONS));
  EXPECT_TRUE(lacking.empty()) << ORV_CURL_SONAME << " lacks " << testing::PrintToString(lacking);
}
