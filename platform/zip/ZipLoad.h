// The libzip functions the program calls, which ZipLoad.cpp takes from the
// library on the first call (see platform/rtl/LazyLibrary.h).
#pragma once

// One list of libzip functions that expands through three macros the user passes in. FORWARD rows
// carry the name, the result type, the value returned when the library cannot be loaded, the typed
// parameters and the bare arguments; FORWARD_VOID rows need no type or failure value. BY_HAND
// marks a function whose body ZipLoad.cpp writes out, because one fixed failure value is not
// enough for it. ZipLoad.cpp generates its forwarding definitions from this list and also hands it
// to LAZY_LIBRARY_LISTED, so a newly called function needs a row here.
// zip_source_make_command_bitmap has none, as it is computed without the library.
#define ORV_ZIP_SONAME "libzip.so.4"

// Without libzip every call fails the way libzip reports a failure: a null
// result or -1; the error and stat structures, plain fields, are filled by
// hand so that a failure to load reads like any other failure.
#define ORV_ZIP_FUNCTIONS(FORWARD, FORWARD_VOID, BY_HAND)                                                              \
  BY_HAND(zip_open)                                                                                                    \
  BY_HAND(zip_open_from_source)                                                                                        \
  BY_HAND(zip_source_buffer_create)                                                                                    \
  FORWARD(zip_close, int, -1, (zip_t * archive), (archive))                                                            \
  FORWARD_VOID(zip_discard, (zip_t * archive), (archive))                                                              \
  FORWARD(zip_delete, int, -1, (zip_t * archive, zip_uint64_t index), (archive, index))                                \
  FORWARD(zip_get_error, zip_error_t*, nullptr, (zip_t * archive), (archive))                                          \
  FORWARD(zip_get_num_entries, zip_int64_t, -1, (zip_t * archive, zip_flags_t flags), (archive, flags))                \
  FORWARD(zip_get_name, const char*, nullptr, (zip_t * archive, zip_uint64_t index, zip_flags_t flags),                \
          (archive, index, flags))                                                                                     \
  FORWARD(zip_name_locate, zip_int64_t, -1, (zip_t * archive, const char* name, zip_flags_t flags),                    \
          (archive, name, flags))                                                                                      \
  FORWARD(zip_stat, int, -1, (zip_t * archive, const char* name, zip_flags_t flags, zip_stat_t* st),                   \
          (archive, name, flags, st))                                                                                  \
  FORWARD(zip_stat_index, int, -1, (zip_t * archive, zip_uint64_t index, zip_flags_t flags, zip_stat_t * st),          \
          (archive, index, flags, st))                                                                                 \
  FORWARD(zip_file_add, zip_int64_t, -1, (zip_t * archive, const char* name, zip_source_t* source, zip_flags_t flags), \
          (archive, name, source, flags))                                                                              \
  FORWARD(zip_file_set_encryption, int, -1,                                                                            \
          (zip_t * archive, zip_uint64_t index, zip_uint16_t method, const char* password),                            \
          (archive, index, method, password))                                                                          \
  FORWARD(zip_file_get_external_attributes, int, -1,                                                                   \
          (zip_t * archive, zip_uint64_t index, zip_flags_t flags, zip_uint8_t * opsys, zip_uint32_t * attributes),    \
          (archive, index, flags, opsys, attributes))                                                                  \
  FORWARD(zip_file_set_external_attributes, int, -1,                                                                   \
          (zip_t * archive, zip_uint64_t index, zip_flags_t flags, zip_uint8_t opsys, zip_uint32_t attributes),        \
          (archive, index, flags, opsys, attributes))                                                                  \
  FORWARD(zip_fopen_index, zip_file_t*, nullptr, (zip_t * archive, zip_uint64_t index, zip_flags_t flags),             \
          (archive, index, flags))                                                                                     \
  FORWARD(zip_fopen_index_encrypted, zip_file_t*, nullptr,                                                             \
          (zip_t * archive, zip_uint64_t index, zip_flags_t flags, const char* password),                              \
          (archive, index, flags, password))                                                                           \
  FORWARD(zip_fread, zip_int64_t, -1, (zip_file_t * file, void* buffer, zip_uint64_t n), (file, buffer, n))            \
  FORWARD(zip_fclose, int, -1, (zip_file_t * file), (file))                                                            \
  FORWARD(zip_file_get_error, zip_error_t*, nullptr, (zip_file_t * file), (file))                                      \
  FORWARD(zip_source_buffer, zip_source_t*, nullptr,                                                                   \
          (zip_t * archive, const void* data, zip_uint64_t length, int freeData), (archive, data, length, freeData))   \
  FORWARD(zip_source_function, zip_source_t*, nullptr, (zip_t * archive, zip_source_callback callback, void* state),   \
          (archive, callback, state))                                                                                  \
  FORWARD_VOID(zip_source_free, (zip_source_t * source), (source))                                                     \
  FORWARD_VOID(zip_source_keep, (zip_source_t * source), (source))                                                     \
  FORWARD(zip_source_open, int, -1, (zip_source_t * source), (source))                                                 \
  FORWARD(zip_source_close, int, -1, (zip_source_t * source), (source))                                                \
  FORWARD(zip_source_read, zip_int64_t, -1, (zip_source_t * source, void* buffer, zip_uint64_t n),                     \
          (source, buffer, n))                                                                                         \
  FORWARD(zip_source_stat, int, -1, (zip_source_t * source, zip_stat_t * st), (source, st))                            \
  FORWARD(zip_source_error, zip_error_t*, nullptr, (zip_source_t * source), (source))                                  \
  FORWARD(zip_error_to_data, zip_int64_t, -1, (const zip_error_t* error, void* data, zip_uint64_t length),             \
          (error, data, length))                                                                                       \
  BY_HAND(zip_error_init)                                                                                              \
  BY_HAND(zip_error_init_with_code)                                                                                    \
  BY_HAND(zip_error_fini)                                                                                              \
  BY_HAND(zip_error_set)                                                                                               \
  BY_HAND(zip_error_code_zip)                                                                                          \
  BY_HAND(zip_error_strerror)                                                                                          \
  BY_HAND(zip_stat_init)
