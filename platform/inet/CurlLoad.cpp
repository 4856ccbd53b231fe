// The libcurl functions this layer calls, loaded on the first call. libcurl
// brings two dozen libraries (TLS, Kerberos, LDAP, SSH); loaded at start they
// cost every run about 4 MB of memory, though most runs never go online.
// These definitions stand in for libcurl's own, which the program no longer
// links; each forwards to the library opened here.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <cstdarg>

#include "platform/rtl/LazyLibrary.h"

namespace {
LazyLibrary curlLibrary("libcurl.so.4");
}  // namespace

// Each forwarder looks its function up once. Without libcurl every call fails
// the way libcurl reports a failure: a null result or CURLE_FAILED_INIT.
#define ORV_CURL_REAL(name) LAZY_LIBRARY_REAL(curlLibrary, name)
#define ORV_CURL_FORWARD(type, name, failed, params, args) \
  LAZY_LIBRARY_FORWARD(curlLibrary, type, name, failed, params, args)
#define ORV_CURL_FORWARD_VOID(name, params, args) LAZY_LIBRARY_FORWARD_VOID(curlLibrary, name, params, args)

extern "C" {

ORV_CURL_FORWARD(CURLcode, curl_global_init, CURLE_FAILED_INIT, (long flags), (flags))
ORV_CURL_FORWARD(CURL*, curl_easy_init, nullptr, (), ())
ORV_CURL_FORWARD_VOID(curl_easy_cleanup, (CURL * handle), (handle))
ORV_CURL_FORWARD_VOID(curl_easy_reset, (CURL * handle), (handle))
ORV_CURL_FORWARD(CURLcode, curl_easy_perform, CURLE_FAILED_INIT, (CURL * handle), (handle))
ORV_CURL_FORWARD(const char*, curl_easy_strerror, "libcurl could not be loaded", (CURLcode code), (code))
ORV_CURL_FORWARD(char*, curl_easy_escape, nullptr, (CURL * handle, const char* text, int length),
                 (handle, text, length))
ORV_CURL_FORWARD_VOID(curl_free, (void* p), (p))
ORV_CURL_FORWARD(curl_slist*, curl_slist_append, nullptr, (curl_slist * list, const char* text), (list, text))
ORV_CURL_FORWARD_VOID(curl_slist_free_all, (curl_slist * list), (list))
ORV_CURL_FORWARD(curl_mime*, curl_mime_init, nullptr, (CURL * handle), (handle))
ORV_CURL_FORWARD_VOID(curl_mime_free, (curl_mime * mime), (mime))
ORV_CURL_FORWARD(curl_mimepart*, curl_mime_addpart, nullptr, (curl_mime * mime), (mime))
ORV_CURL_FORWARD(CURLcode, curl_mime_data, CURLE_FAILED_INIT, (curl_mimepart * part, const char* data, size_t size),
                 (part, data, size))
ORV_CURL_FORWARD(CURLcode, curl_mime_filedata, CURLE_FAILED_INIT, (curl_mimepart * part, const char* filename),
                 (part, filename))
ORV_CURL_FORWARD(CURLcode, curl_mime_filename, CURLE_FAILED_INIT, (curl_mimepart * part, const char* filename),
                 (part, filename))
ORV_CURL_FORWARD(CURLcode, curl_mime_type, CURLE_FAILED_INIT, (curl_mimepart * part, const char* mimetype),
                 (part, mimetype))
ORV_CURL_FORWARD(CURLcode, curl_mime_encoder, CURLE_FAILED_INIT, (curl_mimepart * part, const char* encoding),
                 (part, encoding))

// An option's number says the type of its one argument.
CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...) {
  ORV_CURL_REAL(curl_easy_setopt);
  if (!real) return CURLE_FAILED_INIT;
  va_list args;
  va_start(args, option);
  CURLcode result;
  if (option < CURLOPTTYPE_OBJECTPOINT)
    result = real(handle, option, va_arg(args, long));
  else if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB)
    result = real(handle, option, va_arg(args, curl_off_t));
  else
    result = real(handle, option, va_arg(args, void*));  // data, function and blob pointers alike
  va_end(args);
  return result;
}

// Every piece of information is written through one pointer.
CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...) {
  ORV_CURL_REAL(curl_easy_getinfo);
  if (!real) return CURLE_FAILED_INIT;
  va_list args;
  va_start(args, info);
  const CURLcode result = real(handle, info, va_arg(args, void*));
  va_end(args);
  return result;
}

}  // extern "C"
