// The libcurl functions the program calls, which CurlLoad.cpp takes from the
// library when the first transfer starts (see platform/rtl/LazyLibrary.h).
#pragma once

// Keeps in one table what is needed to stand in for libcurl: each FORWARD entry gives a function's
// name, result type, failure value, parameters and the arguments passed on, and FORWARD_VOID
// leaves out the type and failure value. CurlLoad.cpp uses the table twice, once to build
// CurlListed and once to define the functions. The BY_HAND entries are variadic, so no fixed
// argument list can forward them and CurlLoad.cpp writes their bodies itself. A libcurl function
// newly called by the program needs an entry here, because libcurl is not linked. Failure values
// reach the callers' normal checks: a null curl_easy_init makes the FTP Login return
// ftpErrTransport.
#define ORV_CURL_SONAME "libcurl.so.4"

// Without libcurl every call fails the way libcurl reports a failure: a null
// result or CURLE_FAILED_INIT.
#define ORV_CURL_FUNCTIONS(FORWARD, FORWARD_VOID, BY_HAND)                                                             \
  FORWARD(curl_global_init, CURLcode, CURLE_FAILED_INIT, (long flags), (flags))                                        \
  FORWARD(curl_easy_init, CURL*, nullptr, (), ())                                                                      \
  FORWARD_VOID(curl_easy_cleanup, (CURL * handle), (handle))                                                           \
  FORWARD_VOID(curl_easy_reset, (CURL * handle), (handle))                                                             \
  FORWARD(curl_easy_perform, CURLcode, CURLE_FAILED_INIT, (CURL * handle), (handle))                                   \
  FORWARD(curl_easy_strerror, const char*, "libcurl could not be loaded", (CURLcode code), (code))                     \
  FORWARD(curl_easy_escape, char*, nullptr, (CURL * handle, const char* text, int length), (handle, text, length))     \
  FORWARD_VOID(curl_free, (void* p), (p))                                                                              \
  FORWARD(curl_slist_append, curl_slist*, nullptr, (curl_slist * list, const char* text), (list, text))                \
  FORWARD_VOID(curl_slist_free_all, (curl_slist * list), (list))                                                       \
  FORWARD(curl_mime_init, curl_mime*, nullptr, (CURL * handle), (handle))                                              \
  FORWARD_VOID(curl_mime_free, (curl_mime * mime), (mime))                                                             \
  FORWARD(curl_mime_addpart, curl_mimepart*, nullptr, (curl_mime * mime), (mime))                                      \
  FORWARD(curl_mime_data, CURLcode, CURLE_FAILED_INIT, (curl_mimepart * part, const char* data, size_t size),          \
          (part, data, size))                                                                                          \
  FORWARD(curl_mime_filedata, CURLcode, CURLE_FAILED_INIT, (curl_mimepart * part, const char* filename),               \
          (part, filename))                                                                                            \
  FORWARD(curl_mime_filename, CURLcode, CURLE_FAILED_INIT, (curl_mimepart * part, const char* filename),               \
          (part, filename))                                                                                            \
  FORWARD(curl_mime_type, CURLcode, CURLE_FAILED_INIT, (curl_mimepart * part, const char* mimetype), (part, mimetype)) \
  FORWARD(curl_mime_encoder, CURLcode, CURLE_FAILED_INIT, (curl_mimepart * part, const char* encoding),                \
          (part, encoding))                                                                                            \
  BY_HAND(curl_easy_setopt)                                                                                            \
  BY_HAND(curl_easy_getinfo)
