#include "platform/inet/CurlGlobal.h"

#include <cstdlib>
#include <mutex>

#include "platform/rtl/FileSystem.h"

namespace {

bool ReadWhole(const char* path, std::string& bytes, int* error = nullptr) {
  return ReadFileBytes(AnsiString(path), bytes, error);
}

// The system's bundle, read once: an authority given as a blob replaces the
// bundle file libcurl would read, so the blob carries both.
const std::string& SystemBundle(CURL* handle) {
  static std::once_flag once;
  static std::string bundle;
  std::call_once(once, [handle] {
    char* path = nullptr;
    if (curl_easy_getinfo(handle, CURLINFO_CAINFO, &path) == CURLE_OK && path) ReadWhole(path, bundle);
    if (!bundle.empty() && bundle.back() != '\n') bundle += '\n';
  });
  return bundle;
}

}  // namespace

void EnsureCurlGlobal() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string EscapeUrlPath(const std::string& path) {
  std::string out;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    const std::string segment = path.substr(start, slash - start);
    if (!segment.empty()) {
      char* escaped = curl_easy_escape(nullptr, segment.c_str(), int(segment.size()));
      if (escaped) {
        out += escaped;
        curl_free(escaped);
      }
    }
    if (slash < path.size()) out += '/';
    start = slash + 1;
  }
  return out;
}

bool ExtraAuthorityUsable(std::string& file, int& error) {
  file.clear();
  error = 0;
  const char* extra = std::getenv(kExtraAuthorityVariable);
  if (!extra || !*extra) return true;
  std::string authority;
  if (ReadWhole(extra, authority, &error) && !authority.empty()) return true;
  file = extra;
  return false;
}

void ApplyTrustSettings(CURL* handle) {
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  const char* extra = std::getenv(kExtraAuthorityVariable);
  if (!extra || !*extra) return;
  std::string authority;
  // An unreadable file adds nothing: the system's authorities still decide
  // (ExtraAuthorityUsable lets the callers say so).
  if (!ReadWhole(extra, authority) || authority.empty()) return;
  const std::string trusted = SystemBundle(handle) + authority;
  curl_blob blob{const_cast<char*>(trusted.data()), trusted.size(), CURL_BLOB_COPY};
  curl_easy_setopt(handle, CURLOPT_CAINFO_BLOB, &blob);
}
