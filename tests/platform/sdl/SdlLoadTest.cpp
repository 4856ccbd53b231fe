#include "platform/sdl/SdlLoad.h"

#include <gtest/gtest.h>

#include "platform/rtl/LazyLibrary.h"
#include "tests/support/LibraryFunctions.h"

// The program opens SDL itself, so a function the installed version lacks
// would fail only when a window needs it: here it fails the build's tests.
TEST(SdlLoad, TheInstalledLibraryHasEveryFunctionTheProgramTakes) {
  const auto lacking = testsupport::FunctionsTheLibraryLacks(ORV_SDL_SONAME, LAZY_LIBRARY_NAMES(ORV_SDL_FUNCTIONS));
  EXPECT_TRUE(lacking.empty()) << ORV_SDL_SONAME << " lacks " << testing::PrintToString(lacking);
}
