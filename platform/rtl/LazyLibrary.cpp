/*
 * The first look-up opens the library, and a failed open is not retried.
 */
#include "platform/rtl/LazyLibrary.h"

#include <dlfcn.h>

void* LazyLibrary::FindSymbol(const char* name) {
  std::call_once(once_, [this] { handle_ = dlopen(soname_, RTLD_NOW | RTLD_LOCAL); });
  return handle_ ? dlsym(handle_, name) : nullptr;
}
