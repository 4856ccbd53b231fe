/*
 * Thin wrappers over dlopen, dlsym and dlclose that answer null arguments themselves, since dlopen
 * takes a null name as the program itself.
 */
#include "platform/rtl/Modules.h"

#include <dlfcn.h>

HMODULE LoadLibraryA(const char* fileName) {
  if (!fileName || !*fileName) return nullptr;
  return dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
}

FARPROC GetProcAddress(HMODULE module, const char* procName) {
  if (!module || !procName) return nullptr;
  return reinterpret_cast<FARPROC>(dlsym(module, procName));
}

int32_t FreeLibrary(HMODULE module) {
  if (!module) return 0;
  return dlclose(module) == 0 ? 1 : 0;
}
