// The libzip functions the program calls, loaded on the first call. libzip
// brings libcrypto (for encrypted entries) and the bzip2 library; loaded at
// start they cost every run about 1.6 MB of memory and their start-up
// relocations, though most runs never open an archive. These definitions
// stand in for libzip's own, which the program no longer links; each forwards
// to the library opened here.
#include <zip.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "platform/rtl/LazyLibrary.h"

namespace {

LazyLibrary zipLibrary("libzip.so.4");

constexpr const char* kNotLoaded = "libzip could not be loaded";

// An error made without the library: its code, and no text of its own.
void SetUnloaded(zip_error_t* error) {
  if (!error) return;
  error->zip_err = ZIP_ER_INTERNAL;
  error->sys_err = 0;
  error->str = nullptr;
}

}  // namespace

// Each forwarder looks its function up once. Without libzip every call fails
// the way libzip reports a failure: a null result or -1.
#define ORV_ZIP_REAL(name) LAZY_LIBRARY_REAL(zipLibrary, name)
#define ORV_ZIP_FORWARD(type, name, failed, params, args) \
  LAZY_LIBRARY_FORWARD(zipLibrary, type, name, failed, params, args)
#define ORV_ZIP_FORWARD_VOID(name, params, args) LAZY_LIBRARY_FORWARD_VOID(zipLibrary, name, params, args)

extern "C" {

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

ORV_ZIP_FORWARD(int, zip_close, -1, (zip_t * archive), (archive))
ORV_ZIP_FORWARD_VOID(zip_discard, (zip_t * archive), (archive))
ORV_ZIP_FORWARD(int, zip_delete, -1, (zip_t * archive, zip_uint64_t index), (archive, index))
ORV_ZIP_FORWARD(zip_error_t*, zip_get_error, nullptr, (zip_t * archive), (archive))
ORV_ZIP_FORWARD(zip_int64_t, zip_get_num_entries, -1, (zip_t * archive, zip_flags_t flags), (archive, flags))
ORV_ZIP_FORWARD(const char*, zip_get_name, nullptr, (zip_t * archive, zip_uint64_t index, zip_flags_t flags),
                (archive, index, flags))
ORV_ZIP_FORWARD(zip_int64_t, zip_name_locate, -1, (zip_t * archive, const char* name, zip_flags_t flags),
                (archive, name, flags))
ORV_ZIP_FORWARD(int, zip_stat, -1, (zip_t * archive, const char* name, zip_flags_t flags, zip_stat_t* st),
                (archive, name, flags, st))
ORV_ZIP_FORWARD(int, zip_stat_index, -1, (zip_t * archive, zip_uint64_t index, zip_flags_t flags, zip_stat_t* st),
                (archive, index, flags, st))
ORV_ZIP_FORWARD(zip_int64_t, zip_file_add, -1,
                (zip_t * archive, const char* name, zip_source_t* source, zip_flags_t flags),
                (archive, name, source, flags))
ORV_ZIP_FORWARD(int, zip_file_set_encryption, -1,
                (zip_t * archive, zip_uint64_t index, zip_uint16_t method, const char* password),
                (archive, index, method, password))
ORV_ZIP_FORWARD(int, zip_file_get_external_attributes, -1,
                (zip_t * archive, zip_uint64_t index, zip_flags_t flags, zip_uint8_t* opsys, zip_uint32_t* attributes),
                (archive, index, flags, opsys, attributes))
ORV_ZIP_FORWARD(int, zip_file_set_external_attributes, -1,
                (zip_t * archive, zip_uint64_t index, zip_flags_t flags, zip_uint8_t opsys, zip_uint32_t attributes),
                (archive, index, flags, opsys, attributes))
ORV_ZIP_FORWARD(zip_file_t*, zip_fopen_index, nullptr, (zip_t * archive, zip_uint64_t index, zip_flags_t flags),
                (archive, index, flags))
ORV_ZIP_FORWARD(zip_file_t*, zip_fopen_index_encrypted, nullptr,
                (zip_t * archive, zip_uint64_t index, zip_flags_t flags, const char* password),
                (archive, index, flags, password))
ORV_ZIP_FORWARD(zip_int64_t, zip_fread, -1, (zip_file_t * file, void* buffer, zip_uint64_t n), (file, buffer, n))
ORV_ZIP_FORWARD(int, zip_fclose, -1, (zip_file_t * file), (file))
ORV_ZIP_FORWARD(zip_error_t*, zip_file_get_error, nullptr, (zip_file_t * file), (file))
ORV_ZIP_FORWARD(zip_source_t*, zip_source_buffer, nullptr,
                (zip_t * archive, const void* data, zip_uint64_t length, int freeData),
                (archive, data, length, freeData))
ORV_ZIP_FORWARD(zip_source_t*, zip_source_function, nullptr,
                (zip_t * archive, zip_source_callback callback, void* state), (archive, callback, state))
ORV_ZIP_FORWARD_VOID(zip_source_free, (zip_source_t * source), (source))
ORV_ZIP_FORWARD_VOID(zip_source_keep, (zip_source_t * source), (source))
ORV_ZIP_FORWARD(int, zip_source_open, -1, (zip_source_t * source), (source))
ORV_ZIP_FORWARD(int, zip_source_close, -1, (zip_source_t * source), (source))
ORV_ZIP_FORWARD(zip_int64_t, zip_source_read, -1, (zip_source_t * source, void* buffer, zip_uint64_t n),
                (source, buffer, n))
ORV_ZIP_FORWARD(int, zip_source_stat, -1, (zip_source_t * source, zip_stat_t* st), (source, st))
ORV_ZIP_FORWARD(zip_error_t*, zip_source_error, nullptr, (zip_source_t * source), (source))
ORV_ZIP_FORWARD(zip_int64_t, zip_error_to_data, -1, (const zip_error_t* error, void* data, zip_uint64_t length),
                (error, data, length))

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
