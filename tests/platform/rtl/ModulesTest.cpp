/*
 * Loads a shared library, calls a function found in it and frees it; null or unknown arguments
 * give null or 0.
 */
#include <gtest/gtest.h>

#include "platform/rtl/Modules.h"

namespace {

TEST(Modules, LoadLookUpAndFree) {
  EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
  EXPECT_EQ(LoadLibraryA(""), nullptr);
  EXPECT_EQ(LoadLibraryA("/no/such/folder/library.so"), nullptr);

  HMODULE libm = LoadLibraryA("libm.so.6");
  ASSERT_NE(libm, nullptr);
  // The looked-up address has no usable type, so the cast must match the real signature of cos.
  const auto cosine = reinterpret_cast<double (*)(double)>(GetProcAddress(libm, "cos"));
  ASSERT_NE(cosine, nullptr);
  EXPECT_EQ(cosine(0.0), 1.0);
  EXPECT_EQ(GetProcAddress(libm, "no_such_symbol"), nullptr);
  EXPECT_EQ(GetProcAddress(libm, nullptr), nullptr);
  EXPECT_EQ(GetProcAddress(nullptr, "cos"), nullptr);
  EXPECT_EQ(FreeLibrary(libm), 1);
  EXPECT_EQ(FreeLibrary(nullptr), 0);
}

}  // namespace
