#include "platform/zip/ZipLoad.h"

#include <gtest/gtest.h>

#include "platform/rtl/LazyLibrary.h"
#include "tests/support/LibraryFunctions.h"

// The program opens libzip itself, so a function the installed version lacks
// would fail only when an archive needs it: here it fails the build's tests.
TEST(ZipLoad, TheInstalledLibraryHasEveryFunctionTheProgramTakes) {
  const auto lacking = testsupport::FunctionsTheLibraryLacks(ORV_ZIP_SONAME, LAZY_LIBRARY_NAMES(ORV_ZIP_FUNCTIONS));
  EXPECT_TRUE(lacking.empty()) << ORV_ZIP_SONAME << " lacks " << testing::PrintToString(lacking);
}
