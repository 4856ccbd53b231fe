// The libcurl functions this layer calls, loaded on the first call. libcurl
// brings two dozen libraries (TLS, Kerberos, LDAP, SSH); loaded at start they
// cost every run about 4 MB of memory, though most runs never go online.
// These definitions stand in for libcurl's own, which the program does not
// link; each forwards to the library opened here.
#define CURL_DISABLE_TYPECHECK
#include "platform/inet/CurlLoad.h"

#include <curl/curl.h>

#include <cstdarg>

#include "platform/rtl/LazyLibrary.h"

LAZY_LIBRARY_DLOPEN_NOTE("internet", "FTP, HTTP and mail delivery", "required", ORV_CURL_SONAME);

namespace {
LazyLibrary curlLibrary(ORV_CURL_SONAME);
LAZY_LIBRARY_LISTED(CurlListed, ORV_CURL_FUNCTIONS);
}  // namespace

#define ORV_CURL_REAL(name) LAZY_LIBRARY_REAL(curlLibrary, CurlListed, name)
#define ORV_CURL_FORWARD(name, type, failed, params, args) \
  LAZY_LIBRARY_FORWARD(curlLibrary, CurlListed, name, type, failed, params, args)
#define ORV_CURL_FORWARD_VOID(name, params, args) LAZY_LIBRARY_FORWARD_VOID(curlLibrary, CurlListed, name, params, args)

extern "C" {

ORV_CURL_FUNCTIONS(ORV_CURL_FORWARD, ORV_CURL_FORWARD_VOID, LAZY_LIBRARY_BY_HAND)

// An option's number says the type of its one argument: below the first
// pointer range a long, in the offset range a curl_off_t, else a pointer.
static_assert(CURLOPTTYPE_LONG < CURLOPTTYPE_OBJECTPOINT && CURLOPTTYPE_OBJECTPOINT < CURLOPTTYPE_FUNCTIONPOINT &&
              CURLOPTTYPE_FUNCTIONPOINT < CURLOPTTYPE_OFF_T && CURLOPTTYPE_OFF_T < CURLOPTTYPE_BLOB);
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
