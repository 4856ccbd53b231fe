// The libzip functions the program calls, loaded on the first call. libzip
// brings libcrypto (for encrypted entries) and the bzip2 library; loaded at
// start they cost every run about 1.6 MB of memory and their start-up
// relocations, though most runs never open an archive. These definitions
// stand in for libzip's own, which the program does not link; each forwards
// to the library opened here.
#include "platform/zip/ZipLoad.h"

#include <zip.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "platform/rtl/LazyLibrary.h"

LAZY_LIBRARY_DLOPEN_NOTE("zip", "zip archives: reports mailed as one archive, parser configuration archives",
                         "required", ORV_ZIP_SONAME);

namespace {

LazyLibrary zipLibrary(ORV_ZIP_SONAME);
LAZY_LIBRARY_LISTED(ZipListed, ORV_ZIP_FUNCTIONS);

constexpr const char* kNotLoaded = "libzip could not be loaded";

// An error made without the library: its code, and no text of its own.
void SetUnloaded(zip_error_t* error) {
  if (!error) return;
  error->zip_err = ZIP_ER_INTERNAL;
  error->sys_err = 0;
  error->str = nullptr;
}

}  // namespace

#define ORV_ZIP_REAL(name) LAZY_LIBRARY_REAL(zipLibrary, ZipListed, name)
#define ORV_ZIP_FORWARD(name, type, failed, params, args) \
  LAZY_LIBRARY_FORWARD(zipLibrary, ZipListed, name, type, failed, params, args)
#define ORV_ZIP_FORWARD_VOID(name, params, args) LAZY_LIBRARY_FORWARD_VOID(zipLibrary, ZipListed, name, params, args)

extern "C" {

ORV_ZIP_FUNCTIONS(ORV_ZIP_FORWARD, ORV_ZIP_FORWARD_VOID, LAZY_LIBRARY_BY_HAND)

zip_t* zip_open(const char* path, int flags, int* errorCode) {
  ORV_ZIP_REAL(zip_open);
  if (real) return real(path, flags, errorCode);
  if (errorCode) *errorCode = ZIP_ER_INTERNAL;
  return nullptr;
}

zip_t* zip_open_from_source(zip_source_t* source, int flags, zip_error_t* error) {
  ORV_ZIP_REAL(zip_open_from_source);
  if (real) return real(source, flags, error);
  SetUnloaded(error);
  return nullptr;
}

zip_source_t* zip_source_buffer_create(const void* data, zip_uint64_t length, int freeData, zip_error_t* error) {
  ORV_ZIP_REAL(zip_source_buffer_create);
  if (real) return real(data, length, freeData, error);
  SetUnloaded(error);
  return nullptr;
}

// The error and stat structures are plain fields: without the library they
// are filled here, so that a failure to load reads like any other failure.
void zip_error_init(zip_error_t* error) {
  ORV_ZIP_REAL(zip_error_init);
  if (real) return real(error);
  error->zip_err = ZIP_ER_OK;
  error->sys_err = 0;
  error->str = nullptr;
}

void zip_error_init_with_code(zip_error_t* error, int code) {
  ORV_ZIP_REAL(zip_error_init_with_code);
  if (real) return real(error, code);
  error->zip_err = code;
  error->sys_err = 0;
  error->str = nullptr;
}

void zip_error_fini(zip_error_t* error) {
  ORV_ZIP_REAL(zip_error_fini);
  if (real) return real(error);
  std::free(error->str);
  error->str = nullptr;
}

void zip_error_set(zip_error_t* error, int code, int systemCode) {
  ORV_ZIP_REAL(zip_error_set);
  if (real) return real(error, code, systemCode);
  if (!error) return;
  error->zip_err = code;
  error->sys_err = systemCode;
}

int zip_error_code_zip(const zip_error_t* error) {
  ORV_ZIP_REAL(zip_error_code_zip);
  return real ? real(error) : error->zip_err;
}

const char* zip_error_strerror(zip_error_t* error) {
  ORV_ZIP_REAL(zip_error_strerror);
  return real ? real(error) : kNotLoaded;
}

void zip_stat_init(zip_stat_t* st) {
  ORV_ZIP_REAL(zip_stat_init);
  if (real) return real(st);
  std::memset(st, 0, sizeof(*st));
}

// Variadic, and no more than its commands' bits: made here, as libzip makes it.
zip_int64_t zip_source_make_command_bitmap(zip_source_cmd_t command, ...) {
  zip_int64_t bitmap = ZIP_SOURCE_MAKE_COMMAND_BITMASK(command);
  va_list args;
  va_start(args, command);
  for (;;) {
    const int next = va_arg(args, int);
    if (next < 0) break;
    bitmap |= ZIP_SOURCE_MAKE_COMMAND_BITMASK(next);
  }
  va_end(args);
  return bitmap;
}

}  // extern "C"
