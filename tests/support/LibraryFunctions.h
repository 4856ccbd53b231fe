// Checks the installed shared libraries against the functions the program
// takes from them at run time (see platform/rtl/LazyLibrary.h).
#pragma once

#include <dlfcn.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace testsupport {

// The names the installed library `soname` does not define; when it cannot
// be opened, the loader's message alone. The library stays open: closed, the
// leak checker would miss the pointers its initialisers keep.
inline std::vector<std::string> FunctionsTheLibraryLacks(const char* soname, std::initializer_list<const char*> names) {
  void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!handle) return {dlerror()};
  std::vector<std::string> lacking;
  for (const char* name : names)
    if (!dlsym(handle, name)) lacking.push_back(name);
  return lacking;
}

}  // namespace testsupport
